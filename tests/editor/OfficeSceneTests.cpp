/*
 * Checks how the office's JSON descriptions turn into geometry and pictures, and how the design
 * space is fitted to the component. The readers are first called on parsed JSON alone. Later tests
 * point buildScene at an art folder and read the view's fields, where bad input shows up as a
 * notice, an empty list or a zero shape. The last test sets the component size and the design
 * size, which fitTransform works from, and compares the resulting matrix.
 */
#include "editor/OfficeView.h"

#include "tests/common/UniqueTemp.h"
#include "tests/editor/OverlayTestSupport.h"

#include <gtest/gtest.h>

using namespace vant::overlaytest;

namespace
{
// A scratch art folder holding only the files a test writes or copies in.
struct ArtFolder
{
    // The unique name keeps tests that run side by side out of each other's folder. The destructor
    // removes it with its contents, also when an ASSERT leaves the test early.
    juce::File folder = vant::test::uniqueTempFolder ("vant-office-art");
    ArtFolder() { folder.createDirectory(); }
    ~ArtFolder() { folder.deleteRecursively(); }
    void write (const char* name, const juce::String& text) { folder.getChildFile (name).replaceWithText (text); }
    void copy (const char* name) { generatedArt().getChildFile (name).copyFileTo (folder.getChildFile (name)); }
};

juce::var json (const char* text) { return juce::JSON::parse (text); }
} // namespace

TEST (OfficeReaders, BoxAndQuadForms)
{
    // The four numbers are two corners, not a corner and a size: 110 - 10 gives width 100 and 70 -
    // 20 gives height 50.
    EXPECT_EQ (readBox (json ("[10, 20, 110, 70]")), juce::Rectangle<float> (10, 20, 100, 50));
    // Numbers after the fourth are ignored, while fewer than four, an object or a plain number
    // give the empty rectangle.
    EXPECT_EQ (readBox (json ("[10.5, 20, 11, 30, 99]")), juce::Rectangle<float> (10.5f, 20, 0.5f, 10));
    EXPECT_EQ (readBox (json ("[1, 2, 3]")), juce::Rectangle<float>());
    EXPECT_EQ (readBox (json ("{\"x\": 1}")), juce::Rectangle<float>());
    EXPECT_EQ (readBox (juce::var (5)), juce::Rectangle<float>());

    OfficeQuad q {};
    readQuad (json ("[[1, 2], [3, 4], [5, 6], [7, 8]]"), q);
    EXPECT_EQ (q[3], juce::Point<float> (7, 8));
    OfficeQuad partial {};
    // A bad point does not shift the ones after it: the last pair still lands at index 3, without
    // its third number.
    readQuad (json ("[[1, 2], 5, [3], [7, 8, 9]]"), partial);
    EXPECT_EQ (partial[0], juce::Point<float> (1, 2));
    EXPECT_EQ (partial[1], juce::Point<float>()) << "a malformed point stays zero";
    EXPECT_EQ (partial[2], juce::Point<float>());
    EXPECT_EQ (partial[3], juce::Point<float> (7, 8));
    OfficeQuad three {};
    readQuad (json ("[[1, 2], [3, 4], [5, 6]]"), three);
    EXPECT_EQ (three[0], juce::Point<float>()) << "only exactly four points are read";
}

TEST (OfficeScene, GeneratedArtBuildsTheWholeOffice)
{
    OfficeView office;
    office.buildScene (generatedArt());
    EXPECT_TRUE (office.widePicture.isValid());
    EXPECT_TRUE (office.fallbackPicture.isValid());
    EXPECT_TRUE (office.phonePicture.isValid());
    EXPECT_TRUE (office.notice.isEmpty());
    // Asserted, because the loop below indexes five entries.
    ASSERT_EQ (office.phoneKeys.size(), 5u);
    const char* names[] = { "support", "bug", "website", "manual", "whatsnew" };
    for (size_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ (office.phoneKeys[i].name, names[i]) << "file order";
        EXPECT_TRUE (office.phoneKeys[i].row.contains (office.phoneKeys[i].key)) << names[i];
    }
    EXPECT_GT (office.phoneBox.getWidth(), 0.0f);
    EXPECT_GT (office.greenLamp.getWidth(), 0.0f);
    EXPECT_EQ (office.designSize, juce::Point<float> (1900, 1050));
    ASSERT_EQ (office.noteEntries.size(), 3u);
    for (const auto& [colour, entry] : office.noteEntries)
    {
        EXPECT_TRUE (entry.deskImage.isValid()) << colour;
        EXPECT_TRUE (entry.closeImage.isValid()) << colour;
        // An unread quad stays zero, so a corner off the origin shows that the points came in.
        EXPECT_FALSE (entry.quad[2].isOrigin()) << colour;
    }
}

TEST (OfficeScene, MissingAndMalformedDescriptions)
{
    {
        ArtFolder art;
        OfficeView office;
        office.buildScene (art.folder);
        EXPECT_EQ (office.notice, "office.json missing from " + art.folder.getFullPathName());
        EXPECT_TRUE (office.phoneKeys.empty());
        EXPECT_TRUE (office.noteEntries.empty());
        EXPECT_FALSE (office.fallbackPicture.isValid());
    }
    {
        ArtFolder art;
        // The name exists here but is a directory, so a bare existence test would accept it.
        art.folder.getChildFile ("office.json").createDirectory();
        OfficeView office;
        office.buildScene (art.folder);
        EXPECT_TRUE (office.notice.startsWith ("office.json missing from ")) << "a folder is not the description";
    }
    {
        ArtFolder art;
        art.write ("office.json", "{}");
        OfficeView office;
        office.buildScene (art.folder);
        // An empty object is a valid description: it raises no notice, and the box it leaves out
        // stays empty.
        EXPECT_TRUE (office.notice.isEmpty());
        EXPECT_EQ (office.phoneBox, juce::Rectangle<float>());
    }
    {
        ArtFolder art;
        art.write ("office.json", R"({"res": [1900], "phone": {"keys": {"a": 5, "b": {"row": [0, 0, 10, 10], "key": [1, 1, 2, 2]}}}})");
        // Of the four members only "yellow" becomes an entry, and having three points in its quad
        // does not cost it that place.
        art.write ("office_note.json", R"({"yellow": {"box": [10.9, 20.9, 30, 40], "quad": [[1, 1], [2, 1], [2, 2]]},
                                           "blue": {"box": [1, 2, 3]}, "pink": 7, "green": {"box": [0, 0, 1, 1]}})");
        OfficeView office;
        office.designSize = { 800, 600 };
        office.buildScene (art.folder);
        EXPECT_EQ (office.designSize, juce::Point<float> (800, 600)) << "one number keeps the design size";
        ASSERT_EQ (office.phoneKeys.size(), 2u);
        EXPECT_EQ (office.phoneKeys[0].name, "a");
        EXPECT_TRUE (office.phoneKeys[0].row.isEmpty()) << "a number member is a key that can never be hit";
        EXPECT_EQ (office.phoneKeys[1].row, juce::Rectangle<float> (0, 0, 10, 10));
        ASSERT_EQ (office.noteEntries.size(), 1u);
        const auto& yellow = office.noteEntries.at ("yellow");
        // Note boxes are whole pixels and the fraction is dropped, not rounded: 10.9 becomes 10
        // and 20.9 becomes 20.
        EXPECT_EQ (yellow.box.getPosition(), juce::Point<int> (10, 20));
        EXPECT_EQ (yellow.quad[0], juce::Point<float>()) << "three points leave the quad zero";
        // No picture was put in the folder, yet the entry exists, so an entry alone does not mean
        // there is an image to draw.
        EXPECT_FALSE (yellow.deskImage.isValid());
    }
}

// The descriptions go through the safe JSON reader: a nesting bomb is a missing description (JUCE's
// parser would overflow the stack, in the program or in the host), and numbers far out of range are
// clamped before any conversion, as the room's scene files are.
TEST (OfficeScene, HostileDescriptionsAreRefusedOrClamped)
{
    {
        ArtFolder art;
        art.write ("office.json", juce::String::repeatedString ("[", 60000));
        art.write ("office_note.json", juce::String::repeatedString ("{\"a\":", 60000));
        OfficeView office;
        office.buildScene (art.folder);
        EXPECT_TRUE (office.phoneKeys.empty());
        EXPECT_TRUE (office.noteEntries.empty());
    }
    {
        ArtFolder art;
        art.write ("office.json", R"({"res": [1e300, -1e300], "wide": {"phone_box": [1e300, 0, 1e308, 10]}})");
        art.write ("office_note.json", R"({"yellow": {"box": [1e300, -1e300, 1e19, 5], "quad": [[1e300, 1], [2, 1], [2, 2], [1, 2]]}})");
        OfficeView office;
        office.buildScene (art.folder);
        EXPECT_EQ (office.designSize, juce::Point<float> (65536, -65536));
        // The corners are clamped before the size is taken: x runs from 65536 to 65536, which
        // leaves width 0, while the height stays 10.
        EXPECT_EQ (office.phoneBox, juce::Rectangle<float> (65536, 0, 0, 10));
        const auto& yellow = office.noteEntries.at ("yellow");
        // 1e19 would not fit even a signed 64-bit integer, so it has to be clamped before the
        // conversion. The height is 5 - (-65536) = 65541.
        EXPECT_EQ (yellow.box, juce::Rectangle<int> (65536, -65536, 0, 65536 + 5));
        EXPECT_EQ (yellow.quad[0], juce::Point<float> (65536, 1));
    }
}

TEST (OfficeScene, CoverFitCentredOnBothAxes)
{
    OfficeView office;
    struct Case { int w, h; float designW, designH; float scale, dx, dy; };
    // The larger of the two size ratios is the scale, so the scene covers the component. At 1520 x
    // 900 the ratios are 0.8 and 0.857; with 0.857 the 1900 units become 1628.6 pixels, and half
    // the surplus, 54.3, hangs off each side.
    const Case cases[] = { { 1520, 840, 1900, 1050, 0.8f, 0, 0 },
                           { 1520, 900, 1900, 1050, 900.0f / 1050.0f, (1520.0f - 1900.0f * 900.0f / 1050.0f) / 2.0f, 0 },
                           { 1280, 720, 1280, 720, 1, 0, 0 },
                           { 1000, 1000, 1900, 1050, 1000.0f / 1050.0f, (1000.0f - 1900.0f * 1000.0f / 1050.0f) / 2.0f, 0 } };
    for (const auto& c : cases)
    {
        office.setSize (c.w, c.h);
        office.designSize = { c.designW, c.designH };
        const auto t = office.fitTransform();
        EXPECT_FLOAT_EQ (t.mat00, c.scale) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ (t.mat11, c.scale);
        EXPECT_NEAR (t.mat02, c.dx, 1e-3);
        EXPECT_NEAR (t.mat12, c.dy, 1e-3);
    }
    office.setSize (1520, 900);
    office.designSize = { 1900, 1050 };
    EXPECT_NEAR (office.fitTransform().mat00, 0.857142, 1e-5);
    EXPECT_NEAR (office.fitTransform().mat02, -54.3, 0.05);
    // A zero design width gives no usable ratio, so the result is the identity and not a division
    // by zero.
    office.designSize = { 0, 1050 };
    EXPECT_TRUE (office.fitTransform().isIdentity());

    // "res": [1280, 720] from the file shows the scene unscaled in a 1280 x 720 office.
    ArtFolder art;
    art.write ("office.json", R"({"res": [1280, 720]})");
    office.setSize (1280, 720);
    office.buildScene (art.folder);
    EXPECT_TRUE (office.fitTransform().isIdentity());
}

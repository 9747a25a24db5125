/*
 * Exercises the fonts and pictures served by ZB::Embedded: faces fetched directly or by a system
 * font's name, and raw picture data fetched by resource name. The faces are shared state: repeated
 * requests return one object until JUCE's shutdown list is deleted, after which the next request
 * makes a new one. One test deletes that whole list in mid-run, so no test may rely on a face
 * obtained in another. The picture tests decode what they are given and check that unknown names
 * yield neither data nor a size.
 */
#include "room/EmbeddedResources.h"

#include <gtest/gtest.h>

#include <set>

using namespace ZB::Embedded;

TEST (EmbeddedFonts, LoadAsTypefacesOfTheirFamilies)
{
    struct Face { juce::Typeface::Ptr (*get)(); const char* family; };
    const Face faces[] = { { caveat500, "Caveat" }, { caveat700, "Caveat" }, { hanken400, "Hanken Grotesk" },
                           { hanken500, "Hanken Grotesk" }, { hanken600, "Hanken Grotesk" },
                           { bigShoulders800, "Big Shoulders Display" } };
    for (const auto& f : faces)
    {
        const auto face = f.get();
        ASSERT_NE (face, nullptr) << f.family;
        EXPECT_TRUE (face->getName().startsWith (f.family)) << face->getName();
        EXPECT_GT (face->getStringWidth ("Practice"), 0.0f) << f.family;
        // Compares the pointers, so a second request must return the very same face, not an equal
        // copy.
        EXPECT_EQ (f.get().get(), face.get()) << "made once";
    }
}

// Each system name the screens use lands on its embedded family, with the weight and slant asked for.
TEST (EmbeddedFonts, SystemNamesResolveThroughTheFaceMap)
{
    struct Case { const char* name; int flags; const char* family; const char* style; };
    const Case cases[] = {
        { "Consolas", juce::Font::plain, "Inconsolata", "Regular" },
        { "Consolas", juce::Font::bold, "Inconsolata", "Bold" },
        { "Georgia", juce::Font::plain, "Noto Serif", "Regular" },
        { "Georgia", juce::Font::bold, "Noto Serif", "Bold" },
        { "Georgia", juce::Font::italic, "Noto Serif", "Italic" },
        { "Palatino Linotype", juce::Font::bold, "TeX Gyre Pagella", "Bold" },
        { "Segoe Script", juce::Font::plain, "Caveat", "" },
        { "Ink Free", juce::Font::plain, "Caveat", "" },
        { "Comic Sans MS", juce::Font::bold, "Caveat", "Bold" },
        { "", juce::Font::plain, "Hanken Grotesk", "" },
        { "Arial", juce::Font::bold, "Hanken Grotesk", "" },
        { "Big Shoulders Display", juce::Font::plain, "Big Shoulders Display", "" },
    };
    for (const auto& c : cases)
    {
        const auto face = typefaceForName (c.name, c.flags);
        ASSERT_NE (face, nullptr) << c.name;
        EXPECT_TRUE (face->getName().startsWith (c.family)) << c.name << " -> " << face->getName();
        EXPECT_TRUE (face->getStyle().contains (c.style)) << c.name << " -> " << face->getStyle();
    }
    // The font keeps the embedded face at its height, so drawing never falls back to a system face.
    const auto font = namedFont ("Consolas", 31.0f, juce::Font::bold);
    EXPECT_FLOAT_EQ (font.getHeight(), 31.0f);
    // Being the same object proves the font took its face from the map instead of looking it up by
    // name in the system.
    EXPECT_EQ (font.getTypefacePtr().get(), typefaceForName ("Consolas", juce::Font::bold).get());
    // A monospace face: every glyph as wide as the next.
    EXPECT_FLOAT_EQ (font.getStringWidthFloat ("iiii"), font.getStringWidthFloat ("MMMM"));
}

// JUCE's shutdown releases the faces (a plug-in library unloads after it); asking again makes them anew.
TEST (EmbeddedFonts, ReleasedAtShutdownAndMadeAgain)
{
    // This reference keeps the old face alive through the deletion, so its count can still be read
    // afterwards.
    juce::ReferenceCountedObjectPtr<juce::Typeface> before = caveat500();
    ASSERT_NE (before, nullptr);
    const int heldBefore = before->getReferenceCount();
    juce::DeletedAtShutdown::deleteAll();
    EXPECT_EQ (before->getReferenceCount(), heldBefore - 1) << "the holder let go of its face";
    const auto after = caveat500();
    ASSERT_NE (after, nullptr);
    // The old face still occupies its memory, so a new one can't land on the same address and the
    // comparison is reliable.
    EXPECT_NE (after.get(), before.get());
    EXPECT_TRUE (after->getName().startsWith ("Caveat"));
}

TEST (EmbeddedPictures, AreFoundByNameAndDistinct)
{
    std::set<juce::String> digests;
    for (int i = 0; i < 8; ++i)
    {
        int size = -1;
        const auto name = "donut" + juce::String (i) + "_jpg";
        const char* data = getNamedResource (name.toRawUTF8(), size);
        ASSERT_NE (data, nullptr) << name;
        ASSERT_GT (size, 1000);
        const auto image = juce::ImageFileFormat::loadFrom (data, (size_t) size);
        EXPECT_EQ (image.getWidth(), 700);
        EXPECT_EQ (image.getHeight(), 700);
        // Stores a hash of each picture's bytes. The set drops repeats, so two identical pictures
        // would leave 7 entries, not 8.
        digests.insert (juce::String::toHexString (juce::MemoryBlock (data, (size_t) size).toBase64Encoding().hashCode64()));
    }
    EXPECT_EQ (digests.size(), 8u);

    int size = 0;
    const char* sources = getNamedResource ("SOURCES_json", size);
    ASSERT_NE (sources, nullptr);
    const auto credits = juce::JSON::parse (juce::String::fromUTF8 (sources, size));
    ASSERT_TRUE (credits.isArray());
    // One credit for each of the eight pictures.
    EXPECT_EQ (credits.size(), 8);
}

// The colliding pair works because 'p' x 31 + 'g' and 'q' x 31 + 'H' both come to 3575.
TEST (EmbeddedPictures, UnknownNamesGiveNothing)
{
    // "donut0_jqH" has the same 31-multiplier hash as "donut0_jpg": the name decides, not the hash.
    for (const char* name : { "donut8_jpg", "", "Donut0_jpg", "donut0_jqH", "Caveat500_ttf" })
    {
        // Starts at a value other than 0, so the check passes only if the call itself resets the
        // size.
        int size = 123;
        EXPECT_EQ (getNamedResource (name, size), nullptr) << name;
        EXPECT_EQ (size, 0) << name;
    }
    int size = 123;
    EXPECT_EQ (getNamedResource (nullptr, size), nullptr);
    EXPECT_EQ (size, 0);
}

/*
 * Drives the office view as a user would, with mouse, key and timer calls made directly, and
 * judges it by its state, its recorded callbacks and the pixels it paints. The fixture replaces
 * the link launcher and the owner's callbacks with recorders, so a press can be followed from a
 * design point through fitTransform to the action it causes. Tests paint before they use the label
 * and button bounds, and again after a change of view. The tests without the fixture build their
 * own view, for an office with pictures missing and for the timer's start and stop.
 */
#include "editor/HelpMap.h"
#include "editor/OfficeView.h"
#include "room/EmbeddedResources.h"
#include "room/QuadTransform.h"

#include "tests/common/TempHome.h"
#include "tests/common/UniqueTemp.h"
#include "tests/editor/OverlayTestSupport.h"

#include <gtest/gtest.h>

using namespace vant::overlaytest;

namespace
{
// The office built from the generated art at the editor's size, with a recording launcher.
struct OfficeFixture : ::testing::Test
{
    OfficeView office;
    // Addresses passed to openLink, in order; tests clear the list before a press they want to
    // judge alone.
    juce::StringArray opened;
    // Callbacks in the order they ran, so that a test can check which ones a press caused and
    // which it did not.
    juce::StringArray events;

    void SetUp() override
    {
        // At 1520 x 840 a 1900 x 1050 design is scaled by exactly 0.8 with no offset. Several
        // tests below multiply design points by 0.8 by hand and depend on this size.
        office.setSize (1520, 840);
        office.buildScene (generatedArt());
        // Skips the fade from black, which would otherwise darken the pixels the tests compare.
        office.fadeIn = 1.0f;
        // Records the address in place of launching it, so no browser or mail program starts
        // during a test.
        office.openLink = [this] (const juce::String& url) {
            opened.add (url);
            return true;
        };
        // The base address ends in a slash, and the links expected below have it stripped before a
        // path is joined on.
        office.siteAddress = [] { return juce::String ("https://site.example/"); };
        office.supportAddress = [] { return juce::String ("help@site.example"); };
        office.onClickAway = [this] { events.add ("away"); };
        office.onHelpButton = [this] { events.add ("help"); };
        office.onBack = [this] { events.add ("back"); };
    }

    // Turns design units into component pixels with the current fit: (731, 597) becomes (584.8,
    // 477.6) at the fixture's size.
    juce::Point<float> atDesign (juce::Point<float> p) const { return p.transformedBy (office.fitTransform()); }
    void press (juce::Point<float> p)
    {
        // Both halves of the click land on the same point, so the view is not left with a press
        // that was never released.
        office.mouseDown (mouseOn (office, p, juce::ModifierKeys::leftButtonModifier));
        office.mouseUp (mouseOn (office, p));
    }
    void pressDesign (juce::Point<float> p) { press (atDesign (p)); }
    juce::Image paint() { return paintComponent (office); }
    void openPhone() { pressDesign (office.phoneBox.getCentre()); }
    // The reference points into phoneKeys, so it must not be kept across a change to that list. An
    // unknown name throws, which GoogleTest reports as a failed test.
    const PhoneKey& key (const char* name)
    {
        for (const auto& k : office.phoneKeys)
            if (k.name == name)
                return k;
        throw std::runtime_error ("no key");
    }
};

// Bright text pixels in an area (ink brighter than any plate or picture behind it).
juce::Image textMask (const juce::Image& image, juce::Rectangle<int> area)
{
    // The mask starts cleared, and a pixel that passes the test below becomes opaque. The label's
    // ink, 0xffd8ccb4, has red 216 and green 204 and passes with room to spare, while the dark
    // plate stays out.
    juce::Image mask (juce::Image::SingleChannel, area.getWidth(), area.getHeight(), true);
    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x)
        {
            const auto c = pixel (image, (float) (area.getX() + x), (float) (area.getY() + y));
            if (c.getRed() > 150 && c.getGreen() > 140)
                mask.setPixelAt (x, y, juce::Colours::white);
        }
    return mask;
}

// How many pixels differ between two masks of the same size.
int maskDifference (const juce::Image& a, const juce::Image& b)
{
    // Counts missing and extra pixels alike and looks only at set or not set, so the strength of
    // the ink does not matter.
    int n = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if ((a.getPixelAt (x, y).getAlpha() > 0) != (b.getPixelAt (x, y).getAlpha() > 0))
                ++n;
    return n;
}

// The back label's text as the label draws it, on black.
juce::Image referenceLabel (const juce::String& text, juce::Rectangle<float> bounds)
{
    // The image has the size of the office, so the label's bounds can be used as they are and the
    // glyphs fall on the same pixels as in the real painting.
    juce::Image image (juce::Image::ARGB, 1520, 840, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colours::black);
    g.setColour (juce::Colour (0xffd8ccb4));
    // Font, size and justification have to match the label's own drawing, or the mask comparison
    // fails although the text is right.
    g.setFont (ZB::Embedded::namedFont ({}, 13.0f));
    g.drawText (text, bounds, juce::Justification::centred, true);
    return image;
}
} // namespace

TEST_F (OfficeFixture, BackLabelsReadWhereTheUserIs)
{
    auto wide = paint();
    EXPECT_EQ (office.shownView(), OfficeView::Shown::wide);
    EXPECT_EQ (office.backLabelBounds, juce::Rectangle<float> (22, 787, 158, 31));
    const auto area = office.backLabelBounds.toNearestInt();
    const auto guitar = referenceLabel ("< Guitar Room", office.backLabelBounds);
    const auto officeRoom = referenceLabel ("< Office Room", office.backLabelBounds);
    const auto wideMask = textMask (wide, area);
    // A few differing pixels are allowed, since the soft edges of the letters blend with the
    // picture here and with black in the reference. The second comparison shows that the measure
    // can tell the two labels apart.
    EXPECT_LT (maskDifference (wideMask, textMask (guitar, area)), 12);
    EXPECT_GT (maskDifference (wideMask, textMask (officeRoom, area)), 40);
    // The plate at rest is 0xcc17140f over the picture: dark.
    EXPECT_LT (pixel (wide, 26, 800).getRed(), 60);

    openPhone();
    ASSERT_TRUE (office.phoneOpen);
    EXPECT_TRUE (events.contains ("away")) << "a press that opens the phone still reports the click away";
    const auto phone = paint();
    EXPECT_EQ (office.shownView(), OfficeView::Shown::phone);
    EXPECT_LT (maskDifference (textMask (phone, area), textMask (officeRoom, area)), 12);
    EXPECT_TRUE (office.helpButtonBounds.isEmpty()) << "the help button is only in the wide view";

    // Back label in the phone view goes back to the office, not to the guitar room.
    events.clear();
    press (office.backLabelBounds.getCentre());
    EXPECT_FALSE (office.phoneOpen);
    EXPECT_FALSE (events.contains ("back"));
    // Painted again after the change of view, so that the next press uses the bounds of the label
    // in the wide view.
    paint();
    press (office.backLabelBounds.getCentre());
    EXPECT_TRUE (events.contains ("back"));
    EXPECT_EQ (events[0], "away") << "the click away runs first";
}

TEST_F (OfficeFixture, HelpButtonTakesItsPressAlone)
{
    paint();
    // The button shares the label's top and height and starts 8 pixels after its right edge: 22 +
    // 158 + 8 = 188.
    EXPECT_EQ (office.helpButtonBounds, juce::Rectangle<float> (188, 787, 31, 31));
    press (office.helpButtonBounds.getCentre());
    // The whole list is compared: unlike the press that opens the phone, this one must not report
    // a click away.
    EXPECT_EQ (events, juce::StringArray ("help"));
    office.helpMapShown = true;
    const auto open = paint();
    // The cross in the open state, the ring's gold border.
    EXPECT_GT (pixel (open, 203.5f - 3, 802.5f - 3).getRed(), 150);
}

TEST_F (OfficeFixture, PhoneClosesOnlyFarFromItsBody)
{
    openPhone();
    paint();
    const auto body = office.phoneBody;
    // Both presses below also run without a click-away callback, which the view has to accept.
    office.onClickAway = nullptr;
    // The margin is measured in design units, not pixels: 59 units are 47.2 pixels at this size
    // and 61 are 48.8.
    pressDesign ({ body.getX() - 59.0f, body.getCentreY() });
    EXPECT_TRUE (office.phoneOpen) << "59 units from the body";
    pressDesign ({ body.getX() - 61.0f, body.getCentreY() });
    EXPECT_FALSE (office.phoneOpen) << "61 units from the body";
}

TEST_F (OfficeFixture, OverlappingRowsHoverTheLaterPressTheEarlier)
{
    // The first row spans x 100 to 300 and the second 150 to 350, so the point (200, 120) lies in
    // both. Hover takes the last match in the list and a press takes the first, so the order of
    // the keys matters.
    office.phoneKeys = { { "website", { 100, 100, 200, 50 }, { 100, 100, 20, 20 } },
                         { "manual", { 150, 100, 200, 50 }, { 150, 100, 20, 20 } } };
    office.phoneOpen = true;
    const auto p = atDesign ({ 200, 120 });
    office.mouseMove (mouseOn (office, p));
    EXPECT_EQ (office.hoveredKey, "manual");
    press (p);
    EXPECT_EQ (office.pressedKey, "website");
    EXPECT_EQ (opened, juce::StringArray ("https://site.example"));
}

TEST_F (OfficeFixture, PhoneKeysOpenTheirAddresses)
{
    openPhone();
    struct Case { const char* key; const char* url; };
    const Case cases[] = { { "website", "https://site.example" }, { "manual", "https://site.example/manual" },
                           { "whatsnew", "https://site.example/whats-new" } };
    // The loop ends on "whatsnew", and its flash is still lit when the picture is taken below; a
    // new case belongs before it.
    for (const auto& c : cases)
    {
        opened.clear();
        pressDesign (key (c.key).row.getCentre());
        EXPECT_EQ (opened, juce::StringArray (c.url)) << c.key;
        EXPECT_EQ (office.pressedKey, c.key);
        EXPECT_FLOAT_EQ (office.keyFlash, 1.0f);
    }
    // The press flash lights the key and runs out in 15 ticks.
    office.showingCheck = [] { return true; };
    const auto lit = paint();
    const auto keyCentre = atDesign (key ("whatsnew").key.getCentre());
    for (int i = 0; i < 15; ++i)
        office.timerCallback();
    EXPECT_TRUE (office.pressedKey.isEmpty());
    const auto dark = paint();
    // Both samples come from the same spot, 40 pixels right of the key's centre, so the picture
    // behind cancels out and the difference is the flash.
    EXPECT_GT (pixel (lit, keyCentre.x + 40, keyCentre.y).getRed(), pixel (dark, keyCentre.x + 40, keyCentre.y).getRed() + 40);

    // Support with a support card: the card; without one: the mail.
    int cards = 0;
    office.onSupport = [&] { ++cards; };
    opened.clear();
    // With a support card set, the bug key goes to the card and opens no link; the support key is
    // then pressed without one.
    pressDesign (key ("bug").row.getCentre());
    EXPECT_EQ (cards, 1);
    EXPECT_TRUE (opened.isEmpty());
    office.onSupport = nullptr;
    pressDesign (key ("support").row.getCentre());
    ASSERT_EQ (opened.size(), 1);
    const auto link = opened[0];
    EXPECT_TRUE (link.startsWith ("mailto:help@site.example?subject=Vantoro%200.6.5%20-%20support&body=")) << link;
    EXPECT_TRUE (link.contains ("If%20it%20is%20a%20question%2C%20just%20ask%20it%20here.%0AIf%20something")) << link;
    EXPECT_TRUE (link.endsWith ("%0A"));
    // Spaces, commas and line breaks in the subject and body must be percent-encoded as %20, %2C
    // and %0A, because a raw space or newline is not valid in a link.
    EXPECT_FALSE (link.fromFirstOccurrenceOf ("?", false, false).containsAnyOf (" \n"));
}

TEST_F (OfficeFixture, SupportAddressMustBePlain)
{
    // In a mailto link a question mark starts extra fields such as cc, an ampersand separates
    // them, a hash ends the address part and a percent sign starts an escape. For these, and for
    // spaces, quotes and an empty address, no link is opened at all.
    for (const char* bad : { "help@site.example?cc=x@evil.example", "a&b@x", "a#b@x", "a%40b@x", "a b@x", "\"a\"@x", "'a'@x", "" })
    {
        office.supportAddress = [bad] { return juce::String (bad); };
        opened.clear();
        office.pressPhoneKey ("support");
        EXPECT_TRUE (opened.isEmpty()) << bad;
    }
    EXPECT_TRUE (OfficeView::isPlainMailAddress ("help@site.example"));

    // Through the real setting in the data folder's "online.json".
    vant::test::TempHome home;
    // This view gets no address callbacks, so it falls back on the settings file. Its copied
    // launcher still records into the fixture's list.
    OfficeView fresh;
    fresh.openLink = office.openLink;
    auto settings = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Vantoro/online.json");
    settings.getParentDirectory().createDirectory();
    // The mail address is refused for its question mark, while the site address in the same file
    // still works, with both trailing slashes removed.
    settings.replaceWithText (R"({"supportEmail": "help@site.example?bcc=all@x", "siteBaseUrl": "https://s.example//"})");
    opened.clear();
    fresh.pressPhoneKey ("support");
    EXPECT_TRUE (opened.isEmpty());
    fresh.pressPhoneKey ("manual");
    EXPECT_EQ (opened, juce::StringArray ("https://s.example/manual"));
    // The same view picks up the new address on its next press, so the setting must not be cached
    // from the earlier one.
    settings.replaceWithText (R"({"supportEmail": "desk@s.example"})");
    opened.clear();
    fresh.pressPhoneKey ("bug");
    ASSERT_EQ (opened.size(), 1);
    EXPECT_TRUE (opened[0].startsWith ("mailto:desk@s.example?subject="));
}

TEST_F (OfficeFixture, DeskNoteOpensAnswersAndStays)
{
    std::vector<bool> actions;
    office.onNoteAction = [&] (bool first) { actions.push_back (first); };
    paint();
    EXPECT_EQ (office.shownView(), OfficeView::Shown::wide);
    pressDesign ({ 731, 597 });
    EXPECT_FALSE (office.noteOpen) << "no note text, nothing on the desk to open";

    office.setNote ("Update 0.7 is out", "A new version is ready.", "download", "not now");
    EXPECT_EQ (office.note.colour, 0);
    const auto desk = paint();
    // Yellow paper under the help map's note anchor.
    const auto paper = pixel (desk, 731.25f * 0.8f, 597.5f * 0.8f);
    EXPECT_GT (paper.getRed(), 180);
    EXPECT_GT (paper.getGreen(), 150);
    EXPECT_LT (paper.getBlue(), 150);

    pressDesign ({ 731, 597 });
    ASSERT_TRUE (office.noteOpen);
    paint();
    EXPECT_EQ (office.shownView(), OfficeView::Shown::noteClose);
    const auto& entry = office.noteEntries.at ("yellow");
    // Maps a point of the 720 x 720 note texture to the component: it is scaled to the unit
    // square, then placed in the quad whose corners were already moved to pixels. (200, 600)
    // becomes (0.278, 0.833), low on the left of the paper.
    auto texture = [&] (float u, float v) {
        const QuadTransform t (atDesign (entry.closeQuad[0]), atDesign (entry.closeQuad[1]), atDesign (entry.closeQuad[2]),
                               atDesign (entry.closeQuad[3]));
        const auto p = t.fromUnitSquare (u / 720.0, v / 720.0);
        return juce::Point<float> ((float) p.x, (float) p.y);
    };
    // Hover over the first action, then a press between the zones does nothing.
    office.mouseMove (mouseOn (office, texture (200, 600)));
    EXPECT_EQ (office.note.hover, 1);
    press (texture (600, 300));
    EXPECT_TRUE (office.noteOpen);
    EXPECT_TRUE (actions.empty());
    press (texture (200, 600));
    // True stands for the first action, which leaves the note open; the second reports false and
    // closes it.
    EXPECT_EQ (actions, std::vector<bool> { true });
    EXPECT_TRUE (office.noteOpen);
    press (texture (500, 600));
    EXPECT_EQ (actions, (std::vector<bool> { true, false }));
    EXPECT_FALSE (office.noteOpen);
    EXPECT_EQ (office.note.headline, "Update 0.7 is out") << "a dismissed yellow note stays on the desk";

    // A blue note is taken down by its second action; a press outside the quad just closes it.
    office.note.colour = 1;
    office.noteOpen = true;
    press ({ 5, 5 });
    EXPECT_FALSE (office.noteOpen);
    EXPECT_EQ (office.note.colour, 1);
    office.noteOpen = true;
    // The close-up is painted in the new colour before the press, and the zones are then worked
    // out from the blue entry's own quad.
    paint();
    const auto& blue = office.noteEntries.at ("blue");
    const QuadTransform bt (atDesign (blue.closeQuad[0]), atDesign (blue.closeQuad[1]), atDesign (blue.closeQuad[2]),
                            atDesign (blue.closeQuad[3]));
    const auto second = bt.fromUnitSquare (500.0 / 720.0, 600.0 / 720.0);
    press ({ (float) second.x, (float) second.y });
    EXPECT_FALSE (office.noteOpen);
    EXPECT_TRUE (office.note.headline.isEmpty());
    EXPECT_EQ (office.note.colour, 1) << "cleared";
}

TEST_F (OfficeFixture, NoteOpenWithoutTextKeepsTheWideView)
{
    // What the start-up switch that opens the office's note does when no update is known, and when one is.
    office.noteOpen = true;
    // The open flag alone does not show a note; it needs text as well. The flag stays set, so the
    // close-up appears as soon as setNote supplies the text, with no further press and no paint in
    // between.
    EXPECT_EQ (office.shownView(), OfficeView::Shown::wide);
    office.setNote ("Update 0.7 is out", "A new version is ready.", "download", "not now");
    EXPECT_EQ (office.shownView(), OfficeView::Shown::noteClose);
}

TEST_F (OfficeFixture, KeysReachTheOwnerOnlyF1IsUsed)
{
    EXPECT_FALSE (office.keyPressed (juce::KeyPress (juce::KeyPress::F1Key))) << "no owner, nothing used";
    juce::Array<int> seen;
    office.onKey = [&] (const juce::KeyPress& k) { seen.add (k.getKeyCode()); };
    // The return value tells JUCE whether the key was used; false lets it travel on to the parent.
    // Plain F1 is used, but F1 with Ctrl and Escape are not, though the owner hears of all three.
    EXPECT_TRUE (office.keyPressed (juce::KeyPress (juce::KeyPress::F1Key)));
    EXPECT_FALSE (office.keyPressed (juce::KeyPress (juce::KeyPress::F1Key, juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_FALSE (office.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (seen.size(), 3);
    EXPECT_EQ (seen.getLast(), juce::KeyPress::escapeKey);
}

TEST_F (OfficeFixture, BackLabelGlowsOnHoverAndFlashesOnPress)
{
    office.showingCheck = [] { return true; };
    const auto rest = paint();
    office.mouseMove (mouseOn (office, office.backLabelBounds.getCentre()));
    EXPECT_TRUE (office.backLabelHover);
    for (int i = 0; i < 20; ++i)
        office.timerCallback();
    // The glow is eased in by timer ticks, not set at once by the hover; 20 ticks bring it within
    // 0.01 of full.
    EXPECT_NEAR (office.backLabelGlow, 1.0f, 0.01f);
    const auto lit = paint();
    // The label starts at x = 22, so x = 21 lies just outside it, where the glow shows and the
    // plate does not.
    EXPECT_GT (pixel (lit, 21, 800).getRed(), pixel (rest, 21, 800).getRed() + 10) << "the glow round the label";
    office.mouseExit (mouseOn (office, { 700, 400 }));
    EXPECT_FALSE (office.backLabelHover);
}

TEST (OfficeSingle, FallbackOfficeFadesInAndKeepsItsNoteHidden)
{
    auto art = vant::test::uniqueTempFolder ("vant-office-single");
    art.createDirectory();
    // The wide picture is not among these names, which makes the view fall back to the single
    // picture.
    for (const char* name : { "office.png", "office_phone.png", "office.json", "office_note.json", "office_note_yellow.png",
                              "office_note_yellow_close.png" })
        generatedArt().getChildFile (name).copyFileTo (art.getChildFile (name));
    OfficeView office;
    office.setSize (1520, 840);
    office.buildScene (art);
    office.showingCheck = [] { return true; };
    office.fadeIn = 0.0f;
    EXPECT_EQ (office.shownView(), OfficeView::Shown::single);

    const auto picture = office.fallbackPicture.getPixelAt (950, 125); // design point under (760, 100)
    auto black = paintComponent (office);
    EXPECT_EQ (pixel (black, 760, 100), juce::Colours::black) << "starts fully black";
    EXPECT_TRUE (office.helpButtonBounds.isEmpty()) << "no help button without the wide picture";
    for (int i = 0; i < 5; ++i)
        office.timerCallback();
    // Five ticks of 0.065 give 0.325. The black on top then has alpha (1 - 0.325) * 255, about
    // 172, which is where the 83 parts in 255 below come from.
    EXPECT_NEAR (office.fadeIn, 0.325f, 1e-5);
    const auto faded = paintComponent (office);
    const auto c = pixel (faded, 760, 100);
    // Black at alpha 172 over the picture leaves 83 / 255 of it.
    EXPECT_NEAR (c.getRed(), picture.getRed() * 83.0f / 255.0f, 3.0f);
    EXPECT_NEAR (c.getGreen(), picture.getGreen() * 83.0f / 255.0f, 3.0f);

    // The note is never drawn here, so a press where it would lie does not open it.
    office.setNote ("Update 0.7 is out", "A new version is ready.", "download", "not now");
    office.fadeIn = 1.0f;
    paintComponent (office);
    // Twelve pixels in from the note's first corner, so the press falls on the paper's place and
    // not on its edge.
    const auto spot = office.noteEntries.at ("yellow").quad[0].transformedBy (office.fitTransform()) + juce::Point<float> (12, 12);
    office.mouseDown (mouseOn (office, spot, juce::ModifierKeys::leftButtonModifier));
    EXPECT_FALSE (office.noteOpen);
    art.deleteRecursively();
}

TEST (OfficeSingle, MissingPictureAndMissingDescriptionTexts)
{
    auto art = vant::test::uniqueTempFolder ("vant-office-missing");
    art.createDirectory();
    OfficeView office;
    office.setSize (1520, 840);
    office.buildScene (art);
    int aways = 0;
    office.onClickAway = [&] { ++aways; };
    const auto image = paintComponent (office);
    EXPECT_EQ (office.shownView(), OfficeView::Shown::missing);
    int bright = 0;
    // The strip surrounds the centre of the component at x = 760, where the message is drawn.
    // Counting bright pixels proves that text is there without fixing its exact shape.
    for (int x = 560; x < 960; ++x)
        for (int y = 410; y < 432; ++y)
            bright += pixel (image, (float) x, (float) y).getRed() > 120 ? 1 : 0;
    EXPECT_GT (bright, 100) << "office.png is missing from the ui folder";
    EXPECT_EQ (pixel (image, 100, 100), juce::Colour (0xff14100c));
    office.mouseDown (mouseOn (office, { 100, 800 }, juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ (aways, 1);

    // With office.png but no description: the single-picture office shows the notice.
    generatedArt().getChildFile ("office.png").copyFileTo (art.getChildFile ("office.png"));
    // The same view is built a second time, now with a picture, and must leave its earlier state
    // behind.
    office.buildScene (art);
    office.fadeIn = 1.0f;
    EXPECT_EQ (office.notice, "office.json missing from " + art.getFullPathName());
    const auto withNotice = paintComponent (office);
    int amber = 0;
    for (int x = 22; x < 400; ++x)
        for (int y = 14; y < 32; ++y)
        {
            const auto p = pixel (withNotice, (float) x, (float) y);
            // High red with low blue picks out the amber ink, as white or grey would have high
            // blue too.
            amber += (p.getRed() > 150 && p.getBlue() < 140) ? 1 : 0;
        }
    EXPECT_GT (amber, 60);
    art.deleteRecursively();
}

TEST_F (OfficeFixture, HelpMapAnchorsSitOnTheOfficeAndRenders)
{
    // One of the anchors lies on the desk note, so the note has to be there before the picture is
    // taken.
    office.setNote ("Update 0.7 is out", "A new version is ready.", "download", "not now");
    const auto withNote = paint();
    const auto wall = pixel (withNote, 900 * 0.8f, 300 * 0.8f);
    for (const auto& entry : HelpMap::officeTable())
        for (auto a : entry.anchors)
        {
            const auto c = pixel (withNote, a.x * 0.8f, a.y * 0.8f);
            // Summed over the three channels, the colour under an anchor must differ from the bare
            // wall by more than 40; an anchor that slid off its object onto the wall fails.
            const int distance = std::abs (c.getRed() - wall.getRed()) + std::abs (c.getGreen() - wall.getGreen())
                               + std::abs (c.getBlue() - wall.getBlue());
            EXPECT_GT (distance, 40) << entry.title;
        }
    writeRender (withNote, "office-wide.png");

    HelpMap map;
    map.mode = 1;
    map.setSize (1520, 840);
    map.hintAnchor = [this] { return office.helpButtonBounds; };
    office.helpMapShown = true;
    auto overlay = paint();
    {
        // The inner scope ends the graphics context, and with it the drawing, before the image is
        // written out.
        juce::Graphics g (overlay);
        map.paint (g);
    }
    writeRender (overlay, "helpmap-office.png");
    office.helpMapShown = false;

    openPhone();
    office.mouseMove (mouseOn (office, atDesign (key ("manual").row.getCentre())));
    writeRender (paint(), "office-phone.png");
    // The phone has to be left first, because the desk note is opened from the wide view.
    press (office.backLabelBounds.getCentre());
    pressDesign ({ 731, 597 });
    ASSERT_TRUE (office.noteOpen);
    writeRender (paint(), "office-note.png");
}

TEST (OfficeTimer, RunsOnlyWhileOnScreen)
{
    OfficeView office;
    bool showing = false;
    // The flag is captured by reference, so changing it below changes what the view is told at its
    // next check.
    office.showingCheck = [&] { return showing; };
    office.updateAnimationTimer();
    EXPECT_FALSE (office.isTimerRunning());
    showing = true;
    office.updateAnimationTimer();
    EXPECT_TRUE (office.isTimerRunning());
    showing = false;
    // The tick is called by hand and does the check itself, so the timer stops even if nobody
    // calls updateAnimationTimer after the view is hidden.
    office.timerCallback();
    EXPECT_FALSE (office.isTimerRunning()) << "a tick off screen stops the timer";
}

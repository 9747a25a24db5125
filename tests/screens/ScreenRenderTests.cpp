// Renders of the room's screens for a person to look at, in build/release/screen-renders: the room
// with its screens, the metronome close view in each mode, and the paper with a page of tones.
#include "ScreenTestSupport.h"

#include "core/MetronomeEngine.h"
#include "core/ToneState.h"
#include "tests/common/TempHome.h"

namespace
{
using namespace vant::test;

TEST (ScreenRender, RoomAndMetronomeModes)
{
    RoomWithCore room;
    auto& m = room.core.metronome;
    m.toggleRunning();
    auto image = paintToImage (*room.view);
    writePng (image, "room_with_screens");
    // The metronome's screen is lit in the room: the panel's light background shows inside its quad.
    const auto q = room.view->metronomeScreenQuadPoints;
    const auto centre = ((q.p0 + q.p2) / 2.0f).transformedBy (room.view->fitTransform).toInt();
    EXPECT_GT (image.getPixelAt (centre.x, centre.y).getBrightness(), 0.35f);
    // Both screens went through their room warps, the small ones through reduced copies.
    const auto& slots = room.view->screenSlots;
    EXPECT_TRUE (slots.metronomeRoomWarp.image.isValid());
    EXPECT_TRUE (slots.tapeRoomWarp.image.isValid());
    EXPECT_TRUE (slots.metronomeScaledPanel.image.isValid());
    EXPECT_TRUE (slots.tapeScaledPanel.image.isValid());

    room.show ("metronome");
    // The close view's screen shows each mode's own page (and the reset question its own); the rest of
    // the close view stays as it is.
    const auto screen = room.view->metronomeScreenQuad();
    const auto screenBox = juce::Rectangle<float> (screen.fromUnitSquare (0.0, 0.0).toFloat(), screen.fromUnitSquare (1.0, 1.0).toFloat())
                               .getSmallestIntegerContainer()
                               .getIntersection (room.view->getLocalBounds());
    ASSERT_FALSE (screenBox.isEmpty());
    std::vector<juce::Image> pages;
    for (auto mode : { "standard", "learn", "advanced" })
    {
        m.setMode (mode);
        if (juce::String (mode) == "advanced")
        {
            m.settings.subdivision = 4;
            m.settings.mutes = { false, true, false, true };
            m.publishSettings();
        }
        if (juce::String (mode) == "learn")
        {
            room.view->metronomePanelState.saveArmed = true;
            room.view->metronomePanelState.saveBlink = true;
        }
        else
            room.view->metronomePanelState.saveArmed = room.view->metronomePanelState.saveBlink = false;
        m.flash = 1.0f; // a beat just sounded: the lamp glows
        pages.push_back (paintToImage (*room.view));
        writePng (pages.back(), juce::String ("metronome_view_") + mode);
    }
    room.view->metronomePanelState.pendingSlot = 99;
    room.view->metronomePanelState.pendingAction = 2;
    pages.push_back (paintToImage (*room.view));
    writePng (pages.back(), "metronome_view_reset_question");
    auto changed = [] (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area) {
        int n = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                n += near (a.getPixelAt (x, y), b.getPixelAt (x, y), 24) ? 0 : 1;
        return n;
    };
    for (size_t i = 0; i < pages.size(); ++i)
        for (size_t j = i + 1; j < pages.size(); ++j)
        {
            EXPECT_GT (changed (pages[i], pages[j], screenBox), 500) << i << " and " << j;
            EXPECT_EQ (changed (pages[i], pages[j], { 0, 0, room.view->getWidth(), 40 }), 0) << i << " and " << j;
        }
}

TEST (ScreenRender, PaperWithAPageOfTones)
{
    TempHome home;
    RoomWithCore room;
    const auto folder = vant::ToneState::presetFolder();
    for (auto name : { "Clean Verse", "Crunch Chorus", "Lead with delay", "Song 2", "song 10", "Song 1", "Ambient pad" })
        vant::ToneState::savePreset (room.core.engine.params, room.core.metronome, folder.getChildFile (juce::String (name) + ".xml"));
    room.show ("paper");
    room.view->rescanTones();
    room.view->paper.playingTone = room.view->paper.toneFiles[2];
    room.view->clickPaper ({ 200, 250 }, false);
    for (auto ch : juce::String ("Solo boost"))
        room.view->keyPressed (keyFor (ch));
    auto image = paintToImage (*room.view);
    writePng (image, "paper_page_typing");

    // Counts the pixels of a paper rectangle (paper units) that the sheet in the room shows in a colour.
    const auto q = room.view->objectQuad ("paper");
    const auto& fit = room.view->fitTransform;
    const QuadTransform sheet (q.p0.transformedBy (fit), q.p1.transformedBy (fit), q.p2.transformedBy (fit), q.p3.transformedBy (fit));
    auto count = [&] (const juce::Image& shot, juce::Rectangle<float> area, bool (*is) (juce::Colour)) {
        int n = 0;
        for (float y = area.getY(); y < area.getBottom(); y += 1.0f)
            for (float x = area.getX(); x < area.getRight(); x += 1.0f)
            {
                const auto p = sheet.fromUnitSquare (x / 630.0, y / 891.0).toInt();
                n += shot.getBounds().contains (p) && is (shot.getPixelAt (p.x, p.y)) ? 1 : 0;
            }
        return n;
    };
    // Ink blue 0xff263a78, ink red 0xff962d23 and dark brown 0xff30271d, as they show on the lit paper.
    auto blue = +[] (juce::Colour c) { return c.getBlue() > c.getRed() + 40 && c.getBlue() > c.getGreen() + 25 && c.getBrightness() < 0.65f; };
    auto red = +[] (juce::Colour c) { return c.getRed() > c.getGreen() + 60 && c.getRed() > c.getBlue() + 50; };
    auto brown = +[] (juce::Colour c) { return c.getBrightness() < 0.3f && c.getRed() >= c.getBlue(); };

    for (int i = 0; i < 7; ++i)
    {
        const float baseline = 416.0f + 38.0f * (float) i;
        const juce::Rectangle<float> name (104, baseline - 26, 300, 32);
        EXPECT_EQ (count (image, name, blue) > 40, i < 6) << "row " << i; // the seventh tone is on the next page
        EXPECT_EQ (count (image, name.withX (90).withWidth (334), red) > 40, i == 2) << "row " << i; // the playing tone's circle
    }
    EXPECT_GT (count (image, { 108, 238, 330, 30 }, blue), 40);  // "Solo boost" in the name field
    EXPECT_GT (count (image, { 460, 774, 136, 30 }, brown), 10); // "next page ->"
    EXPECT_EQ (count (image, { 330, 774, 110, 30 }, brown), 0);  // no "<- back" on the first page
    EXPECT_EQ (count (image, { 108, 691, 190, 36 }, red), 0);

    room.view->clickPaper ({ 560, 405 }, false);
    room.view->paper.paperHover = -17;
    image = paintToImage (*room.view);
    writePng (image, "paper_delete_question");
    EXPECT_GT (count (image, { 108, 662, 300, 26 }, brown), 10);  // Delete "Ambient pad"?
    EXPECT_GT (count (image, { 108, 691, 190, 36 }, red), 150);   // the DELETE button
    EXPECT_GT (count (image, { 536, 392, 60, 30 }, red), 10);     // the marked row's "delete"
    EXPECT_EQ (count (image, { 460, 774, 136, 30 }, brown), 0);   // no footer while asking
}
} // namespace

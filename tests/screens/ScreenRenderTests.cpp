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
        writePng (paintToImage (*room.view), juce::String ("metronome_view_") + mode);
    }
    room.view->metronomePanelState.pendingSlot = 99;
    room.view->metronomePanelState.pendingAction = 2;
    writePng (paintToImage (*room.view), "metronome_view_reset_question");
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
    writePng (paintToImage (*room.view), "paper_page_typing");
    room.view->clickPaper ({ 560, 405 }, false);
    room.view->paper.paperHover = -17;
    writePng (paintToImage (*room.view), "paper_delete_question");
}
} // namespace

// The metronome panel: its layout and texts in each mode, clicks, typed values and the bottom bar's
// presets and questions, drawn into the 1000 x 583 panel image.
#include "ScreenTestSupport.h"

#include "core/MetronomeEngine.h"

#include <mutex>

namespace
{
using namespace vant::test;

// Googletest builds a new fixture for each test, so a mode, setting or preset changed through
// room's core in one test is not carried in this object to the next. The settings are written
// directly or through clicks and keys, then read back as controls, texts or pixels.
struct Panel : ::testing::Test
{
    void SetUp() override { room.show ("metronome"); }

    vant::MetronomeEngine& metro() { return room.core.metronome; }
    vant::MetronomeSettings& settings() { return room.core.metronome.settings; }

    // Looks the control up anew on each call, since the list changes with mode, subdivision and
    // open questions. An id that is not in the list gives a default control, whose id has()
    // compares with the one asked for.
    MetronomeControl control (int id)
    {
        for (const auto& c : room.view->metronomeControls())
            if (c.id == id)
                return c;
        return {};
    }
    bool has (int id) { return control (id).id == id; }
    void clickValue (int id) { room.view->clickMetronomePanel (control (id), control (id).valueBox.getCentre()); }
    void clickRight (int id) { room.view->clickMetronomePanel (control (id), control (id).rightBox.getCentre()); }
    void clickLeft (int id) { room.view->clickMetronomePanel (control (id), control (id).leftBox.getCentre()); }
    juce::String text (int id) { return control (id).valueText; }
    // The key is sent before the && is evaluated, so a refused key does not keep the later ones
    // from being sent; the result is true only if all were taken.
    bool type (const juce::String& keys)
    {
        bool all = true;
        for (auto ch : keys)
            all = room.view->keyPressed (keyFor (ch)) && all;
        return all;
    }
    juce::Image panelImage() { return room.view->currentMetronomePanel().first; }

    RoomWithCore room;
};

// The trace puts the control's text into a failure, as the line reported lies in this helper and
// not in the calling test.
void expectBounds (const MetronomeControl& c, float x, float y, float w, float h)
{
    SCOPED_TRACE (c.valueText);
    EXPECT_NEAR (c.bounds.getX(), x, 0.01f);
    EXPECT_NEAR (c.bounds.getY(), y, 0.01f);
    EXPECT_NEAR (c.bounds.getWidth(), w, 0.01f);
    EXPECT_NEAR (c.bounds.getHeight(), h, 0.01f);
}

TEST_F (Panel, StandardLayoutTabsAndBottomBar)
{
    // The tabs stand 8 apart: 32 + 306.667 + 8 = 346.667, and the third ends at 968.
    for (int i = 0; i < 3; ++i)
        expectBounds (control (60 + i), (float[]) { 32.0f, 346.667f, 661.333f }[i], 115.0f, 306.667f, 0.92f * 48.375f - 6.0f);
    // The bottom bar runs from x 33 to 967 with gaps of 10: 33 + 159.92 + 10 = 202.92 for the
    // first preset, then steps of 193.52 up to 783.48.
    expectBounds (control (41), 33, 514, 159.92f, 48);
    for (int i = 0; i < 3; ++i)
        expectBounds (control (30 + i), (float[]) { 202.92f, 396.44f, 589.96f }[i], 514, 183.52f, 48);
    expectBounds (control (40), 783.48f, 514, 183.52f, 48);
    EXPECT_FALSE (has (20));
    EXPECT_FALSE (has (14)); // the plug-in's DAW SYNC button
    EXPECT_EQ (text (30), "PRESET 1");
    EXPECT_EQ (control (15).label, "Tempo");
}

TEST_F (Panel, PluginShowsDawSyncInPlaceOfNext)
{
    room.view->isPlugin = true;
    metro().hostSync = true;
    expectBounds (control (14), 412, 28, 179.76f, 58);
    EXPECT_EQ (text (14), "DAW SYNC");
    clickValue (14);
    EXPECT_FALSE (metro().hostSync.load());
    EXPECT_EQ (text (14), "FREE RUN");

    // With sync on, the click started and no host tempo, the last readout asks for the DAW.
    metro().hostSync = true;
    metro().toggleRunning();
    const auto image = panelImage();
    EXPECT_GT (countNear (image, { 784, 47, 186, 53 }, juce::Colour (0xFF9A5A1E), 40), 40);
    // The same box must hold none of the green that a run without sync shows there.
    EXPECT_EQ (countNear (image, { 784, 47, 186, 53 }, juce::Colour (0xFF1F7A4D), 40), 0);
}

TEST_F (Panel, LearnAndAdvancedLayouts)
{
    metro().setMode ("learn");
    // Control 20 takes the left end in this mode, so the others are narrower than in standard, but
    // the bar still ends at 816.4256 + 150.5744 = 967.
    expectBounds (control (20), 33, 514, 141.04f, 48);
    expectBounds (control (41), 184.04f, 514, 140.6624f, 48);
    expectBounds (control (40), 816.4256f, 514, 150.5744f, 48);

    metro().setMode ("advanced");
    settings().subdivision = 8;
    // Cell ids are 100 plus the step counted from 0, while the texts count from 1. Cells are 30
    // wide at a pitch of 34, so the eighth starts at 538.88 + 238 = 776.88.
    for (int k = 0; k < 8; ++k)
    {
        const auto cell = control (100 + k);
        EXPECT_NEAR (cell.bounds.getX(), 538.88f + 34.0f * (float) k, 0.01f);
        EXPECT_NEAR (cell.bounds.getWidth(), 30.0f, 0.01f);
        EXPECT_EQ (cell.valueText, juce::String (k + 1));
    }
    EXPECT_FALSE (has (108));
    // Fewer steps leave the pitch as it is: the third of three cells stands where the third of
    // eight did.
    settings().subdivision = 3;
    EXPECT_NEAR (control (102).bounds.getX(), 538.88f + 68.0f, 0.01f);
    EXPECT_FALSE (has (103));
}

TEST_F (Panel, ValueTexts)
{
    struct Case
    {
        double feel;
        const char* shown;
    };
    // The pairs sit on both sides of each limit: 0.45 and 0.55 themselves still read as Normal,
    // and a hundredth further out changes the word.
    for (const auto& c : { Case { 0.55, "Normal" }, Case { 0.56, "Swing" }, Case { 0.45, "Normal" }, Case { 0.44, "Shuffle" } })
    {
        metro().setMode ("advanced");
        settings().feel = c.feel;
        EXPECT_EQ (text (11), c.shown) << c.feel;
    }
    settings().clickVolume = 0.704f;
    EXPECT_EQ (text (13), "70%");
    // A stored subdivision above 8 is shown as 8.
    settings().subdivision = 12;
    EXPECT_EQ (text (9), "8 - 32nd");
    settings().subdivision = 3;
    EXPECT_EQ (text (9), "3 - triplet");
    settings().sound = "wood";
    EXPECT_EQ (text (12), "Wood");
    settings().mode = "ramp";
    EXPECT_EQ (text (6), "Ramp");
}

TEST_F (Panel, ArrowsStopAtTheLimitsAndStepByTheirSize)
{
    settings().start = settings().end = 400;
    clickRight (15);
    EXPECT_EQ (settings().start, 400);
    settings().start = settings().end = 20;
    clickLeft (15);
    EXPECT_EQ (settings().start, 20);
    clickRight (15);
    EXPECT_EQ (settings().start, 21);
    EXPECT_EQ (settings().end, 21); // standard keeps one tempo

    metro().setMode ("learn");
    // The tempo is read after the mode change, because the check is on the step of 5 and not on a
    // fixed tempo; the arrow in standard moved by 1.
    const int slowest = settings().start;
    clickRight (1);
    EXPECT_EQ (settings().start, slowest + 5);
    // The choice has two values, so three clicks on the same arrow also show that it wraps round
    // instead of stopping at an end.
    for (int i = 0; i < 3; ++i)
    {
        const auto before = text (6);
        clickLeft (6);
        EXPECT_NE (text (6), before);
        EXPECT_TRUE (text (6) == "Random" || text (6) == "Step");
    }

    settings().subdivision = 4;
    // The mutes differ from step to step, so the result shows that the last one is dropped and the
    // first three keep their places.
    settings().mutes = { true, false, true, true };
    clickLeft (9);
    EXPECT_EQ (settings().subdivision, 3);
    EXPECT_EQ (settings().mutes, (std::vector<bool> { true, false, true }));
    settings().subdivision = 8;
    clickRight (9);
    EXPECT_EQ (settings().subdivision, 8);
}

TEST_F (Panel, TypedValuesAreClampedAndAtMostFourDigits)
{
    clickValue (15);
    EXPECT_EQ (room.view->metronomePanelState.entryId, 15);
    EXPECT_TRUE (type ("1000"));
    EXPECT_FALSE (room.view->keyPressed (keyFor ('5'))); // a fifth digit is refused
    EXPECT_TRUE (panelImage().isValid());
    // The key holds the control's id 15 directly followed by the typed 1000, so the panel's key
    // differs while digits are being typed.
    EXPECT_TRUE (room.view->metronomePanelState.panelKey.contains ("|151000|"));
    EXPECT_TRUE (room.view->keyPressed (keyCode (juce::KeyPress::returnKey)));
    // 1000 is brought down to the upper limit of 400 on Return, not while typing, and standard
    // stores it as both start and end. An entryId of 0 means that no entry is open.
    EXPECT_EQ (settings().start, 400);
    EXPECT_EQ (settings().end, 400);
    EXPECT_EQ (room.view->metronomePanelState.entryId, 0);

    metro().setMode ("learn");
    clickValue (4);
    EXPECT_TRUE (type ("3"));
    room.view->keyPressed (keyCode (juce::KeyPress::returnKey));
    // The typed 3 is raised to the lower limit of 5 seconds.
    EXPECT_DOUBLE_EQ (settings().stepDurationSec, 5.0);

    // Return with nothing typed stores nothing; Escape ends the entry; Space does not run the click.
    clickValue (4);
    EXPECT_FALSE (room.view->keyPressed (keyFor (' ')));
    EXPECT_FALSE (metro().running.load());
    room.view->keyPressed (keyCode (juce::KeyPress::returnKey));
    EXPECT_DOUBLE_EQ (settings().stepDurationSec, 5.0);
    clickValue (4);
    type ("12");
    room.view->keyPressed (keyCode (juce::KeyPress::backspaceKey));
    room.view->keyPressed (keyCode (juce::KeyPress::escapeKey));
    EXPECT_EQ (room.view->metronomePanelState.entryId, 0);
    EXPECT_DOUBLE_EQ (settings().stepDurationSec, 5.0);
}

TEST_F (Panel, PresetsAndResetAskFirst)
{
    metro().setMode ("learn");
    clickValue (41);
    EXPECT_EQ (text (52), "Reset LEARN to its defaults?");
    EXPECT_TRUE (has (50) && has (51));
    // While the question stands, its text 52 and answers 50 and 51 replace the bar's buttons;
    // answer 51 declines and brings them back, 50 carries the action out.
    for (int id : { 20, 41, 30, 31, 32, 40 })
        EXPECT_FALSE (has (id)) << id;
    clickValue (51);
    EXPECT_TRUE (has (41));

    metro().setMode ("advanced");
    settings().end = 300;
    clickValue (41);
    clickValue (50);
    EXPECT_EQ (settings().end, 160);
    EXPECT_DOUBLE_EQ (settings().rampSec, 4.0);

    // SAVE then an empty preset stores at once; a filled preset asks before loading.
    clickValue (40);
    EXPECT_TRUE (room.view->metronomePanelState.saveArmed);
    clickValue (30);
    EXPECT_TRUE (metro().hasSlot (metro().firstSlotOfMode()));
    EXPECT_FALSE (room.view->metronomePanelState.saveArmed);
    // The preset was stored with an end of 160. Another value is set now, so that declining (222
    // stays) and loading (160 returns) can be told apart.
    settings().end = 222;
    clickValue (30);
    EXPECT_EQ (text (52), "Load preset 1?");
    clickValue (51);
    EXPECT_EQ (settings().end, 222);
    clickValue (30);
    clickValue (50);
    EXPECT_EQ (settings().end, 160);
}

TEST_F (Panel, StepCellsTabsAndVolumeDraw)
{
    metro().setMode ("advanced");
    settings().subdivision = 4;
    settings().mutes.assign (4, false);
    clickValue (100);
    EXPECT_TRUE (settings().mutes[0]);
    auto image = panelImage();
    writePng (image, "metronome_panel_advanced");
    // The inset of 3 pixels on each side keeps the cell's edge out of the count; more than half of
    // what is left must be dark for a muted step.
    const auto cell = control (100).bounds.toNearestInt().reduced (3);
    EXPECT_GT (countNear (image, cell, juce::Colour (0xFF17161A), 40), cell.getWidth() * cell.getHeight() / 2);
    EXPECT_TRUE (near (image.getPixelAt (5, 5), juce::Colour (0xFFECEFF5), 2));

    // The current tab is filled with the accent colour.
    const auto tab = control (62).bounds;
    EXPECT_TRUE (near (image.getPixelAt ((int) tab.getX() + 15, (int) tab.getY() + 4), juce::Colour (0xFF3A5578), 20));

    // A click on the track's start gives 0 %, past its end 100 %.
    const auto volume = control (13);
    // The position comes from the point passed in, not from the control alone. The press also
    // starts a slider drag, as the flag below shows.
    room.view->clickMetronomePanel (volume, { volume.leftBox.getX(), volume.bounds.getCentreY() });
    EXPECT_FLOAT_EQ (settings().clickVolume, 0.0f);
    EXPECT_TRUE (room.view->metronomeSliderDrag);
    room.view->clickMetronomePanel (volume, { volume.bounds.getRight() - 1.0f, volume.bounds.getCentreY() });
    EXPECT_FLOAT_EQ (settings().clickVolume, 1.0f);

    // Running shows in the STATE readout in green.
    metro().toggleRunning();
    // The panel is fetched again because the earlier image was taken before the start.
    image = panelImage();
    EXPECT_GT (countNear (image, { 784, 47, 186, 53 }, juce::Colour (0xFF1F7A4D), 40), 40);
}
} // namespace

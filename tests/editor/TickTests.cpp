// The 100 ms tick driven directly: version check and autosave counts, meters and lamps, the mono
// indicator and notice, the help-map follow-up; F1 and Escape; the room-idle rule.
#include "VantUiFixture.h"

namespace
{
using namespace vant;
using namespace vant::test;

using Tick = EditorFixture;

TEST_F (Tick, VersionCheckOnTheDailyTickAndAutosaveEveryTwentieth)
{
    auto& editor = makePlugin();
    const int atStart = updateChecks; // the first check comes with the core's sound start
    editor.versionCheckTicks = VantUi::versionCheckEvery - 2;
    editor.timerCallback(); // tick 863999
    EXPECT_EQ (updateChecks, atStart);
    editor.timerCallback(); // tick 864000
    EXPECT_EQ (updateChecks, atStart + 1);
    EXPECT_EQ (editor.versionCheckTicks, 0);

    editor.autosaveTicks = 0;
    for (int i = 0; i < 19; ++i)
        editor.timerCallback();
    EXPECT_EQ (editor.autosaveTicks, 19);
    editor.timerCallback();
    EXPECT_EQ (editor.autosaveTicks, 0);
}

TEST_F (Tick, MetersFollowTheTrimAndLampsTheOutput)
{
    auto& editor = makePlugin();
    auto& room = *editor.view;
    core->inputPeak = 0.25f;
    core->outputPeak = 0.1f;
    params().inputTrimDb = 6.0f;
    editor.timerCallback();
    EXPECT_NEAR (room.inputLevel, 0.25f * 1.99526f, 1.0e-4f);
    EXPECT_FLOAT_EQ (room.outputLevel, 0.1f);
    params().bypass = true;
    editor.timerCallback();
    EXPECT_FLOAT_EQ (room.inputLevel, 0.25f); // bypassed: the raw input
    params().bypass = false;

    // Lamps: 2 x output + 0.45 for a pedal that is on (at most 1), 0 for one that is off.
    editor.gateToggle.setToggleState (true, juce::sendNotificationSync);
    editor.compToggle.setToggleState (false, juce::sendNotificationSync);
    struct Case
    {
        float output, on;
    };
    for (auto c : { Case { 0.1f, 0.65f }, Case { 0.0f, 0.45f }, Case { 0.275f, 1.0f }, Case { 0.9f, 1.0f } })
    {
        core->outputPeak = c.output;
        editor.timerCallback();
        const int gate = room.pedalIndex ("gate"), comp = room.pedalIndex ("comp");
        ASSERT_GE (gate, 0);
        ASSERT_GE (comp, 0);
        EXPECT_NEAR (room.pedalLights[(size_t) gate], c.on, 1.0e-6f) << c.output;
        EXPECT_EQ (room.pedalLights[(size_t) comp], 0.0f);
    }

    // The gate lamp's reduction, clamped, and 0 while powered off or bypassed.
    core->engine.gateReduction = 1.7f;
    editor.timerCallback();
    EXPECT_EQ (room.gateReduction.load(), 1.0f);
    params().powerOff = true;
    editor.timerCallback();
    EXPECT_EQ (room.gateReduction.load(), 0.0f);
}

TEST_F (Tick, MonoIndicatorAndTheOnceOnlyNotice)
{
    // The plug-in on a mono bus: shown and locked, and the notice once per core.
    auto& plugin = makePlugin();
    core->monoOutput = true;
    plugin.timerCallback();
    EXPECT_TRUE (plugin.view->monoShown);
    EXPECT_TRUE (plugin.view->monoLocked);
    ASSERT_TRUE (plugin.popup.isVisible());
    EXPECT_EQ (plugin.popup.title, "This track is mono");
    plugin.handlePopupAction (6);
    plugin.timerCallback();
    EXPECT_FALSE (plugin.popup.isVisible());
    auto& second = makePlugin(); // a new editor on the same core stays quiet
    second.timerCallback();
    EXPECT_FALSE (second.popup.isVisible());

    // The standalone program never locks it; the indicator shows the tone's mono flag.
    core->monoNoticeShown = false;
    auto& standalone = makeStandalone();
    standalone.timerCallback();
    EXPECT_FALSE (standalone.view->monoLocked);
    EXPECT_FALSE (standalone.popup.isVisible());
    params().mono = true;
    standalone.timerCallback();
    EXPECT_TRUE (standalone.view->monoShown);
}

TEST_F (Tick, HelpMapClosesWhenTheRoomMovesOn)
{
    auto& editor = makePlugin();
    editor.showHelpMap();
    EXPECT_TRUE (editor.isHelpMapShown());
    editor.timerCallback();
    EXPECT_TRUE (editor.isHelpMapShown());
    editor.view->currentView = "amp";
    editor.timerCallback();
    EXPECT_FALSE (editor.isHelpMapShown());

    // The strip's help button toggles it; any press in the room closes it.
    editor.view->currentView.clear();
    editor.view->onHelp();
    EXPECT_TRUE (editor.isHelpMapShown());
    editor.view->onHelp();
    EXPECT_FALSE (editor.isHelpMapShown());
    editor.view->onHelp();
    editor.view->onAnyMouseDown (mouseOn (*editor.view, { 700.0f, 300.0f }));
    EXPECT_FALSE (editor.isHelpMapShown());
    editor.view->currentView = "amp";

    // Not opened in a close view or in the dark.
    editor.showHelpMap();
    EXPECT_FALSE (editor.isHelpMapShown());
    editor.view->currentView.clear();
    editor.view->powered = false;
    editor.showHelpMap();
    EXPECT_FALSE (editor.isHelpMapShown());
}

TEST_F (Tick, KeysF1AndEscape)
{
    auto& editor = makePlugin();
    editor.view->currentView = "amp";
    editor.guidePreview = 3;
    EXPECT_TRUE (editor.keyPressed (key (juce::KeyPress::F1Key)));
    EXPECT_EQ (editor.guidePreview, 0);
    EXPECT_TRUE (editor.view->currentView.isEmpty()); // F1 returns to the room itself
    for (auto mod : { juce::ModifierKeys::shiftModifier, juce::ModifierKeys::ctrlModifier, juce::ModifierKeys::altModifier })
        EXPECT_FALSE (editor.keyPressed (key (juce::KeyPress::F1Key, mod)));
    EXPECT_EQ (editor.dialogue.step, 4); // F1 starts the dialogue again: the plug-in's first step
    EXPECT_TRUE (editor.keyPressed (key (juce::KeyPress::escapeKey)));  // ends it
    EXPECT_EQ (editor.dialogue.step, 0);
    EXPECT_FALSE (editor.keyPressed (key (juce::KeyPress::escapeKey))); // no dialogue running
    // The room hands its keys to the editor first.
    EXPECT_TRUE (editor.view->onKey (key (juce::KeyPress::F1Key)));
}

TEST_F (Tick, RoomIdleAndTheLightsHintState)
{
    auto& editor = makeStandalone(); // first run: dark
    EXPECT_FALSE (editor.isRoomIdle());
    editor.timerCallback();
    EXPECT_EQ (editor.guideState, -2); // the lights hint is what the guide shows
    editor.isAudioBlocked = [] { return false; };
    editor.setPower (true);
    editor.view->powered = true;
    editor.timerCallback();
    EXPECT_EQ (editor.guideState, editor.dialogue.serial); // lit: the first dialogue step is on the card
    EXPECT_TRUE (editor.guide.dialogueMode);
    EXPECT_FALSE (editor.guide.pillShown);
    EXPECT_TRUE (editor.isRoomIdle());
    editor.audioSetupOpen = true;
    EXPECT_FALSE (editor.isRoomIdle());
    editor.audioSetupOpen = false;
    editor.showMonoTrackNotice();
    EXPECT_FALSE (editor.isRoomIdle());
}
} // namespace

// The 100 ms tick driven directly: version check and autosave times, the slow tick off screen, meters
// and lamps, the mono indicator and notice, the help-map follow-up; F1 and Escape; the room-idle rule.
#include "VantUiFixture.h"

namespace
{
using namespace vant;
using namespace vant::test;

using Tick = EditorFixture;

TEST_F (Tick, VersionCheckOnceADayAndAutosaveEveryTwoSecondsOfTheClock)
{
    ZB::UiClock::ManualClock clock;
    auto& editor = makeStandalone();
    const int atStart = updateChecks; // the first check comes with the core's sound start
    auto saves = [&] { return editor.lastSavedState; };

    // A day of the clock in slow steps (as the tick runs while nothing is on screen): one check.
    const double day = 24.0 * 60.0 * 60.0 * 1000.0;
    clock.advance (day - 1000.0);
    editor.timerCallback();
    EXPECT_EQ (updateChecks, atStart);
    clock.advance (999.0);
    editor.timerCallback();
    EXPECT_EQ (updateChecks, atStart);
    clock.advance (1.0);
    editor.timerCallback();
    EXPECT_EQ (updateChecks, atStart + 1);
    editor.timerCallback(); // at once again: no second check
    EXPECT_EQ (updateChecks, atStart + 1);

    // Autosave: a change lands once two seconds have passed since the last check, however many
    // ticks ran in between (here 100 ms ones, then none for a long stretch).
    ASSERT_TRUE (editor.keepsLastState());
    EXPECT_EQ (saves(), editor.lastStateText()); // the checks above took the baseline
    clock.advance (2000.0);
    editor.timerCallback(); // a check with nothing changed writes nothing
    EXPECT_FALSE (lastXml().existsAsFile());
    editor.driveKnob.setValue (0.41, juce::sendNotificationSync);
    for (int i = 0; i < 19; ++i)
    {
        clock.advance (100.0);
        editor.timerCallback();
    }
    EXPECT_FALSE (lastXml().existsAsFile()) << "1.9 s after the last check";
    clock.advance (100.0);
    editor.timerCallback();
    ASSERT_TRUE (lastXml().existsAsFile());
    EXPECT_EQ (saves(), editor.lastStateText());

    editor.driveKnob.setValue (0.6, juce::sendNotificationSync);
    lastXml().deleteFile();
    clock.advance (60000.0);
    editor.timerCallback();
    EXPECT_TRUE (lastXml().existsAsFile()) << "one tick after a long gap saves at once";
}

TEST_F (Tick, OffScreenTheTickSlowsAndAPaintBringsItBack)
{
    auto& editor = makePlugin(); // in no window: nothing of it is on screen
    ASSERT_TRUE (editor.isTimerRunning());
    EXPECT_EQ (editor.getTimerInterval(), VantUi::tickMs);
    editor.timerCallback();
    EXPECT_EQ (editor.getTimerInterval(), VantUi::hiddenTickMs);

    // A paint (the window shown again) runs the tick at once: the meters show the current level.
    core->outputPeak = 0.3f;
    editor.createComponentSnapshot (editor.getLocalBounds());
    EXPECT_TRUE (editor.catchUpPending);
    runLoop (50);
    EXPECT_FALSE (editor.catchUpPending);
    EXPECT_FLOAT_EQ (editor.view->outputLevel, 0.3f);

    // Suspended (no plug-in window holds it): no tick at all, and a paint starts none.
    editor.setSuspended (true);
    editor.timerCallback();
    EXPECT_FALSE (editor.isTimerRunning());
    editor.createComponentSnapshot (editor.getLocalBounds());
    EXPECT_FALSE (editor.catchUpPending);

    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "no display";
    // On screen: the tick takes its frame rate again.
    editor.setSuspended (false);
    juce::Component window;
    window.setSize (editor.getWidth(), editor.getHeight());
    window.addToDesktop (0);
    window.setVisible (true);
    window.addAndMakeVisible (editor);
    editor.timerCallback();
    EXPECT_EQ (editor.getTimerInterval(), VantUi::tickMs);
    editor.createComponentSnapshot (editor.getLocalBounds());
    EXPECT_FALSE (editor.catchUpPending); // ticking at its rate: nothing to catch up
    window.removeChildComponent (&editor);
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

using Suspend = vant::test::EditorFixture;

// A plug-in window that closes suspends the room editor: the dialogue card's clock stands still until
// the window opens again, so a step does not type on unseen.
TEST_F (Suspend, StopsTheDialogueCardsClock)
{
    auto& editor = makePlugin();
    editor.guide.dialogueMode = true;
    editor.guide.dialogueCard.setClockRunning (true);
    editor.setSuspended (true);
    EXPECT_FALSE (editor.guide.dialogueCard.clockRunning);
    EXPECT_FALSE (editor.isVisible());
    editor.setSuspended (false);
    EXPECT_TRUE (editor.guide.dialogueCard.clockRunning);
}

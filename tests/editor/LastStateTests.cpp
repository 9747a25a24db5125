// "last.xml" in the standalone program (injected standalone flag), never in the plug-in, and tones
// saved by name from the paper.
#include "VantUiFixture.h"

namespace
{
using namespace vant;
using namespace vant::test;

// The autosave waits on the user interface's clock: each tick here is 100 ms of a clock of the test's own.
struct LastState : EditorFixture
{
    ZB::UiClock::ManualClock clock;

    void tick (VantUi& ui, int times)
    {
        for (int i = 0; i < times; ++i)
        {
            clock.advance (100.0);
            ui.timerCallback();
        }
    }
};

TEST_F (LastState, FirstCheckIsTheBaselineThenChangesLandWithinTwoSeconds)
{
    auto& editor = makeStandalone();
    ASSERT_TRUE (editor.keepsLastState());
    EXPECT_FALSE (lastXml().existsAsFile());
    tick (editor, 20); // the first check only records the state construction loaded
    EXPECT_FALSE (lastXml().existsAsFile());
    EXPECT_EQ (editor.lastSavedState, editor.lastStateText());

    editor.driveKnob.setValue (0.33, juce::sendNotificationSync);
    tick (editor, 19);
    EXPECT_FALSE (lastXml().existsAsFile());
    tick (editor, 1);
    ASSERT_TRUE (lastXml().existsAsFile());
    EXPECT_NEAR (juce::XmlDocument::parse (lastXml())->getDoubleAttribute ("dist"), 0.33, 1.0e-6);

    // While a mouse button is held nothing is written; releasing it writes at the next check.
    editor.driveKnob.setValue (0.5, juce::sendNotificationSync);
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys::leftButtonModifier;
    tick (editor, 60);
    EXPECT_NEAR (juce::XmlDocument::parse (lastXml())->getDoubleAttribute ("dist"), 0.33, 1.0e-6);
    juce::ModifierKeys::currentModifiers = {};
    tick (editor, 20);
    EXPECT_NEAR (juce::XmlDocument::parse (lastXml())->getDoubleAttribute ("dist"), 0.5, 1.0e-6);

    // Unchanged state: no further write.
    lastXml().deleteFile();
    tick (editor, 40);
    EXPECT_FALSE (lastXml().existsAsFile());

    // Destruction writes once more, changed or not, and the next editor loads it back.
    editor.levelKnob.setValue (1.7, juce::sendNotificationSync);
    ui.reset();
    ASSERT_TRUE (lastXml().existsAsFile());
    params().level = 1.0f;
    auto& again = makeStandalone();
    EXPECT_NEAR (again.levelKnob.getValue(), 1.7, 1.0e-6);
    EXPECT_NEAR (params().level, 1.7f, 1.0e-6f);
}

TEST_F (LastState, PluginAndPlainProgramNeverTouchIt)
{
    for (int plugin = 0; plugin < 2; ++plugin)
    {
        // A plain program that is not the standalone application counts as not keeping it either.
        ui = std::make_unique<VantUi> (*core, plugin == 1, environment (false));
        EXPECT_FALSE (ui->keepsLastState());
        tick (*ui, 20);
        ui->driveKnob.setValue (0.1 + 0.2 * plugin, juce::sendNotificationSync);
        tick (*ui, 40);
        ui.reset();
        EXPECT_FALSE (lastXml().existsAsFile());
    }
}

TEST_F (LastState, FailedWriteKeepsTheBaselineAndTriesAgain)
{
    auto& editor = makeStandalone();
    tick (editor, 20);
    const auto baseline = editor.lastSavedState;
    lastXml().getChildFile ("keep").create(); // a folder with content in the file's place: the save fails
    editor.driveKnob.setValue (0.2, juce::sendNotificationSync);
    tick (editor, 20);
    EXPECT_EQ (editor.lastSavedState, baseline);
    lastXml().deleteRecursively();
    tick (editor, 20);
    EXPECT_NE (editor.lastSavedState, baseline);
    EXPECT_TRUE (lastXml().existsAsFile());
}

TEST_F (LastState, ToneSavedByNameIsListedAndLoadsBackIdentical)
{
    auto& editor = makePlugin();
    editor.bassKnob.setValue (4.5, juce::sendNotificationSync);
    editor.delayModeSlider.setValue (2.0, juce::sendNotificationSync);
    editor.reverbToggle.setToggleState (false, juce::sendNotificationSync);
    const auto saved = editor.lastStateText();
    ASSERT_TRUE (editor.saveToneAs ("Warm Room"));
    const auto file = ToneState::presetFolder().getChildFile ("Warm Room.xml");
    EXPECT_TRUE (ToneState::listPresets (ToneState::presetFolder()).contains (file));

    editor.resetToDefaults();
    EXPECT_NE (editor.lastStateText(), saved);
    ASSERT_TRUE (editor.view->onLoadTone != nullptr);
    editor.view->onLoadTone (file); // the paper's load: the tone and the controls come back
    EXPECT_EQ (editor.lastStateText(), saved);
    EXPECT_DOUBLE_EQ (editor.bassKnob.getValue(), 4.5);
    EXPECT_FALSE (editor.reverbToggle.getToggleState());

    EXPECT_FALSE (editor.saveToneAs ("standalone-window")); // a window file's name is refused
}
} // namespace

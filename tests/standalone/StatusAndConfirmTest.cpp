// The main component's status note and the confirmation of an interface, hosted in this process on a
// test sound card (no JACK): the five status texts in the order they win, and the two reasons a
// confirmation fails, with OK leaving the setup dialog open and the sound muted.
#include "standalone/MainComponent.h"
#include "tests/common/MessageLoop.h"
#include "tests/common/TempHome.h"
#include "tests/standalone/RememberedDevice.h"
#include "tests/standalone/TestCardDevice.h"

#include <gtest/gtest.h>

using namespace vant::test;

namespace
{
// "Desk A" of the test card remembered at 44.1 kHz, as after a confirmed setup.
const juce::String rememberedDeskA = rememberedDevice ("Test card", "Desk A", 44100.0);

class OnTestCard : public ::testing::Test
{
protected:
    void TearDown() override { main.reset(); } // before the home and the cards it uses

    // The component on the test card alone, marked as shown (so a missing device brings up the setup
    // dialog or the card); start() also opens the audio as start-up does and waits for the deferred open.
    MainComponent& make (bool remembered)
    {
        main.reset();
        if (remembered)
            settingsFile().replaceWithText (rememberedDeskA);
        main = std::make_unique<MainComponent> (home.path());
        main->deviceManager.addAudioDeviceType (std::make_unique<TestCardType> (cards));
        main->shown = true;
        return *main;
    }
    MainComponent& start (bool remembered)
    {
        auto& m = make (remembered);
        m.openAudio();
        EXPECT_TRUE (pumpUntil ([&] { return ! m.openingAudio; }, 20000));
        return m;
    }

    juce::File settingsFile() const { return home.path().getChildFile ("Vantoro.settings"); }
    // The device name the settings file remembers, empty when none.
    juce::String rememberedName() const
    {
        if (auto xml = juce::parseXML (settingsFile()))
            for (auto* value : xml->getChildWithTagNameIterator ("VALUE"))
                if (value->getStringAttribute ("name") == "audioDeviceName")
                    return value->getStringAttribute ("val");
        return {};
    }
    DeviceSetupContent* setupContent() const
    {
        return main->setupDialog != nullptr ? dynamic_cast<DeviceSetupContent*> (main->setupDialog->getContentComponent()) : nullptr;
    }

    TempHome home;
    std::shared_ptr<TestCards> cards = std::make_shared<TestCards>();
    std::unique_ptr<MainComponent> main;
};
} // namespace

TEST_F (OnTestCard, TheFiveStatusTextsInTheOrderTheyWin)
{
    auto& m = start (true);
    ASSERT_TRUE (m.isSavedDeviceOpen());
    ASSERT_FALSE (m.mutedNoDevice);
    ASSERT_NE (m.deviceManager.getCurrentAudioDevice(), nullptr);
    EXPECT_EQ (m.deviceManager.getCurrentAudioDevice()->getCurrentSampleRate(), 44100.0);

    const juce::String lookingNamed = "Starting up - looking for \"Desk A\"...";
    const juce::String lookingAny = "Starting up - looking for audio interfaces...";
    const juce::String waiting = "Waiting for \"Desk A\" - switch the interface on, or click the meter box to choose another.";
    const juce::String mutedNamed = "Muted - waiting for \"Desk A\". Click the meter box, or POWER, to choose one.";
    const juce::String mutedAny = "Muted - no audio interface chosen yet. Click the meter box, or POWER.";
    const juce::String running = "Running at 44.1 kHz. The amp models operate internally at 48 kHz, so the voicing is shifted - "
                                 "set the interface to 48 kHz for the intended tone.";
    struct Case
    {
        bool opening, waitingFlag, muted, named;
        juce::String text;
    };
    const Case cases[] = {
        { true, true, true, true, lookingNamed }, // opening wins over everything
        { true, false, false, false, lookingAny },
        { false, true, true, true, waiting },     // then waiting
        { false, false, true, true, mutedNamed }, // then muted, over the rate
        { false, false, true, false, mutedAny },
        { false, false, false, true, running },   // then the device's rate
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text.toStdString());
        m.openingAudio = c.opening;
        m.waitingForDevice = c.waitingFlag;
        m.mutedNoDevice = c.muted;
        m.savedDeviceName = c.named ? "Desk A" : "";
        EXPECT_EQ (m.statusText(), c.text);
        // What the room shows: the text on the pink note.
        m.editor.setStatus (m.statusText());
        EXPECT_EQ (m.editor.view->note.body, c.text);
        EXPECT_EQ (m.editor.view->note.colour, 2);
    }

    // At 48 kHz nothing needs saying, and the note comes down.
    m.savedDeviceName = "Desk A";
    m.openingAudio = m.waitingForDevice = m.mutedNoDevice = false;
    auto setup = m.deviceManager.getAudioDeviceSetup();
    setup.sampleRate = 48000.0;
    ASSERT_EQ (m.deviceManager.setAudioDeviceSetup (setup, true), "");
    EXPECT_EQ (m.deviceManager.getCurrentAudioDevice()->getCurrentSampleRate(), 48000.0);
    EXPECT_EQ (m.statusText(), "");
    m.supervise();
    EXPECT_FALSE (m.editor.view->note.hasText());

    // A real start-up says what it looks for until the open 250 ms later has run.
    auto& real = make (true);
    real.openAudio();
    EXPECT_EQ (real.statusText(), lookingNamed);
    EXPECT_EQ (real.editor.view->note.body, lookingNamed);
    EXPECT_TRUE (real.core.engine.params.powerOff.load());
    ASSERT_TRUE (pumpUntil ([&] { return ! real.openingAudio; }, 20000));
    EXPECT_EQ (real.statusText(), running);
}

// No device open: the confirmation's first reason. OK is disabled then, and the save it stands for
// fails: the dialog stays, the sound stays muted and nothing is remembered.
TEST_F (OnTestCard, WithNoDeviceOpenOkKeepsTheDialogAndTheMute)
{
    cards->refused = cards->names; // every device is taken
    auto& m = start (false);
    EXPECT_EQ (m.deviceManager.getCurrentAudioDevice(), nullptr);
    ASSERT_TRUE (m.isSetupOpen()) << "a first run opens the setup dialog";
    auto* content = setupContent();
    ASSERT_NE (content, nullptr);
    EXPECT_FALSE (content->okButton.isEnabled());

    EXPECT_EQ (m.confirmDevice(), "No device is open yet - pick one first.");
    content->okButton.triggerClick();
    ASSERT_TRUE (vant::test::drainMessages()); // the click is delivered as a message
    EXPECT_FALSE (m.saveDeviceSettings()); // what OK runs
    EXPECT_TRUE (m.isSetupOpen());
    EXPECT_TRUE (m.mutedNoDevice);
    EXPECT_TRUE (m.core.engine.params.powerOff.load());
    EXPECT_EQ (rememberedName(), "");
}

// The device changes while the audio is attached (the chosen one is taken meanwhile and the system's
// default has moved): the confirmation's second reason. OK leaves the dialog open, the sound muted and
// nothing remembered; confirming the device that is open now (OK again) saves it and closes the dialog.
TEST_F (OnTestCard, ADeviceThatChangesWhileOpeningIsNotConfirmed)
{
    auto& m = start (false);
    ASSERT_NE (m.deviceManager.getCurrentAudioDevice(), nullptr);
    EXPECT_EQ (m.deviceManager.getCurrentAudioDevice()->getName(), "Desk A"); // the first run's default
    ASSERT_TRUE (m.isSetupOpen());
    EXPECT_FALSE (m.audioAttached);
    cards->refused.add ("Desk A");
    cards->defaultIndex = 1;
    EXPECT_EQ (m.confirmDevice(), "The selected interface changed while opening. Confirm its input and output again.");
    EXPECT_EQ (m.deviceManager.getCurrentAudioDevice()->getName(), "Desk B");

    // The same through OK, on a new first run.
    cards->refused.clear();
    cards->defaultIndex = 0;
    auto& again = start (false);
    auto* content = setupContent();
    ASSERT_NE (content, nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return content->okButton.isEnabled(); }, 20000));
    cards->refused.add ("Desk A");
    cards->defaultIndex = 1;
    content->okButton.triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return again.audioAttached; }, 20000));
    ASSERT_TRUE (vant::test::drainMessages());
    EXPECT_TRUE (again.isSetupOpen());
    EXPECT_TRUE (again.mutedNoDevice);
    EXPECT_TRUE (again.core.engine.params.powerOff.load());
    EXPECT_EQ (rememberedName(), "");
    EXPECT_TRUE (again.savedDeviceName.isEmpty());

    content->okButton.triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return ! again.isSetupOpen(); }, 20000));
    EXPECT_EQ (again.savedDeviceName, "Desk B");
    EXPECT_EQ (rememberedName(), "Desk B");
    EXPECT_FALSE (again.mutedNoDevice);
}

#pragma once

#include "core/VantCore.h"
#include "editor/VantUi.h"
#include "standalone/DeviceSetupDialog.h"

#include <juce_audio_utils/juce_audio_utils.h>

// JUCE's audio application component with a note of whether the audio source is attached.
class StandaloneAudioComponent : public juce::AudioAppComponent
{
public:
    bool audioAttached = false; // setAudioChannels has run
};

// The standalone program's content once start-up is done: the core and the editor on it, the audio
// interface (one input, two outputs) feeding every block through the core, and the interface's
// supervision: muted until an interface is confirmed, a short wait for a remembered one, and the
// "Audio problem" card when it goes away.
//
// Threads: prepareToPlay and getNextAudioBlock run on JUCE's audio thread and touch only the core;
// the mute is the tone block's atomic power-off flag. Everything else runs on the message thread.
class MainComponent : public StandaloneAudioComponent, private juce::Timer
{
public:
    // The settings file's folder: the per-user data folder (so it lies beside the tones); tests pass
    // their own.
    explicit MainComponent (const juce::File& settingsFolder = {});
    ~MainComponent() override;

    void resized() override;
    void prepareToPlay (int samplesPerBlockExpected, double sampleRate) override;
    void releaseResources() override {}
    void getNextAudioBlock (const juce::AudioSourceChannelInfo& block) override;

    // ---- supervision and the status note ------------------------------------------------------------
    void supervise(); // one 100 ms tick
    juce::String statusText() const;
    bool isSavedDeviceOpen() const;
    void applyConfirmedDevice();
    void muteForMissingDevice();
    void showAudioProblem();
    void startSupervision() { startTimer (100); }
    void stopSupervision() { stopTimer(); }

    // ---- the remembered interface and the setup dialog ----------------------------------------------
    void openAudio();
    void openSavedDevice();
    juce::String confirmDevice();
    bool saveDeviceSettings();
    void openAudioSetup();
    void closeAudioSetup();
    juce::PropertiesFile::Options settingsOptions() const;
    // The user settings, opened (after the settings file's check) on first use; null when the file
    // was broken and could not be set aside.
    juce::PropertiesFile* userSettings();
    bool isSetupOpen() const { return setupDialog != nullptr; }

    vant::VantCore core;
    VantUi editor;
    juce::ApplicationProperties settings;
    juce::File settingsFolder;
    juce::String savedDeviceName, savedDeviceType;
    // Set when the settings file was broken: the name it was kept under (empty when it could not be
    // moved). The status note tells the user until an interface is confirmed.
    bool settingsBroken = false;
    juce::String settingsBackupName;
    bool mutedNoDevice = false, waitingForDevice = false;
    int waitTicks = 0, quietTicks = 0;
    juce::Component::SafePointer<GlassDialog> setupDialog;
    bool openingAudio = false, shown = false, audioPopupPending = false;

private:
    void timerCallback() override { supervise(); }
    void mute();
    void rescanForSavedDevice();
    void noticeDeviceClosedBehindUs();
    void letClosedDeviceSettle();
    // When the open device was first seen closed without us closing it (its server died), in real
    // milliseconds (libjack's threads keep real time, not the interface clock); 0 while none is.
    double deviceLostAtMs = 0.0;
    bool settingsChecked = false, settingsUsable = false;
    std::unique_ptr<juce::XmlElement> savedDeviceDocument();

    JUCE_DECLARE_WEAK_REFERENCEABLE (MainComponent)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};

#pragma once

#include "standalone/GlassLookAndFeel.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <functional>

// The texts the audio setup dialog shows for a device state: the hint under its header and the warning
// above its buttons.
juce::String deviceSetupHint (bool deviceOpen, const juce::String& rememberedName);
juce::String deviceSetupWarning (bool deviceOpen, bool hasInput, bool hasOutput, double sampleRate);

// Mends a device that closed under the program (a JACK server that stopped and started again, an
// interface unplugged and back): JUCE keeps the dead device and its name, so the selector shows the
// name and choosing it again is no change. While the manager's device is not open, this rescans the
// current type's devices. If the manager's setup names a device with channels, the dead device goes
// (the selector then shows no choice, so choosing the device again opens it) and, when the rescanned
// lists hold the names, a fresh device is opened from the same setup. A change message tells the
// selector whenever the lists or the device changed. Message thread only.
void reopenClosedDevice (juce::AudioDeviceManager& manager);

// The audio setup card: JUCE's device selector on smoked glass, with live hints and OK / Cancel. It is
// dragged by its 72-pixel header; OK is enabled only while a device is open. When it opens, and every
// 2 s while no device is open, it brings back a closed device (reopenClosedDevice).
class DeviceSetupContent : public juce::Component, private juce::Timer
{
public:
    DeviceSetupContent (juce::AudioDeviceManager& manager, const juce::String& rememberedName,
                        std::function<void()> onOk, std::function<void()> onCancel);
    ~DeviceSetupContent() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    // One 250 ms step: hint, warning, OK's enabled state and the cursor follow the device.
    void refreshHints();

    GlassLookAndFeel lookAndFeel;
    juce::ComponentDragger dragger;
    juce::AudioDeviceManager& deviceManager;
    juce::String savedDeviceName;
    juce::AudioDeviceSelectorComponent selector;
    juce::Label hintLabel, warningLabel, titleLabel;
    juce::TextButton okButton { "OK" }, cancelButton { "Cancel" }, closeButton { "X" };
    std::function<void()> onOk, onCancel;

private:
    void timerCallback() override;

    int closedTicks = 0; // 250 ms steps since the last rescan for a closed device

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeviceSetupContent)
};

// The floating, always-on-top window the setup card lives in: no native title bar, no title bar of its
// own, Escape and the close button call onClose.
class GlassDialog : public juce::DialogWindow
{
public:
    GlassDialog (DeviceSetupContent* content, std::function<void()> onClose);
    ~GlassDialog() override;

    void closeButtonPressed() override;

    std::function<void()> onClose;
};

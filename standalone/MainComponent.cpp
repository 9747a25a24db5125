/*
 * Runs incoming audio through the core and keeps it muted while the remembered interface is not
 * confirmed open. The audio callbacks only prepare and feed the core, in place on the device's
 * buffer. On the message thread, supervise moves between waiting, muted and running, using
 * mutedNoDevice, waitingForDevice and two tick counters. Its outcomes go through
 * applyConfirmedDevice and muteForMissingDevice, which keep the core's power-off flag and the
 * room's power switch in step. Before a device is replaced or shut down, letClosedDeviceSettle
 * must have run.
 */
#include "standalone/MainComponent.h"

#include "core/ToneState.h"

#include <cmath>

// The editor is built on the core, so the core has to stay declared before it in the class. An
// empty folder argument selects the per-user data folder.
MainComponent::MainComponent (const juce::File& folder)
    : editor (core, false), settingsFolder (folder.getFullPathName().isNotEmpty() ? folder : vant::userDataFolder())
{
    addAndMakeVisible (editor);
    editor.onAudioSetup = [this] { openAudioSetup(); };
    // POWER cannot switch the sound on while no interface is confirmed; it opens the setup instead.
    editor.isAudioBlocked = [this] { return mutedNoDevice; };
    // Comes after the editor is added because it triggers resized, which lays the editor out. 1520
    // x 840 is 38:21 times 40.
    setSize (1520, 840);
}

MainComponent::~MainComponent()
{
    // A setup dialog still open at quit borrows the device manager: it goes before the audio does.
    if (auto* dialog = setupDialog.getComponent())
    {
        // The callbacks are cleared first, so that closing the dialog cannot call back into this
        // half-destroyed component.
        dialog->onClose = nullptr;
        if (auto* content = dynamic_cast<DeviceSetupContent*> (dialog->getContentComponent()))
            content->onOk = content->onCancel = nullptr;
        dialog->exitModalState (0);
        delete dialog;
    }
    // No tick may run from here on, as it could rescan or reopen a device during the shutdown.
    stopTimer();
    letClosedDeviceSettle();
    // Has to happen while the core still exists, since the audio callback uses it until the device
    // stops.
    shutdownAudio();
    settings.closeFiles();
}

// Records only the first sighting of a closed device, so repeated calls do not push the time
// forward. No device, or one that is open again, resets it to 0.
void MainComponent::noticeDeviceClosedBehindUs()
{
    auto* device = deviceManager.getCurrentAudioDevice();
    if (device == nullptr || device->isOpen())
        deviceLostAtMs = 0.0;
    else if (deviceLostAtMs == 0.0)
        deviceLostAtMs = juce::Time::getMillisecondCounterHiRes();
}

void MainComponent::letClosedDeviceSettle()
{
    // The toolkit's JACK device hears of its server's death twice, from two of libjack's threads, and
    // each call closes the device: the second may come just after the first, so a device freed at once
    // is used after it is gone. A device its server closed is kept half a second before it is freed
    // (the calls come within milliseconds of each other); it blocks only a quit or a rescan that
    // follows the death at once.
    noticeDeviceClosedBehindUs();
    if (deviceLostAtMs == 0.0)
        return;
    const double graceMs = 500.0;
    // Only the rest of the half second is slept: a loss first seen 120 ms ago leaves 380 ms. A
    // part millisecond is rounded up, as sleep takes whole ones.
    const double waitMs = deviceLostAtMs + graceMs - juce::Time::getMillisecondCounterHiRes();
    if (waitMs > 0.0)
        juce::Thread::sleep ((int) std::ceil (waitMs));
}

void MainComponent::resized()
{
    editor.setBounds (getLocalBounds());
}

void MainComponent::prepareToPlay (int samplesPerBlockExpected, double sampleRate)
{
    // The core takes the rate first, the reverse of JUCE's order.
    core.prepare (sampleRate, samplesPerBlockExpected);
}

void MainComponent::getNextAudioBlock (const juce::AudioSourceChannelInfo& block)
{
    auto* buffer = block.buffer;
    if (buffer == nullptr)
        return;
    if (buffer->getNumChannels() < 1 || buffer->getWritePointer (0) == nullptr)
    {
        buffer->clear();
        return;
    }
    // Channel 0 holds the input and is also the left output; a one-output device gets both sides.
    float* left = buffer->getWritePointer (0, block.startSample);
    float* right = buffer->getNumChannels() >= 2 ? buffer->getWritePointer (1, block.startSample) : left;
    // Input and left output are the same memory, and with one channel the right output is too, so
    // core.process has to work in place.
    core.process (left, left, right, block.numSamples);
}

// Safe to repeat on each tick, as it only sets a flag; applyConfirmedDevice is what clears it
// again.
void MainComponent::mute()
{
    core.engine.params.powerOff = true;
}

// Both name and driver type must match, because one interface can appear under the same name in
// several driver types. With no remembered name the answer is false.
bool MainComponent::isSavedDeviceOpen() const
{
    if (savedDeviceName.isEmpty())
        return false;
    auto& manager = const_cast<MainComponent*> (this)->deviceManager;
    auto* device = manager.getCurrentAudioDevice();
    return device != nullptr && device->isOpen() && device->getName() == savedDeviceName
           && device->getTypeName() == savedDeviceType;
}

void MainComponent::rescanForSavedDevice()
{
    for (auto* type : deviceManager.getAvailableDeviceTypes())
    {
        // An empty remembered type lets any type match by name; the search ends at the first one
        // that lists the device.
        if (savedDeviceType.isNotEmpty() && type->getTypeName() != savedDeviceType)
            continue;
        // JUCE requires a scan before the device names may be read.
        type->scanForDevices();
        if (! type->getDeviceNames (false).contains (savedDeviceName))
            continue;
        if (auto document = savedDeviceDocument())
        {
            letClosedDeviceSettle(); // the device in use is replaced, and freed
            setAudioChannels (1, 2, document.get());
            audioAttached = true;
        }
        return;
    }
}

// With ticks of 100 ms, a wait rescans at ticks 10 and 20 and gives up at tick 21, about 2.1 s. A
// running device may be gone for 15 ticks in a row; the 16th mutes. An open setup dialog or the
// device's return restarts that count.
void MainComponent::supervise()
{
    noticeDeviceClosedBehindUs();
    if (waitingForDevice)
    {
        mute();
        ++waitTicks;
        // No rescan happens while the setup dialog is open, since it would replace the device the
        // user is choosing there.
        if (setupDialog == nullptr && waitTicks % 10 == 0 && savedDeviceName.isNotEmpty())
            rescanForSavedDevice();
        if (isSavedDeviceOpen())
            applyConfirmedDevice();
        else if (waitTicks > 20)
        {
            // Cleared here as well because muteForMissingDevice returns early when already muted,
            // which would leave the wait running.
            waitingForDevice = false;
            muteForMissingDevice();
        }
    }
    else if (mutedNoDevice)
    {
        // A device that comes back is confirmed without the user's help; until then the mute is
        // set again on each tick.
        if (isSavedDeviceOpen())
            applyConfirmedDevice();
        else
            mute();
    }
    else if (isSavedDeviceOpen() || setupDialog != nullptr)
        quietTicks = 0;
    else if (++quietTicks > 15)
        muteForMissingDevice();

    editor.setStatus (statusText());
}

// The first matching case wins, so start-up hides the wait, and both hide the muted notes. An
// empty string means there is nothing to report.
juce::String MainComponent::statusText() const
{
    const bool named = savedDeviceName.isNotEmpty();
    if (openingAudio)
        return named ? "Starting up - looking for \"" + savedDeviceName + "\"..."
                     : juce::String ("Starting up - looking for audio interfaces...");
    if (waitingForDevice)
        return "Waiting for \"" + savedDeviceName + "\" - switch the interface on, or click the meter box to choose another.";
    if (mutedNoDevice && settingsBroken && ! named)
        return settingsBackupName.isNotEmpty()
                   ? "The audio settings could not be read and were kept as \"" + settingsBackupName
                         + "\". Click the meter box, or POWER, to choose your interface again."
                   : juce::String ("The audio settings could not be read. Click the meter box, or POWER, to choose your "
                                   "interface; it is remembered only for this session.");
    if (mutedNoDevice)
        return named ? "Muted - waiting for \"" + savedDeviceName + "\". Click the meter box, or POWER, to choose one."
                     : juce::String ("Muted - no audio interface chosen yet. Click the meter box, or POWER.");
    auto* device = const_cast<MainComponent*> (this)->deviceManager.getCurrentAudioDevice();
    // The rate is shown in kHz with one decimal, so 44100 reads as 44.1.
    if (core.rateMismatch.load() && device != nullptr)
        return "Running at " + juce::String (device->getCurrentSampleRate() / 1000.0, 1)
               + " kHz. The amp models operate internally at 48 kHz, so the voicing is shifted - set the interface to 48 kHz for the intended tone.";
    return {};
}

// Ends the wait whether or not confirmDevice succeeds. After an error the state is muted, and
// supervise tries again on its next tick if the saved device is still open.
void MainComponent::applyConfirmedDevice()
{
    const auto error = confirmDevice();
    waitingForDevice = false;
    auto* room = editor.view.get();
    if (error.isNotEmpty())
    {
        mutedNoDevice = true;
        mute();
        if (room != nullptr)
            room->setPowered (false);
        return;
    }
    mutedNoDevice = false;
    // The sound stays off while the editor's firstLightPending is set, even with a confirmed
    // device.
    core.engine.params.powerOff = editor.firstLightPending;
    if (room != nullptr && ! room->powered)
        room->setPowered (true);
}

void MainComponent::muteForMissingDevice()
{
    // Makes the change happen once per loss, so the user is not shown the problem again on each
    // tick.
    if (mutedNoDevice)
        return;
    mutedNoDevice = true;
    waitingForDevice = false;
    quietTicks = 0;
    mute();
    if (auto* room = editor.view.get())
        room->setPowered (false);
    // Before the window has been shown the notice is only noted as pending.
    if (shown)
        showAudioProblem();
    else
        audioPopupPending = true;
}

void MainComponent::showAudioProblem()
{
    // With no remembered interface there is nothing to report as failed, and a popup already on
    // screen is not replaced; both cases go straight to the setup.
    if (savedDeviceName.isEmpty() || editor.popup.isVisible())
    {
        openAudioSetup();
        return;
    }
    editor.popup.show (NoticePopup::problem, "Audio problem",
                       "Your audio interface couldn't start.\nCheck it is plugged in and not used by another app, then "
                       "choose it in the audio settings.",
                       { { "OK", 6, false }, { "Audio settings", 45, true } });
}

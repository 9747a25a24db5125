// The remembered audio interface: the settings file and its keys, the start-up open, the confirmation,
// the save, and the setup dialog's opening and closing.
#include "standalone/MainComponent.h"

#include "core/SafeXml.h"
#include "engine/Version.h"
#include "standalone/SettingsFile.h"

// Names a per-user XML file called after the product, with the suffix "settings", in
// settingsFolder. userSettings uses these options twice, for the check and for the open, so both
// look at the same path.
juce::PropertiesFile::Options MainComponent::settingsOptions() const
{
    juce::PropertiesFile::Options options;
    options.applicationName = vant::productName();
    options.filenameSuffix = "settings";
    // JUCE's Linux default would be ~/Vantoro; an absolute folder puts the file beside the tones.
    options.folderName = settingsFolder.getFullPathName();
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    // A changed value may wait up to 3 s before it reaches the disk; saveDeviceSettings calls
    // saveIfNeeded to write at once.
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.processLock = nullptr;
    return options;
}

// Returns null when the file cannot be used, so callers test the pointer. The check runs on the
// first call only and its result is kept for the life of the component.
juce::PropertiesFile* MainComponent::userSettings()
{
    if (! settingsChecked)
    {
        settingsChecked = true;
        const auto options = settingsOptions();
        // This has to run before getUserSettings, which loads the file. A result between fine and
        // unusable sets settingsBroken but still opens the settings.
        const auto check = checkSettingsFile (options.getDefaultFile(), &settingsBackupName);
        settingsBroken = check != SettingsFileCheck::fine;
        settingsUsable = check != SettingsFileCheck::unusable;
        if (settingsUsable)
            settings.setStorageParameters (options);
    }
    return settingsUsable ? settings.getUserSettings() : nullptr;
}

// Null covers three cases: no usable settings, text that does not parse, and a root tag other than
// DEVICESETUP. openSavedDevice hands that null on as "no saved setup".
std::unique_ptr<juce::XmlElement> MainComponent::savedDeviceDocument()
{
    auto* user = userSettings();
    if (user == nullptr)
        return nullptr;
    // The stored text comes from disk: it goes through the outside-XML reader like every other file.
    auto document = vant::parseSafeXml (user->getValue ("audioDevice"));
    if (document == nullptr || ! document->hasTagName ("DEVICESETUP"))
        return nullptr;
    return document;
}

// Reads the remembered names, mutes and shows the status, then returns. The open itself runs from
// the message loop 250 ms later, so the status can be painted before the device blocks it.
void MainComponent::openAudio()
{
    if (auto* user = userSettings())
    {
        savedDeviceName = user->getValue ("audioDeviceName");
        savedDeviceType = user->getValue ("audioDeviceType");
    }
    mute();
    openingAudio = true;
    editor.setStatus (statusText());
    // The weak reference makes the callback do nothing if the component is deleted within those
    // 250 ms.
    juce::Timer::callAfterDelay (250, [weak = juce::WeakReference<MainComponent> (this)]
                                 {
                                     if (auto* self = weak.get())
                                         self->openSavedDevice();
                                 });
}

void MainComponent::openSavedDevice()
{
    setMouseCursor (juce::MouseCursor::WaitCursor);
    const auto document = savedDeviceDocument();
    // One input and two outputs. The false stops JUCE from falling back to a default device when
    // the saved one fails to open.
    deviceManager.initialise (1, 2, document.get(), false, {}, nullptr);

    if (isSavedDeviceOpen())
    {
        // This initialises the device a second time and attaches the audio source. The second open
        // can end differently from the first, hence the repeated isSavedDeviceOpen test before
        // sound is let through.
        setAudioChannels (1, 2, document.get());
        audioAttached = true;
        if (isSavedDeviceOpen())
            applyConfirmedDevice();
        else
        {
            mute();
            waitingForDevice = true;
            waitTicks = 0;
        }
    }
    else
    {
        // A first run may have opened JUCE's default device; the source stays detached until one is
        // confirmed, so nothing is processed or heard.
        muteForMissingDevice();
    }
    setMouseCursor (juce::MouseCursor::NormalCursor);
    openingAudio = false;
}

// Attaches the audio source to the device that is open now and returns an empty string on success,
// otherwise a message for the user. Name, type and channels are noted first, because attaching
// reopens the device and the result must be the one the user picked.
juce::String MainComponent::confirmDevice()
{
    auto* device = deviceManager.getCurrentAudioDevice();
    if (device == nullptr || ! device->isOpen())
        return "No device is open yet - pick one first.";

    const auto name = device->getName(), type = device->getTypeName();
    const auto inputs = device->getActiveInputChannels(), outputs = device->getActiveOutputChannels();

    if (! audioAttached)
    {
        // createStateXml gives null while no explicit choice has been made, as with a default
        // device. The attributes below are therefore filled from the running device, so the
        // reopening asks for the same one.
        auto document = deviceManager.createStateXml();
        if (document == nullptr)
            document = std::make_unique<juce::XmlElement> ("DEVICESETUP");
        const auto setup = deviceManager.getAudioDeviceSetup();
        document->setAttribute ("deviceType", type);
        document->setAttribute ("audioInputDeviceName", setup.inputDeviceName);
        document->setAttribute ("audioOutputDeviceName", setup.outputDeviceName);
        document->setAttribute ("audioDeviceRate", device->getCurrentSampleRate());
        document->setAttribute ("audioDeviceBufferSize", device->getCurrentBufferSizeSamples());
        // The channel mask is written in binary with the lowest channel last: the first channel
        // alone gives "1", the second alone "10", both "11".
        document->setAttribute ("audioDeviceInChans", inputs.toString (2));
        document->setAttribute ("audioDeviceOutChans", outputs.toString (2));
        setAudioChannels (1, 2, document.get());
        audioAttached = true;
    }

    // The pointer is fetched again because setAudioChannels may have replaced the device, which
    // would leave the earlier one dangling.
    auto* now = deviceManager.getCurrentAudioDevice();
    if (now != nullptr && now->isOpen() && now->getName() == name && now->getTypeName() == type
        && now->getActiveInputChannels() == inputs && now->getActiveOutputChannels() == outputs)
        return {};
    return "The selected interface changed while opening. Confirm its input and output again.";
}

// Nothing is stored unless confirmDevice succeeds. It also guarantees an open device, so the
// pointer fetched after it is not null.
bool MainComponent::saveDeviceSettings()
{
    if (confirmDevice().isNotEmpty())
        return false;
    auto* device = deviceManager.getCurrentAudioDevice();
    if (auto* user = userSettings())
    {
        if (auto state = deviceManager.createStateXml())
            user->setValue ("audioDevice", state.get());
        user->setValue ("audioDeviceName", device->getName());
        user->setValue ("audioDeviceType", device->getTypeName());
        user->saveIfNeeded();
    }
    // These follow the choice even when there is no usable settings file, so it still holds for
    // this run.
    savedDeviceName = device->getName();
    savedDeviceType = device->getTypeName();
    settingsBroken = false; // told until now; the choice is remembered afresh
    applyConfirmedDevice();
    resized();
    return true;
}

// Allows one dialog at a time: a second request brings the existing one to the front.
void MainComponent::openAudioSetup()
{
    if (auto* dialog = setupDialog.getComponent())
    {
        dialog->toFront (true);
        return;
    }
    editor.audioSetupOpen = true;
    editor.audioSetupOpened();

    // The content belongs to the GlassDialog, and the dialog is deleted when its modal state ends.
    // OK closes it only after a successful save; otherwise it stays open for another choice.
    auto* content = new DeviceSetupContent (
        deviceManager, savedDeviceName,
        [this]
        {
            if (saveDeviceSettings())
                closeAudioSetup();
        },
        [this] { closeAudioSetup(); });
    auto* dialog = new GlassDialog (content, [this] { closeAudioSetup(); });
    dialog->centreAroundComponent (this, dialog->getWidth(), dialog->getHeight());
    dialog->addToDesktop();
    dialog->setVisible (true);
    dialog->enterModalState (true, nullptr, true);
    setupDialog = dialog;
}

void MainComponent::closeAudioSetup()
{
    if (auto* dialog = setupDialog.getComponent())
        dialog->exitModalState (0); // deletes it
    // The deletion happens later from the message loop. Clearing the pointer now lets a new
    // request build a fresh dialog instead of raising the one on its way out.
    setupDialog = nullptr;
    // Cancel saves nothing, but the remembered device may have come back while the dialog was
    // open, and then the sound is restored here.
    if (mutedNoDevice && isSavedDeviceOpen())
        applyConfirmedDevice();
    editor.audioSetupOpen = false;
    editor.tickGuide();
}

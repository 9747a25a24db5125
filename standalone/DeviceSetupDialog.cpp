/*
 * Builds the audio setup card and the window around it, and keeps both in step with the device
 * manager. A 250 ms timer drives the card: each step reads the current device and refreshes the
 * texts, the OK button and the cursor, and every eighth step without an open device tries to bring
 * one back. The card stores no settings itself; OK and Cancel only call the handlers given to the
 * constructor. The free functions hold the wording and the recovery, so they depend on their
 * arguments and not on the card.
 */
#include "standalone/DeviceSetupDialog.h"

#include "engine/Version.h"

namespace
{
constexpr int headerDragHeight = 72; // pixels at the top of the card that drag the dialog
constexpr int rescanTicks = 8;       // 250 ms steps between rescans while no device is open (2 s)

// One decimal is kept: 44100 gives "44.1" and 96000 gives "96.0".
juce::String kiloHertz (double rate)
{
    return juce::String (rate / 1000.0, 1);
}
} // namespace

juce::String deviceSetupHint (bool deviceOpen, const juce::String& rememberedName)
{
    if (deviceOpen)
        return "Choose your settings and press OK to remember them.";
    if (rememberedName.isNotEmpty())
        return "No audio interface is currently open.\nSelect \"" + rememberedName
               + "\" or another interface, then press OK.";
    return "Choose your audio interface, then press OK to remember it.";
}

// The first matching case wins: no device, then the sample rate when both directions are on, then
// a missing input, then a missing output. With both directions off, the input message is the one
// shown. An empty string means nothing to warn about.
juce::String deviceSetupWarning (bool deviceOpen, bool hasInput, bool hasOutput, double sampleRate)
{
    if (! deviceOpen)
        return "No device open yet - choose an output and an input above.";
    if (hasInput && hasOutput)
    {
        // The 1 Hz tolerance accepts rates reported slightly off: 47999.5 passes, while 44100 is
        // 3900 away and warns with "44.1".
        if (std::abs (sampleRate - 48000.0) >= 1.0)
            return "This device is running at " + kiloHertz (sampleRate)
                   + " kHz. The amp models operate internally at 48 kHz - set the interface to 48 kHz or the tone will not match.";
        return {};
    }
    if (! hasInput)
        return "Enable the input your guitar is plugged into. Test sound only checks the output.";
    return "Enable an output so you can hear the guitar.";
}

void reopenClosedDevice (juce::AudioDeviceManager& manager)
{
    auto* device = manager.getCurrentAudioDevice();
    if (device != nullptr && device->isOpen())
        return;

    manager.getAvailableDeviceTypes(); // creates the types on first use
    auto* type = manager.getCurrentDeviceTypeObject();
    if (type == nullptr)
        return;

    // The lists are copied before the scan so that the comparison below can tell whether it found
    // or lost a device.
    const auto inputsBefore = type->getDeviceNames (true), outputsBefore = type->getDeviceNames (false);
    type->scanForDevices();
    bool changed = type->getDeviceNames (true) != inputsBefore || type->getDeviceNames (false) != outputsBefore;

    // JUCE opens nothing when no channel is chosen: such a device is closed by choice, not gone.
    const auto setup = manager.getAudioDeviceSetup();
    const bool named = setup.inputDeviceName.isNotEmpty() || setup.outputDeviceName.isNotEmpty();
    // A null device does not count as closed by choice. That matters after an earlier call has
    // removed the dead device while its name was not listed: the next rescan arrives with no
    // device but with the names kept, and must still try to open it.
    const bool closedByChoice = device != nullptr && setup.inputChannels.isZero() && setup.outputChannels.isZero();
    if (named && ! closedByChoice)
    {
        // The dead device goes; the manager keeps the setup's names, so a fresh device can be made from
        // them now or at a later rescan.
        if (device != nullptr)
        {
            manager.closeAudioDevice();
            changed = true;
        }
        // An empty name counts as listed, so a setup with only an output can be reopened without
        // an input.
        const auto listed = [type] (const juce::String& name, bool input)
        { return name.isEmpty() || type->getDeviceNames (input).contains (name); };
        if (listed (setup.inputDeviceName, true) && listed (setup.outputDeviceName, false))
        {
            // The same setup opened again sends no change message of its own. A failed open clears the
            // names: choosing the device again is then a change for the selector.
            auto again = setup;
            // The false keeps this reopening from being recorded as the user's own choice of
            // device.
            manager.setAudioDeviceSetup (again, false);
            changed = true;
        }
    }
    if (changed)
        manager.sendChangeMessage();
}

// The selector allows 0 to 2 channels each way and leaves out the MIDI options. Since 0 is
// allowed, a device can be open with a direction switched off, which deviceSetupWarning reports.
DeviceSetupContent::DeviceSetupContent (juce::AudioDeviceManager& manager, const juce::String& rememberedName,
                                        std::function<void()> okHandler, std::function<void()> cancelHandler)
    : deviceManager (manager),
      savedDeviceName (rememberedName),
      selector (manager, 0, 2, 0, 2, false, false, false, false),
      onOk (std::move (okHandler)),
      onCancel (std::move (cancelHandler))
{
    setLookAndFeel (&lookAndFeel);

    titleLabel.setText ("Audio setup", juce::dontSendNotification);
    titleLabel.setFont (juce::Font (16.0f));
    titleLabel.setColour (juce::Label::textColourId, juce::Colour (0xffe6e0d6));
    titleLabel.setInterceptsMouseClicks (false, false); // a press on the title drags the dialog

    closeButton.onClick = [this] { if (onCancel) onCancel(); };

    hintLabel.setFont (juce::Font (13.5f));
    hintLabel.setColour (juce::Label::textColourId, juce::Colour (0xff938c82));
    hintLabel.setJustificationType (juce::Justification::topLeft);

    warningLabel.setJustificationType (juce::Justification::topLeft);
    warningLabel.setFont (juce::Font (13.0f));
    warningLabel.setColour (juce::Label::textColourId, juce::Colour (0xffd8a460));

    okButton.setToggleState (true, juce::dontSendNotification); // drawn as the emphasised button
    okButton.onClick = [this] { if (onOk) onOk(); };
    cancelButton.onClick = [this] { if (onCancel) onCancel(); };

    for (auto* child : std::initializer_list<juce::Component*> { &titleLabel, &closeButton, &hintLabel, &selector,
                                                                 &warningLabel, &okButton, &cancelButton })
        addAndMakeVisible (child);

    setSize (712, 642);
    // Runs before the first refreshHints so that the opening texts already describe a device
    // brought back here.
    reopenClosedDevice (deviceManager);
    startTimer (250);
    refreshHints();
}

DeviceSetupContent::~DeviceSetupContent()
{
    stopTimer();
    // The look-and-feel is a member and is destroyed before the Component base, so the base must
    // let go of it first.
    setLookAndFeel (nullptr);
}

// Rows 0 to 71 count as the header. The dragger notes the grab point here, and mouseDrag relies on
// it.
void DeviceSetupContent::mouseDown (const juce::MouseEvent& e)
{
    if (e.y <= headerDragHeight - 1)
        if (auto* window = getTopLevelComponent())
            dragger.startDraggingComponent (window, e.getEventRelativeTo (window));
}

void DeviceSetupContent::mouseDrag (const juce::MouseEvent& e)
{
    // Tests where the press began, not where the pointer is now, so a drag keeps going after the
    // pointer leaves the header.
    if (e.getMouseDownPosition().y <= headerDragHeight - 1)
        if (auto* window = getTopLevelComponent())
            dragger.dragComponent (window, e.getEventRelativeTo (window), nullptr);
}

void DeviceSetupContent::paint (juce::Graphics& g)
{
    // The card is inset 26 pixels on each side, which leaves room for its shadow inside the
    // window: 712 x 642 gives a panel of 660 x 590. The same inset is used in resized and the two
    // must agree.
    const juce::Rectangle<float> panel (26.0f, 26.0f, (float) juce::jmax (0, getWidth() - 52),
                                        (float) juce::jmax (0, getHeight() - 52));
    juce::Path shape;
    shape.addRoundedRectangle (panel, 16.0f);
    juce::DropShadow (juce::Colour (0x9e000000), 30, { 0, 10 }).drawForPath (g, shape);
    GlassLookAndFeel::drawGlassPanel (g, panel, 16.0f);
    if (getWidth() - 42 > 42)
    {
        g.setColour (juce::Colour (0x17ffffff));
        // The divider lies at 72, the 26-pixel inset plus the 46-pixel header cut off in resized.
        g.fillRect (42, 72, getWidth() - 84, 1);
    }
}

// Cuts strips off the top and bottom and gives the selector whatever is left, so the order of the
// cuts is the layout. At 712 x 642 the inner area is 660 x 590, and after the header, margins,
// hint, buttons and warning the selector gets 624 x 358.
void DeviceSetupContent::resized()
{
    auto area = getLocalBounds().reduced (26);
    auto header = area.removeFromTop (46);
    closeButton.setBounds (header.removeFromRight (46).reduced (11));
    titleLabel.setBounds (header.withTrimmedLeft (18).withTrimmedRight (18));

    area.removeFromTop (14);
    area.removeFromBottom (16);
    area = area.reduced (18, 0);
    hintLabel.setBounds (area.removeFromTop (72));

    auto buttons = area.removeFromBottom (34);
    okButton.setBounds (buttons.removeFromRight (104));
    buttons.removeFromRight (10);
    cancelButton.setBounds (buttons.removeFromRight (104));

    area.removeFromBottom (10);
    warningLabel.setBounds (area.removeFromBottom (40));
    selector.setBounds (area);
}

void DeviceSetupContent::timerCallback()
{
    // The count restarts whenever the device is open, so a device that closes later gets the full
    // eight steps, about 2 s, before a rescan.
    auto* device = deviceManager.getCurrentAudioDevice();
    if (device != nullptr && device->isOpen())
        closedTicks = 0;
    else if (++closedTicks >= rescanTicks)
    {
        closedTicks = 0;
        reopenClosedDevice (deviceManager);
    }
    refreshHints();
}

void DeviceSetupContent::refreshHints()
{
    auto* device = deviceManager.getCurrentAudioDevice();
    const bool open = device != nullptr && device->isOpen();

    const auto hint = deviceSetupHint (open, savedDeviceName);
    if (hintLabel.getText() != hint)
        hintLabel.setText (hint, juce::dontSendNotification);

    // The test of open comes first because device may be null.
    const bool hasInput = open && ! device->getActiveInputChannels().isZero();
    const bool hasOutput = open && ! device->getActiveOutputChannels().isZero();
    // An open device is enough for OK. A warning, for example about 44.1 kHz, does not block it.
    okButton.setEnabled (open);
    setMouseCursor (open ? juce::MouseCursor::NormalCursor : juce::MouseCursor::WaitCursor);
    warningLabel.setText (deviceSetupWarning (open, hasInput, hasOutput, open ? device->getCurrentSampleRate() : 0.0),
                          juce::dontSendNotification);
}

// The window is created off the desktop, so openAudioSetup can centre it before it appears. Its
// background is fully transparent, which leaves only the card and its shadow visible.
GlassDialog::GlassDialog (DeviceSetupContent* content, std::function<void()> closeHandler)
    : juce::DialogWindow (juce::String (vant::productName()) + " - audio setup", juce::Colour (0x00000000), true, false, 1.0f),
      onClose (std::move (closeHandler))
{
    setTitleBarButtonsRequired (juce::DocumentWindow::closeButton, false);
    // Takes ownership of the content and sizes the window to it, so the content must already have
    // its size.
    setContentOwned (content, true);
    setUsingNativeTitleBar (false);
    setTitleBarHeight (0);
    setResizable (false, false);
    setDropShadowEnabled (false);
    setAlwaysOnTop (true);
}

GlassDialog::~GlassDialog()
{
    onClose = nullptr;
}

// The window does not close itself: the handler has to end the modal state, which then deletes it.
void GlassDialog::closeButtonPressed()
{
    if (onClose)
        onClose();
}

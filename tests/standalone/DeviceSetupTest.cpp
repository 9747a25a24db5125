/*
 * Checks the audio device dialog in two steps: first the functions that choose its hint and
 * warning texts, called with plain values, then the dialog's content built on a device manager
 * with nothing open. The content shows those same texts, reports its buttons through two callbacks
 * and is painted into an image to check the card. No sound hardware is opened. Button clicks
 * arrive as messages, so the queue has to be drained before the callbacks are counted.
 */
#include "standalone/DeviceSetupDialog.h"
#include "tests/common/MessageLoop.h"

#include <gtest/gtest.h>

TEST (DeviceSetup, HintAndWarningTexts)
{
    // With a device open the name plays no part; with none open it is named in the hint unless it
    // is empty.
    EXPECT_EQ (deviceSetupHint (true, "Scarlett"), "Choose your settings and press OK to remember them.");
    EXPECT_EQ (deviceSetupHint (false, "Scarlett"),
               "No audio interface is currently open.\nSelect \"Scarlett\" or another interface, then press OK.");
    EXPECT_EQ (deviceSetupHint (false, ""), "Choose your audio interface, then press OK to remember it.");

    struct Case { bool open, in, out; double rate; const char* text; };
    // 47999.5 passes as 48 kHz, so the rate is compared with some tolerance. When input and output
    // are both off, the warning speaks of the input.
    const Case cases[] = {
        { false, false, false, 0.0, "No device open yet - choose an output and an input above." },
        { true, true, true, 48000.0, "" },
        { true, true, true, 47999.5, "" },
        { true, true, true, 44100.0,
          "This device is running at 44.1 kHz. The amp models operate internally at 48 kHz - set the interface to "
          "48 kHz or the tone will not match." },
        { true, false, true, 48000.0, "Enable the input your guitar is plugged into. Test sound only checks the output." },
        { true, false, false, 48000.0, "Enable the input your guitar is plugged into. Test sound only checks the output." },
        { true, true, false, 48000.0, "Enable an output so you can hear the guitar." },
    };
    for (const auto& c : cases)
        EXPECT_EQ (deviceSetupWarning (c.open, c.in, c.out, c.rate), juce::String (c.text)) << c.open << c.in << c.out << c.rate;
}

TEST (DeviceSetup, CardLayoutAndClosedDeviceState)
{
    // Declared before the content, which works on it, so that it is destroyed after it.
    juce::AudioDeviceManager manager; // nothing opened: no device
    int oks = 0, cancels = 0;
    DeviceSetupContent content (manager, {}, [&] { ++oks; }, [&] { ++cancels; });
    ASSERT_EQ (content.getWidth(), 712);
    ASSERT_EQ (content.getHeight(), 642);
    // The rows share a left edge at 44 and most end at 668. They stack without gaps: the hint ends
    // at 158 where the selector starts, and 158 + 358 = 516 is where the warning starts.
    EXPECT_EQ (content.closeButton.getBounds(), juce::Rectangle<int> (651, 37, 24, 24));
    EXPECT_EQ (content.titleLabel.getBounds(), juce::Rectangle<int> (44, 26, 578, 46));
    EXPECT_EQ (content.hintLabel.getBounds(), juce::Rectangle<int> (44, 86, 624, 72));
    // JUCE's selector then trims its own height to the rows it shows.
    EXPECT_EQ (content.selector.getBounds().withHeight (358), juce::Rectangle<int> (44, 158, 624, 358));
    EXPECT_LE (content.selector.getHeight(), 358);
    EXPECT_EQ (content.warningLabel.getBounds(), juce::Rectangle<int> (44, 516, 624, 40));
    EXPECT_EQ (content.cancelButton.getBounds(), juce::Rectangle<int> (450, 566, 104, 34));
    EXPECT_EQ (content.okButton.getBounds(), juce::Rectangle<int> (564, 566, 104, 34));

    EXPECT_FALSE (content.okButton.isEnabled()) << "OK only while a device is open";
    EXPECT_EQ (content.hintLabel.getText(), "Choose your audio interface, then press OK to remember it.");
    EXPECT_EQ (content.warningLabel.getText(), "No device open yet - choose an output and an input above.");
    EXPECT_TRUE (content.okButton.getToggleState());

    // The cross and the cancel button both report through the cancel callback, hence a count of
    // two.
    content.closeButton.triggerClick();
    content.cancelButton.triggerClick();
    ASSERT_TRUE (vant::test::drainMessages()); // clicks are delivered as messages
    EXPECT_EQ (cancels, 2);
    EXPECT_EQ (oks, 0);

    // The glass card is drawn inside the shadow margin; the separator under the header is lighter.
    juce::Image image (juce::Image::ARGB, 712, 642, true);
    {
        juce::Graphics g (image);
        content.paintEntireComponent (g, false);
    }
    EXPECT_GT (image.getPixelAt (300, 300).getAlpha(), 0xe0) << "the glass body";
    EXPECT_LT (image.getPixelAt (4, 4).getAlpha(), 0x40) << "outside the card only a soft shadow";
    // The header ends at y = 72 (26 + 46), where the separator lies; y = 76 is plain glass just
    // below it.
    EXPECT_GT (image.getPixelAt (300, 72).getBrightness(), image.getPixelAt (300, 76).getBrightness());
}

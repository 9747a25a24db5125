#include "editor/VantLookAndFeel.h"

#include "room/EmbeddedResources.h"

juce::Typeface::Ptr EmbeddedFaceLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    if (font.getTypefaceName() == juce::Font::getDefaultSansSerifFontName())
        if (auto face = ZB::Embedded::typefaceForName (font.getTypefaceName(), font.getStyleFlags()))
            return face;
    return juce::LookAndFeel_V4::getTypefaceForFont (font);
}

// Made by the first editor look and destroyed with the last. Faces JUCE already looked up for the
// default sans-serif are cached by name, so the cache is emptied on both changes.
struct VantLookAndFeel::DefaultFaces
{
    DefaultFaces() : previous (&juce::LookAndFeel::getDefaultLookAndFeel())
    {
        juce::LookAndFeel::setDefaultLookAndFeel (&look);
        juce::Typeface::clearTypefaceCache();
    }

    ~DefaultFaces()
    {
        // Someone who set a default of their own meanwhile keeps it.
        if (&juce::LookAndFeel::getDefaultLookAndFeel() == &look)
            juce::LookAndFeel::setDefaultLookAndFeel (previous.get());
        juce::Typeface::clearTypefaceCache();
    }

    EmbeddedFaceLookAndFeel look;
    juce::WeakReference<juce::LookAndFeel> previous; // null (JUCE's own default) once it is gone
};

VantLookAndFeel::VantLookAndFeel()
{
    setColour (juce::ResizableWindow::backgroundColourId, juce::Colour (0xff0b0a0c));
    setColour (juce::Label::textColourId, juce::Colour (0xffd8d2c4));
    setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xffefd07a));
    setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0x00000000));
    setColour (juce::Slider::textBoxBackgroundColourId, juce::Colour (0x33000000));
    setColour (juce::ToggleButton::textColourId, juce::Colour (0xffd8d2c4));
    setColour (juce::TextButton::buttonColourId, juce::Colour (0xff1c1a1f));
    setColour (juce::TextButton::textColourOffId, juce::Colour (0xffefd07a));
    setColour (juce::ComboBox::backgroundColourId, juce::Colour (0xff1c1a1f));
    setColour (juce::ComboBox::textColourId, juce::Colour (0xffd8d2c4));
    setColour (juce::ComboBox::outlineColourId, juce::Colour (0xff2e2a22));
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xff17151a));
}

VantLookAndFeel::~VantLookAndFeel() = default;

juce::Font VantLookAndFeel::getLabelFont (juce::Label&)
{
    return juce::Font (juce::Font::getDefaultSansSerifFontName(), 11.5f, juce::Font::plain);
}

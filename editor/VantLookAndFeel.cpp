#include "editor/VantLookAndFeel.h"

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

juce::Font VantLookAndFeel::getLabelFont (juce::Label&)
{
    return juce::Font (juce::Font::getDefaultSansSerifFontName(), 11.5f, juce::Font::plain);
}

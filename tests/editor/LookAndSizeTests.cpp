#include "EditorTestSupport.h"
#include "editor/EditorSizing.h"
#include "editor/VantLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
using namespace vant::test;

TEST (FitSizeWithin, ShrinksKeepingAspectNeverGrows)
{
    struct Case
    {
        int w, h, aw, ah, ew, eh;
    };
    const Case cases[] = {
        { 1520, 840, 1280, 1024, 1280, 707 }, { 1520, 840, 3000, 2000, 1520, 840 }, { 1520, 840, 1000, 500, 904, 500 },
        { 0, 0, 1280, 1024, 1, 1 },           { 1520, 840, 0, 0, 1, 1 },            { 1520, 840, 1520, 840, 1520, 840 },
    };
    for (const auto& c : cases)
    {
        const auto r = vant::fitSizeWithin (c.w, c.h, c.aw, c.ah);
        EXPECT_EQ (r.width, c.ew) << c.w << "x" << c.h << " in " << c.aw << "x" << c.ah;
        EXPECT_EQ (r.height, c.eh) << c.w << "x" << c.h << " in " << c.aw << "x" << c.ah;
    }
}

TEST (SongChooser, TitleStartAndPatterns)
{
    const auto start = juce::File::getSpecialLocation (juce::File::tempDirectory);
    auto chooser = vant::makeSongChooser (start);
    ASSERT_NE (chooser, nullptr);
    EXPECT_EQ (chooser->getResult(), juce::File());
    EXPECT_STREQ (vant::songChooserTitle, "A song for the tape machine");
    EXPECT_STREQ (vant::songChooserPatterns, "*.wav;*.mp3;*.flac;*.ogg;*.aif;*.aiff;*.wma;*.m4a");
}

TEST (VantLookAndFeel, PlainChildrenTakeItsColours)
{
    VantLookAndFeel look;
    juce::Component parent;
    parent.setLookAndFeel (&look);
    juce::TextButton button ("Go");
    parent.addAndMakeVisible (button);
    parent.setSize (200, 100);
    button.setBounds (0, 0, 200, 100);
    EXPECT_EQ (button.findColour (juce::TextButton::buttonColourId).getARGB(), 0xff1c1a1fu);
    EXPECT_EQ (button.findColour (juce::TextButton::textColourOffId).getARGB(), 0xffefd07au);
    EXPECT_EQ (look.findColour (juce::PopupMenu::backgroundColourId).getARGB(), 0xff17151au);
    EXPECT_EQ (look.findColour (juce::ComboBox::outlineColourId).getARGB(), 0xff2e2a22u);
    EXPECT_EQ (look.findColour (juce::Slider::textBoxOutlineColourId).getARGB(), 0x00000000u);

    // The button's body is drawn in the fill colour (a pixel away from the text and the rounded edge).
    const auto image = paintComponent (button);
    EXPECT_EQ (image.getPixelAt (12, 50).getARGB(), 0xff1c1a1fu);

    juce::Label label;
    EXPECT_FLOAT_EQ (look.getLabelFont (label).getHeight(), 11.5f);
    parent.setLookAndFeel (nullptr);
}
} // namespace

/*
 * Checks the window size fitting, the file patterns for songs and frame pictures, and the colours
 * and label font of the editor's look. The pattern tests compare the exact strings first and then
 * run them through fnmatch against sample names. The look is tested through a plain child button,
 * both by asking for its colours and by painting it.
 */
#include "EditorTestSupport.h"
#include "editor/EditorSizing.h"
#include "editor/VantLookAndFeel.h"
#include "engine/SoundFileReader.h"
#include "room/FileChoosers.h"

#include <fnmatch.h>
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
    // Both sides use the smaller ratio, capped at 1, and fractions are dropped. In 1000 by 500 the
    // ratio is 500 / 840, so the width is 904.76, cut to 904. A zero size on either side gives 1
    // by 1, never an empty window.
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
    // A chooser that has not been launched holds no result.
    EXPECT_EQ (chooser->getResult(), juce::File());
    EXPECT_STREQ (vant::songChooserTitle, "A song for the tape machine");
    EXPECT_EQ (vant::songChooserPatterns(), "*.wav;*.WAV;*.mp3;*.MP3;*.flac;*.FLAC;*.ogg;*.OGG;*.opus;*.OPUS;"
                                            "*.aif;*.AIF;*.aiff;*.AIFF;*.wma;*.WMA;*.m4a;*.M4A");
    EXPECT_EQ (framePicturePatterns(), "*.jpg;*.JPG;*.jpeg;*.JPEG;*.png;*.PNG");
}

// zenity and kdialog match a chooser's patterns as fnmatch does without case folding: every song
// format and every picture type is found whether its extension is written in lower or upper case.
TEST (SongChooser, PatternsFindBothLetterCases)
{
    auto found = [] (const juce::String& patterns, const juce::String& name) {
        // The list is split at the semicolons, with no quote characters, and one matching pattern
        // is enough. Flags of 0 keep fnmatch sensitive to case.
        for (const auto& pattern : juce::StringArray::fromTokens (patterns, ";", ""))
            if (::fnmatch (pattern.toRawUTF8(), name.toRawUTF8(), 0) == 0)
                return true;
        return false;
    };
    for (const char* extension : vant::songFileExtensions)
    {
        SCOPED_TRACE (extension);
        EXPECT_TRUE (found (vant::songChooserPatterns(), juce::String ("song") + extension));
        // The extensions carry their own dot, so the names become "song.wav" and "SONG.WAV".
        EXPECT_TRUE (found (vant::songChooserPatterns(), juce::String ("SONG") + juce::String (extension).toUpperCase()));
    }
    for (const char* name : { "IMG_0001.JPG", "photo.jpg", "scan.JPEG", "scan.jpeg", "SHOT.PNG", "shot.png" })
        EXPECT_TRUE (found (framePicturePatterns(), name)) << name;
    EXPECT_FALSE (found (vant::songChooserPatterns(), "notes.txt"));
    EXPECT_FALSE (found (framePicturePatterns(), "song.mp3"));
}

TEST (VantLookAndFeel, PlainChildrenTakeItsColours)
{
    VantLookAndFeel look;
    juce::Component parent;
    parent.setLookAndFeel (&look);
    juce::TextButton button ("Go");
    // The button has no look of its own; it finds the parent's by walking up, so it must be added
    // before its colours are read.
    parent.addAndMakeVisible (button);
    parent.setSize (200, 100);
    button.setBounds (0, 0, 200, 100);
    EXPECT_EQ (button.findColour (juce::TextButton::buttonColourId).getARGB(), 0xff1c1a1fu);
    EXPECT_EQ (button.findColour (juce::TextButton::textColourOffId).getARGB(), 0xffefd07au);
    EXPECT_EQ (look.findColour (juce::PopupMenu::backgroundColourId).getARGB(), 0xff17151au);
    EXPECT_EQ (look.findColour (juce::ComboBox::outlineColourId).getARGB(), 0xff2e2a22u);
    // Zero alpha means that no outline is visible around a slider's text box.
    EXPECT_EQ (look.findColour (juce::Slider::textBoxOutlineColourId).getARGB(), 0x00000000u);

    // The button's body is drawn in the fill colour (a pixel away from the text and the rounded edge).
    const auto image = paintComponent (button);
    EXPECT_EQ (image.getPixelAt (12, 50).getARGB(), 0xff1c1a1fu);

    juce::Label label;
    EXPECT_FLOAT_EQ (look.getLabelFont (label).getHeight(), 11.5f);
    // JUCE expects no component to be using a look when it is deleted. The look is also declared
    // first, so it outlives parent and button.
    parent.setLookAndFeel (nullptr);
}
} // namespace

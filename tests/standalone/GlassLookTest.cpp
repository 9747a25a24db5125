/*
 * Renders GlassLookAndFeel's parts into transparent ARGB images, with no window, and checks single
 * pixels read back from them. Each drawing has its own block, so the Graphics context is gone
 * before the image is read. The noise grain and the label fonts are checked directly, without
 * drawing.
 */
#include "standalone/GlassLookAndFeel.h"

#include <gtest/gtest.h>

TEST (GlassLook, NoiseIsTheFixedGrain)
{
    const auto& noise = GlassLookAndFeel::noiseImage();
    ASSERT_EQ (noise.getWidth(), 128);
    ASSERT_EQ (noise.getHeight(), 128);
    const int firstRow[] = { 14, 11, 2, 4, 13, 9, 7, 15, 0, 1, 13, 5 };
    for (int x = 0; x < 12; ++x)
        EXPECT_EQ (noise.getPixelAt (x, 0).getAlpha(), firstRow[x]) << x;

    // Never brighter than alpha 15, and made once.
    int maxAlpha = 0;
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
            maxAlpha = juce::jmax (maxAlpha, (int) noise.getPixelAt (x, y).getAlpha());
    EXPECT_EQ (maxAlpha, 15);
    // Comparing addresses, not pixels, shows that a second call returns the same image object.
    EXPECT_EQ (&GlassLookAndFeel::noiseImage(), &noise);
}

TEST (GlassLook, ScrollBarsLabelsAndCombos)
{
    GlassLookAndFeel look;
    juce::ScrollBar bar (true);

    // A thumb of size 0 draws nothing at all, not even a track.
    juce::Image image (juce::Image::ARGB, 20, 200, true);
    {
        juce::Graphics g (image);
        look.drawScrollbar (g, bar, 0, 0, 20, 200, true, 10, 0, false, false);
    }
    bool any = false;
    // Only the outer loop stops early; a row with a hit is still scanned to its end.
    for (int y = 0; y < 200 && ! any; ++y)
        for (int x = 0; x < 20; ++x)
            any = any || image.getPixelAt (x, y).getAlpha() != 0;
    EXPECT_FALSE (any);

    {
        juce::Graphics g (image);
        // Reuses the image the first pass left blank. The thumb starts at 10 and is 100 long, so y
        // = 60 is its middle; 0.42 * 255 = 107.1, which gives 0x6b.
        look.drawScrollbar (g, bar, 0, 0, 20, 200, true, 10, 100, false, true);
    }
    EXPECT_EQ (image.getPixelAt (10, 60).getAlpha(), 0x6b) << "pressed thumb at alpha 0.42";
    EXPECT_EQ (image.getPixelAt (2, 60).getAlpha(), 0) << "outside the thumb";

    juce::Label small, large;
    small.setFont (juce::Font (12.0f));
    large.setFont (juce::Font (16.0f));
    // 12 is raised to 13.5, while 16 is already larger and stays.
    EXPECT_FLOAT_EQ (look.getLabelFont (small).getHeight(), 13.5f);
    EXPECT_FLOAT_EQ (look.getLabelFont (large).getHeight(), 16.0f);

    // A disabled combo box draws its chevron at alpha 0.35.
    juce::ComboBox box;
    box.setLookAndFeel (&look);
    box.setSize (200, 30);
    box.setEnabled (false);
    juce::Image comboImage (juce::Image::ARGB, 200, 30, true);
    {
        juce::Graphics g (comboImage);
        look.drawComboBox (g, 200, 30, false, 0, 0, 0, 0, box);
    }
    const auto chevron = comboImage.getPixelAt (184, 17);
    // 0.35 * 255 is about 89, or 0x59; the fill beneath adds alpha, so 82 to 148 passes.
    EXPECT_GT (chevron.getAlpha(), 0x59 - 8);
    EXPECT_LT (chevron.getAlpha(), 0x59 + 60) << "the chevron over the box's own fill";
    EXPECT_GT (chevron.getRed(), chevron.getBlue()) << "amber";
    box.setLookAndFeel (nullptr);
}

TEST (GlassLook, OkButtonCarriesAnAmberRim)
{
    GlassLookAndFeel look;
    juce::TextButton ok ("OK");
    ok.setSize (120, 40);
    ok.setToggleState (true, juce::dontSendNotification);
    juce::Image image (juce::Image::ARGB, 120, 40, true);
    {
        juce::Graphics g (image);
        look.drawButtonBackground (g, ok, {}, false, false);
    }
    const auto rim = image.getPixelAt (60, 0);
    EXPECT_GT (rim.getRed(), rim.getBlue() + 40) << "the toggle-on rim is amber";
}

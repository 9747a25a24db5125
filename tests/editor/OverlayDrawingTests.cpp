/*
 * Checks the alpha rounding of the overlay drawing and compares its cached shadow with JUCE's own.
 * Both shadows are drawn from the same path, colour, radius and offset into separate clear images,
 * then compared by alpha. One shadow object serves both later draws, so the second shows whether
 * the kept shadow follows a moved card.
 */
#include "editor/OverlayDrawing.h"

#include <gtest/gtest.h>

TEST (OverlayDrawing, AlphaRoundsHalfToEven)
{
    EXPECT_EQ (ZB::Overlay::alphaByte (0.7), 178) << "178.5 rounds to 178";
    // Values outside 0 to 1 are clamped to the ends of the byte range.
    EXPECT_EQ (ZB::Overlay::alphaByte (-1.0), 0);
    EXPECT_EQ (ZB::Overlay::alphaByte (1.5), 255);
    EXPECT_EQ (ZB::Overlay::alphaByte (0.5), 128) << "127.5 rounds to 128";
    // No tie here: 255 x 0.325 is 82.875, which leaves 172.125.
    EXPECT_EQ (ZB::Overlay::roundEven (255.0 - 255.0 * 0.325), 172);
}

TEST (OverlayDrawing, CachedShadowMatchesTheToolkitShadow)
{
    // The card's shadow: a rounded 376 x 150 card, radius 35, 28 px down, black at alpha 184.
    juce::Path card;
    card.addRoundedRectangle (juce::Rectangle<float> (100.3f, 80.6f, 376.0f, 150.0f), 10.0f);
    const juce::Colour colour (0xb8000000);
    juce::Image reference (juce::Image::ARGB, 640, 400, true, juce::SoftwareImageType());
    juce::Image ours (juce::Image::ARGB, 640, 400, true, juce::SoftwareImageType());
    {
        juce::Graphics g (reference);
        juce::DropShadow (colour, 35, { 0, 28 }).drawForPath (g, card);
    }
    ZB::Overlay::CachedShadow shadow;
    {
        juce::Graphics g (ours);
        shadow.draw (g, card, colour, 35, { 0, 28 });
    }
    int worst = 0;
    double total = 0.0;
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 640; ++x)
        {
            // Alpha alone is enough, as the shadow is plain black.
            const int d = std::abs (reference.getPixelAt (x, y).getAlpha() - ours.getPixelAt (x, y).getAlpha());
            worst = juce::jmax (worst, d);
            total += d;
        }
    // The toolkit's 70 rounded averages drift a little from a true Gaussian; the box sums stay close.
    EXPECT_LE (worst, 12) << "alpha steps out of 255";
    EXPECT_LE (total / (640.0 * 400.0), 1.5) << "mean alpha difference";
    // y 250 lies below the card, which ends at 230.6, but inside its shape moved down 28 px, which
    // ends at 258.6.
    EXPECT_GT (ours.getPixelAt (288, 250).getAlpha(), 150) << "dense under the card";
    EXPECT_EQ (ours.getPixelAt (20, 20).getAlpha(), 0);

    // Drawn again elsewhere, the kept shadow moves with the card.
    juce::Path moved (card);
    moved.applyTransform (juce::AffineTransform::translation (40.0f, 0.0f));
    juce::Image again (juce::Image::ARGB, 640, 400, true, juce::SoftwareImageType());
    {
        juce::Graphics g (again);
        shadow.draw (g, moved, colour, 35, { 0, 28 });
    }
    // x 328 is 288 plus the shift of 40; a whole-pixel move lets the two be compared exactly.
    EXPECT_EQ (again.getPixelAt (328, 250).getAlpha(), ours.getPixelAt (288, 250).getAlpha());
}

/*
 * Checks the mapping between the unit square and a four-cornered surface, and the image painting
 * built on it. A QuadTransform is made from four corners, given in the order (0, 0), (1, 0), (1,
 * 1), (0, 1) of the unit square, and converts points both ways. warpImageToQuad uses such a
 * transform to render a source image into a target rectangle. paintImageInQuad takes the corners
 * themselves and keeps its warped result in an image and a key that the caller owns and must pass
 * again for the warp to be reused.
 */
#include "room/QuadTransform.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
using P = juce::Point<float>;

TEST (QuadTransform, RectangleIsTheExactAffineMap)
{
    // On an axis-aligned rectangle at the origin, a is the width and e the height, and the rest is
    // 0. These values are exact in a double, so the test compares without a tolerance.
    const QuadTransform t ({ 0, 0 }, { 100, 0 }, { 100, 50 }, { 0, 50 });
    ASSERT_TRUE (t.valid);
    EXPECT_EQ (t.a, 100.0);
    EXPECT_EQ (t.b, 0.0);
    EXPECT_EQ (t.c, 0.0);
    EXPECT_EQ (t.d, 0.0);
    EXPECT_EQ (t.e, 50.0);
    EXPECT_EQ (t.f, 0.0);
    EXPECT_EQ (t.g, 0.0);
    EXPECT_EQ (t.h, 0.0);
    double u, v;
    ASSERT_TRUE (t.toUnitSquare ({ 50, 25 }, u, v));
    EXPECT_EQ (u, 0.5);
    EXPECT_EQ (v, 0.5);
}

TEST (QuadTransform, RandomQuadsMapToTheUnitSquareAndBack)
{
    // The fixed seed repeats the same quads on each run, so a failure can be reproduced.
    std::mt19937 rng (1234);
    std::uniform_real_distribution<float> jitter (-60.0f, 60.0f);
    std::uniform_real_distribution<double> unit (0.0, 1.0);
    for (int n = 0; n < 200; ++n)
    {
        // A convex quad: a rectangle's corners moved by less than a third of its sides.
        const P p0 (100 + jitter (rng), 100 + jitter (rng)), p1 (500 + jitter (rng), 100 + jitter (rng)),
            p2 (500 + jitter (rng), 400 + jitter (rng)), p3 (100 + jitter (rng), 400 + jitter (rng));
        const QuadTransform t (p0, p1, p2, p3);
        ASSERT_TRUE (t.valid);
        const P corners[4] = { p0, p1, p2, p3 };
        const double cu[4] = { 0, 1, 1, 0 }, cv[4] = { 0, 0, 1, 1 };
        for (int k = 0; k < 4; ++k)
        {
            double u, v;
            ASSERT_TRUE (t.toUnitSquare (corners[k], u, v));
            // The tolerances have different units: 1e-5 is a fraction of the surface, about 0.004
            // pixels on a side of 400, while the 1e-3 below is in pixels.
            EXPECT_NEAR (u, cu[k], 1e-5);
            EXPECT_NEAR (v, cv[k], 1e-5);
            const auto back = t.fromUnitSquare (cu[k], cv[k]);
            EXPECT_NEAR (back.x, corners[k].x, 1e-3);
            EXPECT_NEAR (back.y, corners[k].y, 1e-3);
        }
        for (int k = 0; k < 5; ++k)
        {
            const double u0 = unit (rng), v0 = unit (rng);
            const auto q = t.fromUnitSquare (u0, v0);
            double u, v;
            ASSERT_TRUE (t.toUnitSquare ({ (float) q.x, (float) q.y }, u, v));
            // The point went through floats (plate points are floats): about 1e-7 of 500 pixels.
            EXPECT_NEAR (u, u0, 1e-5);
            EXPECT_NEAR (v, v0, 1e-5);
        }
    }
}

TEST (QuadTransform, CollinearCornersGiveAnInvalidIdentity)
{
    // p1, p2 and p3 on one line.
    const QuadTransform t ({ 0, 5 }, { 10, 0 }, { 10, 10 }, { 10, 20 });
    EXPECT_FALSE (t.valid);
    EXPECT_EQ (t.a, 1.0);
    EXPECT_EQ (t.e, 1.0);
    double u, v;
    // toUnitSquare reports an invalid transform through its return value, so callers must test
    // that before using u and v.
    EXPECT_FALSE (t.toUnitSquare ({ 5, 5 }, u, v));

    juce::Image source (juce::Image::ARGB, 10, 10, true), target (juce::Image::ARGB, 40, 40, true);
    source.clear (source.getBounds(), juce::Colours::red);
    juce::Image cache;
    juce::String key;
    juce::Graphics g (target);
    paintImageInQuad (g, source, { 0, 5 }, { 10, 0 }, { 10, 10 }, { 10, 20 }, cache, key, "x", 1.0f);
    EXPECT_FALSE (cache.isValid());
    // The corners still enclose a triangle, and at x = 5 it spans y 2.5 to 12.5. Pixel (5, 10)
    // would therefore be red had anything been painted.
    EXPECT_EQ (target.getPixelAt (5, 10).getAlpha(), 0);
}

TEST (QuadTransform, WarpEdgesAreCoveredByDistance)
{
    juce::Image source (juce::Image::ARGB, 4, 4, true);
    source.clear (source.getBounds(), juce::Colours::white);
    // The quad's left edge lies on x = 2: pixel centres at x 2.5 are inside by half a pixel (full),
    // at 1.5 outside by half a pixel (coverage 0), and on an edge through a centre half strength.
    const QuadTransform t ({ 2, 0 }, { 12, 0 }, { 12, 10 }, { 2, 10 });
    const auto out = warpImageToQuad (source, t, { 0, 0, 14, 10 });
    EXPECT_EQ (out.getWidth(), 14);
    EXPECT_EQ (out.getPixelAt (1, 5).getAlpha(), 0);
    EXPECT_EQ (out.getPixelAt (2, 5).getAlpha(), 255);
    EXPECT_EQ (out.getPixelAt (7, 5).getAlpha(), 255);

    // The edge now runs through the centre of pixel 2, at distance 0. Half of 255 is 127.5, so the
    // check allows 1 either way.
    const QuadTransform half ({ 2.5f, 0 }, { 12, 0 }, { 12, 10 }, { 2.5f, 10 });
    const auto edge = warpImageToQuad (source, half, { 0, 0, 14, 10 });
    EXPECT_NEAR (edge.getPixelAt (2, 5).getAlpha(), 128, 1);

    EXPECT_EQ (warpImageToQuad ({}, t, { 0, 0, 0, 0 }).getWidth(), 1) << "an empty target still gives a 1 x 1 image";
}

TEST (QuadTransform, PrescaleSizesFollowTheBoundsWidth)
{
    struct Case
    {
        float right;
        int boundsWidth, side;
    };
    // The bounds are 2 pixels wider than the quad, and the side is twice the bounds width: 302
    // gives 604. Width 3 would give 6 but is raised to 8. Width 602 would give 1204, more than the
    // 1000 passed in, and the answer is 0.
    for (const auto& c : { Case { 300, 302, 604 }, Case { 3, 5, 10 }, Case { 1, 3, 8 }, Case { 600, 602, 0 } })
    {
        const auto bounds = quadPaintBounds ({ 0, 0 }, { c.right, 0 }, { c.right, 40 }, { 0, 40 });
        EXPECT_EQ (bounds.getWidth(), c.boundsWidth) << c.right;
        EXPECT_EQ (quadPrescaleSide (1000, bounds.getWidth()), c.side) << c.right;
    }
}

TEST (QuadTransform, CachedPaintReusesTheWarpAndRefusesHugeBounds)
{
    juce::Image source (juce::Image::ARGB, 64, 64, true);
    source.clear (source.getBounds(), juce::Colours::orange);
    juce::Image target (juce::Image::ARGB, 200, 200, true);
    juce::Graphics g (target);
    juce::Image cache;
    juce::String key;
    paintImageInQuad (g, source, { 20, 20 }, { 150, 30 }, { 140, 160 }, { 25, 150 }, cache, key, "screen", 1.0f);
    ASSERT_TRUE (cache.isValid());
    EXPECT_GT (target.getPixelAt (80, 80).getAlpha(), 200);
    // The address of the pixel data identifies the buffer, so an equal address after the second
    // paint means the cached image was kept.
    const auto* firstPixels = cache.getPixelData();
    paintImageInQuad (g, source, { 20, 20 }, { 150, 30 }, { 140, 160 }, { 25, 150 }, cache, key, "screen", 1.0f);
    EXPECT_EQ (cache.getPixelData(), firstPixels) << "an unchanged surface is not warped again";
    // Source and corners are unchanged; the different name alone must force a new warp. A caller
    // whose image content changes can use the name to say so.
    paintImageInQuad (g, source, { 20, 20 }, { 150, 30 }, { 140, 160 }, { 25, 150 }, cache, key, "other", 1.0f);
    EXPECT_NE (cache.getPixelData(), firstPixels);

    juce::Image bigCache;
    juce::String bigKey;
    // A surface 9000 pixels wide is refused although it is only 10 high, and the cache stays null.
    paintImageInQuad (g, source, { 0, 0 }, { 9000, 0 }, { 9000, 10 }, { 0, 10 }, bigCache, bigKey, "wide", 1.0f);
    EXPECT_FALSE (bigCache.isValid());
}
} // namespace

// The software warp against its straightforward per-pixel form: every output pixel is mapped back
// through the inverse map, covered by its distance to the four edges and sampled bilinearly. The
// warp in room/ skips pixels outside the quad and hoists the per-row terms; its pixels must be
// exactly these.
#include "room/QuadTransform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{
using P = juce::Point<float>;

// Builds the expected picture for one quad. The transform gives back the quad's corners, these
// give four edge distances, and the distance and the inverse map then decide each pixel by itself.
// An invalid source or transform gives a cleared image of the target's size, so the warp has to
// return the same blank picture.
juce::Image referenceWarp (const juce::Image& source, const QuadTransform& t, juce::Rectangle<int> target)
{
    // An empty target still yields a 1 x 1 image. The tests compare sizes as well as bytes, so the
    // warp has to keep to the same minimum.
    const int outW = juce::jmax (1, target.getWidth()), outH = juce::jmax (1, target.getHeight());
    // The image starts cleared, and the loop relies on it: a pixel left by one of the continue
    // statements is never written and must read as transparent.
    juce::Image out (juce::Image::ARGB, outW, outH, true, juce::SoftwareImageType());
    if (! source.isValid() || ! t.valid)
        return out;
    // In ARGB each pixel is four bytes with the colour already multiplied by alpha, so the channel
    // loop can blend and fade all four bytes alike without knowing which one is alpha.
    const juce::Image src = source.convertedToFormat (juce::Image::ARGB);
    const juce::Image::BitmapData in (src, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData dst (out, juce::Image::BitmapData::writeOnly);

    struct Edge
    {
        // Once normalised, nx * x + ny * y + k is the distance in pixels from the edge's line,
        // positive on the quad's inner side.
        double nx = 0, ny = 0, k = 0;
    };
    // Divides a projected corner by its denominator. A corner whose denominator is practically
    // zero lies at infinity, and the origin stands in for it so that nothing is divided by zero.
    auto corner = [] (double x, double y, double den) {
        return std::abs (den) < 1e-12 ? juce::Point<double>() : juce::Point<double> (x / den, y / den);
    };
    // These are the unit square's corners (0,0), (1,0), (1,1) and (0,1) sent through the forward
    // map. The first needs no division because its denominator is exactly 1.
    const juce::Point<double> P0 (t.c, t.f), P1 = corner (t.a + t.c, t.d + t.f, t.g + 1),
        P2 = corner (t.a + t.b + t.c, t.d + t.e + t.f, t.g + t.h + 1), P3 = corner (t.b + t.c, t.e + t.f, t.h + 1);
    const double mden = (t.g + t.h) / 2 + 1;
    // M is where the square's centre (0.5, 0.5) lands. It serves as the inside point that tells
    // edgeOf which side of an edge is the inner one.
    const juce::Point<double> M ((t.c + (t.a + t.b) / 2) / mden, (t.f + (t.d + t.e) / 2) / mden);
    // For A (0,0) and B (10,0) the raw normal is (0,10) and becomes (0,1) with k 0, so a centre at
    // (5,5) reads +5. With A and B exchanged it reads -5 and all three terms are negated, which
    // gives the same edge again.
    auto edgeOf = [&] (juce::Point<double> A, juce::Point<double> B) {
        Edge e { A.y - B.y, B.x - A.x, 0.0 };
        e.k = -(e.nx * A.x + e.ny * A.y);
        const double len = std::hypot (e.nx, e.ny);
        // Two corners on the same spot have no direction. Their terms stay zero, so such an edge
        // reads as distance 0 everywhere.
        if (len > 0)
        {
            e.nx /= len; e.ny /= len; e.k /= len;
        }
        // Quads run round in either direction, as the mirrored cases do, so the sign is taken from
        // the centre and not from the corner order.
        if (e.nx * M.x + e.ny * M.y + e.k < 0)
        {
            e.nx = -e.nx; e.ny = -e.ny; e.k = -e.k;
        }
        return e;
    };
    const Edge edges[4] = { edgeOf (P0, P1), edgeOf (P1, P2), edgeOf (P2, P3), edgeOf (P3, P0) };

    const int W = src.getWidth(), H = src.getHeight();
    for (int row = 0; row < outH; ++row)
        for (int col = 0; col < outW; ++col)
        {
            // The pixel is judged at its centre, in the coordinates of the quad and not of the
            // output image. The inverse map gets this centre as float while the edge distances use
            // the double, and results that must match to the byte depend on both.
            const double sx0 = target.getX() + col + 0.5, sy0 = target.getY() + row + 0.5;
            double u, v;
            if (! t.toUnitSquare ({ (float) sx0, (float) sy0 }, u, v))
                continue;
            // Starts above any distance that occurs, so the nearest edge decides.
            double coverage = 1.0e9;
            for (const auto& e : edges)
                coverage = juce::jmin (coverage, e.nx * sx0 + e.ny * sy0 + e.k);
            // Turns the distance into a ramp one pixel wide. A centre on the edge gets 0.5, one
            // 0.2 pixels outside gets 0.3, and from half a pixel inside the pixel is fully
            // covered.
            coverage = juce::jmin (coverage + 0.5, 1.0);
            if (! (coverage > 0))
                continue;
            // Centres up to half a pixel outside the quad are still drawn, and they map slightly
            // outside the unit square. Clamping lets that fringe take its colour from the source's
            // border.
            u = juce::jlimit (0.0, 1.0, u);
            v = juce::jlimit (0.0, 1.0, v);
            // Source pixels have their centres at half positions too. With W 1000 and u 0.5, sx is
            // 499.5, so pixels 499 and 500 are mixed with fx 128, half each.
            const double sx = u * W - 0.5, sy = v * H - 0.5;
            int x0 = (int) std::floor (sx), y0 = (int) std::floor (sy);
            const int fx = (int) ((sx - x0) * 256), fy = (int) ((sy - y0) * 256);
            x0 = juce::jlimit (0, W - 1, x0);
            y0 = juce::jlimit (0, H - 1, y0);
            // The last column and row serve as their own neighbours. In a 1 x 1 source all four
            // samples are therefore the same pixel.
            const int x1 = juce::jmin (x0 + 1, W - 1), y1 = juce::jmin (y0 + 1, H - 1);
            const auto* p00 = in.getPixelPointer (x0, y0);
            const auto* p10 = in.getPixelPointer (x1, y0);
            const auto* p01 = in.getPixelPointer (x0, y1);
            const auto* p11 = in.getPixelPointer (x1, y1);
            auto* o = dst.getPixelPointer (col, row);
            // Partial coverage becomes a factor in 256ths: 0.5 gives 128 + 1 = 129, and a byte of
            // 200 turns into 200 * 129 >> 8 = 100. The value 256 stands for full coverage and
            // leaves the byte as it is.
            const int alpha = coverage < 1.0 ? (int) std::lround (coverage * 255) + 1 : 256;
            for (int ch = 0; ch < 4; ++ch)
            {
                // The shift rounds down for negative differences as well. From 10 to 7 with fx 128
                // it takes -384 >> 8 = -2 and gives 8, where a division by 256 would give 9, so
                // the two cannot be exchanged here.
                const int top = p00[ch] + (((p10[ch] - p00[ch]) * fx) >> 8);
                const int bottom = p01[ch] + (((p11[ch] - p01[ch]) * fx) >> 8);
                int value = top + (((bottom - top) * fy) >> 8);
                if (alpha < 256)
                    value = (value * alpha) >> 8;
                o[ch] = (juce::uint8) value;
            }
        }
    return out;
}

// Neighbouring pixels have unrelated colours, so reading a wrong neighbour or using a wrong
// fraction shows in the result. The same size, seed and flag give the same picture again.
juce::Image noise (int w, int h, unsigned seed, bool translucent)
{
    juce::Image image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
    std::mt19937 rng (seed);
    juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const auto argb = (juce::uint32) rng();
            data.setPixelColour (x, y, juce::Colour (translucent ? argb : (argb | 0xff000000u)));
        }
    return image;
}

// A quad and the output rectangle it is warped into.
struct QuadCase
{
    const char* name;
    // The corners go round the quad in the order of the source's top left, top right, bottom right
    // and bottom left. Listing them in another order mirrors the picture.
    P p0, p1, p2, p3;
    juce::Rectangle<int> target;
};

// The result counts rows with at least one differing byte, not single pixels. Images of different
// size give -1, which also fails a comparison with 0.
int differingPixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return -1;
    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly), db (b, juce::Image::BitmapData::readOnly);
    int n = 0;
    // Compares four bytes per pixel, so both images must be ARGB. It goes row by row because lines
    // in memory may be longer than the pixels they hold.
    for (int y = 0; y < a.getHeight(); ++y)
        n += std::memcmp (da.getLinePointer (y), db.getLinePointer (y), (size_t) a.getWidth() * 4) != 0 ? 1 : 0;
    return n;
}

TEST (QuadWarp, PixelsEqualThePerPixelForm)
{
    // Targets that enclose their quad leave a margin for the soft edge. In the one pixel case the
    // centre (0.5, 0.5) is 0.3 from the nearest edge, so coverage is 0.8 and the factor 204 + 1 =
    // 205. The target beside the quad must stay blank.
    const QuadCase cases[] = {
        // The metronome close view's screen at 1520 x 840: an upright rectangle on fractional rows.
        { "upright", { 380, 128.664f }, { 1140, 128.664f }, { 1140, 572 }, { 380, 572 }, { 379, 127, 762, 446 } },
        { "perspective", { 20.3f, 31.7f }, { 290.2f, 12.1f }, { 301.5f, 210.4f }, { 8.9f, 188.8f }, { 7, 11, 296, 201 } },
        { "mirrored", { 290.2f, 12.1f }, { 20.3f, 31.7f }, { 8.9f, 188.8f }, { 301.5f, 210.4f }, { 7, 11, 296, 201 } },
        { "rotated", { 100, 0 }, { 200, 100 }, { 100, 200 }, { 0, 100 }, { -1, -1, 202, 202 } },
        { "target cuts the quad", { 20.3f, 31.7f }, { 290.2f, 12.1f }, { 301.5f, 210.4f }, { 8.9f, 188.8f }, { 60, 40, 90, 300 } },
        { "target beside the quad", { 0, 0 }, { 50, 0 }, { 50, 50 }, { 0, 50 }, { 80, 0, 20, 20 } },
        { "thin sliver", { 10, 10 }, { 300, 11 }, { 300, 12.5f }, { 10, 12 }, { 9, 9, 293, 5 } },
        { "one pixel", { 0.2f, 0.2f }, { 0.9f, 0.2f }, { 0.9f, 0.8f }, { 0.2f, 0.8f }, { 0, 0, 1, 1 } },
        { "strong perspective", { 0, 0 }, { 400, 180 }, { 400, 220 }, { 0, 400 }, { -1, -1, 402, 402 } },
        { "negative origin", { -50.5f, -20.25f }, { 120, -25 }, { 130, 90 }, { -60, 80 }, { -61, -26, 192, 117 } },
        // Upright quads take a per-column table: cut by the target, off the origin, mirrored.
        { "upright, target cuts it", { -30.5f, 10.25f }, { 200.75f, 10.25f }, { 200.75f, 150.5f }, { -30.5f, 150.5f }, { -10, 20, 150, 200 } },
        { "upright, mirrored", { 200.75f, 150.5f }, { -30.5f, 150.5f }, { -30.5f, 10.25f }, { 200.75f, 10.25f }, { -32, 9, 234, 143 } },
        { "upright, narrow", { 5.3f, 2.6f }, { 8.1f, 2.6f }, { 8.1f, 300.2f }, { 5.3f, 300.2f }, { 4, 1, 6, 301 } },
    };
    // A large opaque source, a small translucent one that most quads stretch, and a single pixel
    // where every neighbour is clamped.
    const juce::Image sources[] = { noise (1000, 583, 3, false), noise (37, 23, 5, true), noise (1, 1, 9, true) };
    // With the vector form where the processor has it, and with the plain form alone.
    for (const bool vectorised : { true, false })
    for (const auto& c : cases)
    {
        setQuadWarpVectorised (vectorised);
        const QuadTransform t (c.p0, c.p1, c.p2, c.p3);
        // With an invalid transform the reference is blank, and a blank warp would match it
        // without testing anything.
        EXPECT_TRUE (t.valid) << c.name;
        for (const auto& source : sources)
        {
            SCOPED_TRACE (juce::String (c.name) + " from " + juce::String (source.getWidth()) + "x" + juce::String (source.getHeight()));
            const auto expected = referenceWarp (source, t, c.target);
            const auto actual = warpImageToQuad (source, t, c.target);
            EXPECT_EQ (differingPixels (actual, expected), 0) << "rows that differ" << (vectorised ? "" : " (plain form)");
        }
    }
    // The setting belongs to no object of this test, so it is put back for the tests that run
    // after it. The loop uses EXPECT and not ASSERT, so a mismatch does not skip this line.
    setQuadWarpVectorised (true);
}

TEST (QuadWarp, RandomQuadsMatchThePerPixelForm)
{
    std::mt19937 rng (77);
    // The range reaches beyond the target on all four sides, so some quads are cut by it.
    std::uniform_real_distribution<float> corner (-40.0f, 240.0f);
    const auto source = noise (64, 48, 11, true);
    for (int n = 0; n < 60; ++n)
    {
        // Any four corners, convex or not, folded or collinear (then nothing is drawn).
        const QuadTransform t ({ corner (rng), corner (rng) }, { corner (rng), corner (rng) }, { corner (rng), corner (rng) },
                               { corner (rng), corner (rng) });
        const juce::Rectangle<int> target (-20, -30, 250, 240);
        SCOPED_TRACE (n);
        EXPECT_EQ (differingPixels (warpImageToQuad (source, t, target), referenceWarp (source, t, target)), 0);
    }
    // Upright rectangles of any size and place, on fractional pixel edges.
    for (int n = 0; n < 40; ++n)
    {
        // The two x and the two y values are drawn independently, so either pair may come out
        // reversed and the rectangle mirrored.
        const float x0 = corner (rng), x1 = corner (rng), y0 = corner (rng), y1 = corner (rng);
        const QuadTransform t ({ x0, y0 }, { x1, y0 }, { x1, y1 }, { x0, y1 });
        // The origin moves by up to 6 columns and 4 rows and the width runs from 240 to 250, so
        // rows start and end at changing places.
        const juce::Rectangle<int> target (-20 + n % 7, -30 + n % 5, 250 - n % 11, 240);
        SCOPED_TRACE ("upright " + juce::String (n));
        EXPECT_EQ (differingPixels (warpImageToQuad (source, t, target), referenceWarp (source, t, target)), 0);
    }
}

TEST (QuadWarp, ChangedAreaIsTheBoxOfTheDifferingPixels)
{
    const auto before = noise (40, 30, 21, true);
    auto after = before.createCopy();
    EXPECT_TRUE (changedPixelArea (before, after).isEmpty());
    after.setPixelAt (7, 9, juce::Colours::red);
    after.setPixelAt (31, 4, juce::Colours::blue);
    // Columns 7 to 31 make a width of 25 and rows 4 to 9 a height of 6, both ends included.
    EXPECT_EQ (changedPixelArea (before, after), juce::Rectangle<int> (7, 4, 25, 6));
    after.setPixelAt (0, 29, juce::Colours::green);
    after.setPixelAt (39, 0, juce::Colours::green);
    EXPECT_EQ (changedPixelArea (before, after), after.getBounds());
    // One and the same pixel memory cannot show what changed; other sizes neither.
    EXPECT_EQ (changedPixelArea (after, after), after.getBounds());
    // The answer is the second image's bounds, 40 wide, and not those of the 41 wide first one.
    EXPECT_EQ (changedPixelArea (noise (41, 30, 21, true), after), after.getBounds());
}

TEST (QuadWarp, ReWarpingWhatReadsAChangedAreaEqualsAFullWarp)
{
    const QuadCase quads[] = {
        { "upright", { 380, 128.664f }, { 1140, 128.664f }, { 1140, 572 }, { 380, 572 }, { 379, 127, 762, 446 } },
        { "perspective", { 20.3f, 31.7f }, { 290.2f, 12.1f }, { 301.5f, 210.4f }, { 8.9f, 188.8f }, { 7, 11, 296, 201 } },
        { "mirrored", { 290.2f, 12.1f }, { 20.3f, 31.7f }, { 8.9f, 188.8f }, { 301.5f, 210.4f }, { 7, 11, 296, 201 } },
        { "rotated", { 100, 0 }, { 200, 100 }, { 100, 200 }, { 0, 100 }, { -1, -1, 202, 202 } },
        { "strong perspective", { 0, 0 }, { 400, 180 }, { 400, 220 }, { 0, 400 }, { -1, -1, 402, 402 } },
        { "larger than the source", { 3, 2 }, { 700, 9 }, { 690, 500 }, { 1, 480 }, { 0, 1, 702, 501 } },
    };
    // Changed areas inside, on each border and at the corners of a 1000 x 583 panel.
    const juce::Rectangle<int> areas[] = { { 400, 200, 60, 30 }, { 0, 0, 1, 1 }, { 999, 582, 1, 1 }, { 0, 250, 3, 40 },
                                           { 980, 0, 20, 583 }, { 300, 0, 200, 2 }, { 120, 570, 300, 13 } };
    const auto before = noise (1000, 583, 3, false);
    for (const auto& q : quads)
    {
        const QuadTransform t (q.p0, q.p1, q.p2, q.p3);
        const auto old = warpImageToQuad (before, t, q.target);
        for (const auto& area : areas)
        {
            SCOPED_TRACE (juce::String (q.name) + " changed " + area.toString());
            auto after = before.createCopy();
            {
                juce::Graphics g (after);
                g.setColour (juce::Colours::yellow);
                g.fillRect (area);
            }
            // The area must be exact before it is used below. A wrong one would make the partial
            // warp fail for a reason that has nothing to do with warping.
            ASSERT_EQ (changedPixelArea (before, after), area);
            // Starts from the warp of the unchanged picture. An output pixel that reads the
            // changed area but lies outside the region found for it keeps its old colour and is
            // counted as differing.
            auto partial = old.createCopy();
            rewarpImageRegion (after, t, q.target, partial, warpAreaReading (t, q.target, 1000, 583, area));
            EXPECT_EQ (differingPixels (partial, warpImageToQuad (after, t, q.target)), 0) << "rows that differ";
        }
    }
    // Two changes far apart: re-warping the areas found tile by tile gives the whole warp, and
    // they are much smaller than the box around both.
    for (const auto& q : quads)
    {
        SCOPED_TRACE (juce::String (q.name) + " two changes");
        const QuadTransform t (q.p0, q.p1, q.p2, q.p3);
        auto after = before.createCopy();
        {
            juce::Graphics g (after);
            g.setColour (juce::Colours::yellow);
            g.fillRect (40, 30, 25, 20);
            g.fillRect (930, 520, 60, 50);
        }
        auto partial = warpImageToQuad (before, t, q.target);
        const auto areas = warpAreasReadingChanges (before, after, t, q.target);
        for (const auto& r : areas)
            rewarpImageRegion (after, t, q.target, partial, r);
        EXPECT_EQ (differingPixels (partial, warpImageToQuad (after, t, q.target)), 0) << "rows that differ";
        // Overlapping areas are counted twice, so this measures the work done and not just the
        // surface covered.
        int pixels = 0;
        for (const auto& r : areas)
            pixels += r.getWidth() * r.getHeight();
        // The box around both changes runs from (40, 30) to (990, 570), hence 950 x 540. The
        // changes themselves fill only 500 + 3000 pixels of it, which leaves the limit of a tenth
        // ample room for the rounding to tiles.
        const auto box = warpAreaReading (t, q.target, 1000, 583, { 40, 30, 950, 540 });
        EXPECT_LT (pixels, box.getWidth() * box.getHeight() / 10);
        EXPECT_TRUE (warpAreasReadingChanges (after, after.createCopy(), t, q.target).isEmpty());
    }

    const QuadTransform t (quads[1].p0, quads[1].p1, quads[1].p2, quads[1].p3);
    EXPECT_TRUE (warpAreaReading (t, quads[1].target, 1000, 583, {}).isEmpty()) << "nothing changed, nothing to warp";
    const auto small = warpAreaReading (t, quads[1].target, 1000, 583, { 400, 200, 60, 30 });
    EXPECT_LT (small.getWidth() * small.getHeight(), 296 * 201 / 10) << "a small change re-warps a small part";
}
} // namespace

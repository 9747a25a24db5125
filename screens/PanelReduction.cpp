// Reduced copies of the screens' panels, made again only where the panel changed. The reduction
// repeats, for the pixels asked for, what JUCE 7's software renderer does in Image::rescaled: JUCE's
// own edge table of the drawn rectangle decides the spans and their levels, and each span's pixels
// are sampled as the renderer's transformed image fill samples them (positions stepped in 1/256
// pixels from the span's start, bilinear), so the pixels equal a whole new reduction byte for byte.
#include "screens/PanelReduction.h"

#include "room/QuadTransform.h"

#include <cmath>
#include <cstring>
#include <optional>
#include <utility>

namespace
{
// The renderer's stepping of a sample position along a span: from n1 to n2 (1/256 pixels) in
// `steps` steps, as whole numbers, each step adding `step` and, when the accumulated remainder
// passes zero, one more. at (k) is the position after k steps, worked out directly.
struct SpanStepper
{
    SpanStepper (int n1, int n2, int steps, int offset) noexcept
        : numSteps (steps), step ((n2 - n1) / steps), modulo ((n2 - n1) % steps), remainder (modulo), n (n1 + offset)
    {
        if (modulo <= 0)
        {
            modulo += numSteps;
            remainder += numSteps;
            --step;
        }
        modulo -= numSteps;
    }

    // The stepped remainder stays within (-numSteps, 0] after every step (it starts there and each
    // step adds at most numSteps), so the carries after k steps are ceil ((modulo + k remainder) / numSteps).
    int at (int k) const noexcept
    {
        const auto total = (juce::int64) modulo + (juce::int64) k * remainder;
        const auto carries = total <= 0 ? 0 : (total + numSteps - 1) / numSteps;
        return n + k * step + (int) carries;
    }

    int numSteps, step, modulo, remainder, n;
};

// The steppers of the span [start, start + count) of row y (sample positions half a pixel back).
std::pair<SpanStepper, SpanStepper> spanSteppers (const juce::AffineTransform& inverse, int start, int count, int y)
{
    float x1 = (float) start + 0.5f, y1 = (float) y + 0.5f;
    float x2 = x1 + (float) count, y2 = y1;
    inverse.transformPoints (x1, y1, x2, y2);
    return { SpanStepper ((int) (x1 * 256.0f), (int) (x2 * 256.0f), count, -128),
             SpanStepper ((int) (y1 * 256.0f), (int) (y2 * 256.0f), count, -128) };
}

// One reduced pixel from its sample position, as the renderer's bilinear fill makes it: four
// pixels inside, two along an edge, the nearest beyond a corner.
juce::PixelARGB samplePixel (const juce::Image::BitmapData& src, int hx, int hy) noexcept
{
    const int maxX = src.width - 1, maxY = src.height - 1;
    int lx = hx >> 8, ly = hy >> 8;
    const auto fx = (juce::uint32) (hx & 255), fy = (juce::uint32) (hy & 255);
    juce::uint8 out[4];
    const auto make = [&out] { return juce::PixelARGB (out[juce::PixelARGB::indexA], out[juce::PixelARGB::indexR],
                                                       out[juce::PixelARGB::indexG], out[juce::PixelARGB::indexB]); };
    if (juce::isPositiveAndBelow (lx, maxX) && juce::isPositiveAndBelow (ly, maxY))
    {
        const auto* a = src.getPixelPointer (lx, ly);
        const auto* b = a + src.pixelStride;
        const auto* d = a + src.lineStride;
        const auto* c = d + src.pixelStride;
        const juce::uint32 wa = (256 - fx) * (256 - fy), wb = fx * (256 - fy), wc = fx * fy, wd = (256 - fx) * fy;
        for (int k = 0; k < 4; ++k)
            out[k] = (juce::uint8) ((256u * 128u + wa * a[k] + wb * b[k] + wc * c[k] + wd * d[k]) >> 16);
        return make();
    }
    if (juce::isPositiveAndBelow (lx, maxX))
    {
        const auto* a = src.getPixelPointer (lx, ly < 0 ? 0 : maxY);
        const auto* b = a + src.pixelStride;
        for (int k = 0; k < 4; ++k)
            out[k] = (juce::uint8) ((128u + (256 - fx) * a[k] + fx * b[k]) >> 8);
        return make();
    }
    if (juce::isPositiveAndBelow (ly, maxY))
    {
        const auto* a = src.getPixelPointer (lx < 0 ? 0 : maxX, ly);
        const auto* b = a + src.lineStride;
        for (int k = 0; k < 4; ++k)
            out[k] = (juce::uint8) ((128u + (256 - fy) * a[k] + fy * b[k]) >> 8);
        return make();
    }
    lx = juce::jlimit (0, maxX, lx);
    ly = juce::jlimit (0, maxY, ly);
    return *reinterpret_cast<const juce::PixelARGB*> (src.getPixelPointer (lx, ly));
}

// The renderer's transformed image fill at full opacity onto a cleared image, driven by JUCE's own
// edge table of the drawn rectangle, writing only the pixels of `wanted`.
struct ReductionFill
{
    const juce::Image::BitmapData& src;
    const juce::Image::BitmapData& dst;
    const juce::AffineTransform& inverse;
    const juce::RectangleList<int>& wanted;
    int y = 0;
    bool rowWanted = false;

    void setEdgeTableYPos (int newY) noexcept
    {
        y = newY;
        rowWanted = wanted.intersectsRectangle ({ wanted.getBounds().getX(), y, wanted.getBounds().getWidth(), 1 });
    }
    void handleEdgeTablePixel (int x, int level) noexcept { span (x, 1, level, true); }
    void handleEdgeTablePixelFull (int x) noexcept { span (x, 1, 256, true); }
    void handleEdgeTableLine (int x, int width, int level) noexcept { span (x, width, level, false); }
    void handleEdgeTableLineFull (int x, int width) noexcept { span (x, width, 255, false); }

    void span (int x, int width, int level, bool single)
    {
        if (! rowWanted || width <= 0)
            return;
        std::optional<std::pair<SpanStepper, SpanStepper>> steppers;
        auto* line = reinterpret_cast<juce::PixelARGB*> (dst.getLinePointer (y));
        for (const auto& r : wanted)
        {
            if (r.getY() > y || y >= r.getBottom())
                continue;
            for (int c = juce::jmax (x, r.getX()), end = juce::jmin (x + width, r.getRight()); c < end; ++c)
            {
                if (! steppers)
                    steppers = spanSteppers (inverse, x, width, y);
                const auto p = samplePixel (src, steppers->first.at (c - x), steppers->second.at (c - x));
                auto& out = line[c]; // cleared
                // A single pixel blends by its level times the fill's alpha (256); a line blends
                // plainly from level 254 up.
                if (single)
                    out.blend (p, (juce::uint32) ((level * 256) >> 8));
                else if (level < 0xfe)
                    out.blend (p, (juce::uint32) level);
                else
                    out.blend (p);
            }
        }
    }
};
} // namespace

void reducePanelAreas (const juce::Image& panel, juce::Image& out, const juce::RectangleList<int>& areas)
{
    auto wanted = areas;
    wanted.clipTo (out.getBounds());
    if (wanted.isEmpty() || ! panel.isValid() || panel.getFormat() != juce::Image::ARGB || out.getFormat() != juce::Image::ARGB)
        return;
    const auto transform = juce::AffineTransform::scale ((float) out.getWidth() / (float) panel.getWidth(),
                                                         (float) out.getHeight() / (float) panel.getHeight())
                               .translated (0.0f, 0.0f);
    if (std::abs (transform.mat00 - 1.0f) < 0.002f && std::abs (transform.mat11 - 1.0f) < 0.002f)
    {
        // A scale this near 1 the renderer draws as a plain blit: copied from a whole reduction.
        const auto whole = panel.rescaled (out.getWidth(), out.getHeight(), juce::Graphics::highResamplingQuality);
        const juce::Image::BitmapData from (whole, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData to (out, juce::Image::BitmapData::readWrite);
        for (const auto& r : wanted)
            for (int y = r.getY(); y < r.getBottom(); ++y)
                std::memcpy (to.getPixelPointer (r.getX(), y), from.getPixelPointer (r.getX(), y), (size_t) r.getWidth() * 4);
        return;
    }
    const auto inverse = transform.inverted();
    // The clip Image::rescaled's drawing has: the image's bounds cut by the drawn rectangle's path.
    juce::EdgeTable edges (juce::RectangleList<int> (out.getBounds()));
    juce::Path rectangle;
    rectangle.addRectangle (panel.getBounds());
    edges.clipToEdgeTable (juce::EdgeTable (edges.getMaximumBounds(), rectangle, transform));
    for (const auto& r : wanted)
        out.clear (r);
    const juce::Image::BitmapData src (panel, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData dst (out, juce::Image::BitmapData::readWrite);
    ReductionFill fill { src, dst, inverse, wanted };
    edges.iterate (fill);
}

void reducePanel (ScreenImageSlot& scaled, const juce::Image& panel, int w, int h)
{
    const auto& before = scaled.source;
    const bool inPart = scaled.image.isValid() && scaled.image.getWidth() == w && scaled.image.getHeight() == h
                     && scaled.image.getFormat() == juce::Image::ARGB && before.isValid() && panel.isValid()
                     && before.getBounds() == panel.getBounds() && before.getFormat() == juce::Image::ARGB
                     && panel.getFormat() == juce::Image::ARGB && before.getPixelData() != panel.getPixelData();
    if (! inPart)
    {
        scaled.image = panel.rescaled (w, h, juce::Graphics::highResamplingQuality);
        scaled.source = panel;
        return;
    }

    // The panel compared in tiles of 32 x 32 pixels; each changed tile gives the reduced pixels
    // that can read it (a reduced pixel reads the two panel pixels about its centre on each axis;
    // two panel pixels and one reduced pixel of margin).
    constexpr int tile = 32;
    const double fx = (double) w / panel.getWidth(), fy = (double) h / panel.getHeight();
    juce::RectangleList<int> areas;
    {
        const juce::Image::BitmapData a (before, juce::Image::BitmapData::readOnly), b (panel, juce::Image::BitmapData::readOnly);
        forEachChangedCell (a, b, panel.getBounds(), tile, tile, [&] (juce::Rectangle<int> cell, int, int) {
            const int x0 = (int) std::floor ((cell.getX() - 2) * fx) - 1, x1 = (int) std::ceil ((cell.getRight() + 2) * fx) + 1;
            const int y0 = (int) std::floor ((cell.getY() - 2) * fy) - 1, y1 = (int) std::ceil ((cell.getBottom() + 2) * fy) + 1;
            areas.add (juce::Rectangle<int> (x0, y0, x1 - x0, y1 - y0).getIntersection ({ 0, 0, w, h }));
        });
    }
    scaled.source = panel;
    if (areas.isEmpty())
        return;
    if (scaled.image.getReferenceCount() > 1)
        scaled.image = scaled.image.createCopy();
    reducePanelAreas (panel, scaled.image, areas);
}

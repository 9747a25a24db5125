#include "room/QuadTransform.h"

#include <cmath>
#include <cstring>

QuadTransform::QuadTransform (juce::Point<float> p0, juce::Point<float> p1, juce::Point<float> p2, juce::Point<float> p3)
{
    const double x0 = p0.x, y0 = p0.y, x1 = p1.x, y1 = p1.y, x2 = p2.x, y2 = p2.y, x3 = p3.x, y3 = p3.y;
    const double sx = x0 - x1 + x2 - x3, sy = y0 - y1 + y2 - y3;
    if (std::abs (sx) < 1e-9 && std::abs (sy) < 1e-9)
    {
        // A parallelogram: the map is affine.
        a = x1 - x0; b = x2 - x1; c = x0;
        d = y1 - y0; e = y2 - y1; f = y0;
        g = h = 0;
        valid = true;
        return;
    }
    const double dx1 = x1 - x2, dx2 = x3 - x2, dy1 = y1 - y2, dy2 = y3 - y2;
    const double det = dx1 * dy2 - dx2 * dy1;
    if (std::abs (det) < 1e-12)
        return;
    g = (sx * dy2 - dx2 * sy) / det;
    h = (dx1 * sy - dy1 * sx) / det;
    a = x1 - x0 + g * x1; b = x3 - x0 + h * x3; c = x0;
    d = y1 - y0 + g * y1; e = y3 - y0 + h * y3; f = y0;
    valid = true;
}

bool QuadTransform::toUnitSquare (juce::Point<float> p, double& u, double& v) const
{
    if (! valid)
        return false;
    const double x = p.x, y = p.y;
    const double w = x * (d * h - e * g) + y * (g * b - h * a) + (a * e - b * d);
    if (std::abs (w) < 1e-12)
        return false;
    u = (x * (e - f * h) + y * (c * h - b) + (f * b - e * c)) / w;
    v = (x * (g * f - d) + y * (a - g * c) + (d * c - a * f)) / w;
    return true;
}

juce::Point<double> QuadTransform::fromUnitSquare (double u, double v) const
{
    const double den = g * u + h * v + 1.0;
    if (std::abs (den) < 1e-12)
        return {};
    return { (a * u + b * v + c) / den, (d * u + e * v + f) / den };
}

namespace
{
struct Edge
{
    double nx = 0, ny = 0, k = 0;
    double at (double x, double y) const { return nx * x + ny * y + k; }
};

Edge makeEdge (juce::Point<double> A, juce::Point<double> B, juce::Point<double> M)
{
    Edge edge { A.y - B.y, B.x - A.x, 0.0 };
    edge.k = -(edge.nx * A.x + edge.ny * A.y);
    const double len = std::hypot (edge.nx, edge.ny);
    if (len > 0)
    {
        edge.nx /= len; edge.ny /= len; edge.k /= len;
    }
    if (edge.at (M.x, M.y) < 0)
    {
        edge.nx = -edge.nx; edge.ny = -edge.ny; edge.k = -edge.k;
    }
    return edge;
}

juce::Point<double> corner (double nx, double ny, double den)
{
    if (std::abs (den) < 1e-12)
        return {};
    return { nx / den, ny / den };
}
} // namespace

namespace
{
// The four bytes of a pixel spread into 16-bit lanes (0x00AA00RR00GG00BB for ARGB), so one 64-bit
// multiply weights all channels; a lane holds at most 255 x 256.
inline std::uint64_t spreadPixel (const juce::uint8* p)
{
    std::uint32_t x;
    std::memcpy (&x, p, 4);
    return (std::uint64_t) (x & 0xffu) | ((std::uint64_t) (x & 0xff00u) << 8) | ((std::uint64_t) (x & 0xff0000u) << 16)
         | ((std::uint64_t) (x & 0xff000000u) << 24);
}

inline void storePixel (juce::uint8* p, std::uint64_t lanes)
{
    const auto x = (std::uint32_t) ((lanes & 0xffu) | ((lanes >> 8) & 0xff00u) | ((lanes >> 16) & 0xff0000u)
                                    | ((lanes >> 24) & 0xff000000u));
    std::memcpy (p, &x, 4);
}

// (a (256 - f) + b f) >> 8 per lane: the same as a + ((b - a) f >> 8) with an arithmetic shift.
inline std::uint64_t blendLanes (std::uint64_t a, std::uint64_t b, int f)
{
    constexpr std::uint64_t laneMask = 0x00ff00ff00ff00ffull;
    return ((a * (std::uint64_t) (256 - f) + b * (std::uint64_t) f) >> 8) & laneMask;
}

// Bilinear reads of a premultiplied ARGB source at unit-square (u, v): 8-bit weights, edge pixels
// repeated.
struct BilinearSource
{
    const juce::uint8* data;
    size_t stride;
    int W, H;

    std::uint64_t sample (double u, double v) const
    {
        u = juce::jlimit (0.0, 1.0, u);
        v = juce::jlimit (0.0, 1.0, v);
        const double sx = u * W - 0.5, sy = v * H - 0.5;
        // floor for the range -0.5 .. W - 0.5 that the clamp leaves.
        int x0 = (int) sx, y0 = (int) sy;
        x0 -= sx < x0 ? 1 : 0;
        y0 -= sy < y0 ? 1 : 0;
        const int fx = (int) ((sx - x0) * 256), fy = (int) ((sy - y0) * 256);
        x0 = juce::jlimit (0, W - 1, x0);
        y0 = juce::jlimit (0, H - 1, y0);
        const int x1 = juce::jmin (x0 + 1, W - 1), y1 = juce::jmin (y0 + 1, H - 1);
        const juce::uint8* r0 = data + (size_t) y0 * stride;
        const juce::uint8* r1 = data + (size_t) y1 * stride;
        const auto top = blendLanes (spreadPixel (r0 + 4 * x0), spreadPixel (r0 + 4 * x1), fx);
        const auto bottom = blendLanes (spreadPixel (r1 + 4 * x0), spreadPixel (r1 + 4 * x1), fx);
        return blendLanes (top, bottom, fy);
    }
};
} // namespace

namespace
{
// Warps the pixels of `region` (output pixels, inside the output image) and leaves the others
// untouched; the region's pixels must be transparent on entry.
void warpRegion (const juce::Image& source, const QuadTransform& t, juce::Rectangle<int> target, juce::Image& out,
                 juce::Rectangle<int> region)
{
    const int outW = out.getWidth();
    const juce::Image src = source.convertedToFormat (juce::Image::ARGB);
    const juce::Image::BitmapData in (src, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData dst (out, juce::Image::BitmapData::readWrite);

    const auto P0 = juce::Point<double> (t.c, t.f);
    const auto P1 = corner (t.a + t.c, t.d + t.f, t.g + 1);
    const auto P2 = corner (t.a + t.b + t.c, t.d + t.e + t.f, t.g + t.h + 1);
    const auto P3 = corner (t.b + t.c, t.e + t.f, t.h + 1);
    const double mden = (t.g + t.h) / 2 + 1;
    const auto M = juce::Point<double> ((t.c + (t.a + t.b) / 2) / mden, (t.f + (t.d + t.e) / 2) / mden);
    const Edge edges[4] = { makeEdge (P0, P1, M), makeEdge (P1, P2, M), makeEdge (P2, P3, M), makeEdge (P3, P0, M) };

    // The inverse map's terms (QuadTransform::toUnitSquare) held in locals, each sum formed in the
    // same order as there, so every pixel is the same to the bit as mapping it on its own.
    const double wx = t.d * t.h - t.e * t.g, wy = t.g * t.b - t.h * t.a, w0 = t.a * t.e - t.b * t.d;
    const double ux = t.e - t.f * t.h, uy = t.c * t.h - t.b, u0 = t.f * t.b - t.e * t.c;
    const double vx = t.g * t.f - t.d, vy = t.a - t.g * t.c, v0 = t.d * t.c - t.a * t.f;
    const BilinearSource sampler { in.data, (size_t) in.lineStride, src.getWidth(), src.getHeight() };
    const double tx = target.getX() + 0.5;

    for (int row = region.getY(); row < region.getBottom(); ++row)
    {
        const double sy0 = target.getY() + row + 0.5;
        const double y = (double) (float) sy0;
        const double wyy = y * wy, uyy = y * uy, vyy = y * vy;
        double edgeY[4];
        for (int i = 0; i < 4; ++i)
            edgeY[i] = edges[i].ny * sy0;

        // Columns [first, end) may be covered (every edge distance above -0.5 pixel); inside
        // [inner, innerEnd) every distance is at least 0.5 and the coverage is whole. Both are
        // found from the edge lines with two pixels to spare for rounding; pixels near an edge are
        // tested one by one. A near-horizontal edge limits the inner span by its distance along
        // the row and the outer span not at all.
        double left = 0.0, right = (double) outW, innerLeft = 0.0, innerRight = (double) outW;
        for (int i = 0; i < 4; ++i)
        {
            const auto& e = edges[i];
            if (std::abs (e.nx) > 1.0e-6)
            {
                const double out0 = (-0.5 - edgeY[i] - e.k) / e.nx - tx, in0 = (0.5 - edgeY[i] - e.k) / e.nx - tx;
                if (! std::isfinite (out0) || ! std::isfinite (in0))
                {
                    innerRight = -1.0;
                    continue;
                }
                if (e.nx > 0)
                {
                    left = juce::jmax (left, out0 - 2.0);
                    innerLeft = juce::jmax (innerLeft, in0 + 2.0);
                }
                else
                {
                    right = juce::jmin (right, out0 + 3.0);
                    innerRight = juce::jmin (innerRight, in0 - 2.0);
                }
            }
            else
            {
                const double d0 = e.nx * tx + edgeY[i] + e.k, d1 = e.nx * (tx + outW - 1) + edgeY[i] + e.k;
                if (! (d0 >= 0.51 && d1 >= 0.51))
                    innerRight = -1.0;
            }
        }
        if (! (left < right))
            continue;
        const int first = juce::jmax (region.getX(), (int) left), end = juce::jmin (region.getRight(), (int) right);
        if (first >= end)
            continue;
        int inner = first, innerEnd = first;
        if (innerLeft < innerRight)
        {
            inner = juce::jlimit (first, end, (int) std::ceil (innerLeft));
            innerEnd = juce::jlimit (inner, end, (int) innerRight);
        }

        auto* line = dst.getLinePointer (row);
        for (int col = first; col < end; ++col)
        {
            const double sx0 = target.getX() + col + 0.5;
            const double x = (double) (float) sx0;
            const double w = x * wx + wyy + w0;
            if (std::abs (w) < 1e-12)
                continue;
            int alpha = 256;
            if (col < inner || col >= innerEnd)
            {
                double coverage = 1.0e9;
                for (int i = 0; i < 4; ++i)
                    coverage = juce::jmin (coverage, edges[i].nx * sx0 + edgeY[i] + edges[i].k);
                coverage = juce::jmin (coverage + 0.5, 1.0);
                if (! (coverage > 0))
                    continue;
                if (coverage < 1.0)
                    alpha = (int) std::lround (coverage * 255) + 1;
            }
            auto pixel = sampler.sample ((x * ux + uyy + u0) / w, (x * vx + vyy + v0) / w);
            if (alpha < 256)
                pixel = ((pixel * (std::uint64_t) alpha) >> 8) & 0x00ff00ff00ff00ffull;
            storePixel (line + 4 * col, pixel);
        }
    }
}
} // namespace

juce::Image warpImageToQuad (const juce::Image& source, const QuadTransform& t, juce::Rectangle<int> target)
{
    const int outW = juce::jmax (1, target.getWidth()), outH = juce::jmax (1, target.getHeight());
    juce::Image out (juce::Image::ARGB, outW, outH, true, juce::SoftwareImageType());
    if (source.isValid() && t.valid)
        warpRegion (source, t, target, out, out.getBounds());
    return out;
}

void rewarpImageRegion (const juce::Image& source, const QuadTransform& t, juce::Rectangle<int> target, juce::Image& out,
                        juce::Rectangle<int> region)
{
    region = region.getIntersection (out.getBounds());
    if (region.isEmpty())
        return;
    out.clear (region);
    if (source.isValid() && t.valid)
        warpRegion (source, t, target, out, region);
}

juce::Rectangle<int> changedPixelArea (const juce::Image& before, const juce::Image& after)
{
    if (! before.isValid() || ! after.isValid() || before.getBounds() != after.getBounds()
        || before.getFormat() != juce::Image::ARGB || after.getFormat() != juce::Image::ARGB
        || before.getPixelData() == after.getPixelData())
        return after.getBounds();
    const juce::Image::BitmapData a (before, juce::Image::BitmapData::readOnly), b (after, juce::Image::BitmapData::readOnly);
    const int w = after.getWidth();
    int top = -1, bottom = -1, left = w, right = 0;
    for (int y = 0; y < after.getHeight(); ++y)
    {
        const auto* pa = a.getLinePointer (y);
        const auto* pb = b.getLinePointer (y);
        if (std::memcmp (pa, pb, (size_t) w * 4) == 0)
            continue;
        if (top < 0)
            top = y;
        bottom = y + 1;
        int x = 0;
        while (x < left && std::memcmp (pa + 4 * x, pb + 4 * x, 4) == 0)
            ++x;
        left = juce::jmin (left, x);
        int r = w;
        while (r > right && std::memcmp (pa + 4 * (r - 1), pb + 4 * (r - 1), 4) == 0)
            --r;
        right = juce::jmax (right, r);
    }
    if (top < 0)
        return {};
    return { left, top, right - left, bottom - top };
}

juce::Rectangle<int> warpAreaReading (const QuadTransform& t, juce::Rectangle<int> target, int sourceWidth, int sourceHeight,
                                      juce::Rectangle<int> sourceArea)
{
    const juce::Rectangle<int> whole (0, 0, juce::jmax (1, target.getWidth()), juce::jmax (1, target.getHeight()));
    if (sourceArea.isEmpty())
        return {};
    if (! t.valid || sourceWidth <= 0 || sourceHeight <= 0)
        return whole;
    // The map is continuous over the unit square only while its denominator stays positive there
    // (it is linear, so the corners decide); otherwise every pixel may read anything.
    for (const double den : { 1.0, t.g + 1.0, t.h + 1.0, t.g + t.h + 1.0 })
        if (! (den > 1.0e-9))
            return whole;
    // A pixel reads source columns floor(u W - 0.5) and the next: the columns of the area are read
    // from u within [(x - 0.5) / W, (right + 0.5) / W); one pixel to spare on each side.
    const double u0 = juce::jlimit (0.0, 1.0, (sourceArea.getX() - 1.0) / sourceWidth);
    const double u1 = juce::jlimit (0.0, 1.0, (sourceArea.getRight() + 1.0) / sourceWidth);
    const double v0 = juce::jlimit (0.0, 1.0, (sourceArea.getY() - 1.0) / sourceHeight);
    const double v1 = juce::jlimit (0.0, 1.0, (sourceArea.getBottom() + 1.0) / sourceHeight);
    double x0 = 1.0e300, y0 = 1.0e300, x1 = -1.0e300, y1 = -1.0e300;
    for (const auto& [u, v] : { std::pair (u0, v0), std::pair (u1, v0), std::pair (u1, v1), std::pair (u0, v1) })
    {
        const auto p = t.fromUnitSquare (u, v);
        x0 = juce::jmin (x0, p.x);
        x1 = juce::jmax (x1, p.x);
        y0 = juce::jmin (y0, p.y);
        y1 = juce::jmax (y1, p.y);
    }
    if (! (std::isfinite (x0) && std::isfinite (x1) && std::isfinite (y0) && std::isfinite (y1)))
        return whole;
    // Pixels up to half a pixel outside the quad are anti-aliased from the clamped edge of the
    // source: four pixels of margin hold them.
    const double left = std::floor (x0) - target.getX() - 4.0, top = std::floor (y0) - target.getY() - 4.0;
    const double right = std::ceil (x1) - target.getX() + 4.0, bottom = std::ceil (y1) - target.getY() + 4.0;
    if (right <= whole.getX() || bottom <= whole.getY() || left >= whole.getRight() || top >= whole.getBottom())
        return {};
    const auto clampToWhole = [] (double value, int limit) { return (int) juce::jlimit (0.0, (double) limit, value); };
    const int l = clampToWhole (left, whole.getWidth()), tp = clampToWhole (top, whole.getHeight());
    return { l, tp, clampToWhole (right, whole.getWidth()) - l, clampToWhole (bottom, whole.getHeight()) - tp };
}

juce::Rectangle<int> quadPaintBounds (juce::Point<float> p0, juce::Point<float> p1, juce::Point<float> p2,
                                      juce::Point<float> p3)
{
    auto span = [] (juce::Point<float> a, juce::Point<float> b) { return juce::Rectangle<float> (a, b); };
    auto bounds = span (p1, p2);
    if (bounds.isEmpty())
        bounds = span (p0, p2);
    for (auto r : { span (p0, p2), span (p2, p3), span (p0, p3) })
        if (! r.isEmpty())
            bounds = bounds.isEmpty() ? r : bounds.getUnion (r);
    const int x = (int) std::floor (bounds.getX()) - 1, y = (int) std::floor (bounds.getY()) - 1;
    const int right = (int) std::ceil (bounds.getRight()) + 1, bottom = (int) std::ceil (bounds.getBottom()) + 1;
    return { x, y, right - x, bottom - y };
}

int quadPrescaleSide (int sourceWidth, int boundsWidth)
{
    if (sourceWidth <= 0 || (double) boundsWidth / sourceWidth >= 0.5)
        return 0;
    return juce::jmax (8, (int) std::lround (2.0 * boundsWidth));
}

void paintImageInQuad (juce::Graphics& g, const juce::Image& source, juce::Point<float> p0, juce::Point<float> p1,
                       juce::Point<float> p2, juce::Point<float> p3, juce::Image& cachedImage, juce::String& cachedKey,
                       const juce::String& keyPrefix, float opacity)
{
    const QuadTransform t (p0, p1, p2, p3);
    if (! t.valid)
        return;
    const auto bounds = quadPaintBounds (p0, p1, p2, p3);
    if (bounds.getWidth() <= 0 || bounds.getHeight() <= 0 || bounds.getWidth() > 8000 || bounds.getHeight() > 8000)
        return;

    const auto key = keyPrefix + "|" + juce::String (bounds.getX()) + " " + juce::String (bounds.getY()) + " "
                     + juce::String (bounds.getWidth()) + " " + juce::String (bounds.getHeight()) + "|"
                     + juce::String (t.a, 4) + "," + juce::String (t.e, 4) + "," + juce::String (t.g, 7);
    if (key != cachedKey || ! cachedImage.isValid())
    {
        cachedKey = key;
        const int side = quadPrescaleSide (source.getWidth(), bounds.getWidth());
        if (side == 0 || ! source.isValid())
            cachedImage = warpImageToQuad (source, t, bounds);
        else
            cachedImage = warpImageToQuad (source.rescaled (side, side, juce::Graphics::highResamplingQuality), t, bounds);
    }

    if (g.getClipBounds().isEmpty())
        return;
    juce::Graphics::ScopedSaveState save (g);
    g.setOpacity (opacity);
    g.drawImageAt (cachedImage, bounds.getX(), bounds.getY());
}

juce::RectangleList<int> warpAreasReadingChanges (const juce::Image& before, const juce::Image& after, const QuadTransform& t,
                                                  juce::Rectangle<int> target)
{
    // Compared in tiles of 32 x 32 source pixels, so that a few changed boxes far apart (a value
    // here, an arrow there) re-warp a few small areas rather than the box around all of them.
    constexpr int tile = 32;
    juce::RectangleList<int> areas;
    const auto whole = changedPixelArea (before, after);
    if (whole.isEmpty())
        return areas;
    const bool comparable = before.isValid() && after.isValid() && before.getBounds() == after.getBounds()
                         && before.getFormat() == juce::Image::ARGB && after.getFormat() == juce::Image::ARGB
                         && before.getPixelData() != after.getPixelData();
    if (! comparable)
    {
        areas.add (warpAreaReading (t, target, after.getWidth(), after.getHeight(), whole));
        return areas;
    }
    const juce::Image::BitmapData a (before, juce::Image::BitmapData::readOnly), b (after, juce::Image::BitmapData::readOnly);
    for (int ty = whole.getY(); ty < whole.getBottom(); ty += tile)
        for (int tx = whole.getX(); tx < whole.getRight(); tx += tile)
        {
            const auto cell = juce::Rectangle<int> (tx, ty, tile, tile).getIntersection (whole);
            bool differs = false;
            for (int y = cell.getY(); y < cell.getBottom() && ! differs; ++y)
                differs = std::memcmp (a.getLinePointer (y) + 4 * cell.getX(), b.getLinePointer (y) + 4 * cell.getX(),
                                       (size_t) cell.getWidth() * 4) != 0;
            if (differs)
                areas.add (warpAreaReading (t, target, after.getWidth(), after.getHeight(), cell));
        }
    return areas;
}

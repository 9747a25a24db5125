#include "room/QuadTransform.h"

#include <cmath>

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

juce::Image warpImageToQuad (const juce::Image& source, const QuadTransform& t, juce::Rectangle<int> target)
{
    const int outW = juce::jmax (1, target.getWidth()), outH = juce::jmax (1, target.getHeight());
    juce::Image out (juce::Image::ARGB, outW, outH, true, juce::SoftwareImageType());
    if (! source.isValid() || ! t.valid)
        return out;

    const juce::Image src = source.convertedToFormat (juce::Image::ARGB);
    const juce::Image::BitmapData in (src, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData dst (out, juce::Image::BitmapData::writeOnly);

    const auto P0 = juce::Point<double> (t.c, t.f);
    const auto P1 = corner (t.a + t.c, t.d + t.f, t.g + 1);
    const auto P2 = corner (t.a + t.b + t.c, t.d + t.e + t.f, t.g + t.h + 1);
    const auto P3 = corner (t.b + t.c, t.e + t.f, t.h + 1);
    const double mden = (t.g + t.h) / 2 + 1;
    const auto M = juce::Point<double> ((t.c + (t.a + t.b) / 2) / mden, (t.f + (t.d + t.e) / 2) / mden);
    const Edge edges[4] = { makeEdge (P0, P1, M), makeEdge (P1, P2, M), makeEdge (P2, P3, M), makeEdge (P3, P0, M) };

    const int W = src.getWidth(), H = src.getHeight();
    for (int row = 0; row < outH; ++row)
    {
        auto* line = reinterpret_cast<juce::PixelARGB*> (dst.getLinePointer (row));
        for (int col = 0; col < outW; ++col)
        {
            const double sx0 = target.getX() + col + 0.5, sy0 = target.getY() + row + 0.5;
            double u, v;
            if (! t.toUnitSquare ({ (float) sx0, (float) sy0 }, u, v))
                continue;
            double coverage = 1.0e9;
            for (const auto& edge : edges)
                coverage = juce::jmin (coverage, edge.at (sx0, sy0));
            coverage = juce::jmin (coverage + 0.5, 1.0);
            if (! (coverage > 0))
                continue;

            u = juce::jlimit (0.0, 1.0, u);
            v = juce::jlimit (0.0, 1.0, v);
            const double sx = u * W - 0.5, sy = v * H - 0.5;
            int x0 = (int) std::floor (sx), y0 = (int) std::floor (sy);
            const int fx = (int) ((sx - x0) * 256), fy = (int) ((sy - y0) * 256);
            x0 = juce::jlimit (0, W - 1, x0);
            y0 = juce::jlimit (0, H - 1, y0);
            const int x1 = juce::jmin (x0 + 1, W - 1), y1 = juce::jmin (y0 + 1, H - 1);

            const auto* r0 = reinterpret_cast<const juce::PixelARGB*> (in.getLinePointer (y0));
            const auto* r1 = reinterpret_cast<const juce::PixelARGB*> (in.getLinePointer (y1));
            const juce::uint8* p00 = reinterpret_cast<const juce::uint8*> (r0 + x0);
            const juce::uint8* p10 = reinterpret_cast<const juce::uint8*> (r0 + x1);
            const juce::uint8* p01 = reinterpret_cast<const juce::uint8*> (r1 + x0);
            const juce::uint8* p11 = reinterpret_cast<const juce::uint8*> (r1 + x1);
            auto* o = reinterpret_cast<juce::uint8*> (line + col);
            const int alpha = coverage < 1.0 ? (int) std::lround (coverage * 255) + 1 : 256;
            for (int ch = 0; ch < 4; ++ch)
            {
                const int top = p00[ch] + (((p10[ch] - p00[ch]) * fx) >> 8);
                const int bottom = p01[ch] + (((p11[ch] - p01[ch]) * fx) >> 8);
                int value = top + (((bottom - top) * fy) >> 8);
                if (alpha < 256)
                    value = (value * alpha) >> 8;
                o[ch] = (juce::uint8) value;
            }
        }
    }
    return out;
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

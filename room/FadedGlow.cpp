#include "room/FadedGlow.h"

#include "room/ShownParts.h"

int FadedGlow::opacityByte (float opacity)
{
    return juce::Colours::black.withAlpha (opacity).getAlpha();
}

void FadedGlow::rebuild (const juce::Image& sprite, int alpha)
{
    source = sprite.getPixelData();
    fadedAlpha = alpha;
    bands.clear();
    const int w = sprite.getWidth(), h = sprite.getHeight();
    // The copy is written whole below: one of the same size is written over (the light's level
    // changes every few seconds; a new picture of about 2 MB each time costs its pages again).
    if (! faded.isValid() || faded.getWidth() != w || faded.getHeight() != h || faded.getReferenceCount() > 1)
        faded = juce::Image (juce::Image::ARGB, w, h, false, juce::SoftwareImageType());
    // The renderer's image fill scales a run of pixels by (255 * (alpha + 1)) >> 8 and blends at full
    // strength from 254 up; only the first pixel of each clipped row run gets alpha + 1 (at most one
    // level brighter).
    auto scale = (juce::uint32) ((255 * (alpha + 1)) >> 8);
    if (scale >= 0xfe)
        scale = 256;
    const juce::Image::BitmapData from (sprite, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData to (faded, juce::Image::BitmapData::writeOnly);
    constexpr int bandRows = 32;
    int bandFirst = -1, bandLast = -1;
    for (int y = 0; y < h; ++y)
    {
        auto* s = reinterpret_cast<const juce::PixelARGB*> (from.getLinePointer (y));
        auto* d = reinterpret_cast<juce::PixelARGB*> (to.getLinePointer (y));
        int first = -1, last = -1;
        for (int x = 0; x < w; ++x)
        {
            const auto even = (scale * s[x].getEvenBytes() >> 8) & 0x00ff00ffu;
            const auto odd = (scale * s[x].getOddBytes() >> 8) & 0x00ff00ffu;
            d[x].setARGB ((juce::uint8) (odd >> 16), (juce::uint8) (even >> 16), (juce::uint8) odd, (juce::uint8) even);
            if ((even | odd) != 0)
            {
                if (first < 0)
                    first = x;
                last = x;
            }
        }
        if (first >= 0)
        {
            bandFirst = bandFirst < 0 ? first : juce::jmin (bandFirst, first);
            bandLast = juce::jmax (bandLast, last);
        }
        if (y % bandRows == bandRows - 1 || y == h - 1)
        {
            const int top = y - y % bandRows;
            if (bandFirst >= 0)
            {
                const juce::Rectangle<int> area (bandFirst, top, bandLast + 1 - bandFirst, y + 1 - top);
                bands.push_back ({ faded.getClippedImage (area), area });
            }
            bandFirst = bandLast = -1;
        }
    }
    // The RGB-ordered bytes blendInto reads: only those of the bands (it reads nothing else).
    rgbSource.resize ((size_t) w * (size_t) h * 3);
    rgbKeep.resize (rgbSource.size());
    for (const auto& band : bands)
        for (int y = band.area.getY(); y < band.area.getBottom(); ++y)
        {
            const auto* p = reinterpret_cast<const juce::PixelARGB*> (to.getLinePointer (y));
            const auto at = ((size_t) y * (size_t) w + (size_t) band.area.getX()) * 3;
            auto* src = rgbSource.data() + at;
            auto* keep = rgbKeep.data() + at;
            for (int x = band.area.getX(); x < band.area.getRight(); ++x, src += 3, keep += 3)
            {
                src[juce::PixelRGB::indexR] = p[x].getRed();
                src[juce::PixelRGB::indexG] = p[x].getGreen();
                src[juce::PixelRGB::indexB] = p[x].getBlue();
                keep[0] = keep[1] = keep[2] = (juce::uint8) (255 - p[x].getAlpha());
            }
        }
}

void FadedGlow::draw (juce::Graphics& g, const juce::Image& sprite, float opacity, int x, int y)
{
    const int alpha = opacityByte (opacity);
    if (alpha <= 0 || ! sprite.isValid())
    {
        g.setOpacity (1.0f);
        return; // the renderer's scale of 1/256 leaves every pixel as it was
    }
    if (! enabled || sprite.getFormat() != juce::Image::ARGB || g.getInternalContext().getPhysicalPixelScaleFactor() != 1.0f)
    {
        // Scaled contexts resample the sprite: draw it as it stands.
        g.setOpacity (opacity);
        g.drawImageAt (sprite, x, y);
        g.setOpacity (1.0f);
        return;
    }
    g.setOpacity (1.0f);
    if (source != sprite.getPixelData() || fadedAlpha != alpha || ! faded.isValid())
        rebuild (sprite, alpha);
    const auto clip = g.getClipBounds();
    for (const auto& band : bands)
        if (const auto area = band.area.translated (x, y);
            area.intersects (clip) && g.clipRegionIntersects (area))
            blitImage (g, band.image, area.getX(), area.getY());
}

bool FadedGlow::blendInto (juce::Image::BitmapData& rgb, juce::Rectangle<int> box, const juce::Image& sprite, float opacity, int x, int y)
{
    const int alpha = opacityByte (opacity);
    if (alpha <= 0 || ! sprite.isValid())
        return true; // draw() leaves every pixel as it was
    if (! enabled || sprite.getFormat() != juce::Image::ARGB || rgb.pixelFormat != juce::Image::RGB)
        return false;
    if (source != sprite.getPixelData() || fadedAlpha != alpha || ! faded.isValid())
        rebuild (sprite, alpha);
    box = box.getIntersection ({ rgb.width, rgb.height });
    for (auto& band : bands) // (BitmapData takes a non-const image; read only)
    {
        // (The bands run down the sprite: those above the box are passed, the first below it ends the look.)
        const auto area = band.area.translated (x, y);
        if (area.getY() >= box.getBottom())
            break;
        const auto piece = area.getIntersection (box);
        if (piece.isEmpty())
            continue;
        if (rgb.pixelStride == 3)
        {
            // PixelRGB::blend of a premultiplied source, byte by byte: src + dest (256 - alpha) / 256,
            // written as (dest (255 - alpha) + dest) / 256 to stay within 16 bits (the compiler then
            // blends many bytes at once); it cannot pass 255 (src <= alpha), so the renderer's clamp
            // changes nothing and is left out. The same pixels.
            const int bytes = piece.getWidth() * 3;
            for (int row = 0; row < piece.getHeight(); ++row)
            {
                const auto at = ((size_t) (piece.getY() + row - y) * (size_t) faded.getWidth() + (size_t) (piece.getX() - x)) * 3;
                const auto* src = rgbSource.data() + at;
                const auto* keep = rgbKeep.data() + at;
                auto* d = rgb.getPixelPointer (piece.getX(), piece.getY() + row);
                for (int i = 0; i < bytes; ++i)
                    d[i] = (juce::uint8) (src[i] + (((juce::uint32) d[i] * keep[i] + d[i]) >> 8));
            }
            continue;
        }
        const juce::Image::BitmapData from (band.image, piece.getX() - area.getX(), piece.getY() - area.getY(), piece.getWidth(),
                                            piece.getHeight(), juce::Image::BitmapData::readOnly);
        for (int row = 0; row < piece.getHeight(); ++row)
        {
            auto* s = reinterpret_cast<const juce::PixelARGB*> (from.getLinePointer (row));
            auto* d = rgb.getPixelPointer (piece.getX(), piece.getY() + row);
            for (int i = 0; i < piece.getWidth(); ++i, d += rgb.pixelStride)
                reinterpret_cast<juce::PixelRGB*> (d)->blend (s[i]);
        }
    }
    return true;
}

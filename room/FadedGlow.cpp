#include "room/FadedGlow.h"

#include "room/ShownParts.h"

namespace
{
// PixelRGB::blend (src) for a premultiplied source: each component src + dest (256 - alpha) / 256
// stays below 256 (src <= alpha), so the renderer's clamp changes nothing and is left out.
inline void blendPremultiplied (juce::PixelRGB& dest, juce::PixelARGB src) noexcept
{
    const auto argb = src.getNativeARGB();
    if (argb == 0)
        return; // (the band's transparent edges)
    const auto inverse = 0x100u - src.getAlpha();
    const auto redBlue = src.getEvenBytes() + (((dest.getEvenBytes() * inverse) >> 8) & 0x00ff00ffu);
    const auto green = src.getGreen() + ((dest.getGreen() * inverse) >> 8);
   #if JUCE_ANDROID // (the even bytes hold blue high there)
    dest.setARGB (0xff, (juce::uint8) redBlue, (juce::uint8) green, (juce::uint8) (redBlue >> 16));
   #else
    dest.setARGB (0xff, (juce::uint8) (redBlue >> 16), (juce::uint8) green, (juce::uint8) redBlue);
   #endif
}
} // namespace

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
                bands.push_back ({ area.getPosition(), faded.getClippedImage (area), area });
            }
            bandFirst = bandLast = -1;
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
        const juce::Image::BitmapData from (band.image, piece.getX() - area.getX(), piece.getY() - area.getY(), piece.getWidth(),
                                            piece.getHeight(), juce::Image::BitmapData::readOnly);
        for (int row = 0; row < piece.getHeight(); ++row)
        {
            auto* s = reinterpret_cast<const juce::PixelARGB*> (from.getLinePointer (row));
            auto* d = rgb.getPixelPointer (piece.getX(), piece.getY() + row);
            for (int i = 0; i < piece.getWidth(); ++i, d += rgb.pixelStride)
                blendPremultiplied (*reinterpret_cast<juce::PixelRGB*> (d), s[i]);
        }
    }
    return true;
}

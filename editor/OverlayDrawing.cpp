/*
 * Draws soft drop shadows by filling a path into a single-channel mask, blurring it with three box
 * passes each way and tinting it into a cached image. Later draws with the same key only blit that
 * image at the path's current place, so a moving card does not pay for the blur again.
 */
#include "editor/OverlayDrawing.h"

#include <vector>

namespace ZB::Overlay
{
namespace
{
// One running box average of width w (odd) along a line of n samples `step` apart, zeros outside.
void boxLine (juce::uint8* d, int n, int step, int w, std::vector<int>& line)
{
    // The samples are copied first because results overwrite d while the window still needs the
    // old values to subtract.
    line.resize ((size_t) n);
    for (int i = 0; i < n; ++i)
        line[(size_t) i] = d[i * step];
    const int h = w / 2;
    int sum = 0;
    for (int i = 0; i < juce::jmin (h, n); ++i)
        sum += line[(size_t) i];
    for (int i = 0; i < n; ++i)
    {
        if (i + h < n)
            sum += line[(size_t) (i + h)];
        if (i - h - 1 >= 0)
            sum -= line[(size_t) (i - h - 1)];
        // Adding w / 2 rounds to nearest; dividing by the full w even at the ends makes the line
        // fade into the empty outside.
        d[i * step] = (juce::uint8) ((sum + w / 2) / w);
    }
}
} // namespace

void blurShadowMask (juce::Image& mask, int radius)
{
    if (! mask.isValid() || radius <= 0)
        return;
    const double variance = 4.0 * radius / 3.0;
    // Three boxes whose variances ((w * w - 1) / 12 each) add up to the target: widths wl or wl + 2.
    int wl = (int) std::floor (std::sqrt (4.0 * variance + 1.0));
    if (wl % 2 == 0)
        --wl;
    wl = juce::jmax (1, wl);
    const int wu = wl + 2;
    // The first m passes use the narrower box. Radius 35 gives variance 46.67, wl 13, wu 15 and m
    // 2, and the box variances 14 + 14 + 18.67 meet the target.
    const int m = (int) std::lround ((12.0 * variance - 3.0 * wl * wl - 12.0 * wl - 9.0) / (-4.0 * wl - 4.0));
    const juce::Image::BitmapData bm (mask, juce::Image::BitmapData::readWrite);
    std::vector<int> line;
    for (int pass = 0; pass < 3; ++pass)
    {
        const int w = pass < m ? wl : wu;
        for (int y = 0; y < bm.height; ++y)
            boxLine (bm.getLinePointer (y), bm.width, bm.pixelStride, w, line);
        for (int x = 0; x < bm.width; ++x)
            boxLine (bm.getPixelPointer (x, 0), bm.height, bm.lineStride, w, line);
    }
}

void CachedShadow::draw (juce::Graphics& g, const juce::Path& path, juce::Colour colour, int radius, juce::Point<int> offset)
{
    const auto bounds = path.getBounds();
    const auto area = (bounds.getSmallestIntegerContainer() + offset).expanded (radius + 1);
    if (area.getWidth() <= 2 || area.getHeight() <= 2)
        return;
    // Position is left out so a moving path reuses its image. The outline is not in the key
    // either, so one instance must serve one shape.
    const juce::String key = juce::String (bounds.getWidth(), 3) + "," + juce::String (bounds.getHeight(), 3) + ","
                           + juce::String::toHexString ((int) colour.getARGB()) + "," + juce::String (radius) + ","
                           + juce::String (offset.x) + "," + juce::String (offset.y);
    if (key != cachedKey || ! image.isValid())
    {
        juce::Image mask (juce::Image::SingleChannel, area.getWidth(), area.getHeight(), true, juce::SoftwareImageType());
        {
            // The inner scope ends this drawing context before the blur reads the mask's pixels.
            juce::Graphics mg (mask);
            mg.setColour (juce::Colours::white);
            mg.fillPath (path, juce::AffineTransform::translation ((float) (offset.x - area.getX()), (float) (offset.y - area.getY())));
        }
        blurShadowMask (mask, radius);
        image = juce::Image (juce::Image::ARGB, area.getWidth(), area.getHeight(), true, juce::SoftwareImageType());
        juce::Graphics ig (image);
        ig.setColour (colour);
        // The last argument paints the current colour through the mask's alpha instead of copying
        // the mask.
        ig.drawImageAt (mask, 0, 0, true);
        cachedKey = key;
    }
    g.drawImageAt (image, area.getX(), area.getY());
}
} // namespace ZB::Overlay

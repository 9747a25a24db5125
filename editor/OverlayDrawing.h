#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cmath>

// Small drawing rules the office, the guide, the help map and the dialogue card share.
namespace ZB::Overlay
{
// A fraction 0..1 as an 8-bit alpha: 0 at or below 0, 255 at or above 1, else 255 a rounded half to
// even (so 0.7 gives 178, from 178.5).
inline juce::uint8 alphaByte (double a)
{
    if (! (a > 0.0))
        return 0;
    if (a >= 1.0)
        return 255;
    return (juce::uint8) std::nearbyint (255.0 * a);
}

// Integer rounding of the office's own figures, half to even (178.5 gives 178).
inline int roundEven (double x) { return (int) std::nearbyint (x); }

// The colour with its alpha replaced by the fraction.
inline juce::Colour withAlphaFraction (juce::uint32 argb, double a) { return juce::Colour (argb).withAlpha (alphaByte (a)); }

// The smallest integer rectangle holding r.
inline juce::Rectangle<int> enclosing (juce::Rectangle<float> r) { return r.getSmallestIntegerContainer(); }

// The bounding box of a rectangle's four corners mapped by t.
inline juce::Rectangle<float> mappedBounds (juce::Rectangle<float> r, const juce::AffineTransform& t)
{
    return r.transformedBy (t);
}
// A drop shadow drawn once and then blitted while its path's size, colour, radius and offset stay the
// same: blurring a card-sized shadow costs milliseconds, and a resting or bobbing card's shadow only
// moves. A blit lands on whole pixels, so the shadow may sit up to a pixel off the card's sub-pixel
// place: nothing the eye finds under a blur of tens of pixels.
class CachedShadow
{
public:
    void draw (juce::Graphics& g, const juce::Path& path, juce::Colour colour, int radius, juce::Point<int> offset)
    {
        const auto bounds = path.getBounds();
        const auto area = (bounds.getSmallestIntegerContainer() + offset).expanded (radius + 1);
        const juce::String key = juce::String (bounds.getWidth(), 3) + "," + juce::String (bounds.getHeight(), 3) + ","
                               + juce::String::toHexString ((int) colour.getARGB()) + "," + juce::String (radius) + ","
                               + juce::String (offset.x) + "," + juce::String (offset.y);
        if (key != cachedKey || ! image.isValid())
        {
            image = juce::Image (juce::Image::ARGB, juce::jmax (1, area.getWidth()), juce::jmax (1, area.getHeight()), true,
                                 juce::SoftwareImageType());
            juce::Graphics ig (image);
            auto local = path;
            local.applyTransform (juce::AffineTransform::translation ((float) -area.getX(), (float) -area.getY()));
            juce::DropShadow (colour, radius, offset).drawForPath (ig, local);
            cachedKey = key;
        }
        g.drawImageAt (image, area.getX(), area.getY());
    }

private:
    juce::Image image;
    juce::String cachedKey;
};
} // namespace ZB::Overlay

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
// Blurs a single-channel image in place as a drop shadow of the given radius does: the toolkit's shadow
// repeats a three-tap average 2 r times each way (a near-Gaussian of variance 4 r / 3, costly for a
// card's 35 px); three running box sums of matching variance give the same curve at a fixed cost per
// pixel. Outside the image counts as empty, as there.
void blurShadowMask (juce::Image& mask, int radius);

// A drop shadow of a path (colour, radius, offset as the toolkit's DropShadow takes them) drawn once and
// then blitted while the path's size, the colour, radius and offset stay the same: a resting or bobbing
// card's shadow only moves. A blit lands on whole pixels, so the shadow may sit up to a pixel off the
// card's sub-pixel place: nothing the eye finds under a blur this wide.
class CachedShadow
{
public:
    void draw (juce::Graphics& g, const juce::Path& path, juce::Colour colour, int radius, juce::Point<int> offset);

private:
    juce::Image image;
    juce::String cachedKey;
};
} // namespace ZB::Overlay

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
} // namespace ZB::Overlay

#pragma once

#include "core/SafeJson.h"

#include <juce_core/juce_core.h>

#include <cmath>

// Small helpers the room's files share.
namespace ZB::RoomHelpers
{
// A JSON file's content, or void when the file is missing or does not parse.
inline juce::var parseJsonFile (const juce::File& file)
{
    return vant::parseSafeJsonFile (file);
}

// A whole number of pixels, a count or a tile size from an art file, clamped to +-65536 before the
// conversion to int (the art is a few thousand pixels across); 0 for anything that is not a number.
inline int artInt (const juce::var& v)
{
    constexpr int limit = 1 << 16;
    return vant::jsonInt (v, 0, -limit, limit);
}

// An alpha of 0..1 as an 8-bit alpha, rounded; out-of-range values clamp.
inline juce::uint8 alphaByte (float x)
{
    if (x >= 1.0f)
        return 255;
    if (x <= 0.0f)
        return 0;
    return (juce::uint8) std::lround (x * 255.0f);
}
} // namespace ZB::RoomHelpers

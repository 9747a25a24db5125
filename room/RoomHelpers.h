#pragma once

#include <juce_core/juce_core.h>

#include <cmath>

// Small helpers the room's files share.
namespace ZB::RoomHelpers
{
// A JSON file's content, or void when the file is missing or does not parse.
inline juce::var parseJsonFile (const juce::File& file)
{
    if (! file.existsAsFile())
        return {};
    juce::var result;
    if (juce::JSON::parse (file.loadFileAsString(), result).failed())
        return {};
    return result;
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

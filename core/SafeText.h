#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

namespace vant
{
// The reader for the small text files of the data folder (markers, the frame defaults, the last
// picture folder): a regular file of at most maxBytes, strict UTF-8 (a byte-order mark is skipped).
// Anything else, a missing file included, reads as empty text.
inline constexpr std::size_t maxMarkerTextBytes = 4096;

juce::String readSafeTextFile (const juce::File& file, std::size_t maxBytes = maxMarkerTextBytes);
} // namespace vant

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

// The bytes of a file from outside (platform/OutsideFile.h: a regular file of at most maxBytes), for
// the XML, JSON and text readers; false with the reason in their words ("larger than N bytes", "not
// a regular file", ...) otherwise.
bool readOutsideBytes (const juce::File& file, std::size_t maxBytes, juce::MemoryBlock& bytes, juce::String* reason);

// Steps past a UTF-8 byte-order mark, as some editors write one.
void skipByteOrderMark (const char*& data, std::size_t& size);
} // namespace vant

#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

namespace vant
{
// The one reader for JSON that comes from outside the program (version and pending-update records,
// support replies, "tape.json", "online.json", the room's scene, sprite and note files). Before
// JUCE's parser (which recurses) sees the text, it checks the bytes are UTF-8 without NULs, caps the
// size and counts the nesting of arrays and objects outside strings. Void on refusal; the reason,
// when asked for, is a short English text for logs and tests.
struct SafeJsonLimits
{
    // Our own files are far below these; JUCE's parser needs about 1 KB of stack per level.
    static constexpr std::size_t maxBytes = 4u << 20;
    static constexpr int maxDepth = 64;
};

juce::var parseSafeJson (const char* utf8, std::size_t numBytes, juce::String* reason = nullptr);
juce::var parseSafeJson (const juce::String& text, juce::String* reason = nullptr);
// Reads the file only when it is a regular file no larger than the cap (platform/OutsideFile.h):
// a FIFO, device or folder by that name is refused without blocking.
juce::var parseSafeJsonFile (const juce::File& file, juce::String* reason = nullptr);

// A JSON number as a field's value, clamped to the field's range before any conversion (a double
// such as 1e300 converted to int is undefined). Anything that is not a finite number gives fallback.
double jsonNumber (const juce::var& value, double fallback, double low, double high);
int jsonInt (const juce::var& value, int fallback, int low, int high);
juce::int64 jsonInt64 (const juce::var& value, juce::int64 fallback, juce::int64 low, juce::int64 high);
// True for an int, int64 or finite double.
bool isJsonNumber (const juce::var& value);
} // namespace vant

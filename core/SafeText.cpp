/*
 * Reads outside files as bytes or as checked text. The bytes come from the platform reader; for
 * text, a leading byte-order mark is then stepped over and the rest must pass isStrictUtf8 before
 * it becomes a string.
 */
#include "core/SafeText.h"

#include "core/SafeXml.h"
#include "platform/OutsideFile.h"

#include <cstring>

namespace vant
{
bool readOutsideBytes (const juce::File& file, std::size_t maxBytes, juce::MemoryBlock& bytes, juce::String* reason)
{
    const auto status = platform::readOutsideFile (file, maxBytes, bytes);
    // The reason is written on success too, so a caller tests the returned bool, not the text.
    if (reason != nullptr)
        *reason = status == platform::OutsideFileStatus::tooLarge ? "larger than " + juce::String ((juce::int64) maxBytes) + " bytes"
                                                                 : platform::describe (status);
    return status == platform::OutsideFileStatus::ok;
}

void skipByteOrderMark (const char*& data, std::size_t& size)
{
    // The size test comes first: memcmp on shorter data would read past its end.
    if (size >= 3 && std::memcmp (data, "\xef\xbb\xbf", 3) == 0)
    {
        data += 3;
        size -= 3;
    }
}

juce::String readSafeTextFile (const juce::File& file, std::size_t maxBytes)
{
    juce::MemoryBlock bytes;
    if (! readOutsideBytes (file, maxBytes, bytes, nullptr))
        return {};
    const auto* data = static_cast<const char*> (bytes.getData());
    auto size = bytes.getSize();
    skipByteOrderMark (data, size);
    // Bytes that are not UTF-8 never become a juce::String (its reader would run past their end).
    if (size == 0 || ! isStrictUtf8 (data, size))
        return {};
    return juce::String::fromUTF8 (data, (int) size);
}
} // namespace vant

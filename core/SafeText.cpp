#include "core/SafeText.h"

#include "core/SafeXml.h"
#include "platform/OutsideFile.h"

#include <cstring>

namespace vant
{
juce::String readSafeTextFile (const juce::File& file, std::size_t maxBytes)
{
    juce::MemoryBlock bytes;
    if (platform::readOutsideFile (file, maxBytes, bytes) != platform::OutsideFileStatus::ok)
        return {};
    auto* data = static_cast<const char*> (bytes.getData());
    auto size = bytes.getSize();
    if (size >= 3 && std::memcmp (data, "\xef\xbb\xbf", 3) == 0)
    {
        data += 3;
        size -= 3;
    }
    // Bytes that are not UTF-8 never become a juce::String (its reader would run past their end).
    if (size == 0 || ! isStrictUtf8 (data, size))
        return {};
    return juce::String::fromUTF8 (data, (int) size);
}
} // namespace vant

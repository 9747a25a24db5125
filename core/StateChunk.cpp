/*
 * Turns a JUCE plug-in state block into XML: checks the eight-byte header, then bounds the text
 * before parsing it.
 */
#include "core/StateChunk.h"

#include "core/SafeXml.h"

#include <algorithm>
#include <cstring>

namespace vant
{
std::unique_ptr<juce::XmlElement> readPluginStateChunk (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != 0x21324356)
        return {};
    const auto count = static_cast<int> (juce::ByteOrder::littleEndianInt (static_cast<const char*> (data) + 4));
    if (count <= 0)
        return {};
    const auto* text = static_cast<const char*> (data) + 8;
    // With 108 bytes present, a count of 500 reads 100 bytes and a count of 40 reads 40.
    auto length = (std::size_t) std::min (sizeInBytes - 8, count);
    if (const auto* zero = static_cast<const char*> (std::memchr (text, 0, length)))
        length = (std::size_t) (zero - text);
    return parseSafeXml (text, length);
}
} // namespace vant

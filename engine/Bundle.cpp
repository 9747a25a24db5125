/*
 * Turns a byte image into a set of named blocks and back. Reading keeps one running offset and
 * checks that each field ends inside the image before touching it; writing builds the image in a
 * memory stream and hands it over only once every entry has fitted. Both directions share one
 * entry limit, and wiping has to zero the blocks before the set releases them.
 */
#include "engine/Bundle.h"

#include <cstring>

namespace vant
{
bool parseBundle (const void* data, std::size_t size, SoundPayload& set, juce::String& error)
{
    const auto* bytes = static_cast<const unsigned char*> (data);
    // The size test comes first because the compare and the count read together touch the first 8
    // bytes.
    if (bytes == nullptr || size < 8 || std::memcmp (bytes, "ZBB1", 4) != 0)
    {
        error = "not a model bundle";
        return false;
    }
    const std::uint32_t count = juce::ByteOrder::littleEndianInt (bytes + 4);
    if (count > maxBundleEntries)
    {
        error = "bundle claims " + juce::String (count) + " entries";
        return false;
    }

    // Offsets and lengths in 64 bits, so no field can wrap a bound check.
    const std::uint64_t total = size;
    // Offset of the current entry. With an 8-byte name and 100 bytes of data at offset 8, the name
    // starts at 10, the data length at 18, the data at 22 and the next entry at 122.
    std::uint64_t o = 8;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        if (o + 2 > total)
        {
            error = "truncated at name length";
            return false;
        }
        const std::uint64_t n = juce::ByteOrder::littleEndianShort (bytes + o);
        if (o + 2 + n > total)
        {
            error = "truncated at name";
            return false;
        }
        if (o + 2 + n + 4 > total)
        {
            error = "truncated at data length";
            return false;
        }
        const std::uint64_t g = juce::ByteOrder::littleEndianInt (bytes + o + 2 + n);
        if (o + 2 + n + 4 + g > total)
        {
            error = "truncated at data";
            return false;
        }
        const auto name = juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes + o + 2), static_cast<int> (n));
        set[name] = juce::MemoryBlock (bytes + o + 2 + n + 4, static_cast<size_t> (g));
        o += 2 + n + 4 + g;
    }
    error.clear();
    return true;
}

juce::StringArray missingFullChainEntries (const SoundPayload& set)
{
    juce::StringArray missing;
    for (const char* name : { "wr_a.zbm", "wr_b.zbm", "wr_ir_a.wav", "wr_ir_b.wav" })
        if (set.find (name) == set.end())
            missing.add (name);
    return missing;
}

void wipeSoundSet (SoundPayload& set)
{
    for (auto& entry : set)
    {
        // Volatile stores, so the zeroing cannot be dropped as dead before the free.
        auto* p = static_cast<volatile char*> (entry.second.getData());
        for (size_t i = 0; i < entry.second.getSize(); ++i)
            p[i] = 0;
    }
    set.clear();
}

bool writeBundle (const BundleEntries& entries, juce::MemoryBlock& out)
{
    if (entries.size() > maxBundleEntries)
        return false;
    juce::MemoryOutputStream stream;
    stream.write ("ZBB1", 4);
    stream.writeInt (static_cast<int> (entries.size())); // JUCE streams write little-endian
    for (const auto& [name, data] : entries)
    {
        const auto utf8 = name.toRawUTF8();
        const auto nameBytes = std::strlen (utf8);
        // Checked before the casts below, which would otherwise cut the length and leave an image
        // that reads back wrongly.
        if (nameBytes > 0xFFFF || data.getSize() > 0xFFFFFFFFull)
            return false;
        // A length above 32767 turns negative as a short but keeps its 16 bits: 40000 is written
        // as -25536 and read back as 40000.
        stream.writeShort (static_cast<short> (static_cast<std::uint16_t> (nameBytes)));
        stream.write (utf8, nameBytes);
        stream.writeInt (static_cast<int> (static_cast<std::uint32_t> (data.getSize())));
        stream.write (data.getData(), data.getSize());
    }
    out = stream.getMemoryBlock();
    return true;
}

bool writeBundle (const SoundPayload& set, juce::MemoryBlock& out)
{
    // Copies every name and block, in the set's own iteration order.
    BundleEntries entries (set.begin(), set.end());
    return writeBundle (entries, out);
}
} // namespace vant

#pragma once

#include "engine/SoundPayload.h"

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

namespace vant
{
// ZBB1 sound bundle: "ZBB1", uint32 count (0..256), then per entry uint16 name length, UTF-8 name,
// uint32 data length, data; little-endian, no padding; bytes after the last entry are ignored.
// These functions run on any thread but the audio thread; the set belongs to the caller.

// Adds the bundle's entries to `set` (a later entry of the same name replaces an earlier one).
// Returns true and empties `error` on success; on failure returns false with "not a model bundle",
// "bundle claims <n> entries" or "truncated at name length", "truncated at name", "truncated at data
// length", "truncated at data"; the entries read before the failure stay in the set.
bool parseBundle (const void* data, std::size_t size, SoundPayload& set, juce::String& error);

// The names among "wr_a.zbm", "wr_b.zbm", "wr_ir_a.wav", "wr_ir_b.wav" (in this order) that the set lacks.
juce::StringArray missingFullChainEntries (const SoundPayload& set);

// Overwrites every entry's bytes with zeros, then empties the set.
void wipeSoundSet (SoundPayload& set);

// Writes a ZBB1 image of the entries in the given order (duplicates allowed, for tests). False when
// there are more than 256 entries, a name longer than 65535 bytes or data of 4 GiB or more.
using BundleEntries = std::vector<std::pair<juce::String, juce::MemoryBlock>>;
bool writeBundle (const BundleEntries& entries, juce::MemoryBlock& out);
bool writeBundle (const SoundPayload& set, juce::MemoryBlock& out);

// Maximum entries a bundle may hold.
inline constexpr std::uint32_t maxBundleEntries = 256;
} // namespace vant

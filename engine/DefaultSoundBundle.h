#pragma once

#include "engine/SoundPayload.h"

#include <juce_core/juce_core.h>

namespace vant
{
// The sound bundle built into the deliverables. Whoever embeds the bytes registers a function that
// returns them (message thread, at start-up, before VantCore::startSound); VantCore::startSound reads
// it when its owner gave no other sound source. Until one is registered there is no default bundle.
using SoundBundleProvider = juce::MemoryBlock (*)();
void setDefaultSoundBundleProvider (SoundBundleProvider provider) noexcept;
SoundBundleProvider defaultSoundBundleProvider() noexcept; // the registered one, or null

// The registered provider's bytes, or an empty block when none is registered.
juce::MemoryBlock defaultSoundBundle();

// Unpacks a bundle image into `set` for installing. On a parse failure the set is wiped, so no
// partial set ever reaches the engine, and `message` holds the parser's text; an empty image gives
// "No sound bundle was found.".
bool unpackSoundBundle (const juce::MemoryBlock& bundle, SoundPayload& set, juce::String& message);
} // namespace vant

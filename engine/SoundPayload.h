#pragma once

#include <juce_core/juce_core.h>

#include <map>

namespace vant
{
// A sound set: entry name (".zbm" models, ".wav" impulse responses) to the entry's bytes, ordered by
// name. Built by whoever unpacks a bundle (any thread but the audio thread), handed by const reference
// to VantCore::installSoundPayload and VantEngine::loadSounds, and freed by its builder.
using SoundPayload = std::map<juce::String, juce::MemoryBlock>;
} // namespace vant

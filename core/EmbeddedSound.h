#pragma once

#include <juce_core/juce_core.h>

namespace vant
{
// The default sound bundle compiled into the deliverables (resources/sound/default.zbb): the drive
// model, the two amplifier models and the two cabinet responses, made by tools/sound.

// A copy of the embedded bundle's bytes. Any thread but the audio thread.
juce::MemoryBlock embeddedSoundBundle();

// Registers embeddedSoundBundle as the default bundle provider (see engine/DefaultSoundBundle.h), once
// per process: later calls do nothing, so a provider registered afterwards by a test or host stays.
// VantCore's constructor calls it, so both deliverables start with the embedded set.
void registerEmbeddedSoundBundle();
} // namespace vant

/*
 * Copies the compiled-in sound bytes into a new memory block on each call, and registers that
 * function as the default provider.
 */
#include "core/EmbeddedSound.h"

#include "engine/DefaultSoundBundle.h"

#include <VantSoundData.h>

#include <mutex>

namespace vant
{
juce::MemoryBlock embeddedSoundBundle()
{
    return juce::MemoryBlock (VantSoundData::default_zbb, static_cast<size_t> (VantSoundData::default_zbbSize));
}

void registerEmbeddedSoundBundle()
{
    static std::once_flag once;
    std::call_once (once, [] { setDefaultSoundBundleProvider (&embeddedSoundBundle); });
}
} // namespace vant

/*
 * Holds one process-wide provider pointer and unpacks a bundle image into a sound set. The pointer
 * is atomic, so registering and reading may happen on different threads.
 */
#include "engine/DefaultSoundBundle.h"

#include "engine/Bundle.h"

#include <atomic>

namespace vant
{
namespace
{
std::atomic<SoundBundleProvider> registeredProvider { nullptr };
}

void setDefaultSoundBundleProvider (SoundBundleProvider provider) noexcept { registeredProvider.store (provider); }

SoundBundleProvider defaultSoundBundleProvider() noexcept { return registeredProvider.load(); }

juce::MemoryBlock defaultSoundBundle()
{
    // Loaded once, so the null test and the call use the same pointer.
    const auto provider = registeredProvider.load();
    return provider != nullptr ? provider() : juce::MemoryBlock();
}

bool unpackSoundBundle (const juce::MemoryBlock& bundle, SoundPayload& set, juce::String& message)
{
    if (bundle.isEmpty())
    {
        message = "No sound bundle was found.";
        return false;
    }
    if (! parseBundle (bundle.getData(), bundle.getSize(), set, message))
    {
        // This also removes entries the caller's set held before the call.
        wipeSoundSet (set);
        return false;
    }
    return true;
}
} // namespace vant

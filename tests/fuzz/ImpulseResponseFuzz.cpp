// An impulse-response WAV (cabinet or room), decoded as the sound-set loader decodes it.
#include "FuzzSupport.h"
#include "engine/ImpulseResponse.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const juce::MemoryBlock bytes (data, size);
    std::vector<vant::IrSlot> slots;
    if (vant::decodeImpulseResponse (slots, vant::IrTarget::cabinetLeft, bytes) && ! slots.empty())
        juce::ignoreUnused (vant::resampleResponse (slots.front().samples, slots.front().sampleRate, 48000.0));
    return 0;
}

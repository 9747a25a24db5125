#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace vant
{
// The eleven mono convolutions of the engine that an impulse response can feed.
enum class IrTarget
{
    cabinetLeft, cabinetRight, toneLeft, toneRight,
    fullChainA, fullChainB, fullChainTone,
    twinCabinetLeft, twinCabinetRight, twinToneLeft, twinToneRight
};
inline constexpr int irTargetCount = 11;

// One decoded impulse response: the first channel of a WAV entry at its own sample rate (Hz).
// Kept by the engine as the source of every later reload; message thread only.
struct IrSlot
{
    IrTarget target = IrTarget::cabinetLeft;
    std::vector<float> samples;
    double sampleRate = 48000.0;
};

// Decodes a WAV image and appends a slot for `target`. False (nothing appended) when the bytes are
// not a WAV file, hold no samples, or give a rate that is not finite or below 1000 Hz.
bool decodeImpulseResponse (std::vector<IrSlot>& slots, IrTarget target, const juce::MemoryBlock& bytes);

// Band-limited resampling of a response from rate a to rate b (Hz): 128 Blackman-windowed sinc taps
// per output sample, normalised by the window's weight sum and scaled by a / b so the sum (DC gain)
// is kept. Rates within 1 Hz give a copy.
std::vector<float> resampleResponse (const std::vector<float>& response, double sourceRate, double targetRate);
} // namespace vant

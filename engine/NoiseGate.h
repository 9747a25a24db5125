#pragma once

#include "engine/LinearRamp.h"

#include <cstdint>

namespace vant
{
// The gate pedal of the pre chain. The key (the input after the input gain) opens the gate; the
// signal after the drive pedal is attenuated down to the floor. Hysteresis: once open it stays open
// while the key's envelope is within 3 dB below the threshold, then for a 5 ms hold.
class NoiseGate
{
public:
    static constexpr float defaultThreshold = 0.00266967f; // -51.5 dB
    static constexpr float defaultReleaseMs = 504.952f;
    static constexpr float defaultFloorDb = -60.0f;

    NoiseGate();

    void prepare (double sampleRate);
    void reset() noexcept;

    void setThreshold (float linear) noexcept; // clamped to [0.0001, 0.1] (-80..-20 dB)
    void setRelease (float ms) noexcept;       // clamped to [20, 1500] ms
    void setFloor (float dB) noexcept;         // clamped to [-80, 0] dB

    float process (float signal, float key) noexcept;

    float currentGain() const noexcept { return (float) gain; } // after the last sample
    bool isOpen() const noexcept { return open; }
    float thresholdTarget() const noexcept { return threshold; }
    float releaseMs() const noexcept { return releaseTimeMs; }
    float floorTarget() const noexcept { return floorGain; }
    int holdLength() const noexcept { return holdSamples; }
    float envelopeLevel() const noexcept { return envelope; }

private:
    float attackCoefficientFor (float ms) const noexcept;
    float releaseCoefficientFor (float ms) const noexcept;

    double rate = 48000.0;
    float threshold = defaultThreshold;
    float floorGain = 0.001f;
    float attackTimeMs = 1.0f;
    float releaseTimeMs = defaultReleaseMs;
    float keyHighPass = 0.0f;
    float envelopeAttack = 0.0f, envelopeRelease = 0.0f;
    float keyLastInput = 0.0f, keyLastOutput = 0.0f;
    float envelope = 0.0f;
    double gain = 0.001; // double so the open gate settles on exactly 1
    int32_t holdCounter = 0;
    int32_t holdSamples = 240;
    bool open = false;
    LinearRamp thresholdRamp, floorRamp, gainAttackRamp, gainReleaseRamp;
};
} // namespace vant

#pragma once

#include "engine/Biquad.h"
#include "engine/LinearRamp.h"

namespace vant
{
// The compressor pedal of the pre chain. One sensitivity knob sets threshold and ratio; the output
// knob sets the make-up gain. Detection runs on a low-passed copy through a fast and a slow envelope.
class Compressor
{
public:
    static constexpr float defaultSensitivity = 0.5f;
    static constexpr float maxReductionDb = 36.0f;

    Compressor();

    void prepare (double sampleRate); // the engine passes max(chain rate, 8000)
    void reset() noexcept;            // keeps the smoothed gain reduction

    void setSensitivity (float x) noexcept; // 0..1
    void setOutput (float dB) noexcept;     // -12..12 dB

    float process (float x) noexcept;

    float currentGain() const noexcept { return gain; } // linear, after the last sample
    float thresholdDb() const noexcept { return thresholdTarget; }
    float ratio() const noexcept { return ratioValue; }
    float outputDb() const noexcept { return outputTarget; }
    float reductionDb() const noexcept { return smoothedReduction; }

private:
    double rate = 48000.0;
    Biquad detector;
    LinearRamp thresholdRamp, makeUpRamp, slopeRamp;
    float sensitivity = defaultSensitivity;
    float outputTarget = 0.0f;
    float thresholdTarget = -14.0f, ratioValue = 4.0f, slopeTarget = 0.75f;
    float gain = 1.0f;
    float fastEnvelope = 0.0f, slowEnvelope = 0.0f;
    float smoothedReduction = 0.0f;
    float fastAttack = 0.0f, fastRelease = 0.0f, slowAttack = 0.0f, slowRelease = 0.0f, reductionSmoothing = 0.0f;
};
} // namespace vant

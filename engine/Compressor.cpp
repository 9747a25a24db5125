/*
 * Derives a gain from the signal's own level and applies it to the unfiltered input. Each sample
 * passes the detector filter and two chained envelopes, is compared in dB with the threshold, and
 * yields a reduction that is smoothed before it becomes a gain. The setters store targets and pass
 * them to ramps, which process steps once per sample. The time constants depend on the rate, so
 * prepare must run again when it changes.
 */
#include "engine/Compressor.h"

#include <algorithm>
#include <cmath>

namespace vant
{
Compressor::Compressor()
{
    setSensitivity (defaultSensitivity);
    setOutput (0.0f);
    prepare (48000.0);
}

void Compressor::prepare (double sampleRate)
{
    rate = std::isfinite (sampleRate) && sampleRate >= 1.0 ? sampleRate : 48000.0;
    detector.setCoefficients (lowPassBiquad (rate, std::min (0.4 * rate, 4000.0)));
    // One-pole factor: after the given time, 1/e (about 37 %) of a step is still to go.
    const auto coefficient = [this] (double seconds) { return (float) std::exp (-1.0 / (rate * seconds)); };
    fastAttack = coefficient (0.005);
    fastRelease = coefficient (0.12);
    slowAttack = coefficient (0.1);
    slowRelease = coefficient (0.35);
    reductionSmoothing = coefficient (0.002);
    reset();
}

void Compressor::reset() noexcept
{
    detector.reset();
    fastEnvelope = slowEnvelope = 0.0f;
    const int length = std::max (1, (int) std::floor (rate * 0.02));
    for (auto* r : { &thresholdRamp, &makeUpRamp, &slopeRamp })
        r->reset (length);
    thresholdRamp.setCurrentAndTarget (thresholdTarget);
    makeUpRamp.setCurrentAndTarget (outputTarget);
    slopeRamp.setCurrentAndTarget (slopeTarget);
}

void Compressor::setSensitivity (float x) noexcept
{
    sensitivity = std::isfinite (x) ? std::clamp (x, 0.0f, 1.0f) : defaultSensitivity;
    const float s = sensitivity;
    // Above 0.75 the knob also lowers the threshold steeply and raises the ratio towards 8:1.
    const float b = std::clamp ((s - 0.75f) * 4.0f, 0.0f, 1.0f);
    // At 0.5, b is 0, giving -14 dB and 4:1; at 1, b is 1, giving -50 dB and 8:1. The b terms
    // start with zero slope, so the curve has no kink at 0.75.
    thresholdTarget = -8.0f - 24.0f * s * s - b * b * (54.0f - 36.0f * b);
    ratioValue = 4.0f + b * b * (12.0f - 8.0f * b);
    slopeTarget = 1.0f - 1.0f / ratioValue;
    thresholdRamp.setTargetExact (thresholdTarget);
    slopeRamp.setTargetExact (slopeTarget);
}

void Compressor::setOutput (float dB) noexcept
{
    outputTarget = std::isfinite (dB) ? std::clamp (dB, -12.0f, 12.0f) : 0.0f;
    makeUpRamp.setTargetExact (outputTarget);
}

float Compressor::process (float x) noexcept
{
    const float d = std::abs (detector.process (x));

    float c = d > fastEnvelope ? fastAttack : fastRelease;
    fastEnvelope = fastEnvelope * c + d * (1.0f - c);
    // Stops a decaying envelope before it reaches denormal floats.
    if (fastEnvelope < 1.0e-20f)
        fastEnvelope = 0.0f;
    c = fastEnvelope > slowEnvelope ? slowAttack : slowRelease;
    slowEnvelope = slowEnvelope * c + fastEnvelope * (1.0f - c);
    if (slowEnvelope < 1.0e-20f)
        slowEnvelope = 0.0f;

    // The floor turns silence into -240 dB instead of the logarithm of 0.
    const float level = 20.0f * std::log10 (std::max ({ fastEnvelope, slowEnvelope, 1.0e-12f }));
    const float over = level - thresholdRamp.next();
    const float slope = slopeRamp.next();
    // The knee meets both straight parts: 0 at -5 dB and 5 x slope at +5 dB. At 0 dB over with
    // slope 0.75 it gives 0.94 dB.
    float r; // 10 dB soft knee
    if (over <= -5.0f)
        r = 0.0f;
    else if (over >= 5.0f)
        r = slope * over;
    else
        r = slope * (over + 5.0f) * (over + 5.0f) * 0.05f;

    smoothedReduction = smoothedReduction * reductionSmoothing
                      + std::min (r, maxReductionDb) * (1.0f - reductionSmoothing);
    gain = std::pow (10.0f, (makeUpRamp.next() - smoothedReduction) / 20.0f);
    return gain * x;
}
} // namespace vant

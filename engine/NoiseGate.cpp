/*
 * Follows the level of a high-passed key, turns it into a target gain and smooths the applied gain
 * towards that target. The setters store clamped values and aim ramps at them, which process
 * advances once per sample. reset keeps those settings but jumps the ramps to them and closes the
 * gate at the floor.
 */
#include "engine/NoiseGate.h"

#include <algorithm>
#include <cmath>

namespace vant
{
namespace
{
constexpr double twoPi = 6.283185307179586;
}

NoiseGate::NoiseGate() { prepare (48000.0); }

void NoiseGate::prepare (double sampleRate)
{
    rate = std::isfinite (sampleRate) && sampleRate >= 1.0 ? sampleRate : 48000.0;
    keyHighPass = (float) std::exp (-twoPi * 20.0 / rate);
    // Envelope times are 0.15 ms up and 15 ms down, so the envelope catches a pick attack quickly
    // and does not follow each cycle of the key.
    envelopeAttack = (float) std::exp (-1.0 / (rate * 0.00015));
    envelopeRelease = (float) std::exp (-1.0 / (rate * 0.015));
    holdSamples = std::max (1, (int) std::floor (rate * 0.005));
    reset();
    setThreshold (defaultThreshold);
    setRelease (defaultReleaseMs);
    setFloor (defaultFloorDb);
    // The setters only moved the ramp targets; this second reset makes the ramps start there, with
    // the gain at the new floor.
    reset();
}

float NoiseGate::attackCoefficientFor (float ms) const noexcept
{
    // The time constant: after ms the remaining distance is 1/e. For 1 ms at 48000 Hz the factor
    // is about 0.979.
    return (float) std::exp (-1.0 / (ms * 0.001 * rate));
}

// Falls by 60 dB (ln 1000 = 6.9077554) over the release time.
float NoiseGate::releaseCoefficientFor (float ms) const noexcept
{
    return (float) std::exp (-6.9077554 / (ms * 0.001 * rate));
}

void NoiseGate::reset() noexcept
{
    const int length = std::max (1, (int) std::floor (0.02 * rate));
    for (auto* r : { &thresholdRamp, &floorRamp, &gainAttackRamp, &gainReleaseRamp })
        r->reset (length);
    thresholdRamp.setCurrentAndTarget (threshold);
    floorRamp.setCurrentAndTarget (floorGain);
    gainAttackRamp.setCurrentAndTarget (attackCoefficientFor (attackTimeMs));
    gainReleaseRamp.setCurrentAndTarget (releaseCoefficientFor (releaseTimeMs));
    keyLastInput = keyLastOutput = 0.0f;
    envelope = 0.0f;
    holdCounter = 0;
    gain = floorGain;
    open = false;
}

void NoiseGate::setThreshold (float linear) noexcept
{
    threshold = std::isfinite (linear) ? std::clamp (linear, 0.0001f, 0.1f) : defaultThreshold;
    thresholdRamp.setTargetExact (threshold);
}

void NoiseGate::setRelease (float ms) noexcept
{
    attackTimeMs = 1.0f;
    releaseTimeMs = std::isfinite (ms) ? std::clamp (ms, 20.0f, 1500.0f) : defaultReleaseMs;
    gainAttackRamp.setTargetExact (attackCoefficientFor (attackTimeMs));
    gainReleaseRamp.setTargetExact (releaseCoefficientFor (releaseTimeMs));
}

void NoiseGate::setFloor (float dB) noexcept
{
    const float d = std::isfinite (dB) ? std::clamp (dB, -80.0f, 0.0f) : defaultFloorDb;
    floorGain = std::pow (10.0f, d / 20.0f);
    floorRamp.setTargetExact (floorGain);
}

float NoiseGate::process (float signal, float key) noexcept
{
    const float T = thresholdRamp.next();
    const float F = floorRamp.next();
    const float A = gainAttackRamp.next();
    const float R = gainReleaseRamp.next();

    // 20 Hz high-pass on the key so rumble and DC do not hold the gate open.
    float u = key - keyLastInput + keyHighPass * keyLastOutput;
    // Flushes tiny values to zero so the feedback does not decay into slow denormal numbers.
    if (std::abs (u) < 1.0e-20f)
        u = 0.0f;
    keyLastInput = key;
    keyLastOutput = u;

    const float au = std::abs (u);
    envelope = au + (envelope - au) * (envelope < au ? envelopeAttack : envelopeRelease);
    if (envelope < 1.0e-20f)
        envelope = 0.0f;

    float G;
    if (envelope >= T)
    {
        open = true;
        holdCounter = holdSamples;
        G = 1.0f;
    }
    else
    {
        const float Tc = T * 0.7079458f; // 3 dB below the threshold
        // Below Tc the gain falls 2 dB for each dB of key level: at half of Tc it is 0.25, unless
        // the floor is higher. Between Tc and T it is 1, although the gate does not count as open
        // until T is reached.
        const float closedGain = std::max (std::pow (std::min (envelope / Tc, 1.0f), 2.0f), F);
        if (! open)
            G = closedGain;
        else if (envelope >= Tc)
        {
            // The hold restarts while the envelope stays above Tc, so its countdown begins only
            // below that.
            holdCounter = holdSamples;
            G = 1.0f;
        }
        else if (holdCounter > 0)
        {
            --holdCounter;
            G = 1.0f;
        }
        else
        {
            open = false;
            G = closedGain;
        }
    }

    // The smoothing runs in double: in float, 1 + (gain - 1) x A stalls about 24 ulp below 1 and the
    // open gate would never reach unity.
    gain = (double) G + (gain - G) * (gain < G ? A : R);
    // The floor may itself be moving, so the gain is kept within the current one.
    gain = std::clamp (gain, (double) F, 1.0);
    // Ends the exponential approach, so an open gate passes the signal unchanged.
    if (G == 1.0f && gain > 0.999999)
        gain = 1.0;
    return (float) gain * signal;
}
} // namespace vant

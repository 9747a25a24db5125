/*
 * Feeds each input sample to the tanks whose weight is not zero, adds their outputs by weight and
 * scales the part of the sum above a one-pole low-pass. The setters for mode and tone only set
 * ramp targets, apart from clearing a silent tank, and process advances the ramps by one step per
 * sample. Call prepare first: process returns silence until then, and prepare also goes back to
 * mode 0 and a flat tone.
 */
#include "engine/ModeReverb.h"

#include <algorithm>
#include <cmath>

namespace vant
{
void ModeReverb::prepare (double sampleRate)
{
    const double rate = std::isfinite (sampleRate) && sampleRate >= 1000.0 ? sampleRate : 48000.0;
    plateTank.prepare (rate, sizeScale);
    for (auto& r : rooms)
        r.prepare (rate, sizeScale);
    const int length = std::max (1, (int) std::floor (rate * 0.02));
    for (int m = 0; m < numModes; ++m)
    {
        weights[(size_t) m].reset (length);
        weights[(size_t) m].setCurrentAndTarget (m == 0 ? 1.0f : 0.0f);
    }
    currentMode = 0;
    toneRamp.reset (length);
    toneRamp.setCurrentAndTarget (1.0f);
    lastTone = 0.0f;
    // One-pole step for a 2200 Hz corner; at 48000 Hz it is 1 - exp(-0.288), about 0.25.
    toneCoefficient = (float) (1.0 - std::exp (-6.283185307179586 * 2200.0 / rate));
    toneState = 0.0f;
    prepared = true;
}

void ModeReverb::reset() noexcept
{
    plateTank.reset();
    for (auto& r : rooms)
        r.reset();
    toneState = 0.0f;
}

void ModeReverb::setMode (int mode) noexcept
{
    const int m = std::clamp (mode, 0, numModes - 1);
    if (m == currentMode)
        return;
    // A tank that has faded out completely starts clean rather than with its stale tail.
    if (weights[(size_t) m].current == 0.0f)
    {
        // process skips a tank at weight 0, so its state stays frozen from when it was last heard.
        // A tank still fading out keeps its tail and just turns back up.
        if (m == 0)
            plateTank.reset();
        else
            rooms[(size_t) (m - 1)].reset();
    }
    for (int i = 0; i < numModes; ++i)
        weights[(size_t) i].setTargetExact (i == m ? 1.0f : 0.0f);
    currentMode = m;
}

void ModeReverb::setTone (float t) noexcept
{
    const float v = std::isfinite (t) ? std::clamp (t, -1.0f, 1.0f) : 0.0f;
    if (v == lastTone)
        return;
    lastTone = v;
    // Gain for the upper part: t = 1 gives 10^0.3, about 2, t = -1 about 0.5, and 0 exactly 1.
    toneRamp.setTargetExact (std::pow (10.0f, 0.3f * v));
}

void ModeReverb::setDecay (float seconds) noexcept
{
    plateTank.setDecay (seconds);
    for (auto& r : rooms)
        r.setDecay (seconds);
}

float ModeReverb::process (float x) noexcept
{
    if (! prepared)
        return 0.0f;
    float w = 0.0f;
    for (int m = 0; m < numModes; ++m)
    {
        const float weight = weights[(size_t) m].next();
        if (weight != 0.0f)
            w += weight * (m == 0 ? plateTank.process (x) : rooms[(size_t) (m - 1)].process (x));
    }
    // The low-pass also runs while the tone is flat, so its state is current when the gain leaves
    // 1.
    toneState += (w - toneState) * toneCoefficient;
    const float r = toneRamp.next();
    return r == 1.0f ? w : toneState + r * (w - toneState);
}
} // namespace vant

/*
 * Synthesises metronome clicks: trigger turns a kind and a sound into pitch, level and length and
 * restarts the voice, then renderAdd mixes it in block by block, carrying phase and position over
 * until the length runs out.
 */
#include "core/ClickVoice.h"

#include <algorithm>
#include <cmath>

namespace vant
{
void ClickVoice::trigger (int kind, int sound) noexcept
{
    static constexpr double baseHz[3] = { 1000.0, 800.0, 1200.0 }; // beep, wood, click
    static constexpr double factor[3] = { 1.5, 1.0, 0.7 };         // downbeat, beat, pulse
    static constexpr float amp[3] = { 1.0f, 0.8f, 0.45f };
    static constexpr double seconds[3] = { 0.05, 0.04, 0.03 };

    // Out-of-range input falls back to the beep and the quiet pulse, keeping the table indices
    // valid.
    const int s = sound >= 0 && sound <= 2 ? sound : 0;
    const int k = kind >= 0 && kind <= 2 ? kind : 2;
    waveform = s;
    frequency = baseHz[s] * factor[k];
    amplitude = amp[k];
    // A downbeat at 48000 Hz gives 2400 samples; the minimum of 1 keeps renderAdd's division by
    // length defined.
    length = std::max (1, (int) (seconds[k] * rate));
    phase = 0.0;
    sampleIndex = 0;
    active = true;
}

void ClickVoice::renderAdd (float* out, int count) noexcept
{
    const double floorRatio = 0.0001 / (double) amplitude; // the envelope falls to 0.0001
    const double increment = frequency / rate;

    for (int j = 0; j < count && active; ++j)
    {
        // Halfway through a downbeat this is 0.0001 to the power 0.5, or 0.01.
        const double envelope = amplitude * std::pow (floorRatio, (double) sampleIndex / (double) length);
        double wave;
        if (waveform == 0)
            wave = std::sin (2.0 * 3.14159265358979323846 * phase);
        else if (waveform == 1)
            wave = 4.0 * std::abs (phase - 0.5) - 1.0;
        else
            wave = phase < 0.5 ? 1.0 : -1.0;

        out[j] += (float) (wave * envelope);
        phase += increment;
        if (phase >= 1.0)
            phase -= std::floor (phase);
        if (++sampleIndex >= length)
            active = false;
    }
}
} // namespace vant

#pragma once

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace vant::test
{
// The non-harmonic rest of a steady tone at hz in the last 32768 samples of y at rate, as
// tools/sound/rest.py measures it: the energy from 20 Hz to 20 kHz outside +-10 Hz of every harmonic of
// hz, over the energy within 10 Hz of hz, in dBc (Blackman-Harris window). What aliasing leaves between
// the harmonics; a clean chain measures below -90 dBc.
inline double restDb (const std::vector<float>& y, double hz, double rate = 48000.0)
{
    constexpr int order = 15, size = 1 << order;
    constexpr double pi = 3.14159265358979323846;
    std::vector<float> buffer (2 * size, 0.0f);
    const size_t from = y.size() - size;
    for (int i = 0; i < size; ++i)
    {
        const double t = 2.0 * pi * i / (size - 1);
        const double w = 0.35875 - 0.48829 * std::cos (t) + 0.14128 * std::cos (2 * t) - 0.01168 * std::cos (3 * t);
        buffer[(size_t) i] = (float) (w * y[from + (size_t) i]);
    }
    juce::dsp::FFT (order).performFrequencyOnlyForwardTransform (buffer.data());
    double fundamental = 0.0, rest = 0.0;
    for (int b = 1; b <= size / 2; ++b)
    {
        const double f = b * rate / size, p = (double) buffer[(size_t) b] * buffer[(size_t) b];
        const double k = std::round (f / hz);
        if (std::abs (f - hz) <= 10.0)
            fundamental += p;
        else if (! (k >= 1.0 && std::abs (f - k * hz) <= 10.0) && f >= 20.0 && f <= 20000.0)
            rest += p;
    }
    return 10.0 * std::log10 (std::max (rest, 1e-300) / std::max (fundamental, 1e-300));
}
} // namespace vant::test

#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

// Small measuring helpers for the effect tests.
namespace vant::test
{
constexpr double testRates[] = { 44100.0, 48000.0, 96000.0 };
constexpr double pi = 3.14159265358979323846;

// Gain in dB of a per-sample process at frequency f: a sine runs for settleSeconds, then the RMS over
// a whole number of cycles is compared with the input's.
template <typename Process>
double measuredGainDb (Process&& process, double fs, double f, double settleSeconds = 0.5)
{
    const int settle = (int) (fs * settleSeconds);
    const int cycles = std::max (20, (int) (f * 0.2));
    const int measure = (int) std::lround (cycles * fs / f);
    double sumIn = 0.0, sumOut = 0.0;
    for (int n = 0; n < settle + measure; ++n)
    {
        const double x = std::sin (2.0 * pi * f * n / fs);
        const double y = process ((float) x);
        if (n >= settle)
        {
            sumIn += x * x;
            sumOut += y * y;
        }
    }
    return 10.0 * std::log10 (sumOut / sumIn);
}

inline double toDb (double linear) { return 20.0 * std::log10 (std::max (linear, 1.0e-30)); }

inline double rms (const std::vector<float>& v, size_t from, size_t to)
{
    double s = 0.0;
    to = std::min (to, v.size());
    for (size_t i = from; i < to; ++i)
        s += (double) v[i] * v[i];
    return to > from ? std::sqrt (s / (double) (to - from)) : 0.0;
}

inline float largestStep (const std::vector<float>& v, size_t from, size_t to)
{
    float m = 0.0f;
    to = std::min (to, v.size());
    for (size_t i = std::max<size_t> (from, 1); i < to; ++i)
        m = std::max (m, std::abs (v[i] - v[i - 1]));
    return m;
}
} // namespace vant::test

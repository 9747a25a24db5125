/*
 * Makes two detuned copies of a high-passed mono signal by reading one delay buffer at steadily
 * changing delays, then mixes them into a stereo pair. A growing delay lowers the pitch and a
 * shrinking one raises it. prepare must come first; process then returns the copies for addToPair,
 * which keeps no state.
 */
#include "engine/StereoWidener.h"

#include <algorithm>
#include <cmath>

namespace vant
{
void StereoWidener::prepare (double sampleRate)
{
    const double rate = std::isfinite (sampleRate) && sampleRate >= 1000.0 ? sampleRate : 48000.0;
    // The longest delay used is 37 ms (base2 plus sweep), well inside these 60 ms.
    buffer.assign ((size_t) std::floor (rate * 0.06) + 8, 0.0f);
    highPass.setCoefficients (highPassBiquad (rate, 200.0, 0.707));
    sweep = rate * 0.02;
    base1 = rate * 0.011;
    base2 = rate * 0.017;
    // Delay slopes of -/+0.0046 samples per sample: 8 cents down and 8 cents up.
    increment1 = 0.004610320896770936 / sweep;
    // A whole sweep lasts about 4.3 s at any sample rate.
    increment2 = 0.004631674402053809 / sweep;
    reset();
}

void StereoWidener::reset() noexcept
{
    std::fill (buffer.begin(), buffer.end(), 0.0f);
    writePos = 0;
    highPass.reset();
    phase1 = phase2 = 0.0;
}

// Needs a non-empty buffer: with size 0 the wrapping loop would not end. process checks this
// first.
float StereoWidener::tap (double delay) const noexcept
{
    const int size = (int) buffer.size();
    double p = (double) writePos - delay;
    while (p < 0.0)
        p += size;
    const int i0 = std::min ((int) p, size - 1);
    const int i1 = i0 + 1 < size ? i0 + 1 : 0;
    const float frac = (float) (p - i0);
    return buffer[(size_t) i0] + (buffer[(size_t) i1] - buffer[(size_t) i0]) * frac;
}

std::pair<float, float> StereoWidener::process (float mid) noexcept
{
    if (buffer.empty())
        return { 0.0f, 0.0f };
    const int size = (int) buffer.size();
    buffer[(size_t) writePos] = highPass.process (mid);

    const auto partner = [] (double p) { return p + 0.5 < 1.0 ? p + 0.5 : p - 0.5; };
    constexpr double pi = 3.14159265358979323846;

    phase1 += increment1;
    if (phase1 >= 1.0)
        phase1 -= 1.0;
    const double s1 = std::sin (pi * phase1);
    // The weight is 0 when phase1 wraps and the tap jumps; the partner, half a sweep away, then
    // carries everything. At 0.25 both weigh 0.5.
    const float f = (float) (s1 * s1);
    const float a = f * tap (base1 + phase1 * sweep) + (1.0f - f) * tap (base1 + partner (phase1) * sweep);

    phase2 += increment2;
    if (phase2 >= 1.0)
        phase2 -= 1.0;
    const double s2 = std::sin (pi * phase2);
    const float g = (float) (s2 * s2);
    const float b = g * tap (base2 + sweep - phase2 * sweep) + (1.0f - g) * tap (base2 + sweep - partner (phase2) * sweep);

    if (++writePos >= size)
        writePos = 0;
    return { a, b };
}

void StereoWidener::addToPair (float a, float b, float w, float monoRamp, float& left, float& right) noexcept
{
    const float s = std::max (w - 1.0f, 0.0f) * (1.0f - monoRamp);
    if (s == 0.0f)
        return;
    const float add = (a + b) * 0.2f * s;
    // For w = 1.5 and no mono ramp, s is 0.5 and n is 1.4. side cancels in left + right, so a mono
    // sum gains only 2 * add.
    const float n = w > 1.0f ? 1.0f + 0.8f * (w - 1.0f) : w;
    const float side = (a - b) * 0.2f * s / n;
    left += add + side;
    right += add - side;
}
} // namespace vant

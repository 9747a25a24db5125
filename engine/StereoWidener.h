#pragma once

#include "engine/Biquad.h"

#include <utility>
#include <vector>

namespace vant
{
// Two slightly detuned copies of the mid signal (one 8 cents flat, one 8 cents sharp), each from a
// pair of sweeping delay taps that cross-fade so the delay jump at the end of a sweep is never heard.
class StereoWidener
{
public:
    void prepare (double sampleRate); // allocates; message thread only
    void reset() noexcept;

    std::pair<float, float> process (float mid) noexcept;

    // The post chain's use of the pair: width w (0..2) and the mono ramp p. Nothing is added while
    // w is 1 or less, or while the output is mono.
    static void addToPair (float a, float b, float w, float monoRamp, float& left, float& right) noexcept;

private:
    float tap (double delay) const noexcept;

    std::vector<float> buffer;
    int writePos = 0;
    Biquad highPass;
    double sweep = 960.0, base1 = 528.0, base2 = 816.0;
    double phase1 = 0.0, phase2 = 0.0, increment1 = 0.0, increment2 = 0.0;
};
} // namespace vant

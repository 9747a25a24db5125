#pragma once

#include "core/MixedRadixFft.h"

#include <vector>

namespace vant
{

// Real transform of N samples (N even) to N/2 bands centred half a bin off the usual grid:
// X[k] = Σ x[n]·e^(-2πi(k + ½)n/N). The inverse is unnormalised, so forward then inverse gives
// N·x. Computed through one complex FFT of N/2 points; runs as numSteps() steps.
class OddFrequencyTransform
{
public:
    void setSize (int newN);
    int size() const noexcept { return n; }
    int numBands() const noexcept { return n / 2; }
    int numSteps() const noexcept { return n > 0 ? fft.numSteps() + 2 : 0; }

    // time: N samples; bands: N/2 complex values in split form.
    void forwardStep (int step, const float* time, float* bandRe, float* bandIm) noexcept;
    void inverseStep (int step, const float* bandRe, const float* bandIm, float* time) noexcept;

    void forward (const float* time, float* bandRe, float* bandIm) noexcept;
    void inverse (const float* bandRe, const float* bandIm, float* time) noexcept;

private:
    int n = 0, m = 0;
    MixedRadixFft fft;
    std::vector<float> aRe, aIm, bRe, bIm;   // packed sequence and its transform
    std::vector<float> tRe, tIm;             // e^(i(-2π(j + ½)/N - π/2)), j = 0 .. M-1
    std::vector<float> uRe, uIm;             // e^(-2πi·j/N), j = 0 .. M-1
};
} // namespace vant

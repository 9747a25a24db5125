#pragma once

#include <cstdint>
#include <vector>

namespace vant
{

// Complex FFTs in single precision on split arrays (one array of real parts, one of imaginary
// parts). All tables and scratch are sized by setSize; the transforms never allocate.

// Self-sorting (Stockham) transform of a power-of-two length: radix-4 passes, with one radix-2
// pass when the length is 2 times a power of 4.
class Pow2Fft
{
public:
    void setSize (int newSize);
    int size() const noexcept { return n; }

    // Unnormalised: inverse (forward (x)) = size × x. Input and output must not overlap.
    void forward (const float* inRe, const float* inIm, float* outRe, float* outIm) noexcept;
    void inverse (const float* inRe, const float* inIm, float* outRe, float* outIm) noexcept;

private:
    template <bool Inverse>
    void run (const float* inRe, const float* inIm, float* outRe, float* outIm) noexcept;

    int n = 0;
    int passes = 0;
    std::vector<float> twRe, twIm;       // e^(-2πi·j/n), j = 0 .. n-1
    std::vector<float> tmpRe, tmpIm;     // ping-pong partner of the output
};

// Complex transform of length M = P·Q, P the largest power of two dividing M. Runs as a plan of
// steps (permute, Q power-of-two transforms, stage twiddles, radix-Q butterflies) so a caller
// could spread one transform over several calls.
class MixedRadixFft
{
public:
    enum class StepKind : std::uint8_t { whole, permute, block, twiddle, butterfly };
    struct Step
    {
        StepKind kind;
        int offset;
    };

    void setSize (int newSize);
    int size() const noexcept { return m; }
    int innerSize() const noexcept { return p; }
    int outerSize() const noexcept { return q; }
    int numSteps() const noexcept { return (int) plan.size(); }
    const std::vector<Step>& steps() const noexcept { return plan; }

    // One plan step. Every step of a transform must be given the same four arrays; input and
    // output must not overlap. Unnormalised: the inverse adds a factor M.
    void runStep (int step, const float* inRe, const float* inIm, float* outRe, float* outIm) noexcept;
    void runInverseStep (int step, const float* inRe, const float* inIm, float* outRe, float* outIm) noexcept;

    void forward (const float* inRe, const float* inIm, float* outRe, float* outIm) noexcept;
    void inverse (const float* inRe, const float* inIm, float* outRe, float* outIm) noexcept;

private:
    template <bool Inverse>
    void step (int index, const float* inRe, const float* inIm, float* outRe, float* outIm) noexcept;
    template <bool Inverse>
    void butterflies (float* re, float* im) noexcept;

    int m = 0, p = 0, q = 0;
    Pow2Fft inner;
    std::vector<float> workRe, workIm;
    std::vector<float> stageRe, stageIm;     // e^(-2πi·r·i/M) at i + P·(r-1)
    std::vector<float> genRe, genIm;         // e^(-2πi·k/Q) for the generic butterfly
    std::vector<float> genTmpRe, genTmpIm;   // Q values for the generic butterfly
    std::vector<Step> plan;
};

// Modified Bessel function of the first kind, order 0, summed until a term is not above 0.0001.
double besselI0 (double x) noexcept;
} // namespace vant

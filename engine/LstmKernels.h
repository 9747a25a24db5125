#pragma once

// The LSTM step kernels. One scalar reference and vector versions for SSE4.2, AVX2 with FMA and
// AVX-512; the vector versions live in files of their own, each compiled for its instruction set,
// and LstmModel picks one at run time from what the processor reports.
namespace vant::lstm
{
// A model's arrays as the kernels see them. Every array is 64-byte aligned. The hidden size is padded
// to `paddedHidden` (a multiple of 8) with zero weights, so padded units stay at 0 for ever.
// Gate rows are laid out input, forget, cell, output, each block `paddedHidden` long.
struct View
{
    int paddedHidden = 0;          // Hp
    int gateCount = 0;             // 4 x Hp
    int inputCount = 0;            // C
    const float* inputWeights = nullptr;     // C rows of gateCount floats
    const float* recurrentWeights = nullptr; // Hp rows of gateCount floats
    const float* bias = nullptr;             // gateCount floats: b_ih + b_hh
    const float* dense = nullptr;            // Hp floats
    float denseBias = 0.0f;
    float* hidden = nullptr;  // Hp floats, state
    float* cell = nullptr;    // Hp floats, state
    float* gates = nullptr;   // gateCount floats, scratch
};

// One time step. `inputs` holds inputCount values: the audio sample first, then the conditioning
// values (already zero-padded by the caller). Returns the model's output sample.
using StepFunction = float (*) (const View&, const float* inputs) noexcept;

enum class Kernel
{
    scalar,
    sse42,
    avx2,
    avx512
};

float stepScalar (const View&, const float* inputs) noexcept;
float stepSse42 (const View&, const float* inputs) noexcept;
float stepAvx2 (const View&, const float* inputs) noexcept;
float stepAvx512 (const View&, const float* inputs) noexcept;

bool isSupported (Kernel) noexcept;  // the processor can run it
Kernel bestKernel() noexcept;        // the fastest supported kernel
StepFunction functionFor (Kernel) noexcept; // falls back to scalar for an unsupported kernel
const char* nameOf (Kernel) noexcept;

// The fixed Padé approximations of the activations, shared by every kernel's remainder path.
inline float padeTanh (float x) noexcept
{
    x = x < -8.0f ? -8.0f : (x > 8.0f ? 8.0f : x);
    const float x2 = x * x;
    const float num = x * (10395.0f + x2 * (1260.0f + x2 * 21.0f));
    const float den = 10395.0f + x2 * (4725.0f + x2 * (210.0f + x2));
    const float t = num / den;
    return t < -1.0f ? -1.0f : (t > 1.0f ? 1.0f : t);
}

inline float padeSigmoid (float x) noexcept { return 0.5f * padeTanh (0.5f * x) + 0.5f; }
} // namespace vant::lstm

/*
 * Runs one LSTM time step in plain loops and picks, at run time, which step function a caller
 * gets. A step first sums bias, input and recurrent terms into the scratch gates, then turns those
 * sums into new cell and hidden values in the arrays the View points to, so successive calls carry
 * state. isSupported asks the processor, and both bestKernel and functionFor rely on its answer.
 */
#include "engine/LstmKernels.h"

#include <initializer_list>

namespace vant::lstm
{
// The reference step: the same arithmetic as the vector kernels in plain loops, used where no vector
// unit is available and by the tests that check the vector kernels against it.
float stepScalar (const View& v, const float* inputs) noexcept
{
    const int hp = v.paddedHidden;
    const int g = v.gateCount;
    float* gates = v.gates;

    for (int j = 0; j < g; ++j)
        gates[j] = v.bias[j];

    for (int k = 0; k < v.inputCount; ++k)
    {
        const float u = inputs[k];
        const float* w = v.inputWeights + static_cast<long> (k) * g;
        for (int j = 0; j < g; ++j)
            gates[j] += u * w[j];
    }

    // These are still the previous step's hidden values. Each one feeds every gate, so none may be
    // overwritten until all the sums are complete.
    for (int k = 0; k < hp; ++k)
    {
        const float h = v.hidden[k];
        const float* w = v.recurrentWeights + static_cast<long> (k) * g;
        for (int j = 0; j < g; ++j)
            gates[j] += h * w[j];
    }

    float out = 0.0f;
    // A padded unit has gate sums of 0, so i = f = 0.5 and c = 0; its cell stays at 0.5 x 0 + 0.5
    // x 0 = 0, and its hidden value with it.
    for (int j = 0; j < hp; ++j)
    {
        const float i = padeSigmoid (gates[j]);
        const float f = padeSigmoid (gates[hp + j]);
        const float c = padeTanh (gates[2 * hp + j]);
        const float o = padeSigmoid (gates[3 * hp + j]);
        v.cell[j] = f * v.cell[j] + i * c;
        v.hidden[j] = o * padeTanh (v.cell[j]);
        out += v.hidden[j] * v.dense[j];
    }
    return inputs[0] + v.denseBias + out;
}

bool isSupported (Kernel k) noexcept
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init(); // in case this runs before libgcc's own initialiser (static construction)
    switch (k)
    {
        case Kernel::scalar: return true;
        case Kernel::sse42:  return __builtin_cpu_supports ("sse4.2");
        // stepAvx2 is compiled for both features, so one alone is not enough.
        case Kernel::avx2:   return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
        case Kernel::avx512: return __builtin_cpu_supports ("avx512f");
    }
    return false;
#else
    return k == Kernel::scalar;
#endif
}

Kernel bestKernel() noexcept
{
    for (auto k : { Kernel::avx512, Kernel::avx2, Kernel::sse42 })
        if (isSupported (k))
            return k;
    return Kernel::scalar;
}

StepFunction functionFor (Kernel k) noexcept
{
    // Checked first, so a step function the processor cannot execute is never returned.
    if (! isSupported (k))
        return stepScalar;
#if defined(__x86_64__) || defined(__i386__)
    switch (k)
    {
        case Kernel::sse42:  return stepSse42;
        case Kernel::avx2:   return stepAvx2;
        case Kernel::avx512: return stepAvx512;
        case Kernel::scalar: break;
    }
#endif
    return stepScalar;
}

const char* nameOf (Kernel k) noexcept
{
    switch (k)
    {
        case Kernel::scalar: return "scalar";
        case Kernel::sse42:  return "sse4.2";
        case Kernel::avx2:   return "avx2+fma";
        case Kernel::avx512: return "avx512f";
    }
    return "?";
}
} // namespace vant::lstm

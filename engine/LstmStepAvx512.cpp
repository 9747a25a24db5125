// The LSTM step for AVX-512F (sixteen lanes). Only this file's functions are compiled for that
// instruction set; LstmModel calls them only when the processor reports it.
#include "engine/LstmKernels.h"

#if defined(__x86_64__) || defined(__i386__)
 #include <immintrin.h>

 // Each function carries the instruction set as an attribute (GCC and clang both honour it), so
 // nothing outside this file is compiled for it.
 #define VANT_AVX512 __attribute__ ((target ("avx512f")))
 // GCC 12's AVX-512 intrinsics start from an undefined register and trip this warning falsely.
 #pragma GCC diagnostic push
 #if ! defined(__clang__)
  #pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
 #endif
 #pragma GCC diagnostic ignored "-Wuninitialized"

namespace vant::lstm
{
namespace
{
template <int NV>
VANT_AVX512 inline void accumulateAvx512 (const View& v, const float* inputs, int offset) noexcept
{
    // A pass of six vectors or fewer sends the even and odd rows to two sets of accumulators, added at
    // the end: twice the independent FMA chains in flight, half as long, so it stops waiting on them.
    constexpr int SPLIT = NV <= 6 ? 2 : 1;
    __m512 acc[SPLIT][NV];
    const long g = v.gateCount;
 #pragma GCC unroll 8
    for (int i = 0; i < NV; ++i)
    {
        acc[0][i] = _mm512_load_ps (v.bias + offset + 16 * i);
        if constexpr (SPLIT == 2)
            acc[1][i] = _mm512_setzero_ps();
    }

    for (int k = 0; k < v.inputCount; ++k)
    {
        const __m512 u = _mm512_set1_ps (inputs[k]);
        const float* w = v.inputWeights + k * g + offset;
 #pragma GCC unroll 8
        for (int i = 0; i < NV; ++i)
            acc[0][i] = _mm512_fmadd_ps (u, _mm512_load_ps (w + 16 * i), acc[0][i]);
    }

    const float* w = v.recurrentWeights + offset;
    int k = 0;
    if constexpr (SPLIT == 2)
        for (; k + 2 <= v.paddedHidden; k += 2, w += 2 * g)
        {
            const __m512 h0 = _mm512_set1_ps (v.hidden[k]);
            const __m512 h1 = _mm512_set1_ps (v.hidden[k + 1]);
 #pragma GCC unroll 8
            for (int i = 0; i < NV; ++i)
            {
                acc[0][i] = _mm512_fmadd_ps (h0, _mm512_load_ps (w + 16 * i), acc[0][i]);
                acc[1][i] = _mm512_fmadd_ps (h1, _mm512_load_ps (w + g + 16 * i), acc[1][i]);
            }
        }
    for (; k < v.paddedHidden; ++k, w += g)
    {
        const __m512 h = _mm512_set1_ps (v.hidden[k]);
 #pragma GCC unroll 8
        for (int i = 0; i < NV; ++i)
            acc[0][i] = _mm512_fmadd_ps (h, _mm512_load_ps (w + 16 * i), acc[0][i]);
    }

 #pragma GCC unroll 8
    for (int i = 0; i < NV; ++i)
    {
        if constexpr (SPLIT == 2)
            acc[0][i] = _mm512_add_ps (acc[0][i], acc[1][i]);
        _mm512_store_ps (v.gates + offset + 16 * i, acc[0][i]);
    }
}

// The fixed Padé tanh; a 14-bit reciprocal estimate refined by one Newton step.
VANT_AVX512 inline __m512 tanhAvx512 (__m512 x) noexcept
{
    x = _mm512_min_ps (_mm512_max_ps (x, _mm512_set1_ps (-8.0f)), _mm512_set1_ps (8.0f));
    const __m512 x2 = _mm512_mul_ps (x, x);
    __m512 num = _mm512_fmadd_ps (x2, _mm512_set1_ps (21.0f), _mm512_set1_ps (1260.0f));
    num = _mm512_fmadd_ps (x2, num, _mm512_set1_ps (10395.0f));
    num = _mm512_mul_ps (x, num);
    __m512 den = _mm512_add_ps (x2, _mm512_set1_ps (210.0f));
    den = _mm512_fmadd_ps (x2, den, _mm512_set1_ps (4725.0f));
    den = _mm512_fmadd_ps (x2, den, _mm512_set1_ps (10395.0f));
    __m512 r = _mm512_rcp14_ps (den);
    r = _mm512_mul_ps (r, _mm512_fnmadd_ps (den, r, _mm512_set1_ps (2.0f)));
    const __m512 t = _mm512_mul_ps (num, r);
    // On [-8, 8] the approximation stays within +-0.99929 (its largest value, at 4.373), so the
    // scalar step's clamp to +-1 never acts here and is left out; a NaN was already clamped above.
    return t;
}

VANT_AVX512 inline __m512 sigmoidAvx512 (__m512 x) noexcept
{
    const __m512 half = _mm512_set1_ps (0.5f);
    return _mm512_fmadd_ps (half, tanhAvx512 (_mm512_mul_ps (half, x)), half);
}

// Sixteen units (or eight under the mask 0x00FF) of the cell and hidden update; returns h x dense.
VANT_AVX512 inline __m512 updateUnits (const View& v, int j, __mmask16 m) noexcept
{
    const int hp = v.paddedHidden;
    const __m512 i = sigmoidAvx512 (_mm512_maskz_loadu_ps (m, v.gates + j));
    const __m512 f = sigmoidAvx512 (_mm512_maskz_loadu_ps (m, v.gates + hp + j));
    const __m512 c = tanhAvx512 (_mm512_maskz_loadu_ps (m, v.gates + 2 * hp + j));
    const __m512 o = sigmoidAvx512 (_mm512_maskz_loadu_ps (m, v.gates + 3 * hp + j));
    const __m512 cell = _mm512_fmadd_ps (f, _mm512_maskz_loadu_ps (m, v.cell + j), _mm512_mul_ps (i, c));
    _mm512_mask_storeu_ps (v.cell + j, m, cell);
    const __m512 h = _mm512_mul_ps (o, tanhAvx512 (cell));
    _mm512_mask_storeu_ps (v.hidden + j, m, h);
    return _mm512_mul_ps (h, _mm512_maskz_loadu_ps (m, v.dense + j));
}
} // namespace

VANT_AVX512 float stepAvx512 (const View& v, const float* inputs) noexcept
{
    const int g = v.gateCount; // a multiple of 32
    int offset = 0;
    for (; offset + 128 <= g; offset += 128)
        accumulateAvx512<8> (v, inputs, offset);
    switch (g - offset)
    {
        case 96: accumulateAvx512<6> (v, inputs, offset); break;
        case 64: accumulateAvx512<4> (v, inputs, offset); break;
        case 32: accumulateAvx512<2> (v, inputs, offset); break;
        default: break;
    }

    const int hp = v.paddedHidden; // a multiple of 8
    __m512 sum = _mm512_setzero_ps();
    int j = 0;
    for (; j + 16 <= hp; j += 16)
        sum = _mm512_add_ps (sum, updateUnits (v, j, 0xFFFF));
    if (j < hp)
        sum = _mm512_add_ps (sum, updateUnits (v, j, 0x00FF));
    return inputs[0] + v.denseBias + _mm512_reduce_add_ps (sum);
}
} // namespace vant::lstm

 #pragma GCC diagnostic pop
 #undef VANT_AVX512
#endif

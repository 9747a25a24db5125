// The LSTM step for AVX2 with FMA. Only this file's functions are compiled for that instruction set;
// LstmModel calls them only when the processor reports both features.
#include "engine/LstmKernels.h"

#if defined(__x86_64__) || defined(__i386__)
 #include <immintrin.h>

 // Each function carries the instruction set as an attribute (GCC and clang both honour it), so
 // nothing outside this file is compiled for it.
 #define VANT_AVX2 __attribute__ ((target ("avx2,fma")))

namespace vant::lstm
{
namespace
{
// Gate accumulation for NV vectors of 8 gates starting at `offset`: bias, input terms, then the
// recurrent terms, with the accumulators held in registers across all rows.
template <int NV>
VANT_AVX2 inline void accumulateAvx2 (const View& v, const float* inputs, int offset) noexcept
{
    // A narrow pass (NV 4) sends the even and odd rows to two sets of accumulators, added at the end:
    // eight independent FMA chains in flight instead of four, half as long.
    constexpr int SPLIT = NV <= 4 ? 2 : 1;
    __m256 acc[SPLIT][NV];
    const long g = v.gateCount;
 #pragma GCC unroll 8
    for (int i = 0; i < NV; ++i)
    {
        acc[0][i] = _mm256_load_ps (v.bias + offset + 8 * i);
        if constexpr (SPLIT == 2)
            acc[1][i] = _mm256_setzero_ps();
    }

    for (int k = 0; k < v.inputCount; ++k)
    {
        const __m256 u = _mm256_set1_ps (inputs[k]);
        const float* w = v.inputWeights + k * g + offset;
 #pragma GCC unroll 8
        for (int i = 0; i < NV; ++i)
            acc[0][i] = _mm256_fmadd_ps (u, _mm256_load_ps (w + 8 * i), acc[0][i]);
    }

    const float* w = v.recurrentWeights + offset;
    int k = 0;
    if constexpr (SPLIT == 2)
        for (; k + 2 <= v.paddedHidden; k += 2, w += 2 * g)
        {
            const __m256 h0 = _mm256_broadcast_ss (v.hidden + k);
            const __m256 h1 = _mm256_broadcast_ss (v.hidden + k + 1);
 #pragma GCC unroll 8
            for (int i = 0; i < NV; ++i)
            {
                acc[0][i] = _mm256_fmadd_ps (h0, _mm256_load_ps (w + 8 * i), acc[0][i]);
                acc[1][i] = _mm256_fmadd_ps (h1, _mm256_load_ps (w + g + 8 * i), acc[1][i]);
            }
        }
    for (; k < v.paddedHidden; ++k, w += g)
    {
        const __m256 h = _mm256_broadcast_ss (v.hidden + k);
 #pragma GCC unroll 8
        for (int i = 0; i < NV; ++i)
            acc[0][i] = _mm256_fmadd_ps (h, _mm256_load_ps (w + 8 * i), acc[0][i]);
    }

 #pragma GCC unroll 8
    for (int i = 0; i < NV; ++i)
    {
        if constexpr (SPLIT == 2)
            acc[0][i] = _mm256_add_ps (acc[0][i], acc[1][i]);
        _mm256_store_ps (v.gates + offset + 8 * i, acc[0][i]);
    }
}

// The fixed Padé tanh, with the division done as a reciprocal estimate and one Newton step
// (relative error near 1e-7, well inside the single-precision noise of the recurrence).
VANT_AVX2 inline __m256 tanhAvx2 (__m256 x) noexcept
{
    x = _mm256_min_ps (_mm256_max_ps (x, _mm256_set1_ps (-8.0f)), _mm256_set1_ps (8.0f));
    const __m256 x2 = _mm256_mul_ps (x, x);
    __m256 num = _mm256_fmadd_ps (x2, _mm256_set1_ps (21.0f), _mm256_set1_ps (1260.0f));
    num = _mm256_fmadd_ps (x2, num, _mm256_set1_ps (10395.0f));
    num = _mm256_mul_ps (x, num);
    __m256 den = _mm256_add_ps (x2, _mm256_set1_ps (210.0f));
    den = _mm256_fmadd_ps (x2, den, _mm256_set1_ps (4725.0f));
    den = _mm256_fmadd_ps (x2, den, _mm256_set1_ps (10395.0f));
    __m256 r = _mm256_rcp_ps (den);
    r = _mm256_mul_ps (r, _mm256_fnmadd_ps (den, r, _mm256_set1_ps (2.0f)));
    const __m256 t = _mm256_mul_ps (num, r);
    // On [-8, 8] the approximation stays within +-0.99929 (its largest value, at 4.373), so the
    // scalar step's clamp to +-1 never acts here and is left out; a NaN was already clamped above.
    return t;
}

VANT_AVX2 inline __m256 sigmoidAvx2 (__m256 x) noexcept
{
    const __m256 half = _mm256_set1_ps (0.5f);
    return _mm256_fmadd_ps (half, tanhAvx2 (_mm256_mul_ps (half, x)), half);
}
} // namespace

VANT_AVX2 float stepAvx2 (const View& v, const float* inputs) noexcept
{
    const int g = v.gateCount; // a multiple of 32
    int offset = 0;
    for (; offset + 64 <= g; offset += 64)
        accumulateAvx2<8> (v, inputs, offset);
    if (offset < g)
        accumulateAvx2<4> (v, inputs, offset);

    const int hp = v.paddedHidden; // a multiple of 8
    __m256 sum = _mm256_setzero_ps();
    for (int j = 0; j < hp; j += 8)
    {
        const __m256 i = sigmoidAvx2 (_mm256_loadu_ps (v.gates + j));
        const __m256 f = sigmoidAvx2 (_mm256_loadu_ps (v.gates + hp + j));
        const __m256 c = tanhAvx2 (_mm256_loadu_ps (v.gates + 2 * hp + j));
        const __m256 o = sigmoidAvx2 (_mm256_loadu_ps (v.gates + 3 * hp + j));
        const __m256 cell = _mm256_fmadd_ps (f, _mm256_load_ps (v.cell + j), _mm256_mul_ps (i, c));
        _mm256_store_ps (v.cell + j, cell);
        const __m256 h = _mm256_mul_ps (o, tanhAvx2 (cell));
        _mm256_store_ps (v.hidden + j, h);
        sum = _mm256_fmadd_ps (h, _mm256_load_ps (v.dense + j), sum);
    }
    __m128 s = _mm_add_ps (_mm256_castps256_ps128 (sum), _mm256_extractf128_ps (sum, 1));
    s = _mm_add_ps (s, _mm_movehl_ps (s, s));
    s = _mm_add_ss (s, _mm_movehdup_ps (s));
    return inputs[0] + v.denseBias + _mm_cvtss_f32 (s);
}
} // namespace vant::lstm

 #undef VANT_AVX2
#endif

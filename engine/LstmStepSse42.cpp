// The LSTM step for SSE4.2 (four lanes, no fused multiply-add). Only this file's functions are
// compiled for that instruction set; LstmModel calls them only when the processor reports it.
#include "engine/LstmKernels.h"

#if defined(__x86_64__) || defined(__i386__)
 #include <immintrin.h>

 // Each function carries the instruction set as an attribute (GCC and clang both honour it), so
 // nothing outside this file is compiled for it.
 #define VANT_SSE42 __attribute__ ((target ("sse4.2")))

namespace vant::lstm
{
namespace
{
template <int NV>
VANT_SSE42 inline void accumulateSse (const View& v, const float* inputs, int offset) noexcept
{
    __m128 acc[NV];
    const long g = v.gateCount;
 #pragma GCC unroll 8
    for (int i = 0; i < NV; ++i)
        acc[i] = _mm_load_ps (v.bias + offset + 4 * i);

    for (int k = 0; k < v.inputCount; ++k)
    {
        const __m128 u = _mm_set1_ps (inputs[k]);
        const float* w = v.inputWeights + k * g + offset;
 #pragma GCC unroll 8
        for (int i = 0; i < NV; ++i)
            acc[i] = _mm_add_ps (acc[i], _mm_mul_ps (u, _mm_load_ps (w + 4 * i)));
    }

    const float* w = v.recurrentWeights + offset;
    for (int k = 0; k < v.paddedHidden; ++k, w += g)
    {
        const __m128 h = _mm_set1_ps (v.hidden[k]);
 #pragma GCC unroll 8
        for (int i = 0; i < NV; ++i)
            acc[i] = _mm_add_ps (acc[i], _mm_mul_ps (h, _mm_load_ps (w + 4 * i)));
    }

 #pragma GCC unroll 8
    for (int i = 0; i < NV; ++i)
        _mm_store_ps (v.gates + offset + 4 * i, acc[i]);
}

// The fixed Padé tanh; reciprocal estimate refined by one Newton step.
VANT_SSE42 inline __m128 tanhSse (__m128 x) noexcept
{
    x = _mm_min_ps (_mm_max_ps (x, _mm_set1_ps (-8.0f)), _mm_set1_ps (8.0f));
    const __m128 x2 = _mm_mul_ps (x, x);
    __m128 num = _mm_add_ps (_mm_mul_ps (x2, _mm_set1_ps (21.0f)), _mm_set1_ps (1260.0f));
    num = _mm_add_ps (_mm_mul_ps (x2, num), _mm_set1_ps (10395.0f));
    num = _mm_mul_ps (x, num);
    __m128 den = _mm_add_ps (x2, _mm_set1_ps (210.0f));
    den = _mm_add_ps (_mm_mul_ps (x2, den), _mm_set1_ps (4725.0f));
    den = _mm_add_ps (_mm_mul_ps (x2, den), _mm_set1_ps (10395.0f));
    __m128 r = _mm_rcp_ps (den);
    r = _mm_mul_ps (r, _mm_sub_ps (_mm_set1_ps (2.0f), _mm_mul_ps (den, r)));
    const __m128 t = _mm_mul_ps (num, r);
    return _mm_min_ps (_mm_max_ps (t, _mm_set1_ps (-1.0f)), _mm_set1_ps (1.0f));
}

VANT_SSE42 inline __m128 sigmoidSse (__m128 x) noexcept
{
    const __m128 half = _mm_set1_ps (0.5f);
    return _mm_add_ps (_mm_mul_ps (half, tanhSse (_mm_mul_ps (half, x))), half);
}
} // namespace

VANT_SSE42 float stepSse42 (const View& v, const float* inputs) noexcept
{
    const int g = v.gateCount; // a multiple of 32
    for (int offset = 0; offset < g; offset += 32)
        accumulateSse<8> (v, inputs, offset);

    const int hp = v.paddedHidden; // a multiple of 8
    __m128 sum = _mm_setzero_ps();
    for (int j = 0; j < hp; j += 4)
    {
        const __m128 i = sigmoidSse (_mm_load_ps (v.gates + j));
        const __m128 f = sigmoidSse (_mm_load_ps (v.gates + hp + j));
        const __m128 c = tanhSse (_mm_load_ps (v.gates + 2 * hp + j));
        const __m128 o = sigmoidSse (_mm_load_ps (v.gates + 3 * hp + j));
        const __m128 cell = _mm_add_ps (_mm_mul_ps (f, _mm_load_ps (v.cell + j)), _mm_mul_ps (i, c));
        _mm_store_ps (v.cell + j, cell);
        const __m128 h = _mm_mul_ps (o, tanhSse (cell));
        _mm_store_ps (v.hidden + j, h);
        sum = _mm_add_ps (sum, _mm_mul_ps (h, _mm_load_ps (v.dense + j)));
    }
    sum = _mm_hadd_ps (sum, sum);
    sum = _mm_hadd_ps (sum, sum);
    return inputs[0] + v.denseBias + _mm_cvtss_f32 (sum);
}
} // namespace vant::lstm

 #undef VANT_SSE42
#endif

/*
 * Resamples at an arbitrary ratio with a table of windowed-sinc filters, one row for each
 * fractional position between two source samples. design fills the table and must run before
 * process gives anything but silence. process pulls source samples into a ring as its phase passes
 * whole numbers, then blends the results of the two nearest rows. Ring and phase carry over
 * between calls, so a stream can be cut into blocks anywhere.
 */
#include "engine/PolyphaseFilter.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

namespace vant
{
namespace
{
// Sum of a[k] x b[k] over the 64 taps, in four independent lanes.
inline float dot64 (const float* a, const float* b) noexcept
{
#if defined(__SSE2__)
    // Unaligned loads are needed because the ring pointer can start at any sample.
    __m128 s0 = _mm_setzero_ps(), s1 = _mm_setzero_ps(), s2 = _mm_setzero_ps(), s3 = _mm_setzero_ps();
    for (int k = 0; k < 64; k += 16)
    {
        s0 = _mm_add_ps (s0, _mm_mul_ps (_mm_loadu_ps (a + k), _mm_loadu_ps (b + k)));
        s1 = _mm_add_ps (s1, _mm_mul_ps (_mm_loadu_ps (a + k + 4), _mm_loadu_ps (b + k + 4)));
        s2 = _mm_add_ps (s2, _mm_mul_ps (_mm_loadu_ps (a + k + 8), _mm_loadu_ps (b + k + 8)));
        s3 = _mm_add_ps (s3, _mm_mul_ps (_mm_loadu_ps (a + k + 12), _mm_loadu_ps (b + k + 12)));
    }
    __m128 s = _mm_add_ps (_mm_add_ps (s0, s1), _mm_add_ps (s2, s3));
    // Folds lanes 2 and 3 onto 0 and 1, then lane 1 onto lane 0.
    s = _mm_add_ps (s, _mm_movehl_ps (s, s));
    s = _mm_add_ss (s, _mm_shuffle_ps (s, s, 1));
    return _mm_cvtss_f32 (s);
#else
    float s[4] = {};
    for (int k = 0; k < 64; k += 4)
        for (int l = 0; l < 4; ++l)
            s[l] += a[k + l] * b[k + l];
    return (s[0] + s[1]) + (s[2] + s[3]);
#endif
}

// The output sample between two phases' sums, a + d (b - a).
inline float interpolate (const float* ta, const float* tb, const float* r, float d) noexcept
{
    const float a = dot64 (ta, r);
    const float b = dot64 (tb, r);
    return a + d * (b - a);
}

#if defined(__x86_64__) || defined(__i386__)
 #define VANT_POLYPHASE_AVX2 1
 #include <immintrin.h>

// The same with AVX2 and FMA: both phases' sums in one pass over the ring, eight taps per vector, two
// accumulators each. Sums in another order than dot64 (within a few float roundings of it).
__attribute__ ((target ("avx2,fma"))) float interpolateAvx2 (const float* ta, const float* tb, const float* r, float d) noexcept
{
    __m256 a0 = _mm256_setzero_ps(), a1 = _mm256_setzero_ps(), b0 = _mm256_setzero_ps(), b1 = _mm256_setzero_ps();
    for (int k = 0; k < 64; k += 16)
    {
        const __m256 x0 = _mm256_loadu_ps (r + k), x1 = _mm256_loadu_ps (r + k + 8);
        a0 = _mm256_fmadd_ps (_mm256_loadu_ps (ta + k), x0, a0);
        a1 = _mm256_fmadd_ps (_mm256_loadu_ps (ta + k + 8), x1, a1);
        b0 = _mm256_fmadd_ps (_mm256_loadu_ps (tb + k), x0, b0);
        b1 = _mm256_fmadd_ps (_mm256_loadu_ps (tb + k + 8), x1, b1);
    }
    const __m256 a = _mm256_add_ps (a0, a1), b = _mm256_add_ps (b0, b1);
    // Both horizontal sums at once: lanes 0..3 hold a's halves added, 4..7 b's.
    const __m256 ab = _mm256_add_ps (_mm256_permute2f128_ps (a, b, 0x20), _mm256_permute2f128_ps (a, b, 0x31));
    // Each hadd works within its own 128-bit half, so after two of them lane 0 holds a's sum and
    // lane 4 b's.
    __m256 h = _mm256_hadd_ps (ab, ab);
    h = _mm256_hadd_ps (h, h);
    const float sa = _mm256_cvtss_f32 (h);
    const float sb = _mm_cvtss_f32 (_mm256_extractf128_ps (h, 1));
    return sa + d * (sb - sa);
}
#endif
} // namespace

void PolyphaseFilter::design (double ratio)
{
    const double pi = 3.14159265358979323846;
    // When the output rate is lower, the cutoff drops with it to stop aliasing: ratio 2 gives
    // 0.45, while 0.5 is capped at 1 and gives 0.9.
    const double fc = std::min (1.0 / ratio, 1.0) * 0.9; // fraction of the source Nyquist frequency
    // The extra row at p = phases is row 0 moved by one tap, so blending row e with e + 1 needs no
    // wrap.
    table.assign (static_cast<size_t> ((phases + 1) * taps), 0.0f);
    std::vector<double> row (taps);
    for (int p = 0; p <= phases; ++p)
    {
        double sum = 0.0;
        for (int k = 0; k < taps; ++k)
        {
            // At phase 0, t is 0 at tap 31 and 32 at the newest sample, so the output lies 32
            // source samples behind the input.
            const double t = double (k - 31) - double (p) / double (phases);
            // A Blackman window, which reaches zero at t = -32 and 32, the ends of the span.
            const double w = 0.42 + 0.5 * std::cos (pi * t / 32.0) + 0.08 * std::cos (pi * t / 16.0);
            const double a = pi * fc * t;
            // The limit of sin(a) / a at zero, where the division would give NaN.
            const double s = std::abs (a) < 1e-12 ? 1.0 : std::sin (a) / a;
            row[static_cast<size_t> (k)] = fc * s * w;
            sum += row[static_cast<size_t> (k)];
        }
        // Dividing by the sum gives each row unity gain at DC; otherwise a steady signal would
        // ripple as the phase moves.
        for (int k = 0; k < taps; ++k)
            table[static_cast<size_t> (p * taps + k)] = static_cast<float> (row[static_cast<size_t> (k)] / sum);
    }
#if VANT_POLYPHASE_AVX2
    __builtin_cpu_init();
    // Both are required, since interpolateAvx2 is compiled with FMA as well.
    useAvx2 = __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
#endif
    reset();
}

void PolyphaseFilter::reset() noexcept
{
    std::fill (std::begin (ring), std::end (ring), 0.0f);
    position = 0;
    // Starting at 1 makes the first output pull in a source sample before it is computed.
    phase = 1.0;
}

int PolyphaseFilter::process (double step, const float* source, int sourceCount, float* destination, int count) noexcept
{
    if (table.empty())
    {
        std::fill (destination, destination + std::max (count, 0), 0.0f);
        return 0;
    }
    int consumed = 0;
    for (int i = 0; i < count; ++i)
    {
        // With step 2 the first output takes one sample and each later one two; with step 0.5 a
        // sample serves two outputs.
        while (phase >= 1.0)
        {
            // Past the end of the source it feeds zeros and still counts them, so the return value
            // can exceed sourceCount and callers must limit it.
            const float s = consumed < sourceCount ? source[consumed] : 0.0f;
            ring[position] = s;
            // The second copy, taps further on, makes the last 64 samples contiguous from any
            // position, with no wrap in the sums.
            ring[position + taps] = s;
            // The mask wraps correctly only while taps is a power of two.
            position = (position + 1) & (taps - 1);
            phase -= 1.0;
            ++consumed;
        }
        const double q = phase * phases;
        // The whole part of q picks the row and the rest is the blend; the cap keeps row e + 1
        // inside the table.
        const int e = std::min (static_cast<int> (q), phases - 1);
        const float d = static_cast<float> (q - e);
        // Tap 0 meets the oldest sample; interpolating the taps equals interpolating the two sums.
        const float* r = ring + position;
#if VANT_POLYPHASE_AVX2
        if (useAvx2)
            destination[i] = interpolateAvx2 (phaseTaps (e), phaseTaps (e + 1), r, d);
        else
#endif
            destination[i] = interpolate (phaseTaps (e), phaseTaps (e + 1), r, d);
        phase += step;
    }
    return consumed;
}
} // namespace vant

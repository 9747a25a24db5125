/*
 * Turns real samples into half-bin-shifted bands and back by packing sample pairs into complex
 * values and running one transform of half the length. Going forward, the first step packs and
 * rotates, the middle steps pass through to the inner FFT, and the last separates the even-sample
 * and odd-sample parts; the inverse does the opposite. Data moves from the a arrays to the b
 * arrays, which both directions share, so a transform must finish its steps in order before
 * another begins.
 */
#include "core/OddFrequencyTransform.h"

#include <algorithm>
#include <cmath>

namespace vant
{

namespace
{
constexpr double pi = 3.14159265358979323846264338327950288;
}

void OddFrequencyTransform::setSize (int newN)
{
    // Clearing the low bit rounds an odd length down: 7 becomes 6 samples and 3 bands.
    n = std::max (newN, 0) & ~1;
    m = n / 2;
    fft.setSize (m);
    for (auto* v : { &aRe, &aIm, &bRe, &bIm, &tRe, &tIm, &uRe, &uIm })
        v->assign ((size_t) m, 0.0f);

    for (int j = 0; j < m; ++j)
    {
        // The extra -π/2 multiplies the root by -i, which cancels the i that packing put on the
        // odd samples when the last forward step applies t.
        const auto at = static_cast<float> (-2.0 * pi * (j + 0.5) / n - pi / 2.0);
        tRe[(size_t) j] = std::cos (at);
        tIm[(size_t) j] = std::sin (at);
        const auto au = static_cast<float> (-2.0 * pi * j / n);
        uRe[(size_t) j] = std::cos (au);
        uIm[(size_t) j] = std::sin (au);
    }
}

void OddFrequencyTransform::forwardStep (int step, const float* time, float* bandRe, float* bandIm) noexcept
{
    // The inner steps are shifted by one to leave room for packing, so the highest valid index is
    // two more than the highest inner one. Anything outside is ignored.
    const int last = fft.numSteps() + 1;
    if (n == 0 || step < 0 || step > last)
        return;

    if (step == 0)
    {
        // z[j] = (x[2j] + i·x[2j+1])·u[j]
        for (int j = 0; j < m; ++j)
        {
            const float xr = time[2 * j], xi = time[2 * j + 1];
            aRe[(size_t) j] = xr * uRe[(size_t) j] - xi * uIm[(size_t) j];
            aIm[(size_t) j] = xr * uIm[(size_t) j] + xi * uRe[(size_t) j];
        }
    }
    else if (step < last)
    {
        fft.runStep (step - 1, aRe.data(), aIm.data(), bRe.data(), bIm.data());
    }
    else
    {
        // X[k] = ½(A + B) + t[k]·½(A − B), A = Z[k], B = conj(Z[M−1−k]); pairs k, M−1−k together.
        for (int k = 0; k <= (m - 1) / 2; ++k)
        {
            // The samples are real, so the conjugate of bin M-1-k carries the same even part as
            // bin k and the negated odd part; half the sum and half the difference separate them.
            const int kk = m - 1 - k;
            const float zr = bRe[(size_t) k], zi = bIm[(size_t) k];
            const float yr = bRe[(size_t) kk], yi = bIm[(size_t) kk];

            {
                const float sr = 0.5f * (zr + yr), si = 0.5f * (zi - yi);
                const float dr = 0.5f * (zr - yr), di = 0.5f * (zi + yi);
                const float wr = tRe[(size_t) k], wi = tIm[(size_t) k];
                bandRe[k] = sr + (wr * dr - wi * di);
                bandIm[k] = si + (wr * di + wi * dr);
            }
            // With an odd m the middle band is its own partner and is already done: m = 3 pairs 0
            // with 2 and leaves 1 alone.
            if (kk != k)
            {
                const float sr = 0.5f * (yr + zr), si = 0.5f * (yi - zi);
                const float dr = 0.5f * (yr - zr), di = 0.5f * (yi + zi);
                const float wr = tRe[(size_t) kk], wi = tIm[(size_t) kk];
                bandRe[kk] = sr + (wr * dr - wi * di);
                bandIm[kk] = si + (wr * di + wi * dr);
            }
        }
    }
}

void OddFrequencyTransform::inverseStep (int step, const float* bandRe, const float* bandIm, float* time) noexcept
{
    const int last = fft.numSteps() + 1;
    if (n == 0 || step < 0 || step > last)
        return;

    if (step == 0)
    {
        // 2·Z[k] = (X[k] + C) + conj(t[k])·(X[k] − C), C = conj(X[M−1−k]).
        for (int k = 0; k < m; ++k)
        {
            const int kk = m - 1 - k;
            const float xr = bandRe[k], xi = bandIm[k];
            const float cr = bandRe[kk], ci = -bandIm[kk];
            const float dr = xr - cr, di = xi - ci;
            const float wr = tRe[(size_t) k], wi = -tIm[(size_t) k];
            // The halves are left out here, which doubles Z. Together with the factor M from the
            // inner inverse this makes the overall gain 2·M = N.
            aRe[(size_t) k] = (xr + cr) + (wr * dr - wi * di);
            aIm[(size_t) k] = (xi + ci) + (wr * di + wi * dr);
        }
    }
    else if (step < last)
    {
        fft.runInverseStep (step - 1, aRe.data(), aIm.data(), bRe.data(), bIm.data());
    }
    else
    {
        // Undo the pre-rotation and unpack even samples from the real part, odd from the imaginary.
        for (int j = 0; j < m; ++j)
        {
            const float zr = bRe[(size_t) j], zi = bIm[(size_t) j];
            // u has magnitude 1, so multiplying by its conjugate removes the rotation without
            // changing the scale.
            const float wr = uRe[(size_t) j], wi = -uIm[(size_t) j];
            time[2 * j] = zr * wr - zi * wi;
            time[2 * j + 1] = zr * wi + zi * wr;
        }
    }
}

void OddFrequencyTransform::forward (const float* time, float* bandRe, float* bandIm) noexcept
{
    for (int s = 0; s < numSteps(); ++s)
        forwardStep (s, time, bandRe, bandIm);
}

void OddFrequencyTransform::inverse (const float* bandRe, const float* bandIm, float* time) noexcept
{
    for (int s = 0; s < numSteps(); ++s)
        inverseStep (s, bandRe, bandIm, time);
}
} // namespace vant

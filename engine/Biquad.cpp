/*
 * Computes second-order filter coefficients for peaking, shelving, low-pass and high-pass
 * sections, and measures the gain of a finished section. Each design first makes its inputs
 * usable, then works in double precision and divides by a0, so the results assume a leading
 * denominator coefficient of 1. Peaking and shelf filters are returned as floats only; the pass
 * filters also come in double. The functions share no state, and bad rates, frequencies, Q values
 * or gains are replaced or clamped instead of reported.
 */
#include "engine/Biquad.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace vant
{
namespace
{
constexpr double pi = 3.14159265358979323846;

// A rate that is NaN, infinite or not above 1 becomes 48000, so the divisions by it stay finite.
double safeRate (double fs) noexcept { return std::isfinite (fs) && fs > 1.0 ? fs : 48000.0; }

// Angular frequency of f at fs, with f kept below Nyquist.
double omega (double fs, double f) noexcept
{
    fs = safeRate (fs);
    if (! std::isfinite (f))
        f = 1000.0;
    // At 48 kHz a request for 30000 Hz becomes 23520 Hz. The angle stays strictly between 0 and
    // pi, so its sine is positive and a0 cannot reach zero.
    f = std::clamp (f, 1.0e-3, 0.49 * fs);
    return 2.0 * pi * f / fs;
}

// Q is a divisor in alpha, so zero, negative and tiny values fall back to 0.707.
double safeQ (double q) noexcept { return std::isfinite (q) && q > 1.0e-3 ? q : 0.707; }
double safeDb (double dB) noexcept { return std::isfinite (dB) ? std::clamp (dB, -120.0, 120.0) : 0.0; }

// Divides while still in double, so each coefficient is rounded to float just once.
BiquadCoefficients normalised (double b0, double b1, double b2, double a0, double a1, double a2) noexcept
{
    BiquadCoefficients c;
    c.b0 = (float) (b0 / a0);
    c.b1 = (float) (b1 / a0);
    c.b2 = (float) (b2 / a0);
    c.a1 = (float) (a1 / a0);
    c.a2 = (float) (a2 / a0);
    return c;
}

BiquadCoefficients rounded (const BiquadCoefficientsDouble& d) noexcept
{
    BiquadCoefficients c;
    c.b0 = (float) d.b0;
    c.b1 = (float) d.b1;
    c.b2 = (float) d.b2;
    c.a1 = (float) d.a1;
    c.a2 = (float) d.a2;
    return c;
}

// 2 sqrt(A) alpha for a shelf slope of 0.9.
double shelfTerm (double A, double w) noexcept
{
    // The constant is 1 / 0.9 - 1. At 0 dB, A is 1 and the result is sqrt(2.222) sin(w), about
    // 1.49 sin(w).
    return std::sqrt (A * ((A + 1.0 / A) * 0.11111111111111116 + 2.0)) * std::sin (w);
}
} // namespace

BiquadCoefficients peakingBiquad (double fs, double f, double q, double dB) noexcept
{
    const double w = omega (fs, f);
    // Dividing by 40 makes A the square root of the linear gain. The centre gain is A squared: +12
    // dB gives A of about 2 and a gain of about 4. At 0 dB numerator and denominator are equal and
    // the filter is flat.
    const double A = std::pow (10.0, safeDb (dB) / 40.0);
    const double alpha = std::sin (w) / (2.0 * safeQ (q));
    const double cw = std::cos (w);
    return normalised (1.0 + alpha * A, -2.0 * cw, 1.0 - alpha * A, 1.0 + alpha / A, -2.0 * cw, 1.0 - alpha / A);
}

// The gain is 1 at 0 Hz and A squared, the full dB, at Nyquist.
BiquadCoefficients highShelfBiquad (double fs, double f, double dB) noexcept
{
    const double w = omega (fs, f);
    const double A = std::pow (10.0, safeDb (dB) / 40.0);
    const double cw = std::cos (w);
    const double t = shelfTerm (A, w);
    return normalised (A * ((A + 1.0) + (A - 1.0) * cw + t),
                       -2.0 * A * ((A - 1.0) + (A + 1.0) * cw),
                       A * ((A + 1.0) + (A - 1.0) * cw - t),
                       (A + 1.0) - (A - 1.0) * cw + t,
                       2.0 * ((A - 1.0) - (A + 1.0) * cw),
                       (A + 1.0) - (A - 1.0) * cw - t);
}

// The high shelf with the sign of each cosine term turned round: the full dB at 0 Hz and a gain of
// 1 at Nyquist.
BiquadCoefficients lowShelfBiquad (double fs, double f, double dB) noexcept
{
    const double w = omega (fs, f);
    const double A = std::pow (10.0, safeDb (dB) / 40.0);
    const double cw = std::cos (w);
    const double t = shelfTerm (A, w);
    return normalised (A * ((A + 1.0) - (A - 1.0) * cw + t),
                       2.0 * A * ((A - 1.0) - (A + 1.0) * cw),
                       A * ((A + 1.0) - (A - 1.0) * cw - t),
                       (A + 1.0) + (A - 1.0) * cw + t,
                       -2.0 * ((A - 1.0) + (A + 1.0) * cw),
                       (A + 1.0) + (A - 1.0) * cw - t);
}

// Gain is 1 at 0 Hz and 0 at Nyquist. Double matters at low cutoffs, where 1 - cos(w) is tiny:
// about 3.4e-6 for 20 Hz at 48 kHz.
BiquadCoefficientsDouble lowPassCoefficients (double fs, double f, double q) noexcept
{
    const double w = omega (fs, f);
    const double alpha = std::sin (w) / (2.0 * safeQ (q));
    const double cw = std::cos (w), a0 = 1.0 + alpha;
    return { (1.0 - cw) / 2.0 / a0, (1.0 - cw) / a0, (1.0 - cw) / 2.0 / a0, -2.0 * cw / a0, (1.0 - alpha) / a0 };
}

BiquadCoefficientsDouble highPassCoefficients (double fs, double f, double q) noexcept
{
    const double w = omega (fs, f);
    const double alpha = std::sin (w) / (2.0 * safeQ (q));
    // a0 = 1 + alpha, as for the low-pass: without it the section has the wrong gain everywhere.
    const double cw = std::cos (w), a0 = 1.0 + alpha;
    return { (1.0 + cw) / 2.0 / a0, -(1.0 + cw) / a0, (1.0 + cw) / 2.0 / a0, -2.0 * cw / a0, (1.0 - alpha) / a0 };
}

// At the cutoff the gain equals Q, so 0.707 puts it 3 dB down.
BiquadCoefficients lowPassBiquad (double fs, double f) noexcept { return rounded (lowPassCoefficients (fs, f, 0.707)); }

BiquadCoefficients highPassBiquad (double fs, double f, double q) noexcept
{
    return rounded (highPassCoefficients (fs, f, q));
}

// Evaluates the transfer function on the unit circle from the rounded float coefficients, so
// rounding shows in the result. Unlike in the designs, f is not clamped. Where the numerator
// vanishes, as for a high-pass at 0 Hz, the result is minus infinity.
double biquadGainDb (const BiquadCoefficients& c, double fs, double f) noexcept
{
    const double w = 2.0 * pi * f / safeRate (fs);
    const std::complex<double> z1 = std::polar (1.0, -w), z2 = std::polar (1.0, -2.0 * w);
    const auto num = (double) c.b0 + (double) c.b1 * z1 + (double) c.b2 * z2;
    const auto den = 1.0 + (double) c.a1 * z1 + (double) c.a2 * z2;
    return 20.0 * std::log10 (std::abs (num) / std::abs (den));
}
} // namespace vant

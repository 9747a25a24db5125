#pragma once

// One second-order filter section in transposed direct form II, and the coefficient builders every
// effect uses (analog-prototype formulas of the usual audio EQ cookbook). Coefficients are worked
// out in double and stored as float, normalised by a0.

namespace vant
{
struct BiquadCoefficients
{
    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f; // identity by default
};

class Biquad
{
public:
    // Replaces the coefficients and keeps the states, so a filter can be retuned while it runs.
    void setCoefficients (const BiquadCoefficients& c) noexcept { k = c; }
    const BiquadCoefficients& coefficients() const noexcept { return k; }

    void reset() noexcept { s1 = s2 = 0.0f; }

    // The two states, for code that runs several sections side by side in vector lanes.
    float state1() const noexcept { return s1; }
    float state2() const noexcept { return s2; }
    void setState (float a, float b) noexcept { s1 = a, s2 = b; }

    // True when process returns its input unchanged, bit for bit: unit gain with the feedback and
    // feed-forward terms equal (a 0 dB peak or shelf) and both states 0, which they then stay.
    bool isIdentityAtRest() const noexcept
    {
        return k.b0 == 1.0f && k.b1 == k.a1 && k.b2 == k.a2 && s1 == 0.0f && s2 == 0.0f;
    }

    float process (float x) noexcept
    {
        const float y = k.b0 * x + s1;
        s1 = k.b1 * x - k.a1 * y + s2;
        s2 = k.b2 * x - k.a2 * y;
        return y;
    }

private:
    BiquadCoefficients k;
    float s1 = 0.0f, s2 = 0.0f;
};

// Frequencies are limited to (0, 0.49 fs]: above Nyquist the formulas give an unstable section.
// Gains in dB; a gain, Q or frequency that is not a finite number falls back to 0 dB, 0.707 and
// 1000 Hz. Every builder's result is finite for any input.
BiquadCoefficients peakingBiquad (double fs, double f, double q, double dB) noexcept;
BiquadCoefficients highShelfBiquad (double fs, double f, double dB) noexcept; // shelf slope 0.9
BiquadCoefficients lowShelfBiquad (double fs, double f, double dB) noexcept;  // shelf slope 0.9
BiquadCoefficients lowPassBiquad (double fs, double f) noexcept;              // Q 0.707
BiquadCoefficients highPassBiquad (double fs, double f, double q) noexcept;

// The low- and high-pass coefficients as worked out, before they are stored as float, for a section
// that runs in double (a detector that reads shares far below float's resolution). The float builders
// above are these, rounded.
struct BiquadCoefficientsDouble
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
};
BiquadCoefficientsDouble lowPassCoefficients (double fs, double f, double q) noexcept;
BiquadCoefficientsDouble highPassCoefficients (double fs, double f, double q) noexcept;

// Magnitude in dB of the section at frequency f (for checks and tests, not for the audio thread).
double biquadGainDb (const BiquadCoefficients& c, double fs, double f) noexcept;
} // namespace vant

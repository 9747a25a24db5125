/*
 * Checks two Fourier transforms against slow double-precision sums taken straight from their
 * definitions, along with the Bessel function that comes with them. Both transforms follow one
 * pattern: setSize plans a length, forward fills separate real and imaginary arrays, and inverse
 * goes back without dividing by the length, so a round trip returns the input times N. Small sizes
 * are compared with the full sum, larger ones only by round trip. Inputs are pseudo-random with
 * fixed seeds, so a failure can be repeated.
 */
#include "core/MixedRadixFft.h"
#include "core/OddFrequencyTransform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <vector>

using namespace vant;

namespace
{
using cd = std::complex<double>;
constexpr double pi = 3.14159265358979323846;

std::vector<float> randomData (int count, unsigned seed)
{
    std::mt19937 gen (seed);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    std::vector<float> v ((size_t) count);
    for (auto& x : v)
        x = dist (gen);
    return v;
}

} // namespace

// Every radix path (pure power of two of both parities, 3, 5, the generic path) against a naive DFT.
TEST (MixedRadixFft, MatchesNaiveDftForEachRadix)
{
    // The odd part left after the factors of two picks the path: 48 leaves 3, 80 leaves 5, 28
    // leaves 7, 18 leaves 9. Size 1 is the trivial case, where output equals input.
    for (int size : { 1, 2, 4, 8, 16, 32, 6, 12, 24, 48, 10, 20, 40, 80, 14, 28, 9, 18, 3, 5, 7 })
    {
        SCOPED_TRACE (size);
        MixedRadixFft fft;
        fft.setSize (size);
        const auto re = randomData (size, 1u + (unsigned) size);
        // A different seed from the real part's, since equal parts would hide a mix-up of the two.
        const auto im = randomData (size, 100u + (unsigned) size);
        std::vector<float> outRe ((size_t) size), outIm ((size_t) size);
        std::vector<float> backRe ((size_t) size), backIm ((size_t) size);
        fft.forward (re.data(), im.data(), outRe.data(), outIm.data());

        for (int k = 0; k < size; ++k)
        {
            cd sum = 0;
            for (int j = 0; j < size; ++j)
                sum += cd (re[(size_t) j], im[(size_t) j]) * std::polar (1.0, -2.0 * pi * j * k / size);
            // The sum has as many terms as the size, so the tolerance grows with it: 0.0048 at
            // size 48.
            EXPECT_NEAR (outRe[(size_t) k], sum.real(), 1e-4 * size);
            EXPECT_NEAR (outIm[(size_t) k], sum.imag(), 1e-4 * size);
        }

        fft.inverse (outRe.data(), outIm.data(), backRe.data(), backIm.data());
        for (int j = 0; j < size; ++j)
        {
            EXPECT_NEAR (backRe[(size_t) j], size * re[(size_t) j], 1e-4 * size);
            EXPECT_NEAR (backIm[(size_t) j], size * im[(size_t) j], 1e-4 * size);
        }
    }
}

// 3072 splits into 1024 · 3 and 2560 into 512 · 5. One object is replanned throughout, so nothing
// of the previous size may linger: 1024 needs a single step after 3072 needed six, and size 0 must
// leave none.
TEST (MixedRadixFft, SplitsSizesIntoPowerOfTwoAndOuterFactor)
{
    MixedRadixFft fft;
    fft.setSize (3072);
    EXPECT_EQ (fft.innerSize(), 1024);
    EXPECT_EQ (fft.outerSize(), 3);
    EXPECT_EQ (fft.numSteps(), 3 + 3);
    fft.setSize (1024);
    EXPECT_EQ (fft.numSteps(), 1);
    fft.setSize (2560);
    EXPECT_EQ (fft.outerSize(), 5);
    fft.setSize (0);
    EXPECT_EQ (fft.numSteps(), 0);
}

TEST (OddFrequencyTransform, ImpulsesGiveTheHalfBinPhases)
{
    OddFrequencyTransform t;
    t.setSize (8);
    // Stops the test here on a mismatch, because the arrays below hold exactly four bands.
    ASSERT_EQ (t.numBands(), 4);
    std::vector<float> x (8, 0.0f), re (4), im (4);
    x[0] = 1.0f;
    t.forward (x.data(), re.data(), im.data());
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_NEAR (re[(size_t) k], 1.0, 1e-6);
        EXPECT_NEAR (im[(size_t) k], 0.0, 1e-6);
    }
    // Without clearing the first impulse each band would read 1 + w instead of w.
    x[0] = 0.0f;
    x[1] = 1.0f;
    t.forward (x.data(), re.data(), im.data());
    for (int k = 0; k < 4; ++k)
    {
        // Band k sits at k + ½ bins, so band 0 turns by -π/8 per sample and gives about 0.924 -
        // 0.383i.
        const auto w = std::polar (1.0, -2.0 * pi * (k + 0.5) / 8.0);
        EXPECT_NEAR (re[(size_t) k], w.real(), 1e-6);
        EXPECT_NEAR (im[(size_t) k], w.imag(), 1e-6);
    }
}

// Small sizes of every radix the frame can ask for, against the defining sum and its inverse.
TEST (OddFrequencyTransform, MatchesNaiveTransformOnSmallSizes)
{
    for (int n : { 8, 16, 32, 12, 24, 48, 20, 40, 80, 64 })
    {
        SCOPED_TRACE (n);
        OddFrequencyTransform t;
        t.setSize (n);
        const auto x = randomData (n, 7u + (unsigned) n);
        // Real input makes band N - 1 - k the conjugate of band k, so N/2 bands hold everything.
        std::vector<float> re ((size_t) n / 2), im ((size_t) n / 2), back ((size_t) n);
        t.forward (x.data(), re.data(), im.data());
        for (int k = 0; k < n / 2; ++k)
        {
            cd sum = 0;
            for (int j = 0; j < n; ++j)
                sum += (double) x[(size_t) j] * std::polar (1.0, -2.0 * pi * (k + 0.5) * j / n);
            EXPECT_NEAR (re[(size_t) k], sum.real(), 1e-4 * n);
            EXPECT_NEAR (im[(size_t) k], sum.imag(), 1e-4 * n);
        }

        // The inverse of arbitrary bands is 2·Re Σ X[k]·e^(+2πi(k + ½)n/N).
        const auto br = randomData (n / 2, 11u + (unsigned) n);
        // Bands drawn at random, not taken from forward, keep matching errors in the two
        // directions from cancelling out.
        const auto bi = randomData (n / 2, 13u + (unsigned) n);
        t.inverse (br.data(), bi.data(), back.data());
        for (int j = 0; j < n; ++j)
        {
            cd sum = 0;
            for (int k = 0; k < n / 2; ++k)
                sum += cd (br[(size_t) k], bi[(size_t) k]) * std::polar (1.0, 2.0 * pi * (k + 0.5) * j / n);
            EXPECT_NEAR (back[(size_t) j], 2.0 * sum.real(), 1e-4 * n);
        }
    }
}

// The sizes the time-stretch uses at 48, 96 and 192 kHz (and 44.1 kHz, which also gives 6144).
TEST (OddFrequencyTransform, ForwardThenInverseScalesByN)
{
    for (int n : { 6144, 12288, 24576 })
    {
        SCOPED_TRACE (n);
        OddFrequencyTransform t;
        t.setSize (n);
        const auto x = randomData (n, (unsigned) n);
        std::vector<float> re ((size_t) n / 2), im ((size_t) n / 2), back ((size_t) n);
        t.forward (x.data(), re.data(), im.data());
        t.inverse (re.data(), im.data(), back.data());
        double worst = 0;
        for (int j = 0; j < n; ++j)
            worst = std::max (worst, std::abs (back[(size_t) j] / (double) n - x[(size_t) j]));
        EXPECT_LT (worst, 2e-5);
    }
}

// No band lies at zero frequency, so a constant leaks into all of them. Band 0 has magnitude 1 /
// sin(π/128), about 40.7, hence energy near 1660 out of a total of 64 · 64 / 2 = 2048, a share of
// about 0.81.
TEST (OddFrequencyTransform, ConstantBlockHasMostEnergyInBandZero)
{
    OddFrequencyTransform t;
    t.setSize (64);
    std::vector<float> x (64, 1.0f), re (32), im (32);
    t.forward (x.data(), re.data(), im.data());
    double total = 0, first = re[0] * re[0] + im[0] * im[0];
    for (int k = 0; k < 32; ++k)
        total += re[(size_t) k] * re[(size_t) k] + im[(size_t) k] * im[(size_t) k];
    EXPECT_GT (first / total, 0.5);
}

TEST (BesselI0, MatchesKnownValues)
{
    // At zero only the series' leading 1 remains, so this value must be exact to rounding, while
    // the others allow for an approximation.
    EXPECT_DOUBLE_EQ (besselI0 (0.0), 1.0);
    EXPECT_NEAR (besselI0 (1.0), 1.2660658777520084, 1e-4);
    EXPECT_NEAR (besselI0 (5.0), 27.239871823604442, 1e-3);
}

/*
 * Checks the engine's filters against gains worked out from theory instead of recorded output.
 * Coefficients are evaluated by formula with biquadGainDb and also by running a signal through
 * process(), so a wrong coefficient and a wrong recursion can be told apart. The equalisers, the
 * saturator and the level matcher are then driven as whole units, and the same builders supply the
 * expected gain where sections overlap. Order matters in the ToneStackEq tests: gains set before
 * prepare apply from the first sample, while gains set afterwards glide.
 */
#include "engine/Biquad.h"
#include "engine/GraphicEq.h"
#include "engine/ToneStackEq.h"
#include "tests/engine/SignalProbe.h"

#include <gtest/gtest.h>

#include <functional>

using namespace vant;
using vant::test::measuredGainDb;
using vant::test::testRates;

namespace
{
struct FilterCase
{
    const char* name;
    // Takes the sample rate because coefficients hold for one rate only, so each row is built anew
    // for every rate tested.
    std::function<BiquadCoefficients (double fs)> build;
    double probeHz;
    // For example 20 log10(0.707) = -3.01 and 20 log10(0.5) = -6.02. The low-pass row passes no Q,
    // so its -3.01 also pins the builder's default to about 0.707.
    double expectedDb;
};

// Expected gains from theory: a peak reaches its gain at f0, a shelf half its gain at f0, and a
// low- or high-pass 20 log10(Q) at its corner.
const FilterCase filterCases[] = {
    { "peak +9 dB at 1 kHz", [] (double fs) { return peakingBiquad (fs, 1000.0, 1.4, 9.0); }, 1000.0, 9.0 },
    { "peak -12 dB at 650 Hz", [] (double fs) { return peakingBiquad (fs, 650.0, 0.7, -12.0); }, 650.0, -12.0 },
    { "high shelf +12 dB at 2600 Hz", [] (double fs) { return highShelfBiquad (fs, 2600.0, 12.0); }, 2600.0, 6.0 },
    { "high shelf -8 dB at 1500 Hz", [] (double fs) { return highShelfBiquad (fs, 1500.0, -8.0); }, 1500.0, -4.0 },
    { "low shelf +12 dB at 120 Hz", [] (double fs) { return lowShelfBiquad (fs, 120.0, 12.0); }, 120.0, 6.0 },
    { "low shelf -6 dB at 120 Hz", [] (double fs) { return lowShelfBiquad (fs, 120.0, -6.0); }, 120.0, -3.0 },
    { "low-pass corner 3200 Hz", [] (double fs) { return lowPassBiquad (fs, 3200.0); }, 3200.0, -3.01 },
    { "high-pass corner 180 Hz, Q 0.707", [] (double fs) { return highPassBiquad (fs, 180.0, 0.707); }, 180.0, -3.01 },
    { "high-pass corner 38 Hz, Q 0.5", [] (double fs) { return highPassBiquad (fs, 38.0, 0.5); }, 38.0, -6.02 },
};
} // namespace

TEST (Biquad, EachBuilderHasItsTheoreticalGainAtItsCentreOrCorner)
{
    for (const auto& c : filterCases)
        for (double fs : testRates)
        {
            SCOPED_TRACE (std::string (c.name) + " at " + std::to_string ((int) fs) + " Hz");
            const auto k = c.build (fs);
            // This compares formula with formula, so it can be tighter than the measured check
            // below, which allows 0.05 dB.
            EXPECT_NEAR (biquadGainDb (k, fs, c.probeHz), c.expectedDb, 0.02);

            // A fresh filter for each case keeps the ringing of the previous one out of the
            // measurement.
            Biquad filter;
            filter.setCoefficients (k);
            // Only the 38 Hz row gets the longer value, because a low corner takes longer to ring
            // out before its level can be read.
            const double settle = c.probeHz < 100.0 ? 1.0 : 0.3;
            EXPECT_NEAR (measuredGainDb ([&] (float x) { return filter.process (x); }, fs, c.probeHz, settle),
                         c.expectedDb, 0.05);
        }
}

TEST (Biquad, PassBandsAreUnityAndHighPassHasUnityGainWellAboveItsCorner)
{
    for (double fs : testRates)
    {
        // 20 Hz lies 160 times below the corner, so the low-pass has no measurable effect left
        // there.
        EXPECT_NEAR (biquadGainDb (lowPassBiquad (fs, 3200.0), fs, 20.0), 0.0, 0.01);
        EXPECT_NEAR (biquadGainDb (highPassBiquad (fs, 180.0, 0.707), fs, 10000.0), 0.0, 0.01);
        // A shelf only approaches its full gain, so even far past the corner the tolerance is 0.3
        // dB and not 0.01 dB.
        EXPECT_NEAR (biquadGainDb (highShelfBiquad (fs, 2600.0, 12.0), fs, 20000.0), 12.0, 0.3);
        EXPECT_NEAR (biquadGainDb (lowShelfBiquad (fs, 120.0, 12.0), fs, 10.0), 12.0, 0.3);
    }
}

// At 16 kHz the Nyquist limit is 8 kHz, so the first three frequencies lie above it. The other two
// sections get NaN or infinite arguments at an ordinary rate. The builders' results go straight
// into the filter, so they must be usable as returned.
TEST (Biquad, FrequenciesAboveNyquistAndBadValuesStillGiveAStableSection)
{
    // A 10 kHz low-pass at a 16 kHz device rate would otherwise put a pole outside the unit circle.
    for (const auto& k : { lowPassBiquad (16000.0, 10000.0), highPassBiquad (16000.0, 12000.0, 0.707),
                           peakingBiquad (16000.0, 9165.0, 0.9, -0.57), peakingBiquad (48000.0, NAN, NAN, NAN),
                           highShelfBiquad (48000.0, 2600.0, INFINITY) })
    {
        Biquad f;
        f.setCoefficients (k);
        // Keeps the last output of an impulse response. A stable section has decayed to almost
        // nothing after 48000 samples, while a pole on or outside the unit circle would still ring
        // or grow.
        float y = 0.0f;
        for (int n = 0; n < 48000; ++n)
            y = f.process (n == 0 ? 1.0f : 0.0f);
        EXPECT_TRUE (std::isfinite (y));
        EXPECT_LT (std::abs (y), 1.0e-3f);
        // a2 is the product of the two poles, so a magnitude of 1 or more would mean that at least
        // one pole is not inside the unit circle.
        EXPECT_LT (std::abs (k.a2), 1.0f);
    }
}

TEST (ToneStackEq, FlatAndUncorrectedIsTheIdentity)
{
    for (double fs : testRates)
    {
        ToneStackEq eq;
        // Correction is on by default and shapes the sound even with flat controls, so the
        // identity holds only with it switched off.
        eq.setCorrection (false);
        eq.setGains (0.0f, 0.0f, 0.0f, 0.0f);
        eq.prepare (fs);
        for (int n = 0; n < 2000; ++n)
        {
            // The spike adds all frequencies at once and takes the input above full scale, to
            // about 0.34 + 1 = 1.34 at n = 10, so clipping would show as well.
            const float x = std::sin (0.05f * (float) n) * 0.7f + (n == 10 ? 1.0f : 0.0f);
            ASSERT_EQ (eq.process (x), x) << "sample " << n << " at " << fs;
        }
    }
}

TEST (ToneStackEq, ControlsAndCorrectionShapeTheResponseAsDesigned)
{
    for (double fs : testRates)
    {
        // Filters in series multiply their gains, so their decibel values add up in the theory
        // below.
        ToneStackEq eq;
        eq.setCorrection (false);
        eq.setGains (12.0f, -6.0f, 6.0f, 4.0f);
        eq.prepare (fs);
        // At 650 Hz the mid peak gives its full -6 dB; the shelves add only their skirts, so compare
        // against the product of the four sections from theory.
        const double theory = biquadGainDb (lowShelfBiquad (fs, 120.0, 12.0), fs, 650.0)
                            + biquadGainDb (peakingBiquad (fs, 650.0, 0.7, -6.0), fs, 650.0)
                            + biquadGainDb (highShelfBiquad (fs, 2600.0, 6.0), fs, 650.0)
                            + biquadGainDb (peakingBiquad (fs, 4200.0, 0.8, 4.0), fs, 650.0);
        EXPECT_NEAR (measuredGainDb ([&] (float x) { return eq.process (x); }, fs, 650.0), theory, 0.05);

        ToneStackEq corrected;
        corrected.prepare (fs); // correction on, flat controls: the 707 Hz voicing band lifts
        EXPECT_GT (measuredGainDb ([&] (float x) { return corrected.process (x); }, fs, 707.0), 1.0);
        // The same voicing cuts at 84 Hz, so this pair of checks catches a correction that merely
        // raises the overall level.
        EXPECT_LT (measuredGainDb ([&] (float x) { return corrected.process (x); }, fs, 84.0, 1.0), -1.5);
    }
}

TEST (ToneStackEq, AGainChangeGlidesOver20msAndThenMatchesTheTargetExactly)
{
    for (double fs : testRates)
    {
        ToneStackEq moving, target;
        moving.setCorrection (false);
        target.setCorrection (false);
        moving.prepare (fs);
        target.setGains (12.0f, 0.0f, 0.0f, 0.0f);
        target.prepare (fs);

        moving.setGains (12.0f, 0.0f, 0.0f, 0.0f);
        // At 48 kHz this is 960 samples, so the first loop stops at 940. Feeding silence advances
        // the glide without putting signal into the filter memory.
        const int rampEnd = (int) std::floor (fs * 0.02);
        // Shortly before the 20 ms are up the coefficients are still short of the target.
        for (int n = 0; n < rampEnd - 20; ++n)
            moving.process (0.0f);
        // Copies are probed so that moving keeps its place in the glide. The reset must clear
        // filter memory without finishing the glide, or early would already match reference.
        ToneStackEq early = moving, reference = target;
        early.reset();
        reference.reset();
        float largestDifference = 0.0f;
        for (int n = 0; n < 200; ++n)
        {
            const float x = n == 0 ? 1.0f : 0.0f;
            largestDifference = std::max (largestDifference, std::abs (early.process (x) - reference.process (x)));
        }
        EXPECT_GT (largestDifference, 1.0e-4f);

        for (int n = rampEnd - 20; n < rampEnd; ++n)
            moving.process (0.0f);
        // Both start from empty memory, so bit-exact equality depends on the coefficients alone. A
        // glide that ended near the target through summed rounding errors would fail here.
        moving.reset();
        target.reset();
        for (int n = 0; n < 4000; ++n)
        {
            const float x = n == 0 ? 1.0f : 0.0f;
            ASSERT_EQ (moving.process (x), target.process (x)) << n;
        }
    }
}

TEST (GraphicEq, FlatWarmOffAtZeroLevelIsTheIdentity)
{
    for (double fs : testRates)
    {
        GraphicEq eq;
        eq.prepare (fs);
        eq.setParameters ({ 0, 0, 0, 0, 0, 0 }, 0.0f);
        eq.setWarm (0.0f);
        for (int n = 0; n < 4000; ++n)
        {
            const float x = std::sin (0.031f * (float) n) * 0.9f;
            ASSERT_EQ (eq.process (x), x) << n;
        }
    }
}

TEST (GraphicEq, EachBandReachesItsGainAtItsCentreAndLevelScales)
{
    const double centres[6] = { 100, 200, 400, 800, 1600, 3200 };
    for (double fs : testRates)
        for (int band = 0; band < 6; ++band)
        {
            // The braces zero all six gains, so only the band under test is raised: 9 - 6 = 3 dB
            // at its centre.
            std::array<float, 6> gains {};
            gains[(size_t) band] = 9.0f;
            GraphicEq eq;
            eq.setParameters (gains, -6.0f);
            eq.prepare (fs);
            // Neighbouring bands are flat, so the probe sees this band's +9 dB and the -6 dB level.
            EXPECT_NEAR (measuredGainDb ([&] (float x) { return eq.process (x); }, fs, centres[band]), 3.0, 0.05)
                << "band " << band << " at " << fs;
        }
}

// The saturator works from the difference between neighbouring samples, so equal samples would
// give 0 / 0 without a separate branch. Silence is the most common such run and must come out as
// exact zero.
TEST (WarmSaturator, SilenceStaysSilentAndEqualSamplesNeverDivideByZero)
{
    for (double fs : testRates)
    {
        GraphicEq eq;
        eq.prepare (fs);
        eq.setWarm (0.28f);
        for (int n = 0; n < 5000; ++n)
            ASSERT_EQ (eq.process (0.0f), 0.0f);

        // Long runs of one value take the midpoint branch: finite, and equal to x + a (f(x) - r).
        for (float v : { 0.5f, -0.9f, 1.0e-6f, 3.0f })
            for (int n = 0; n < 500; ++n)
                ASSERT_TRUE (std::isfinite (eq.process (v))) << v;
    }
    EXPECT_EQ (WarmSaturator::shape (0.0), 0.0);
    EXPECT_NEAR (WarmSaturator::shapeIntegral (0.0), 0.0, 1.0e-15);
    // The antiderivative is right: its difference quotient matches the residual.
    for (double v : { -2.0, -0.3, 0.0, 0.4, 1.5, 30.0 })
        EXPECT_NEAR ((WarmSaturator::shapeIntegral (v + 1.0e-6) - WarmSaturator::shapeIntegral (v - 1.0e-6)) / 2.0e-6,
                     WarmSaturator::shape (v), 1.0e-5)
            << v;
}

TEST (WarmSaturator, WarmAddsHarmonicsButKeepsTheLevelClose)
{
    GraphicEq eq;
    eq.prepare (48000.0);
    eq.setWarm (0.28f);
    std::vector<float> out;
    for (int n = 0; n < 48000; ++n)
        out.push_back (eq.process (0.8f * std::sin (2.0f * 3.14159265f * 220.0f * (float) n / 48000.0f)));
    // Not the identity, but within a dB of the input.
    double diff = 0.0, in = 0.0;
    // The first half second is skipped to leave out the start. The remaining 24000 samples hold
    // exactly 110 cycles of 220 Hz, so no partial cycle skews the sums.
    for (int n = 24000; n < 48000; ++n)
    {
        const double x = 0.8 * std::sin (2.0 * vant::test::pi * 220.0 * n / 48000.0);
        diff += (out[(size_t) n] - x) * (out[(size_t) n] - x);
        in += x * x;
    }
    // The energy of the difference must exceed 1e-5 of the input's, which is 50 dB below it. A
    // bypassed saturator would give almost zero.
    EXPECT_GT (diff / in, 1.0e-5);
    // A sine of amplitude 0.8 has an RMS of about 0.566, and 12 percent of that is roughly 1 dB.
    EXPECT_NEAR (vant::test::rms (out, 24000, 48000), 0.8 / std::sqrt (2.0), 0.8 / std::sqrt (2.0) * 0.12);
}

TEST (LevelMatcher, BothSumsGetTheSameKWeighting)
{
    for (double fs : testRates)
    {
        // -6.02 dB at the 38 Hz corner of the Q 0.5 high-pass (plus the shelf's small skirt there),
        // +4 dB far above the 1500 Hz shelf, and the reference sum weighted exactly like the main sum.
        const double shelfAt38 = biquadGainDb (highShelfBiquad (fs, 1500.0, 4.0), fs, 38.0);
        // This is the high-pass section's gain at 1500 Hz, almost 0 dB. It is added below to the
        // shelf's half gain of 2 dB.
        const double shelfAt1500 = biquadGainDb (highPassBiquad (fs, 38.0, 0.5), fs, 1500.0);
        LevelMatcher m;
        m.prepare (fs);
        EXPECT_NEAR (measuredGainDb ([&] (float x) { return m.weightMain (x); }, fs, 38.0, 1.0), -6.02 + shelfAt38, 0.05);
        // Main and reference are compared with each other in level matching, so a weighting that
        // differed between them would bias the result.
        EXPECT_NEAR (measuredGainDb ([&] (float x) { return m.weightReference (x); }, fs, 38.0, 1.0), -6.02 + shelfAt38, 0.05);
        EXPECT_NEAR (measuredGainDb ([&] (float x) { return m.weightMain (x); }, fs, 1500.0), 2.0 + shelfAt1500, 0.05);
        EXPECT_NEAR (measuredGainDb ([&] (float x) { return m.weightMain (x); }, fs, 15000.0), 4.0, 0.3);
    }
}

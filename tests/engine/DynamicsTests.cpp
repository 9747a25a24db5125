/*
 * Feeds the gate and the compressor synthetic signals one sample at a time and compares their gain
 * with figures worked out by hand. The gate takes an input and a separate key: with a constant 1
 * as input, the value it returns is the gain itself. Its tests share a helper that applies the
 * settings and then resets, while the compressor tests set their controls before prepare and read
 * the gain once it has settled.
 */
#include "engine/Compressor.h"
#include "engine/NoiseGate.h"
#include "tests/engine/SignalProbe.h"

#include <gtest/gtest.h>

using namespace vant;
using vant::test::testRates;

namespace
{
float sine (double fs, double hz, int n, float amplitude)
{
    return amplitude * (float) std::sin (2.0 * vant::test::pi * hz * n / fs);
}

// The threshold setter takes a linear level and the floor setter takes decibels: -40 dB goes in as
// 10^(-40/20) = 0.01, but a floor of -60 dB as -60.
NoiseGate preparedGate (double fs, float thresholdDb, float releaseMs, float floorDb)
{
    NoiseGate g;
    g.prepare (fs);
    g.setThreshold (std::pow (10.0f, thresholdDb / 20.0f));
    g.setRelease (releaseMs);
    g.setFloor (floorDb);
    g.reset(); // settings take effect at once instead of over 20 ms
    return g;
}
} // namespace

TEST (NoiseGate, StaysOpenWithin3dBBelowTheThresholdButDoesNotOpenThere)
{
    for (double fs : testRates)
    {
        // Threshold -40 dB (0.01); a 1 kHz tone at 0.0085 sits 1.4 dB below it, above the -3 dB line.
        auto opened = preparedGate (fs, -40.0f, 200.0f, -60.0f);
        // A twin that never hears the loud burst: on the same faint key it stays shut, which shows
        // that the band below the threshold keeps a gate open but cannot open one.
        auto closed = preparedGate (fs, -40.0f, 200.0f, -60.0f);
        for (int n = 0; n < (int) (fs * 0.1); ++n)
            opened.process (1.0f, sine (fs, 1000.0, n, 0.05f));
        ASSERT_TRUE (opened.isOpen());
        for (int n = 0; n < (int) (fs * 0.3); ++n)
        {
            const float key = sine (fs, 1000.0, n, 0.0085f);
            opened.process (1.0f, key);
            closed.process (1.0f, key);
            ASSERT_TRUE (opened.isOpen()) << n;
            ASSERT_EQ (opened.currentGain(), 1.0f) << n;
        }
        EXPECT_FALSE (closed.isOpen());
    }
}

TEST (NoiseGate, HoldsFor5msAfterTheKeyFallsBelowTheHysteresisLineThenReleasesToTheFloor)
{
    for (double fs : testRates)
    {
        const float floorDb = -50.0f, releaseMs = 100.0f;
        auto gate = preparedGate (fs, -40.0f, releaseMs, floorDb);
        const float floor = std::pow (10.0f, floorDb / 20.0f);
        const int burst = (int) (fs * 0.2);
        for (int n = 0; n < burst; ++n)
            gate.process (1.0f, sine (fs, 440.0, n, 0.3f));
        ASSERT_EQ (gate.currentGain(), 1.0f);

        // 0.7079458 is 10^(-3/20), so a threshold of 0.01 puts the line at about 0.00708.
        const float hysteresisLine = gate.thresholdTarget() * 0.7079458f;
        int belowLine = -1, closedAt = -1, atFloor = -1;
        float lowestGain = 1.0f;
        for (int n = 0; n < (int) fs; ++n)
        {
            const float out = gate.process (1.0f, 0.0f);
            lowestGain = std::min (lowestGain, gate.currentGain());
            if (belowLine < 0 && gate.envelopeLevel() < hysteresisLine)
                belowLine = n;
            if (closedAt < 0 && ! gate.isOpen())
                closedAt = n;
            if (closedAt < 0)
            {
                ASSERT_EQ (out, 1.0f) << "the gate must stay fully open until the hold ends";
            }
            if (atFloor < 0 && gate.currentGain() <= floor * 2.0f)
                atFloor = n;
        }
        ASSERT_GE (belowLine, 0);
        // Whole samples only: 220.5 at 44100 Hz counts as 220, and the check allows one sample
        // either way.
        const int hold = (int) std::floor (fs * 0.005);
        EXPECT_NEAR (closedAt - belowLine, hold, 1) << fs;
        // The release falls 60 dB per release time, so from 1 to 6 dB above a -50 dB floor takes at
        // least 44/60 of it; the key's envelope lags behind it by some tens of ms at most.
        ASSERT_GE (atFloor, 0);
        const double fallSeconds = (atFloor - closedAt) / fs;
        // With a 100 ms release the bounds are 100 * 44/60 * 0.95 = 69.7 ms and 100 + 50 = 150 ms.
        EXPECT_GT (fallSeconds, releaseMs * 0.001 * 44.0 / 60.0 * 0.95) << fs;
        EXPECT_LT (fallSeconds, releaseMs * 0.001 + 0.05) << fs;
        EXPECT_GE (lowestGain, floor * 0.9999f);
    }
}

TEST (NoiseGate, AFloorOf0dBMakesTheGateTransparent)
{
    auto gate = preparedGate (48000.0, -20.0f, 20.0f, 0.0f);
    for (int n = 0; n < 48000; ++n)
    {
        const float x = sine (48000.0, 50.0, n, n < 10000 ? 0.5f : 1.0e-4f);
        ASSERT_EQ (gate.process (x, x), x);
    }
}

TEST (Compressor, AStepSettlesToTheStaticCurveQuickly)
{
    struct Case
    {
        // Worked from the curve: 0 dB is 8 dB over a -8 dB threshold, and at 4:1 only 2 dB of that
        // remains, so the gain is -6 dB. The -30 dB step lies under its -14 dB threshold and shows
        // the 3 dB output gain alone.
        float sensitivity, outputDb, stepDb, expectedGainDb;
    };
    // Sensitivity 0: -8 dB, 4:1; 0.5: -14 dB, 4:1; 1: -50 dB, 8:1 (43.75 dB wanted, held at 36 dB).
    const Case cases[] = { { 0.0f, 0.0f, 0.0f, -6.0f },  { 0.5f, 0.0f, 0.0f, -10.5f },
                           { 0.5f, 6.0f, -6.0f, 6.0f - 6.0f }, { 1.0f, 0.0f, 0.0f, -36.0f },
                           { 0.5f, 3.0f, -30.0f, 3.0f } };
    for (double fs : testRates)
        for (const auto& c : cases)
        {
            Compressor comp;
            comp.setSensitivity (c.sensitivity);
            comp.setOutput (c.outputDb);
            comp.prepare (fs);
            const float level = std::pow (10.0f, c.stepDb / 20.0f);
            // Silence first, so that the step meets an envelope at rest.
            for (int n = 0; n < (int) (fs * 0.05); ++n)
                comp.process (0.0f);
            float gainAfter50ms = 0.0f;
            for (int n = 0; n < (int) (fs * 0.6); ++n)
            {
                comp.process (level); // a DC step passes the detector's low-pass unchanged
                if (n == (int) (fs * 0.05))
                    gainAfter50ms = comp.currentGain();
            }
            SCOPED_TRACE (testing::Message() << "sens " << c.sensitivity << " step " << c.stepDb << " at " << fs);
            EXPECT_NEAR (vant::test::toDb (comp.currentGain()), c.expectedGainDb, 0.05);
            EXPECT_NEAR (vant::test::toDb (gainAfter50ms), c.expectedGainDb, 1.0); // the fast envelope
            EXPECT_LE (comp.reductionDb(), Compressor::maxReductionDb);
        }
}

TEST (Compressor, SilenceLeavesOnlyTheMakeUpGain)
{
    Compressor comp;
    comp.setOutput (-4.0f);
    comp.prepare (48000.0);
    for (int n = 0; n < 48000; ++n)
        ASSERT_EQ (comp.process (0.0f), 0.0f);
    // Read from currentGain because a silent output over a silent input gives no ratio.
    EXPECT_NEAR (vant::test::toDb (comp.currentGain()), -4.0, 1.0e-4);
}

/*
 * Feeds the delay line impulses, noise, bursts and a steady tone, and judges it by its output and
 * a few getters. The tests cover echo timing in each listed mode, the limits of feedback, and the
 * capture, looping and release of Hold. Each line is built through preparedLine, because a time
 * set after prepare would still be gliding and would shift the echoes being measured. Hold needs a
 * phrase played first, since it loops what the line has already recorded.
 */
#include "engine/DelayLine.h"
#include "tests/engine/SignalProbe.h"

#include <gtest/gtest.h>

using namespace vant;
using vant::test::testRates;

namespace
{
// Controls first, then prepare: the smoothed time then starts at its target.
DelayLine preparedLine (double fs, int mode, float timeMs, float shortMs, float feedback, float mix, bool hold = false)
{
    DelayLine d;
    d.setControls ((float) mode, timeMs, shortMs, feedback, mix, hold, true);
    d.prepare (fs);
    return d;
}
} // namespace

TEST (DelayLine, AnImpulseReturnsAfterTheSetTimeInEveryMode)
{
    struct Case
    {
        int mode;
        float timeMs, shortMs, expectedMs;
    };
    // In the mode 2 row the echo follows shortMs, at 30 ms, and the 400 ms time must have no
    // effect.
    const Case cases[] = { { 0, 400.0f, 50.0f, 400.0f }, { 0, 1800.0f, 50.0f, 1800.0f }, { 1, 150.0f, 50.0f, 150.0f },
                           { 2, 400.0f, 30.0f, 30.0f },  { 3, 300.0f, 50.0f, 300.0f } };
    for (double fs : testRates)
        for (const auto& c : cases)
        {
            auto line = preparedLine (fs, c.mode, c.timeMs, c.shortMs, 0.0f, 1.0f);
            const int expected = (int) std::lround (fs * c.expectedMs * 0.001);
            int peakAt = -1;
            float peak = 0.0f;
            // Stopping at one and a half times the delay leaves room for a late echo but ends
            // before a second one could arrive.
            for (int n = 0; n < expected * 3 / 2 + 10; ++n)
            {
                const float y = line.process (n == 0 ? 1.0f : 0.0f);
                // Sample 0 carries the impulse itself, so it is left out of the search for the
                // echo.
                if (n > 0 && std::abs (y) > peak)
                {
                    peak = std::abs (y);
                    peakAt = n;
                }
            }
            SCOPED_TRACE (testing::Message() << "mode " << c.mode << " " << c.expectedMs << " ms at " << fs);
            EXPECT_NEAR (peakAt, expected, 4); // the modulation swings the read point by 3 samples
            EXPECT_GT (peak, 0.45f);
        }
}

TEST (DelayLine, RepeatsDieAwayAndFullFeedbackStaysBounded)
{
    auto line = preparedLine (48000.0, 0, 100.0f, 50.0f, 1.0f, 1.0f);
    // A request of 1.0 is capped at 0.95, so that repeats always lose some level.
    EXPECT_EQ (line.feedback(), 0.95f);
    float largest = 0.0f;
    uint32_t seed = 1;
    for (int n = 0; n < 48000 * 5; ++n)
    {
        // Unsigned arithmetic wraps by definition, so the noise is the same on every run.
        seed = seed * 1664525u + 1013904223u;
        // The shift leaves 24 bits, 0 to 16777215. Dividing gives 0 to just under 2, so x stays
        // within plus or minus 0.9.
        const float x = ((float) (seed >> 8) / 8388608.0f - 1.0f) * 0.9f;
        largest = std::max (largest, std::abs (line.process (x)));
    }
    EXPECT_TRUE (std::isfinite (largest));
    EXPECT_LT (largest, 8.0f); // tanh limits what circulates: at most 0.83 x 0.95 per pass

    auto decaying = preparedLine (48000.0, 0, 100.0f, 50.0f, 0.5f, 1.0f);
    for (int n = 0; n < 4800; ++n)
        decaying.process (n < 480 ? std::sin (0.05f * (float) n) : 0.0f);
    std::vector<float> tail;
    for (int n = 0; n < 48000 * 3; ++n)
        tail.push_back (decaying.process (0.0f));
    // Three seconds hold 30 passes of 4800 samples, and halving 30 times leaves about 1e-9 of the
    // burst.
    EXPECT_LT (vant::test::rms (tail, tail.size() - 4800, tail.size()), 1.0e-4);
}

TEST (DelayLine, HoldLoopsTheCapturedPhraseWithoutAClickAtTheLoopPoint)
{
    for (double fs : testRates)
    {
        const float loopMs = 300.0f;
        auto line = preparedLine (fs, 3, loopMs, 50.0f, 0.35f, 1.0f);
        // A phrase whose period does not divide the loop, so a plain cut would jump.
        const double hz = 217.0;
        // One second overfills the 300 ms loop. At 217 Hz the loop holds 65.1 cycles, so its ends
        // do not meet in phase.
        const int phrase = (int) (fs * 1.0);
        float phraseStep = 0.0f, previous = 0.0f;
        for (int n = 0; n < phrase; ++n)
        {
            const float x = 0.5f * (float) std::sin (2.0 * vant::test::pi * hz * n / fs);
            phraseStep = std::max (phraseStep, std::abs (x - previous));
            previous = x;
            line.process (x);
        }
        line.setHoldRequested (true);
        std::vector<float> out;
        for (int n = 0; n < (int) (fs * 2.0); ++n)
            out.push_back (line.process (0.0f)); // the player stops; the loop goes on
        ASSERT_TRUE (line.holdActive());

        const int fade = (int) std::floor (fs * 0.004);
        const int loopSamples = line.holdLoopSize();
        // At 48 kHz this is 14400 + 192 = 14592 samples. The extra 4 ms feed the cross-fade, so
        // the loop repeats every 14400.
        EXPECT_EQ (loopSamples, (int) std::lround (loopMs * 0.001 * fs) + fade);
        // After the 20 ms fade-in: no step bigger than the phrase's own plus the cross-fade's share.
        const size_t settled = (size_t) (fs * 0.03);
        EXPECT_LT (vant::test::largestStep (out, settled, out.size()), phraseStep * 1.6f + 1.0f / (float) fade);
        // It really loops: one loop period later the output repeats.
        const int period = loopSamples - fade;
        double mismatch = 0.0;
        for (size_t n = settled + 2 * (size_t) fade; n < settled + 2 * (size_t) fade + 2000; ++n)
            mismatch = std::max (mismatch, (double) std::abs (out[n] - out[n + (size_t) period]));
        // Feedback is 0.35, yet successive rounds must match, so a held loop may not lose level on
        // each pass.
        EXPECT_LT (mismatch, 1.0e-6);
        // Guards against a silent loop, which would pass the step and repeat checks. The phrase
        // itself has an RMS of about 0.35.
        EXPECT_GT (vant::test::rms (out, settled, out.size()), 0.3);

        // Releasing Hold fades the loop out over 20 ms.
        line.setHoldRequested (false);
        std::vector<float> after;
        for (int n = 0; n < (int) (fs * 0.05); ++n)
            after.push_back (line.process (0.0f));
        EXPECT_LT (vant::test::largestStep (after, 0, after.size()), phraseStep * 1.6f);
        // Measuring starts at 21 ms, just after the fade-out has ended.
        EXPECT_LT (vant::test::rms (after, (size_t) (fs * 0.021), after.size()), 0.05);
    }
}

#include "engine/ModeReverb.h"
#include "engine/StereoWidener.h"
#include "tests/engine/SignalProbe.h"

#include <gtest/gtest.h>

#include <complex>

using namespace vant;
using vant::test::testRates;

namespace
{
ModeReverb preparedReverb (double fs, int mode, float decay, float scale = 1.0f)
{
    ModeReverb r;
    r.setSizeScale (scale);
    r.prepare (fs);
    r.setDecay (decay);
    r.setMode (mode);
    r.reset(); // the decay and the mode take effect at once
    for (int i = 0; i < 2000; ++i)
        r.process (0.0f);
    return r;
}

// Seconds after an impulse until the 10 ms energy windows stay below peak - 60 dB.
double secondsTo60dB (ModeReverb& r, double fs, double listenSeconds)
{
    const int window = (int) (fs * 0.01);
    std::vector<double> energy;
    double acc = 0.0;
    for (int n = 0; n < (int) (fs * listenSeconds); ++n)
    {
        const double y = r.process (n == 0 ? 1.0f : 0.0f);
        acc += y * y;
        if ((n + 1) % window == 0)
        {
            energy.push_back (acc);
            acc = 0.0;
        }
    }
    const double peak = *std::max_element (energy.begin(), energy.end());
    size_t last = 0;
    for (size_t i = 0; i < energy.size(); ++i)
        if (energy[i] > peak * 1.0e-6)
            last = i;
    return (double) (last + 1) * 0.01;
}

std::vector<float> noise (int n, uint32_t seed)
{
    std::vector<float> v ((size_t) n);
    for (auto& x : v)
    {
        seed = seed * 1664525u + 1013904223u;
        x = ((float) (seed >> 8) / 8388608.0f - 1.0f) * 0.5f;
    }
    return v;
}
} // namespace

TEST (ModeReverb, EveryModeDecaysBelow60dBWithinTheSetDecayTime)
{
    struct Case
    {
        double fs;
        float decay;
    };
    std::vector<Case> cases;
    for (double fs : testRates)
        for (float decay : { 0.3f, 2.4f })
            cases.push_back ({ fs, decay });
    cases.push_back ({ 48000.0, 6.0f });
    for (const auto& c : cases)
        for (int mode = 0; mode < 4; ++mode)
        {
            auto r = preparedReverb (c.fs, mode, c.decay);
            const double t = secondsTo60dB (r, c.fs, c.decay + 1.0);
            SCOPED_TRACE (testing::Message() << "mode " << mode << " decay " << c.decay << " at " << c.fs);
            EXPECT_LT (t, c.decay + 0.15); // the margin covers predelay and diffusion
            EXPECT_GT (t, c.decay * 0.6);  // and it does ring for about the set time
        }
}

TEST (ModeReverb, AModeChangeCrossFadesWithoutAJump)
{
    for (double fs : testRates)
        for (auto [from, to] : { std::pair { 0, 1 }, std::pair { 1, 2 }, std::pair { 2, 3 }, std::pair { 3, 0 } })
        {
            // A low tone: the tails are smooth, so any jump between the tanks would stand out.
            std::vector<float> input ((size_t) (fs * 1.5));
            for (size_t n = 0; n < input.size(); ++n)
                input[n] = 0.5f * (float) std::sin (2.0 * vant::test::pi * 110.0 * (double) n / fs);
            const int switchAt = (int) fs;
            auto run = [&] (int firstMode, int secondMode) {
                auto r = preparedReverb (fs, firstMode, 2.0f);
                std::vector<float> out;
                for (size_t n = 0; n < input.size(); ++n)
                {
                    if ((int) n == switchAt)
                        r.setMode (secondMode);
                    out.push_back (r.process (input[n]));
                }
                return out;
            };
            const auto switched = run (from, to);
            const auto steadyOld = run (from, from);
            const auto steadyNew = run (to, to);
            const size_t a = (size_t) switchAt, b = a + (size_t) (fs * 0.05);
            // Every step during the fade stays within what either mode produces on its own.
            const float ownSteps = std::max (vant::test::largestStep (steadyOld, a - (size_t) fs / 4, b),
                                             vant::test::largestStep (steadyNew, a - (size_t) fs / 4, b));
            SCOPED_TRACE (testing::Message() << from << " -> " << to << " at " << fs);
            EXPECT_LE (vant::test::largestStep (switched, a, b), ownSteps * 1.1f);
            // After 20 ms the old tank is gone: the output is the new tank's (from a cleared start).
            const size_t later = a + (size_t) (fs * 0.021);
            EXPECT_GT (vant::test::rms (switched, later, b), 0.0);
        }
}

TEST (ModeReverb, TheRightChannelsLargerTanksDecorrelateTheTail)
{
    for (double fs : testRates)
        for (int mode = 0; mode < 4; ++mode)
        {
            auto left = preparedReverb (fs, mode, 2.4f, 1.0f);
            auto right = preparedReverb (fs, mode, 2.4f, 1.031f);
            if (mode == 0)
                EXPECT_NEAR ((double) right.plate().lineLength (7) / left.plate().lineLength (7), 1.031, 0.001);
            else
                EXPECT_NEAR (right.room (mode).lineLength (7) / left.room (mode).lineLength (7), 1.031, 1.0e-6);
            const auto input = noise ((int) (fs * 0.5), 3);
            double diff = 0.0, sum = 0.0;
            for (float x : input)
            {
                const double l = left.process (x), r = right.process (x);
                diff += (l - r) * (l - r);
                sum += l * l;
            }
            EXPECT_GT (diff / sum, 0.2) << "mode " << mode << " at " << fs;
        }
}

TEST (ModeReverb, ToneScalesThePartAbove2200Hz)
{
    for (double fs : testRates)
    {
        // Output = s + r (w - s) with s the 2200 Hz one-pole low-pass of the wet signal w, so against
        // tone 0 the gain at f is |r + (1 - r) H(f)|: r = 2 (tone +1) or 0.5 (tone -1) well above 2200 Hz.
        const double c = 1.0 - std::exp (-2.0 * vant::test::pi * 2200.0 / fs);
        for (double hz : { 300.0, 9000.0 })
        {
            const std::complex<double> z1 = std::polar (1.0, -2.0 * vant::test::pi * hz / fs);
            const std::complex<double> H = c / (1.0 - (1.0 - c) * z1);
            for (float tone : { 1.0f, -1.0f })
            {
                const double r = std::pow (10.0, 0.3 * tone);
                const double expected = 20.0 * std::log10 (std::abs (r + (1.0 - r) * H));
                auto probe = [&] (float t) {
                    auto rev = preparedReverb (fs, 2, 2.4f); // Spring: no modulation, a fixed response
                    rev.setTone (t);
                    return vant::test::measuredGainDb ([&] (float x) { return rev.process (x); }, fs, hz, 0.5);
                };
                EXPECT_NEAR (probe (tone) - probe (0.0f), expected, 0.1) << hz << " Hz, tone " << tone << " at " << fs;
            }
        }
    }
}

TEST (StereoWidener, SweepingTapsCrossFadeWithoutSteps)
{
    for (double fs : testRates)
    {
        StereoWidener w;
        w.prepare (fs);
        std::vector<float> a, b;
        for (int n = 0; n < (int) (fs * 1.2); ++n)
        {
            const auto [x, y] = w.process (0.5f * (float) std::sin (2.0 * vant::test::pi * 440.0 * n / fs));
            a.push_back (x);
            b.push_back (y);
        }
        // The sweeping taps cross-fade: no step above the 440 Hz tone's own (plus a little).
        const float toneStep = 0.5f * (float) (2.0 * vant::test::pi * 440.0 / fs);
        EXPECT_LT (vant::test::largestStep (a, (size_t) (fs * 0.05), a.size()), toneStep * 1.1f);
        EXPECT_LT (vant::test::largestStep (b, (size_t) (fs * 0.05), b.size()), toneStep * 1.1f);
        EXPECT_GT (vant::test::rms (a, (size_t) (fs * 0.05), a.size()), 0.2);
    }
}

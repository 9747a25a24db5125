// The way up to twice the chain rate, the bend there, and the way back (what every component model
// sits between).
#include "engine/ModelOversampling.h"
#include "tests/common/RestMeasure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr double rate = 48000.0;

// A chain-rate signal up, through the bend (or not), and down again, as the engine runs a model with
// the identity in its place.
std::vector<float> roundTrip (const std::vector<float>& in, bool bend)
{
    vant::HalfBandUp up;
    vant::HeadroomBend headroom;
    vant::HalfBandDown down;
    std::vector<float> out (in.size());
    for (size_t i = 0; i < in.size(); ++i)
    {
        float even, odd;
        up.process (in[i], even, odd);
        if (bend)
        {
            even = headroom.process (even);
            odd = headroom.process (odd);
        }
        out[i] = down.process (even, odd);
    }
    return out;
}

std::vector<float> sine (double hz, double amplitude, int n)
{
    std::vector<float> x ((size_t) n);
    for (int i = 0; i < n; ++i)
        x[(size_t) i] = (float) (amplitude * std::sin (2.0 * pi * hz * i / rate));
    return x;
}

double gainDb (const std::vector<float>& in, const std::vector<float>& out, size_t from)
{
    double a = 0.0, b = 0.0;
    for (size_t i = from; i < in.size(); ++i)
    {
        a += (double) in[i] * in[i];
        b += (double) out[i] * out[i];
    }
    return 10.0 * std::log10 (b / a);
}
} // namespace

// Below full scale the way up and down passes the band unchanged but for about three chain samples of
// delay (within 0.02 dB from 30 Hz to 18 kHz; the delay at 1 kHz by the best-matching shift).
TEST (ModelOversampling, BelowTheKneeTheBandPassesWithAShortDelay)
{
    for (double hz : { 30.0, 1000.0, 8000.0, 18000.0 })
    {
        const auto in = sine (hz, 0.9, 24000);
        EXPECT_NEAR (gainDb (in, roundTrip (in, true), 12000), 0.0, 0.02) << hz;
    }
    const auto in = sine (1000.0, 0.5, 4800);
    const auto out = roundTrip (in, true);
    int best = 0;
    double bestError = 1e9;
    for (int shift = 0; shift <= 8; ++shift)
    {
        double e = 0.0;
        for (size_t i = 2400; i < in.size(); ++i)
            e += std::pow (out[i] - in[i - (size_t) shift], 2.0);
        if (e < bestError)
            bestError = e, best = shift;
    }
    EXPECT_EQ (best, 3);
}

// A 997 Hz tone bent from 4 full scale: bent at the chain rate its harmonics fold back 50 dB under the
// tone (the rest), bent at 4x they fall below -85 dBc; the flattened top stays near 1.2.
TEST (ModelOversampling, TheBendsHarmonicsDoNotFoldBack)
{
    const auto in = sine (997.0, 4.0, 48000);
    std::vector<float> static48 (in.size());
    for (size_t i = 0; i < in.size(); ++i)
        static48[i] = vant::HeadroomBend::curve (in[i]);
    EXPECT_GT (vant::test::restDb (static48, 997.0), -55.0);

    const auto out = roundTrip (in, true);
    EXPECT_LT (vant::test::restDb (out, 997.0), -85.0);
    float peak = 0.0f;
    for (size_t i = 4800; i < out.size(); ++i)
        peak = std::max (peak, std::abs (out[i]));
    EXPECT_GT (peak, 1.15f);
    EXPECT_LT (peak, 1.35f);
}

// Infinities and NaNs at the input leave finite, bounded output, and the filters come back to a clean
// signal within a few milliseconds (a model behind them would otherwise be fed NaN for ever).
TEST (ModelOversampling, BadInputLeavesTheStatesFinite)
{
    auto in = sine (440.0, 0.5, 4800);
    in[100] = std::numeric_limits<float>::infinity();
    in[101] = -std::numeric_limits<float>::infinity();
    in[102] = std::numeric_limits<float>::quiet_NaN();
    in[103] = 1.0e30f;
    const auto out = roundTrip (in, true);
    const auto clean = roundTrip (sine (440.0, 0.5, 4800), true);
    for (size_t i = 0; i < out.size(); ++i)
    {
        ASSERT_TRUE (std::isfinite (out[i])) << i;
        EXPECT_LT (std::abs (out[i]), 1.5f) << i;
        if (i > 600)
            EXPECT_NEAR (out[i], clean[i], 1e-4f) << i;
    }
}

#include "engine/HighBandBudget.h"
#include "tests/engine/SignalProbe.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace vant;
using vant::test::pi;

namespace
{
constexpr double fs = 48000.0;

// The power above 2 kHz (eighth-order Butterworth, in double) of y from `from` on, in dB of its whole power.
double highShareDb (const std::vector<float>& y, size_t from)
{
    const double q[4] = { 0.5098, 0.6013, 0.9000, 2.5629 };
    BudgetSection s[4];
    for (int k = 0; k < 4; ++k)
        s[k].set (highPassCoefficients (fs, 2000.0, q[k]));
    double high = 0.0, all = 0.0;
    for (size_t i = 0; i < y.size(); ++i)
    {
        double h = y[i];
        for (auto& section : s)
            h = section.run (h);
        if (i >= from)
        {
            high += h * h;
            all += (double) y[i] * y[i];
        }
    }
    return 10.0 * std::log10 (std::max (high, 1e-300) / std::max (all, 1e-300));
}

double amplitudeAt (const std::vector<float>& y, size_t from, double hz)
{
    double c = 0.0, s = 0.0;
    for (size_t i = from; i < y.size(); ++i)
    {
        c += y[i] * std::cos (2.0 * pi * hz * (double) i / fs);
        s += y[i] * std::sin (2.0 * pi * hz * (double) i / fs);
    }
    return 2.0 * std::hypot (c, s) / (double) (y.size() - from);
}

struct Run
{
    std::vector<float> raw, shaped;
    double lowestGain = 1.0;
};

// n samples of input x through a stand-in for the chain (out), both outputs alike, judged and shaped.
Run through (const std::function<double (int)>& x, const std::function<double (double, int)>& out, double clipFactor,
             int n = (int) fs * 2)
{
    HighBandBudget budget;
    budget.prepare (fs);
    Run r;
    for (int i = 0; i < n; ++i)
    {
        const auto in = (float) x (i);
        const auto y = (float) out (in, i);
        const float pair[2] = { y, y };
        budget.judge (in, pair, clipFactor);
        r.raw.push_back (y);
        r.shaped.push_back (budget.shape (0, y));
        EXPECT_EQ (budget.shape (1, y), r.shaped.back());
        r.lowestGain = std::min (r.lowestGain, budget.gain());
    }
    return r;
}

double sine (double hz, double amplitude, int i) { return amplitude * std::sin (2.0 * pi * hz * i / fs); }

// A click of 2.5 kHz, 2 ms long, just after each rising zero crossing of a tone of hz: what a model's
// units switching together leave.
double clicks (double hz, double amplitude, int i)
{
    const double period = fs / hz, t = std::fmod ((double) i, period) / fs;
    return t < 0.002 ? amplitude * std::sin (2.0 * pi * 2500.0 * t) * std::sin (pi * t / 0.002) : 0.0;
}
} // namespace

// What a guitar plays (a note with overtones, a chord, a high tone, silence) leaves the budget open: the
// gain stays 1 and the output is the chain's own, sample for sample, however much it distorts.
TEST (HighBandBudget, LeavesWhatTheInputAccountsForAlone)
{
    const auto hard = [] (double v, int) { return std::tanh (12.0 * v); };
    const struct
    {
        const char* name;
        std::function<double (int)> in;
    } cases[] = {
        { "low E with overtones", [] (int i) {
              double s = 0.0;
              for (int h = 1; h <= 12; ++h)
                  s += sine (82.4 * h, 0.3 / h, i);
              return s;
          } },
        { "E minor chord", [] (int i) { return sine (82.4, 0.1, i) + sine (123.5, 0.1, i) + sine (164.8, 0.1, i) + sine (196.0, 0.1, i); } },
        { "1 kHz at -20 dBFS", [] (int i) { return sine (1000.0, 0.1, i); } },
        { "997 Hz at 0 dBFS", [] (int i) { return sine (997.0, 1.0, i); } },
        { "silence", [] (int) { return 0.0; } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto r = through (c.in, hard, HighBandBudget::clipFactor (0.8f, 1.0f));
        EXPECT_EQ (r.lowestGain, 1.0);
        EXPECT_EQ (r.raw, r.shaped);
    }
}

// A pure sub-bass tone whose chain adds a click every cycle: the clicks fall by more than 30 dB once the
// budget has closed, the tone itself stays within 0.1 dB. With the drive at the top of its knob and the
// same tone pushed to where its circuit clips (0.8 through a clipper), what the clipping makes is kept.
TEST (HighBandBudget, FadesClicksOnAPureLowToneButKeepsAClippedOne)
{
    for (double hz : { 20.0, 25.0, 31.0, 41.0 })
    {
        SCOPED_TRACE (hz);
        const auto r = through ([hz] (int i) { return sine (hz, 0.1, i); },
                                [hz] (double v, int i) { return v + clicks (hz, 0.003, i); }, HighBandBudget::clipFactor (0.8f, 1.0f));
        const size_t from = (size_t) (fs * 0.5);
        EXPECT_LT (highShareDb (r.shaped, from), highShareDb (r.raw, from) - 30.0);
        EXPECT_NEAR (vant::test::toDb (amplitudeAt (r.shaped, from, hz)), vant::test::toDb (amplitudeAt (r.raw, from, hz)), 0.1);
    }
    const auto clipped = through ([] (int i) { return sine (82.4, 0.8, i); },
                                  [] (double v, int) { return std::clamp (4.0 * v, -1.0, 1.0); }, HighBandBudget::clipFactor (1.0f, 1.0f));
    EXPECT_EQ (clipped.lowestGain, 1.0);
    EXPECT_EQ (clipped.raw, clipped.shaped);
}

// The clip term follows the drive: all of it at the top of the knob, 56 dB less (14 dB of level) per
// tenth below, none with the pedal off; a knob or ramp that is not a number counts as the top and on.
TEST (HighBandBudget, ClipTermFollowsTheDriveKnob)
{
    EXPECT_DOUBLE_EQ (HighBandBudget::clipFactor (1.0f, 1.0f), 1.0);
    EXPECT_NEAR (10.0 * std::log10 (HighBandBudget::clipFactor (0.9f, 1.0f)), -56.0, 0.01);
    EXPECT_NEAR (10.0 * std::log10 (HighBandBudget::clipFactor (0.8f, 1.0f)), -112.0, 0.01);
    EXPECT_EQ (HighBandBudget::clipFactor (1.0f, 0.0f), 0.0);
    EXPECT_DOUBLE_EQ (HighBandBudget::clipFactor (std::nanf (""), std::nanf ("")), 1.0);
    EXPECT_DOUBLE_EQ (HighBandBudget::clipFactor (3.0f, 1.0f), 1.0);
}

#include "engine/ModelRateConverter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

using vant::ModelRateConverter;
using vant::PolyphaseFilter;

namespace
{
constexpr double pi = 3.14159265358979323846;

// Level (dB against `amplitude`) and everything-but-the-sine (dB against the sine) of x, fitted at f.
struct SineFit { double levelDb, residualDb; };

SineFit fitSine (const std::vector<float>& x, size_t from, double f, double rate, double amplitude)
{
    // Least squares on sin, cos and DC.
    double a[3][3] {}, r[3] {};
    for (size_t i = from; i < x.size(); ++i)
    {
        const double ph = 2 * pi * f * double (i) / rate;
        const double b[3] = { std::sin (ph), std::cos (ph), 1.0 };
        for (int p = 0; p < 3; ++p)
        {
            r[p] += b[p] * x[i];
            for (int q = 0; q < 3; ++q)
                a[p][q] += b[p] * b[q];
        }
    }
    // 3x3 solve by Cramer's rule.
    auto det = [] (double m[3][3]) {
        return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0])
               + m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    };
    const double d = det (a);
    double c[3];
    for (int k = 0; k < 3; ++k)
    {
        double m[3][3];
        for (int p = 0; p < 3; ++p)
            for (int q = 0; q < 3; ++q)
                m[p][q] = q == k ? r[p] : a[p][q];
        c[k] = det (m) / d;
    }
    double res = 0;
    for (size_t i = from; i < x.size(); ++i)
    {
        const double ph = 2 * pi * f * double (i) / rate;
        const double e = x[i] - (c[0] * std::sin (ph) + c[1] * std::cos (ph) + c[2]);
        res += e * e;
    }
    const double amp = std::hypot (c[0], c[1]);
    const double resRms = std::sqrt (res / double (x.size() - from));
    return { 20 * std::log10 (amp / amplitude), 20 * std::log10 (resRms / (amp / std::sqrt (2.0))) };
}
} // namespace

TEST (PolyphaseFilter, EveryPhaseHasUnitDcGain)
{
    for (double ratio : { 44100.0 / 48000.0, 48000.0 / 44100.0, 2.0, 0.5 })
    {
        PolyphaseFilter f;
        f.design (ratio);
        for (int p = 0; p <= PolyphaseFilter::phases; ++p)
        {
            const float* t = f.phaseTaps (p);
            EXPECT_NEAR (std::accumulate (t, t + PolyphaseFilter::taps, 0.0), 1.0, 1e-6) << "phase " << p;
        }
    }
}

TEST (ModelRateConverter, LatencyAndChainBlock)
{
    EXPECT_EQ (ModelRateConverter::latencyFor (44100, 48000), 91);
    EXPECT_EQ (ModelRateConverter::latencyFor (88200, 48000), 150);
    EXPECT_EQ (ModelRateConverter::latencyFor (96000, 48000), 160);
    ModelRateConverter c;
    c.prepare (44100, 48000, 512);
    EXPECT_EQ (c.largestChainBlock(), 606);
}

// A 1 kHz sine goes down to the model rate and back: level within 0.1 dB and nothing else above
// -80 dB at either rate, for several device rates and block patterns.
TEST (ModelRateConverter, SineRoundTripKeepsLevelWithoutAliasing)
{
    for (double rate : { 44100.0, 88200.0, 96000.0, 32000.0 })
        for (int block : { 32, 64, 256, 500 })
        {
            ModelRateConverter c;
            c.prepare (rate, 48000.0, block);
            const int total = int (rate * 0.5);
            std::vector<float> in (static_cast<size_t> (total)), chain, out (static_cast<size_t> (total));
            for (int i = 0; i < total; ++i)
                in[size_t (i)] = float (0.5 * std::sin (2 * pi * 1000.0 * i / rate));

            std::vector<float> right (static_cast<size_t> (block));
            int done = 0, call = 0;
            while (done < total)
            {
                // Irregular sub-blocks, never above the prepared block.
                const int n = std::min ({ total - done, block, (call++ % 3 == 1) ? std::max (1, block / 3) : block });
                const int m = c.processIn (in.data() + done, n);
                ASSERT_LE (m, c.largestChainBlock());
                chain.insert (chain.end(), c.chainSamples(), c.chainSamples() + m);
                c.processOut (c.chainSamples(), c.chainSamples(), m, out.data() + done, right.data(), n);
                for (int i = 0; i < n; ++i)
                    ASSERT_EQ (out[size_t (done + i)], right[size_t (i)]);
                done += n;
            }
            // The chain side keeps pace with the device side.
            EXPECT_NEAR (double (chain.size()), total * 48000.0 / rate, 4.0);

            const auto atChain = fitSine (chain, 2000, 1000.0, 48000.0, 0.5);
            EXPECT_NEAR (atChain.levelDb, 0.0, 0.1) << rate << " / " << block;
            EXPECT_LT (atChain.residualDb, -80.0) << rate << " / " << block;
            const auto back = fitSine (out, 2000, 1000.0, rate, 0.5);
            EXPECT_NEAR (back.levelDb, 0.0, 0.1) << rate << " / " << block;
            EXPECT_LT (back.residualDb, -80.0) << rate << " / " << block;
        }
}

TEST (ModelRateConverter, OutputStartsWithTheCushionAndNeverReadsPastItsQueue)
{
    ModelRateConverter c;
    c.prepare (44100, 48000, 64);
    std::vector<float> ones (700, 1.0f), l (64), r (64);
    // Chain samples of 1 after the 32 zeros of cushion: the first device samples are 0 (the cushion
    // and the filter's own history), then the output rises to 1.
    c.processOut (ones.data(), ones.data(), 70, l.data(), r.data(), 64);
    EXPECT_EQ (l[0], 0.0f);
    EXPECT_LT (std::abs (l[10]), 0.01f);
    c.processOut (ones.data(), ones.data(), 70, l.data(), r.data(), 64);
    EXPECT_NEAR (l[63], 1.0f, 1e-4f);

    // A starved queue (no chain samples for many blocks) gives decaying output, not stale data.
    for (int i = 0; i < 20; ++i)
        c.processOut (ones.data(), ones.data(), 0, l.data(), r.data(), 64);
    for (float v : l)
        EXPECT_EQ (v, 0.0f);
}

/*
 * Tests the LSTM from its file image to its output samples. Weights are made as zeros, by hand or
 * from a seeded generator, written to bytes and loaded back, so writer and loader are exercised
 * together. Loading is checked for size limits, truncation and failure; stepping is checked
 * against hand arithmetic, a scalar reference or a twin model with the same weights. Steps carry
 * state, so compared models must see the same inputs in the same order from the same starting
 * state.
 */
#include "engine/LstmModel.h"
#include "engine/ModelWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <random>

using vant::LstmModel;
using vant::LstmWeights;

namespace
{
// A fixed seed makes the weights repeatable. The range shrinks with the root of h to keep the
// summed gate inputs moderate: h = 16 with scale 2 draws from -0.5 to 0.5.
LstmWeights randomWeights (int h, int c, unsigned seed, float scale = 1.0f)
{
    auto w = LstmWeights::zeros (h, c);
    std::mt19937 rng (seed);
    // PyTorch's initial range, widened: trained models sit in about this range.
    std::uniform_real_distribution<float> d (-scale / std::sqrt (float (h)), scale / std::sqrt (float (h)));
    for (auto* v : { &w.inputWeights, &w.recurrentWeights, &w.inputBias, &w.recurrentBias, &w.dense })
        for (auto& f : *v)
            f = d (rng);
    w.denseBias = d (rng);
    return w;
}

bool loads (const juce::MemoryBlock& b)
{
    LstmModel m;
    return m.load (b.getData(), b.getSize());
}

// Rational approximation of tanh, used in the expected values in place of std::tanh. At 1 it gives
// 0.761594, as tanh does, but at the input limit of 8 it gives about 0.987 where tanh is almost 1,
// so the two are not interchangeable for large inputs.
double pade (double x)
{
    x = std::clamp (x, -8.0, 8.0);
    const double x2 = x * x;
    const double t = x * (10395 + 1260 * x2 + 21 * x2 * x2) / (10395 + 4725 * x2 + 210 * x2 * x2 + x2 * x2 * x2);
    return std::clamp (t, -1.0, 1.0);
}

// The logistic function written through tanh: 0 gives 0.5, and inputs beyond 16 in size give the
// same result as 16 because of the clamp in pade.
double sigm (double x) { return 0.5 * pade (0.5 * x) + 0.5; }
} // namespace

TEST (LstmModel, SizeLimitsOfTheHeader)
{
    struct Case { int h, c; bool ok; };
    for (const auto& k : { Case { 0, 1, false }, Case { 513, 1, false }, Case { 1, 0, false }, Case { 1, 9, false },
                           Case { 512, 1, true }, Case { 1, 8, true }, Case { 512, 8, true }, Case { -1, 1, false } })
    {
        // A negative count cannot size the weight arrays, so that case is built with H = 0 and its
        // header is patched afterwards. Byte 7 is the high byte of H, so 0x80 sets its sign bit.
        auto w = LstmWeights::zeros (std::max (k.h, 0), std::max (k.c, 0));
        auto bytes = vant::writeZbm (w);
        if (k.h < 0)
            static_cast<char*> (bytes.getData())[7] = char (0x80); // negative H
        // Refused sizes get enough bytes that only the header can be the reason.
        bytes.ensureSize (bytes.getSize() + (1 << 20), true);
        EXPECT_EQ (loads (bytes), k.ok) << "H=" << k.h << " C=" << k.c;
    }
}

TEST (LstmModel, EveryTruncationAndBadMagicAreRefused)
{
    const auto bytes = vant::writeZbm (randomWeights (3, 2, 1));
    // Covers each length from zero to one byte short, so cuts inside the magic, the sizes and the
    // weights are all tried.
    for (size_t n = 0; n < bytes.getSize(); ++n)
        EXPECT_FALSE (loads (juce::MemoryBlock (bytes.getData(), n))) << "cut at " << n;
    EXPECT_TRUE (loads (bytes));

    // Bytes after the last weight are ignored: the loader needs enough data, not an exact size.
    auto withTrailer = bytes;
    withTrailer.append ("junk", 4);
    EXPECT_TRUE (loads (withTrailer));

    auto badMagic = bytes;
    static_cast<char*> (badMagic.getData())[3] = '2';
    EXPECT_FALSE (loads (badMagic));
}

TEST (LstmModel, FailedLoadKeepsThePreviousModelAndEmptyPassesInput)
{
    LstmModel m;
    EXPECT_FALSE (m.isLoaded());
    EXPECT_EQ (m.step (0.25f), 0.25f);

    const auto good = vant::writeZbm (randomWeights (8, 1, 2));
    ASSERT_TRUE (m.load (good.getData(), good.getSize()));
    LstmModel twin;
    ASSERT_TRUE (twin.load (good.getData(), good.getSize()));

    // One missing byte makes the load fail after a good one. The twin sees no failed load, so
    // exact equality below shows that neither weights nor state were disturbed.
    EXPECT_FALSE (m.load (good.getData(), good.getSize() - 1));
    EXPECT_TRUE (m.isLoaded());
    for (int i = 0; i < 50; ++i)
    {
        const float x = std::sin (0.1f * float (i));
        EXPECT_EQ (m.step (x), twin.step (x));
    }
}

// The network's output is added to the input, so zero dense weights and bias leave x itself. The
// value 1.5 shows that the sum is not clipped at full scale.
TEST (LstmModel, ZeroWeightsGiveTheInput)
{
    for (int c : { 1, 2, 8 })
    {
        const auto bytes = vant::writeZbm (LstmWeights::zeros (24, c));
        LstmModel m;
        ASSERT_TRUE (m.load (bytes.getData(), bytes.getSize()));
        const float cond[7] = { 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f };
        for (float x : { 0.0f, 0.3f, -0.9f, 1.5f })
            EXPECT_EQ (m.step (x, cond, c - 1), x);
    }
}

TEST (LstmModel, HandComputedSingleUnit)
{
    auto w = LstmWeights::zeros (1, 2);
    w.inputWeights = { 0.5f, 0.2f, -0.25f, 0.1f, 1.0f, -0.3f, 0.75f, 0.4f }; // rows i, f, g, o of (x, c1)
    // One recurrent weight per gate, in the same i, f, g, o order. The two bias sets are added, so
    // the gates get 0.1, 0.3, -0.1 and 0.0, the constants in the formulas below.
    w.recurrentWeights = { 0.3f, 0.2f, -0.4f, 0.1f };
    w.inputBias = { 0.1f, 0.2f, -0.1f, 0.05f };
    w.recurrentBias = { 0.0f, 0.1f, 0.0f, -0.05f };
    w.dense = { 0.8f };
    w.denseBias = 0.01f;
    const auto bytes = vant::writeZbm (w);
    LstmModel m;
    ASSERT_TRUE (m.load (bytes.getData(), bytes.getSize()));

    double h = 0, c = 0;
    const double xs[] = { 0.5, -0.2, 0.9 };
    const double cond = 0.6;
    for (double x : xs)
    {
        // All four gate sums use h from the previous sample, so they are computed before c and h
        // change; h then uses the new c. For the first sample they are 0.47, 0.235, 0.22 and
        // 0.615, giving c = 0.133, h = 0.086 and an output of about 0.579.
        const double gi = 0.5 * x + 0.2 * cond + 0.3 * h + 0.1;
        const double gf = -0.25 * x + 0.1 * cond + 0.2 * h + 0.3;
        const double gg = 1.0 * x - 0.3 * cond - 0.4 * h - 0.1;
        const double go = 0.75 * x + 0.4 * cond + 0.1 * h + 0.0;
        c = sigm (gf) * c + sigm (gi) * pade (gg);
        h = sigm (go) * pade (c);
        const double expected = x + 0.01 + 0.8 * h;
        const float fc = float (cond);
        EXPECT_NEAR (m.step (float (x), &fc, 1), expected, 2e-6);
    }

    // After a reset h and c are zero, so the recurrent terms and the forget gate drop out and the
    // first sample's result must return.
    m.reset();
    const float fc = float (cond);
    const double gi = 0.5 * 0.5 + 0.2 * cond + 0.1, gg = 0.5 - 0.3 * cond - 0.1, go = 0.375 + 0.4 * cond;
    const double c0 = sigm (gi) * pade (gg);
    EXPECT_NEAR (m.step (0.5f, &fc, 1), 0.5 + 0.01 + 0.8 * sigm (go) * pade (c0), 2e-6);
}

// The drive model gets one conditioning value; a model with more inputs sees zeros past it, and a
// one-input model ignores the pointer.
TEST (LstmModel, ShortConditioningIsZeroPadded)
{
    // The random weights on the extra inputs are nonzero, so anything but zero in the two missing
    // values would change the output.
    const auto bytes = vant::writeZbm (randomWeights (16, 4, 3, 2.0f));
    LstmModel a, b;
    ASSERT_TRUE (a.load (bytes.getData(), bytes.getSize()));
    ASSERT_TRUE (b.load (bytes.getData(), bytes.getSize()));
    const float one[1] = { 0.7f };
    const float padded[3] = { 0.7f, 0.0f, 0.0f };
    for (int i = 0; i < 100; ++i)
    {
        const float x = 0.5f * std::sin (0.05f * float (i));
        EXPECT_EQ (a.step (x, one, 1), b.step (x, padded, 3));
    }

    const auto mono = vant::writeZbm (randomWeights (16, 1, 4));
    LstmModel p, q;
    ASSERT_TRUE (p.load (mono.getData(), mono.getSize()));
    ASSERT_TRUE (q.load (mono.getData(), mono.getSize()));
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ (p.step (0.1f * float (i % 7), one, 1), q.step (0.1f * float (i % 7)));
}

TEST (LstmModel, VectorKernelsMatchTheScalarReference)
{
    using vant::lstm::Kernel;
    for (auto kernel : { Kernel::sse42, Kernel::avx2, Kernel::avx512 })
    {
        // An unsupported kernel is reported and skipped, so a pass on one machine says nothing
        // about the kernels it lacks.
        if (! vant::lstm::isSupported (kernel))
        {
            std::cout << "  (" << vant::lstm::nameOf (kernel) << " not supported here)\n";
            continue;
        }
        // The sizes exercise full vectors and remainders: 13 divides by neither 4, 8 nor 16, 20
        // only by 4, and 40 by 4 and 8 but not 16.
        for (int h : { 1, 8, 13, 20, 32, 40, 64 })
            for (int c : { 1, 2 })
            {
                const auto bytes = vant::writeZbm (randomWeights (h, c, unsigned (100 * h + c), 2.0f));
                LstmModel vec, ref;
                ASSERT_TRUE (vec.load (bytes.getData(), bytes.getSize()));
                ASSERT_TRUE (ref.load (bytes.getData(), bytes.getSize()));
                vec.useKernel (kernel);
                ASSERT_EQ (vec.kernel(), kernel);
                double worst = 0, peak = 0;
                for (int i = 0; i < 2000; ++i)
                {
                    // The sine's frequency rises about fivefold over the run, while the
                    // conditioning climbs from 0.24 to nearly 1 and drops back every 500 steps, so
                    // the states meet both slow and abrupt changes.
                    const float x = 0.8f * std::sin (0.013f * float (i) * (1.0f + 0.001f * float (i)));
                    const float cond = 0.24f + 0.76f * float (i % 500) / 500.0f;
                    const float r = ref.stepReference (x, &cond, 1);
                    const float v = vec.step (x, &cond, 1);
                    worst = std::max (worst, double (std::abs (v - r)));
                    peak = std::max (peak, double (std::abs (r)));
                }
                // Vector arithmetic may round differently, so the limit is relative to the output
                // peak. The floor of 1e-3 keeps it from falling below 1e-8 for a nearly silent
                // model.
                EXPECT_LE (worst, 1e-5 * std::max (peak, 1e-3))
                    << vant::lstm::nameOf (kernel) << " H=" << h << " C=" << c;
            }
    }
}

// The pair step keeps two states apart (and apart from step()'s): each output equals that of a model of
// its own stepped on its own input stream, on every kernel; a copied state steps on from where its
// source stood, and a reset clears every state; an empty model passes both inputs.
TEST (LstmModel, PairStepRunsTwoIndependentStates)
{
    const auto bytes = vant::writeZbm (randomWeights (24, 2, 11, 2.0f));
    for (auto kernel : { vant::lstm::Kernel::scalar, vant::lstm::bestKernel() })
    {
        LstmModel pair, first, second;
        for (auto* m : { &pair, &first, &second })
        {
            ASSERT_TRUE (m->load (bytes.getData(), bytes.getSize()));
            m->useKernel (kernel);
        }
        const float cond = 0.6f;
        // The second round repeats the comparison after the resets, and fails if either state used
        // by stepPair survives one.
        for (int round = 0; round < 2; ++round)
        {
            for (int i = 0; i < 300; ++i)
            {
                const float x0 = 0.7f * std::sin (0.03f * float (i)), x1 = 0.4f * std::cos (0.11f * float (i));
                float y0, y1;
                pair.stepPair (x0, x1, &cond, 1, y0, y1);
                EXPECT_EQ (y0, first.step (x0, &cond, 1)) << i;
                EXPECT_EQ (y1, second.step (x1, &cond, 1)) << i;
            }
            // The source comes first, the destination second. stepPair keeps its inputs' states in
            // 1 and 2, while step() runs on 0, so step() now continues the second stream.
            pair.copyState (2, 0);
            EXPECT_EQ (pair.step (0.3f, &cond, 1), second.step (0.3f, &cond, 1));
            // State 1 has not moved since the loop, so its copy in 4 still matches the first
            // model.
            pair.copyState (1, 4);
            EXPECT_EQ (pair.stepOn (4, -0.2f, &cond, 1), first.step (-0.2f, &cond, 1));
            for (auto* m : { &pair, &first, &second })
                m->reset();
        }
    }
    LstmModel empty;
    float y0 = 0.0f, y1 = 0.0f;
    empty.stepPair (0.25f, -0.5f, nullptr, 0, y0, y1);
    EXPECT_EQ (y0, 0.25f);
    EXPECT_EQ (y1, -0.5f);
}

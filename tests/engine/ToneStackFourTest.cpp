// The tone stack's block and four-lane paths against its per-sample path, bit for bit: through gain
// glides, the return to 0 dB (where bands are skipped) and stacks that are not in step.
#include "engine/ToneStackEq.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

using vant::ToneStackEq;

namespace
{
struct Setting
{
    int fromBlock;
    float bass, mid, treble, presence;
    bool correction;
};

std::vector<float> noise (int n, unsigned seed)
{
    std::vector<float> x ((size_t) n);
    unsigned v = seed;
    for (auto& s : x)
    {
        v = v * 1664525u + 1013904223u;
        s = (float) ((double) (v >> 8) / (double) (1u << 24) - 0.5);
    }
    return x;
}

// Runs `blocks` blocks of 64 through four reference stacks sample by sample and through four stacks
// with processFour; `lastDiffers` gives the fourth stack its own gains (never in step).
void expectSameAsPerSample (const std::vector<Setting>& settings, bool lastDiffers)
{
    constexpr int block = 64, blocks = 40;
    ToneStackEq reference[4], four[4];
    for (int c = 0; c < 4; ++c)
    {
        reference[c].prepare (44100.0);
        four[c].prepare (44100.0);
    }
    std::vector<float> in[4], want[4], got[4];
    for (int c = 0; c < 4; ++c)
    {
        in[c] = noise (block * blocks, 11u + (unsigned) c);
        want[c] = got[c] = in[c];
    }
    size_t next = 0;
    Setting now { 0, 0.0f, 0.0f, 0.0f, 0.0f, true };
    for (int b = 0; b < blocks; ++b)
    {
        while (next < settings.size() && settings[next].fromBlock == b)
            now = settings[next++];
        for (int c = 0; c < 4; ++c)
        {
            const float extra = lastDiffers && c == 3 ? 2.5f : 0.0f;
            for (auto* s : { &reference[c], &four[c] })
            {
                s->setCorrection (now.correction);
                s->setGains (now.bass + extra, now.mid, now.treble, now.presence);
            }
            for (int i = b * block; i < (b + 1) * block; ++i)
                want[c][(size_t) i] = reference[c].process (want[c][(size_t) i]);
        }
        ToneStackEq* const stacks[4] = { &four[0], &four[1], &four[2], &four[3] };
        float* const data[4] = { got[0].data() + b * block, got[1].data() + b * block, got[2].data() + b * block,
                                 got[3].data() + b * block };
        ToneStackEq::processFour (stacks, data, block);
    }
    for (int c = 0; c < 4; ++c)
    {
        SCOPED_TRACE (c);
        EXPECT_EQ (std::memcmp (want[c].data(), got[c].data(), want[c].size() * sizeof (float)), 0);
        double change = 0.0;
        for (size_t i = 0; i < in[c].size(); ++i)
            change = std::max (change, (double) std::abs (got[c][i] - in[c][i]));
        EXPECT_GT (change, 1.0e-3) << "the stacks did nothing: the comparison proves little";
    }
}
} // namespace

TEST (ToneStackFour, MatchesPerSampleProcessingBitForBit)
{
    const std::vector<std::vector<Setting>> cases {
        {},                                                                  // flat, correction on
        { { 0, 3.0f, -2.0f, 4.0f, 1.5f, true } },                            // every band moved from the start
        { { 2, 6.0f, 0.0f, 0.0f, 0.0f, true }, { 4, 6.0f, 0.0f, -5.0f, 0.0f, true }, // glides, overlapping
          { 20, 0.0f, 0.0f, 0.0f, 0.0f, true } },                            // back to 0 dB: bands skipped again
        { { 0, 0.0f, 0.0f, 0.0f, 0.0f, false }, { 5, 0.0f, 8.0f, 0.0f, 0.0f, false },
          { 9, 0.0f, 8.0f, 0.0f, 0.0f, true } },                             // correction off, then on
    };
    for (size_t k = 0; k < cases.size(); ++k)
    {
        SCOPED_TRACE (k);
        expectSameAsPerSample (cases[k], false);
        expectSameAsPerSample (cases[k], true);
    }
}

// The block path alone (the full-chain set's two stacks run it).
TEST (ToneStackFour, BlockPathMatchesPerSampleProcessing)
{
    ToneStackEq a, b;
    a.prepare (48000.0);
    b.prepare (48000.0);
    auto want = noise (64 * 30, 5u), got = want;
    for (int k = 0; k < 30; ++k)
    {
        const float bass = k >= 3 && k < 12 ? 5.0f : 0.0f;
        for (auto* s : { &a, &b })
            s->setGains (bass, 0.0f, k >= 6 ? -3.0f : 0.0f, 0.0f);
        for (int i = k * 64; i < (k + 1) * 64; ++i)
            want[(size_t) i] = a.process (want[(size_t) i]);
        b.process (got.data() + k * 64, 64);
    }
    EXPECT_EQ (std::memcmp (want.data(), got.data(), want.size() * sizeof (float)), 0);
}

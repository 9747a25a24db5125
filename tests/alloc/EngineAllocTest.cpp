#include "AllocCounter.h"

#include "engine/LstmModel.h"
#include "engine/VantEngine.h"
#include "tests/common/SoundFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

using vant::VantEngine;

namespace
{
juce::MemoryBlock randomModel (int hidden, int inputs, unsigned seed)
{
    auto w = vant::LstmWeights::zeros (hidden, inputs);
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> d (-0.3f, 0.3f);
    for (auto* v : { &w.inputWeights, &w.recurrentWeights, &w.inputBias, &w.recurrentBias, &w.dense })
        for (auto& f : *v)
            f = d (rng);
    return vant::writeZbm (w);
}

vant::SoundPayload soundSet()
{
    std::vector<float> cab (2048);
    for (size_t i = 0; i < cab.size(); ++i)
        cab[i] = float (std::exp (-double (i) / 200.0) * std::cos (0.3 * double (i)));
    const auto cab44 = vant::test::wavBytes (cab, 44100); // resampled for every device rate but 44.1 kHz
    return { { "drive.zbm", randomModel (16, 2, 1) }, { "ampL.zbm", randomModel (24, 1, 2) },
             { "ampR.zbm", randomModel (24, 1, 3) },  { "cabL.wav", cab44 },
             { "cabR.wav", cab44 },                   { "tone.wav", vant::test::wavBytes (cab, 48000) } };
}
} // namespace

// With a loaded sound set the whole chain (models, converters, convolutions) runs without a single
// allocation, at the model rate and with conversion, for calls shorter and longer than the block, with
// the models at the chain rate, doubled, and fading between the two.
TEST (EngineAlloc, LoadedChainNeverAllocates)
{
    const auto set = soundSet();
    for (double rate : { 48000.0, 44100.0, 96000.0 })
        for (int block : { 32, 64, 256 })
        {
            VantEngine e;
            juce::String message;
            ASSERT_TRUE (e.loadSounds (set, message)) << message;
            e.prepare (rate, block);
            e.params.dist = 0.3f; // low drive: the blend, the twins and the level match all run
            const int longest = 4 * block + 17;
            std::vector<float> in (static_cast<size_t> (longest)), l (in.size()), r (in.size());
            for (size_t i = 0; i < in.size(); ++i)
                in[i] = 0.3f * float (std::sin (0.07 * double (i)));
            for (int i = 0; i < 50; ++i) // let the convolutions take over their responses
                e.process (in.data(), l.data(), r.data(), block);

            const auto count = vant::test::countAllocations ([&] {
                for (int round = 0; round < 20; ++round)
                    for (int n : { 1, block / 2 + 1, block, longest })
                    {
                        e.params.dist = round % 4 < 2 ? 0.3f : 1.0f; // 1.0 doubles the models
                        e.process (in.data(), l.data(), r.data(), n);
                        e.process (in.data(), l.data(), l.data(), n);
                    }
            });
            EXPECT_EQ (count, 0u) << rate << " / " << block;
        }
}

TEST (EngineAlloc, ModelStepNeverAllocates)
{
    const auto bytes = randomModel (32, 2, 9);
    vant::LstmModel m;
    ASSERT_TRUE (m.load (bytes.getData(), bytes.getSize()));
    float sink = 0.0f;
    const float c = 0.5f;
    EXPECT_EQ (vant::test::countAllocations ([&] {
                   for (int i = 0; i < 1000; ++i)
                       sink += m.step (0.01f * float (i % 100), &c, 1);
                   m.reset();
               }),
               0u);
    EXPECT_TRUE (std::isfinite (sink));
}

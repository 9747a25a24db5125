#include "AllocCounter.h"

#include "core/VantCore.h"
#include "tests/common/EngineSettle.h"
#include "tests/common/SoundFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using vant::VantCore;

namespace
{
struct AllocCase
{
    double rate;
    int block;
};

// Allocations inside VantCore::process after prepare, over calls shorter than, equal to and longer
// than the prepared block, on separate and shared output buffers.
std::size_t allocationsWhileProcessing (VantCore& core, int block)
{
    const int longest = block * 4 + 17;
    std::vector<float> in (static_cast<std::size_t> (longest)), left (in.size()), right (in.size());
    for (std::size_t i = 0; i < in.size(); ++i)
        in[i] = 1.1f * static_cast<float> (std::sin (0.05 * static_cast<double> (i)));
    const int sizes[] = { 1, block / 2 + 1, block, longest };

    return vant::test::countAllocations ([&] {
        for (int round = 0; round < 3; ++round)
            for (int n : sizes)
            {
                core.process (in.data(), left.data(), right.data(), n);
                core.process (in.data(), left.data(), left.data(), n);
                core.process (nullptr, left.data(), right.data(), n);
            }
    });
}
} // namespace

TEST (CoreAlloc, ProcessNeverAllocatesAfterPrepare)
{
    for (const auto& c : { AllocCase { 48000.0, 256 }, AllocCase { 44100.0, 256 }, AllocCase { 44100.0, 64 },
                           AllocCase { 96000.0, 128 } })
        for (int mode = 0; mode < 4; ++mode)
        {
            VantCore core;
            core.prepare (c.rate, c.block);
            core.engine.params.bypass = mode == 1;
            core.engine.params.powerOff = mode == 2;
            core.engine.soundsLoaded = mode == 3; // the chain on its stages as wired
            core.engine.params.sumToMono = mode == 3 ? 0 : 1;
            // First call outside the count: one-time initialisations (the environment switch).
            std::vector<float> warm (8, 0.0f);
            core.process (warm.data(), warm.data(), warm.data(), 8);
            EXPECT_EQ (allocationsWhileProcessing (core, c.block), 0u) << c.rate << " " << c.block << " mode " << mode;
        }
}

// With a loaded set: models, converters and convolutions on the audio thread. The convolutions'
// switch to their responses is waited for first; see NoAllocationWhileTheConvolutionsSwitch below.
TEST (CoreAlloc, LoadedSetNeverAllocates)
{
    using namespace vant::test;
    const vant::SoundPayload set { { "drive.zbm", identityModel (8, 2) }, { "ampL.zbm", identityModel() },
                                   { "ampR.zbm", identityModel() },       { "cabL.wav", wavBytes (impulse (256), 48000.0) },
                                   { "cabR.wav", wavBytes (impulse (256), 48000.0) },
                                   { "tone.wav", wavBytes (impulse (64), 48000.0) } };
    for (const auto& c : { AllocCase { 48000.0, 256 }, AllocCase { 44100.0, 256 }, AllocCase { 44100.0, 64 } })
    {
        VantCore core;
        core.prepare (c.rate, c.block);
        juce::String message;
        ASSERT_TRUE (core.installSoundPayload (set, message)) << message;
        core.engine.params.sumToMono = 0;
        core.engine.params.delayOn = true;
        core.engine.params.eqOn = true;
        core.engine.params.compOn = true;
        ASSERT_TRUE (settleConvolutions (core.engine, c.rate, c.block, [&core] (const float* x, float* l, float* r, int n) {
            core.process (x, l, r, n);
        }));
        EXPECT_EQ (allocationsWhileProcessing (core, c.block), 0u) << c.rate << " " << c.block;
    }
}

// The first blocks after a load, while the convolutions take their responses from the loader thread.
TEST (CoreAlloc, NoAllocationWhileTheConvolutionsSwitch)
{
    using namespace vant::test;
    const vant::SoundPayload set { { "drive.zbm", identityModel (8, 2) }, { "ampL.zbm", identityModel() },
                                   { "ampR.zbm", identityModel() },       { "cabL.wav", wavBytes (impulse (256), 48000.0) },
                                   { "cabR.wav", wavBytes (impulse (256), 48000.0) } };
    VantCore core;
    core.prepare (48000.0, 256);
    juce::String message;
    ASSERT_TRUE (core.installSoundPayload (set, message)) << message;
    std::vector<float> in (256, 0.1f), l (256), r (256);
    std::size_t count = 0;
    for (int i = 0; i < 200; ++i)
    {
        count += vant::test::countAllocations ([&] { core.process (in.data(), l.data(), r.data(), 256); });
        juce::Thread::sleep (1);
    }
    EXPECT_EQ (count, 0u);
}

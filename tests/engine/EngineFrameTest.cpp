#include "engine/VantEngine.h"
#include "tests/common/EngineSettle.h"
#include "tests/common/SoundFixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

using vant::VantEngine;

namespace
{
std::vector<float> sine (int n, double rate, double freq = 997.0, float peak = 0.5f)
{
    std::vector<float> x (static_cast<std::size_t> (n));
    for (int i = 0; i < n; ++i)
        x[static_cast<std::size_t> (i)] = peak * static_cast<float> (std::sin (2.0 * 3.14159265358979 * freq * i / rate));
    return x;
}

struct Output
{
    std::vector<float> left, right;
};

// Runs the whole input through the engine in calls of the given size.
Output run (VantEngine& e, const std::vector<float>& in, int callSize)
{
    Output o { std::vector<float> (in.size()), std::vector<float> (in.size()) };
    const int n = static_cast<int> (in.size());
    for (int done = 0; done < n; done += callSize)
    {
        const int count = std::min (callSize, n - done);
        e.process (in.data() + done, o.left.data() + done, o.right.data() + done, count);
    }
    return o;
}

// Runs the post chain on pass-through stages: sounds marked loaded without a set. Auto level off keeps
// the path linear.
void fakeLoaded (VantEngine& e)
{
    e.soundsLoaded = true;
    e.params.autoLevelOn = false;
}
} // namespace

TEST (EngineFrame, PowerOffIsSilentAtEveryRateAndBlock)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
        for (int block : { 1, 64, 512 })
            for (bool loaded : { false, true })
            {
                VantEngine e;
                e.params.powerOff = true;
                e.prepare (rate, block);
                if (loaded)
                    fakeLoaded (e);
                const auto in = sine (2000, rate);
                const auto out = run (e, in, 300);
                for (std::size_t i = 0; i < in.size(); ++i)
                    ASSERT_TRUE (out.left[i] == 0.0f && out.right[i] == 0.0f) << rate << " " << block << " " << i;
            }
}

TEST (EngineFrame, BypassAtModelRateIsAnExactCopy)
{
    for (int block : { 1, 64, 256 })
    {
        VantEngine e;
        e.params.bypass = true;
        e.prepare (48000.0, block);
        EXPECT_EQ (e.latencySamples(), 0);
        fakeLoaded (e);
        const auto in = sine (3000, 48000.0);
        const auto out = run (e, in, 700);
        EXPECT_EQ (out.left, in);
        EXPECT_EQ (out.right, in);
    }
}

TEST (EngineFrame, BypassThroughTheResamplerIsDelayedByTheLatency)
{
    const std::pair<double, int> cases[] = { { 44100.0, 91 }, { 96000.0, 160 }, { 22050.0, 62 } };
    for (const auto& [rate, latency] : cases)
    {
        VantEngine e;
        e.params.bypass = true;
        e.prepare (rate, 128);
        EXPECT_TRUE (e.resamplingActive);
        ASSERT_EQ (e.latencySamples(), latency) << rate;
        const auto in = sine (4000, rate);
        const auto out = run (e, in, 4000); // longer than the prepared block
        for (int i = 0; i < 4000; ++i)
        {
            const float expected = i < latency ? 0.0f : in[static_cast<std::size_t> (i - latency)];
            ASSERT_EQ (out.left[static_cast<std::size_t> (i)], expected) << rate << " " << i;
            ASSERT_EQ (out.right[static_cast<std::size_t> (i)], expected);
        }
    }

    VantEngine off;
    off.params.resampleToModelRate = false;
    off.prepare (44100.0, 128);
    EXPECT_FALSE (off.resamplingActive);
    EXPECT_EQ (off.latencySamples(), 0);
}

TEST (EngineFrame, InPlaceBypassWithOneBuffer)
{
    for (double rate : { 44100.0, 48000.0 })
    {
        VantEngine e;
        e.params.bypass = true;
        e.prepare (rate, 64);
        const auto in = sine (1000, rate);
        auto buffer = in;
        e.process (buffer.data(), buffer.data(), buffer.data(), 1000);
        const int latency = e.latencySamples();
        for (int i = latency; i < 1000; ++i)
            ASSERT_EQ (buffer[static_cast<std::size_t> (i)], in[static_cast<std::size_t> (i - latency)]) << rate;
    }
}

TEST (EngineFrame, BadRateLeavesTheEngineUnprepared)
{
    for (double rate : { 0.0, -44100.0, std::nan (""), static_cast<double> (INFINITY) })
    {
        VantEngine e;
        e.prepare (rate, 256);
        EXPECT_FALSE (e.isPrepared()) << rate;
        EXPECT_EQ (e.latencySamples(), 0);
        fakeLoaded (e);
        const auto in = sine (600, 48000.0);
        auto out = run (e, in, 600);
        for (float v : out.left)
            ASSERT_EQ (v, 0.0f);
        e.params.bypass = true;
        out = run (e, in, 600);
        EXPECT_EQ (out.left, in);
        EXPECT_EQ (out.right, in);
    }

    VantEngine e;
    e.prepare (48000.0, 0);
    EXPECT_TRUE (e.isPrepared());
    EXPECT_EQ (e.preparedBlockSize(), 1);
}

TEST (EngineFrame, WarmUpLeavesToneParamsUntouched)
{
    VantEngine e;
    fakeLoaded (e);
    e.params.reverbOn = true;
    e.params.delayOn = true;
    e.params.powerOff = false;
    e.prepare (48000.0, 256);
    EXPECT_TRUE (e.params.reverbOn);
    EXPECT_TRUE (e.params.delayOn);
    EXPECT_FALSE (e.params.powerOff);

    e.params.reverbOn = false;
    e.params.powerOff = true;
    e.prepare (44100.0, 64);
    EXPECT_FALSE (e.params.reverbOn);
    EXPECT_TRUE (e.params.delayOn);
    EXPECT_TRUE (e.params.powerOff);
}

// Another thread watching the flags never sees the warm-up switch them: a change made from the editor
// or the host during prepare cannot be lost.
TEST (EngineFrame, WarmUpNeverWritesTheSharedFlags)
{
    VantEngine e;
    fakeLoaded (e);
    e.params.reverbOn = true;
    e.params.delayOn = true;
    std::atomic<bool> running { true }, sawChange { false };
    std::thread watcher ([&] {
        while (running.load())
            if (! e.params.reverbOn || ! e.params.delayOn || e.params.powerOff)
                sawChange = true;
    });
    for (int i = 0; i < 20; ++i)
        e.prepare (i % 2 == 0 ? 48000.0 : 44100.0, 256);
    running = false;
    watcher.join();
    EXPECT_FALSE (sawChange.load());
}

// Sub-block boundaries must not change the sound: the chain reads its settings per call but every
// ramp, envelope and filter state runs per sample.
TEST (EngineFrame, CallSizeDoesNotChangeTheOutput)
{
    for (int block : { 64, 512 })
    {
        const auto in = sine (9000, 48000.0, 220.0, 0.7f);
        VantEngine whole, split;
        for (auto* e : { &whole, &split })
        {
            e->prepare (48000.0, block);
            fakeLoaded (*e);
            e->params.autoLevelOn = true;
            e->params.sumToMono = 0;
            e->params.width = 1.6f;
        }
        const auto a = run (whole, in, 9000);
        Output b { std::vector<float> (in.size()), std::vector<float> (in.size()) };
        int done = 0;
        for (int size : { 1, 31, 64, 512, 4096, 4296 })
        {
            split.process (in.data() + done, b.left.data() + done, b.right.data() + done, size);
            done += size;
        }
        ASSERT_EQ (done, 9000);
        EXPECT_EQ (a.left, b.left) << block;
        EXPECT_EQ (a.right, b.right) << block;
    }
}

// One output buffer with separate amplifier channels (sumToMono 0): the output is the left channel
// raised by 1 dB. Against the stereo output with the right channel soloed away, whose left side is the
// left channel itself, the ratio is exactly 1.1220185.
TEST (EngineFrame, SingleOutputBufferCarriesTheLeftChannelPlusOneDb)
{
    const auto in = sine (4800, 48000.0, 330.0, 0.3f);
    VantEngine mono, stereo;
    for (auto* e : { &mono, &stereo })
    {
        e->prepare (48000.0, 256);
        fakeLoaded (*e);
        e->params.sumToMono = 0;
        e->params.soloChannel = 1;
    }
    std::vector<float> single (in.size());
    const auto two = run (stereo, in, 256);
    for (int done = 0; done < 4800; done += 256)
        mono.process (in.data() + done, single.data() + done, single.data() + done, std::min (256, 4800 - done));

    int compared = 0;
    for (std::size_t i = 0; i < in.size(); ++i)
    {
        if (std::abs (two.left[i]) < 1.0e-3f)
            continue;
        EXPECT_NEAR (single[i] / two.left[i], 1.1220185f, 1.0e-5f) << i;
        ++compared;
    }
    EXPECT_GT (compared, 1000);
}

namespace
{
vant::SoundPayload minimalComponentSet()
{
    using namespace vant::test;
    return { { "drive.zbm", identityModel (8, 2) }, { "ampL.zbm", identityModel() },
             { "ampR.zbm", identityModel() },       { "cabL.wav", wavBytes (impulse (64, 3, 0.7f), 48000.0) },
             { "cabR.wav", wavBytes (impulse (64, 5, 0.6f), 48000.0) },
             { "tone.wav", wavBytes (impulse (32, 1), 48000.0) } };
}
} // namespace

// Through the model-rate converter a call longer than the prepared block is split as on the direct
// path: the same output as calls of the prepared size, and no buffer sized by prepare is overrun.
TEST (EngineFrame, ResampledCallsLongerThanTheBlockAreSplit)
{
    for (double rate : { 44100.0, 96000.0 })
    {
        const auto in = sine (8192, rate, 220.0, 0.4f);
        VantEngine whole, blocks;
        for (auto* e : { &whole, &blocks })
        {
            juce::String message;
            e->prepare (rate, 64);
            ASSERT_TRUE (e->loadSounds (minimalComponentSet(), message)) << message;
            e->prepare (rate, 64);
            ASSERT_TRUE (e->resamplingActive);
            ASSERT_TRUE (vant::test::settleConvolutions (*e, rate, 64, [e] (const float* x, float* l, float* r, int n) {
                e->process (x, l, r, n);
            }));
        }
        const auto a = run (whole, in, 4096);
        const auto b = run (blocks, in, 64);
        EXPECT_EQ (a.left, b.left) << rate;
        EXPECT_EQ (a.right, b.right) << rate;
        float peak = 0.0f;
        for (float v : a.left)
            peak = std::max (peak, std::abs (v));
        EXPECT_GT (peak, 0.01f) << rate; // the chain really ran
    }
}

/*
 * Drives the engine as a host would: prepare with a rate and a block size, then process in calls
 * of various lengths, and compare whole output buffers. Tests of power, bypass and buffer handling
 * only mark the sounds as loaded, so the stages pass the signal through. Others load a small set
 * of identity models and impulse cabinets, wait for the convolutions to settle and then measure
 * levels. Many comparisons are exact, since cutting the signal into other call sizes must not
 * change a single sample.
 */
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
    // At the default 997 Hz and 48 kHz the samples repeat only after a full second, so a copy
    // shifted by some cycles does not pass for an exact one.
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
    // The last call takes what is left: 2000 samples in calls of 300 are six full calls and one of
    // 200. callSize must be above zero or the loop would not advance.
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
    // Latencies are counted in samples at the host's rate: 91 at 44100 Hz is about 2.06 ms, 160 at
    // 96000 Hz about 1.67 ms.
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
            // Bypass plays zeros for the length of the latency and then the input itself, bit for
            // bit, not a version that went through the converter: at 44100 Hz output sample 91
            // equals input sample 0.
            const float expected = i < latency ? 0.0f : in[static_cast<std::size_t> (i - latency)];
            ASSERT_EQ (out.left[static_cast<std::size_t> (i)], expected) << rate << " " << i;
            ASSERT_EQ (out.right[static_cast<std::size_t> (i)], expected);
        }
    }

    VantEngine off;
    // Set before prepare, which decides whether the converter is used; without it a 44100 Hz host
    // gets no latency.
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
        // Input, left and right are one buffer, so the engine must have read a sample before it
        // writes over it. The untouched original is kept for the comparison.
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
        // The sounds count as loaded, so the silence below comes from the refused rate and not
        // from missing sounds.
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
    // A block size of zero is not refused like a bad rate; it is raised to 1.
    e.prepare (48000.0, 0);
    EXPECT_TRUE (e.isPrepared());
    EXPECT_EQ (e.preparedBlockSize(), 1);
}

TEST (EngineFrame, WarmUpLeavesToneParamsUntouched)
{
    VantEngine e;
    // Marked loaded before prepare, unlike in the tests above, so that prepare warms up an engine
    // that counts as loaded.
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
    // Both flags are atomic because two threads use them. The parameters are set before the
    // watcher starts, since it counts anything but reverb on, delay on and power on as a change.
    std::atomic<bool> running { true }, sawChange { false };
    std::thread watcher ([&] {
        while (running.load())
            if (! e.params.reverbOn || ! e.params.delayOn || e.params.powerOff)
                sawChange = true;
    });
    for (int i = 0; i < 20; ++i)
        e.prepare (i % 2 == 0 ? 48000.0 : 44100.0, 256);
    running = false;
    // Joined before the result is read and before the engine goes out of scope, since the watcher
    // holds a reference to it.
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
            // Must follow fakeLoaded, which switches the auto level off. It is wanted here because
            // a level that adapts over time would expose any dependence on the call size.
            e->params.autoLevelOn = true;
            e->params.sumToMono = 0;
            e->params.width = 1.6f;
        }
        const auto a = run (whole, in, 9000);
        Output b { std::vector<float> (in.size()), std::vector<float> (in.size()) };
        int done = 0;
        // The sizes add up to 9000: a single sample, an odd 31, then calls up to 4296, far beyond
        // either prepared block.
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
    // The same pointer for left and right is what makes this a single output. 4800 samples in
    // calls of 256 end with one of 192.
    for (int done = 0; done < 4800; done += 256)
        mono.process (in.data() + done, single.data() + done, single.data() + done, std::min (256, 4800 - done));

    int compared = 0;
    for (std::size_t i = 0; i < in.size(); ++i)
    {
        // Near a zero crossing the ratio would divide by almost nothing and magnify rounding.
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
            // Prepared again now that the sounds are in place, so both engines start the
            // comparison from the same point.
            e->prepare (rate, 64);
            ASSERT_TRUE (e->resamplingActive);
            // A response still being swapped in could reach the two engines at different samples
            // and break the exact comparison, so both wait until their convolutions have settled.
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

namespace
{
// Loaded and settled at 48 kHz, with everything after the cabinets that is not linear switched off.
// One-tap cabinets of different gains tell the two amplifier channels apart.
void loadNeutral (VantEngine& e, bool fullChainSet, int block = 64)
{
    using namespace vant::test;
    const vant::SoundPayload component { { "drive.zbm", identityModel (8, 2) }, { "ampL.zbm", identityModel() },
                                         { "ampR.zbm", identityModel() },
                                         { "cabL.wav", wavBytes (impulse (1, 0, 0.5f), 48000.0) },
                                         { "cabR.wav", wavBytes (impulse (1, 0, 0.25f), 48000.0) } };
    // The names tell the two kinds of set apart: loaded under these, the engine reports fullChain.
    // The cabinet gains match those of the component set.
    const vant::SoundPayload full { { "wr_a.zbm", identityModel() }, { "wr_b.zbm", identityModel() },
                                    { "wr_ir_a.wav", wavBytes (impulse (1, 0, 0.5f), 48000.0) },
                                    { "wr_ir_b.wav", wavBytes (impulse (1, 0, 0.25f), 48000.0) } };
    // The auto level and the gate make the gain depend on the signal, and the reverb adds a tail;
    // the ratios measured later need one fixed gain. Other parameters keep what the caller set
    // before the call.
    e.params.autoLevelOn = false;
    e.params.reverbOn = false;
    e.params.gateOn = false;
    e.prepare (48000.0, block);
    juce::String message;
    // ASSERT macros need a function that returns void, so the engine is filled in by reference
    // instead of being returned. A failure here leaves only this helper.
    ASSERT_TRUE (e.loadSounds (fullChainSet ? full : component, message)) << message;
    e.prepare (48000.0, block);
    ASSERT_TRUE (vant::test::settleConvolutions (e, 48000.0, block, [&e] (const float* x, float* l, float* r, int n) {
        e.process (x, l, r, n);
    }));
}

float peakOf (const std::vector<float>& v, std::size_t from, std::size_t to)
{
    float m = 0.0f;
    for (std::size_t i = from; i < to && i < v.size(); ++i)
        m = std::max (m, std::abs (v[i]));
    return m;
}
} // namespace

TEST (EngineFrame, PowerOnRisesFromSilenceOver15Ms)
{
    VantEngine e;
    loadNeutral (e, false);
    const auto in = sine (9600, 48000.0, 1000.0, 0.5f);
    const auto steady = run (e, in, 64);
    const float full = peakOf (steady.left, 4800, 9600);
    ASSERT_GT (full, 0.05f);

    e.params.powerOff = true;
    const auto off = run (e, in, 64);
    EXPECT_EQ (peakOf (off.left, 0, off.left.size()), 0.0f);
    e.params.powerOff = false;
    const auto on = run (e, in, 64);
    EXPECT_LT (std::abs (on.left[0]), full * 0.01f);
    // At 48 kHz 72 samples are 1.5 ms, and a straight 15 ms rise has reached 0.1 by then. The
    // window also spans one and a half cycles of the 1 kHz tone, so it contains a peak.
    EXPECT_LT (peakOf (on.left, 0, 72), full * 0.12f);   // the first 1.5 ms: under a tenth
    // Samples 300 to 372 are 6.25 to 7.75 ms, where a straight rise has reached at most 7.75 / 15
    // = 0.52.
    EXPECT_LT (peakOf (on.left, 300, 372), full * 0.55f); // about half-way near 7 ms
    EXPECT_GT (peakOf (on.left, 720, 1440), full * 0.95f); // full level after 15 ms
}

TEST (EngineFrame, ComponentOutputSumsOrSolosTheAmplifierChannels)
{
    const auto in = sine (4800, 48000.0, 500.0, 0.4f);
    // A new engine for each setting, so that nothing from an earlier one is left in the output.
    // Solo 1 keeps the left channel, 2 the right and 0 both.
    const auto outputs = [&] (int sumToMono, int solo) {
        VantEngine e;
        e.params.sumToMono = sumToMono;
        e.params.soloChannel = solo;
        loadNeutral (e, false);
        return run (e, in, 64);
    };
    const auto both = outputs (1, 0), rightOnly = outputs (1, 2), leftOnly = outputs (1, 1);
    EXPECT_EQ (both.left, both.right);
    EXPECT_EQ (rightOnly.left, rightOnly.right);
    int compared = 0;
    for (std::size_t i = 2400; i < in.size(); ++i)
    {
        if (std::abs (both.left[i]) < 1.0e-3f)
            continue;
        // Cabinets 0.5 and 0.25: summed unhalved, L + R = 0.75; the right alone 0.25; the left 0.5.
        EXPECT_NEAR (rightOnly.left[i] / both.left[i], 1.0f / 3.0f, 1.0e-4f) << i;
        EXPECT_NEAR (leftOnly.left[i] / both.left[i], 2.0f / 3.0f, 1.0e-4f) << i;
        ++compared;
    }
    EXPECT_GT (compared, 1000);
}

TEST (EngineFrame, FullChainSetsAreMonoThroughTheCabinets)
{
    VantEngine e;
    // Separate channels are asked for and the cabinets differ, 0.5 and 0.25, yet a full-chain set
    // must still give two equal sides.
    e.params.sumToMono = 0;
    loadNeutral (e, true);
    ASSERT_TRUE (e.fullChain);
    const auto out = run (e, sine (4800, 48000.0, 500.0, 0.4f), 64);
    // Two silent sides would be equal too, so some level is required first.
    EXPECT_GT (peakOf (out.left, 2400, 4800), 0.01f);
    EXPECT_EQ (out.left, out.right);
}

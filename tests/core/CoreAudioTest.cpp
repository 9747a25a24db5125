#include "core/VantCore.h"
#include "tests/common/EngineSettle.h"
#include "tests/common/SoundFixtures.h"
#include "tests/core/CoreTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <thread>
#include <vector>

using vant::VantCore;
using namespace vant::test;

TEST (CoreAudio, BypassGivesTheDryInputOnBothOutputs)
{
    VantCore core;
    core.prepare (48000.0, 256);
    core.engine.params.bypass = true;
    const auto in = sine (1024, 48000.0, 0.8f); // below the limiter's knee
    Stereo out (in.size());
    core.process (in.data(), out.left.data(), out.right.data(), 1024);
    EXPECT_EQ (out.left, in);
    EXPECT_EQ (out.right, in);
    EXPECT_FLOAT_EQ (core.inputPeak, maxAbs (in));
    EXPECT_FLOAT_EQ (core.outputPeak, maxAbs (in));
    EXPECT_FALSE (core.monoOutput);
}

TEST (CoreAudio, SilentWithoutSoundsPoweredOffOrUnprepared)
{
    const auto in = sine (512, 48000.0, 0.5f);
    {
        VantCore core; // no sound set: the guitar is silent unless bypassed
        core.prepare (48000.0, 128);
        Stereo out (in.size());
        core.process (in.data(), out.left.data(), out.right.data(), 512);
        EXPECT_TRUE (allZero (out.left) && allZero (out.right));
        EXPECT_GT (core.inputPeak, 0.49f);
        EXPECT_EQ (core.outputPeak, 0.0f);
    }
    {
        VantCore core;
        core.prepare (48000.0, 128);
        core.engine.params.bypass = true;
        core.engine.params.powerOff = true;
        Stereo out (in.size());
        core.process (in.data(), out.left.data(), out.right.data(), 512);
        EXPECT_TRUE (allZero (out.left) && allZero (out.right));
    }
    {
        VantCore core; // never prepared
        core.engine.params.bypass = true;
        Stereo out (in.size());
        core.process (in.data(), out.left.data(), out.right.data(), 512);
        EXPECT_TRUE (allZero (out.left) && allZero (out.right));
        EXPECT_EQ (core.getPreparedBlock(), 0);
    }
    {
        VantCore core; // no input channel
        core.prepare (48000.0, 128);
        core.engine.params.bypass = true;
        Stereo out (in.size());
        core.process (nullptr, out.left.data(), out.right.data(), 512);
        EXPECT_TRUE (allZero (out.left) && allZero (out.right));
        EXPECT_EQ (core.inputPeak, 0.0f);
    }
}

TEST (CoreAudio, ZeroSamplesChangesNothing)
{
    VantCore core;
    core.prepare (48000.0, 64);
    core.engine.params.bypass = true;
    std::vector<float> buffer (64, 0.5f);
    core.process (buffer.data(), buffer.data(), buffer.data(), 64);
    EXPECT_TRUE (core.monoOutput);
    const float peak = core.inputPeak;

    std::vector<float> l (8, 3.0f), r (8, 3.0f);
    core.process (l.data(), l.data(), r.data(), 0);
    core.process (l.data(), l.data(), r.data(), -5);
    EXPECT_TRUE (core.monoOutput);
    EXPECT_EQ (core.inputPeak, peak);
    EXPECT_EQ (l[0], 3.0f);
    EXPECT_EQ (r[0], 3.0f);
}

TEST (CoreAudio, PeakGuardCurve)
{
    EXPECT_NEAR (VantCore::peakGuard (1.0f), 0.974085f, 2.0e-6f);
    EXPECT_NEAR (VantCore::peakGuard (1.5f), 0.999997f, 1.0e-6f);
    EXPECT_EQ (VantCore::peakGuard (2.0f), 1.0f);
    EXPECT_EQ (VantCore::peakGuard (-1.5f), -VantCore::peakGuard (1.5f));
    EXPECT_EQ (VantCore::peakGuard (0.8f), 0.8f);
    EXPECT_EQ (VantCore::peakGuard (0.8913f), 0.8913f);
    EXPECT_EQ (VantCore::peakGuard (1000.0f), 1.0f);
    EXPECT_EQ (VantCore::peakGuard (0.0f), 0.0f);
    // Continuous at the knee and never above 1.
    EXPECT_NEAR (VantCore::peakGuard (0.8914f), 0.8914f, 1.0e-6f);
    for (float x = 0.0f; x < 4.0f; x += 0.001f)
        ASSERT_LE (VantCore::peakGuard (x), 1.0f);
}

TEST (CoreAudio, LimiterRunsOnceOverTheOutputs)
{
    ASSERT_FALSE (VantCore::peakGuardSwitchedOff()) << "run without ZB_PEAK_GUARD_OFF";
    VantCore core;
    core.prepare (48000.0, 64);
    core.engine.params.bypass = true;
    std::vector<float> in { 1.0f, 1.5f, -1.5f, 0.8f, 2.0f };
    Stereo out (in.size());
    core.process (in.data(), out.left.data(), out.right.data(), 5);
    for (std::size_t i = 0; i < in.size(); ++i)
    {
        EXPECT_EQ (out.left[i], VantCore::peakGuard (in[i]));
        EXPECT_EQ (out.right[i], VantCore::peakGuard (in[i]));
    }
    EXPECT_EQ (core.outputPeak, 1.0f);
    EXPECT_EQ (core.inputPeak, 2.0f);

    // One buffer for both sides: limited once, not twice.
    auto buffer = in;
    core.process (buffer.data(), buffer.data(), buffer.data(), 5);
    EXPECT_TRUE (core.monoOutput);
    EXPECT_NEAR (buffer[0], 0.974085f, 2.0e-6f);
}

// The switch is read once per program run, so the check runs in a fresh copy of this program.
namespace
{
[[noreturn]] void runWithPeakGuardOff()
{
    setenv ("ZB_PEAK_GUARD_OFF", "", 1);
    VantCore core;
    core.prepare (48000.0, 64);
    core.engine.params.bypass = true;
    std::vector<float> in { 1.0f, 1.5f, -3.0f }, l (3), r (3);
    core.process (in.data(), l.data(), r.data(), 3);
    std::exit (l == in && r == in && VantCore::peakGuardSwitchedOff() ? 0 : 1);
}
} // namespace

TEST (CoreAudioDeathTest, PeakGuardOffPassesEverySample)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (runWithPeakGuardOff(), ::testing::ExitedWithCode (0), "");
}

namespace
{
struct SubBlockLog
{
    std::vector<std::pair<int, int>> calls;
    static void note (void* context, int offset, int count) noexcept
    {
        static_cast<SubBlockLog*> (context)->calls.emplace_back (offset, count);
    }
};
} // namespace

TEST (CoreAudio, SplitsCallsIntoPreparedSubBlocks)
{
    VantCore core;
    SubBlockLog log;
    log.calls.reserve (16);
    core.subBlockProbe = &SubBlockLog::note;
    core.subBlockProbeContext = &log;
    core.prepare (48000.0, 256);
    core.engine.params.bypass = true;
    const auto in = sine (1000, 48000.0, 0.5f);
    Stereo out (in.size());
    core.process (in.data(), out.left.data(), out.right.data(), 1000);
    const std::vector<std::pair<int, int>> expected { { 0, 256 }, { 256, 256 }, { 512, 256 }, { 768, 232 } };
    EXPECT_EQ (log.calls, expected);
    EXPECT_EQ (out.left, in);
}

// Call sizes must not change the sound: calls of 1, 31, 64, 512 and 4096 samples against one long call,
// with a loaded set (zero-weight models pass their input; short cabinet responses) and in bypass. The
// convolutions' FFT partitions then fall at other places, which moves their rounding (about 1e-7);
// the tone stacks' low-frequency filters carry that for a while and raise it to some 1e-4 at worst.
// A lost, repeated or misplaced sub-block differs by far more.
TEST (CoreAudio, CallSizeDoesNotChangeTheOutput)
{
    using namespace vant::test;
    const vant::SoundPayload set { { "drive.zbm", identityModel (8, 2) },
                                   { "ampL.zbm", identityModel() },
                                   { "ampR.zbm", identityModel() },
                                   { "cabL.wav", wavBytes (impulse (48, 2, 0.8f), 48000.0) },
                                   { "cabR.wav", wavBytes (impulse (48, 4, 0.7f), 48000.0) },
                                   { "tone.wav", wavBytes (impulse (16), 48000.0) } };
    constexpr float tolerance = 3.0e-4f;
    for (double rate : { 48000.0, 44100.0 })
        for (bool bypass : { false, true })
        {
            const int total = 1 + 31 + 64 + 512 + 4096;
            const auto in = sine (total, rate, 1.2f, 180.0); // above the knee: the limiter acts too
            VantCore whole, split;
            for (auto* c : { &whole, &split })
            {
                c->prepare (rate, 64);
                juce::String message;
                ASSERT_TRUE (c->installSoundPayload (set, message)) << message;
                c->engine.params.bypass = bypass;
                c->engine.params.sumToMono = 0;
                ASSERT_TRUE (settleConvolutions (c->engine, rate, 64, [c] (const float* x, float* l, float* r, int n) {
                    c->process (x, l, r, n);
                }));
            }
            Stereo a (in.size()), b (in.size());
            whole.process (in.data(), a.left.data(), a.right.data(), total);
            int done = 0;
            for (int size : { 1, 31, 64, 512, 4096 })
            {
                split.process (in.data() + done, b.left.data() + done, b.right.data() + done, size);
                done += size;
            }
            EXPECT_GT (maxAbs (a.left), 0.05f);
            for (std::size_t i = 0; i < in.size(); ++i)
            {
                ASSERT_NEAR (a.left[i], b.left[i], tolerance) << rate << " " << bypass << " " << i;
                ASSERT_NEAR (a.right[i], b.right[i], tolerance) << rate << " " << bypass << " " << i;
            }
        }
}

TEST (CoreAudio, BusyEngineLockGivesSilenceAndKeepsMeters)
{
    VantCore core;
    core.prepare (48000.0, 64);
    core.engine.params.bypass = true;
    const auto in = sine (64, 48000.0, 0.6f);
    Stereo out (in.size());
    core.process (in.data(), out.left.data(), out.right.data(), 64);
    const float inPeak = core.inputPeak, outPeak = core.outputPeak;
    ASSERT_GT (inPeak, 0.5f);

    core.engineFlag = 1; // as while the message thread prepares or installs sounds
    Stereo held (in.size());
    core.process (in.data(), held.left.data(), held.right.data(), 64);
    EXPECT_TRUE (allZero (held.left) && allZero (held.right));
    EXPECT_EQ (core.inputPeak, inPeak);
    EXPECT_EQ (core.outputPeak, outPeak);
    EXPECT_EQ (core.engineFlag.load(), 1); // the audio thread never releases a flag it did not take

    // prepare waits for the flag, then takes and releases it.
    std::thread release ([&core] {
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
        core.engineFlag = 0;
    });
    core.prepare (48000.0, 64);
    release.join();
    EXPECT_EQ (core.engineFlag.load(), 0);
}

TEST (CoreAudio, PrepareRecordsRateBlockAndMismatch)
{
    VantCore core;
    EXPECT_EQ (core.deviceRate.load(), 48000.0);
    core.prepare (44100.0, 0);
    EXPECT_EQ (core.getPreparedBlock(), 1);
    EXPECT_TRUE (core.rateMismatch);
    core.prepare (48000.5, 512);
    EXPECT_FALSE (core.rateMismatch);
    EXPECT_EQ (core.getPreparedBlock(), 512);

    core.prepare (0.0, 128); // stored as given; the load divides by max(rate, 1)
    EXPECT_EQ (core.deviceRate.load(), 0.0);
    EXPECT_TRUE (core.rateMismatch);
    core.engine.params.bypass = true;
    const auto in = sine (128, 48000.0, 0.5f);
    Stereo out (in.size());
    core.process (in.data(), out.left.data(), out.right.data(), 128);
    EXPECT_EQ (out.left, in); // an unprepared engine still passes the dry input in bypass
    EXPECT_TRUE (std::isfinite (core.cpuLoad.load()));
    EXPECT_GE (core.cpuLoadMax.load(), core.cpuLoad.load());
    EXPECT_GE (core.overloadCount.load(), 0);

    core.prepare (std::nan (""), 128); // not a rate: a mismatch, and the load stays a number
    EXPECT_TRUE (core.rateMismatch);
    core.process (in.data(), out.left.data(), out.right.data(), 128);
    EXPECT_TRUE (std::isfinite (core.cpuLoad.load()));
    EXPECT_EQ (out.left, in);
}




// The no-input guard outranks everything, the running click included; the tuner's mute silences the
// guitar only, so the click still sounds.
TEST (CoreAudio, NullInputSilencesTheClickButTunerMuteDoesNot)
{
    const auto in = sine (9600, 48000.0, 0.5f);
    const auto runClick = [&] (bool nullInput, bool tunerMute) {
        VantCore core;
        core.prepare (48000.0, 256);
        core.engine.params.bypass = true;
        core.tuner.active = tunerMute;
        core.tuner.muteWhileTuning = tunerMute;
        core.metronome.toggleRunning();
        Stereo out (in.size());
        for (int done = 0; done < 9600; done += 480)
            core.process (nullInput ? nullptr : in.data() + done, out.left.data() + done, out.right.data() + done, 480);
        return out;
    };

    const auto silent = runClick (true, false);
    EXPECT_TRUE (allZero (silent.left) && allZero (silent.right));

    const auto muted = runClick (false, true);
    const auto plain = runClick (false, false);
    EXPECT_GT (maxAbs (muted.left), 0.01f); // the click
    float guitarLeft = 0.0f;
    for (std::size_t i = 0; i < in.size(); ++i)
        if (std::abs (plain.left[i]) < 0.85f) // below the limiter's knee
            guitarLeft = std::max (guitarLeft, std::abs (plain.left[i] - muted.left[i] - in[i]));
    EXPECT_LT (guitarLeft, 1.0e-6f); // muted = plain without the guitar
}



// prepare on one thread while another keeps processing: every block is either the whole dry input
// (bypass at 48 kHz) or, while prepare holds the engine lock, exact silence; never a mix or a crash.
TEST (CoreAudio, PrepareWhileProcessingGivesWholeBlocksOrSilence)
{
    VantCore core;
    core.prepare (48000.0, 64);
    core.engine.params.bypass = true;
    std::atomic<bool> stop { false };
    std::atomic<int> bad { 0 }, blocks { 0 };
    std::thread audio ([&] {
        const auto in = sine (256, 48000.0, 0.5f, 750.0);
        std::vector<float> l (256), r (256);
        while (! stop.load())
        {
            core.process (in.data(), l.data(), r.data(), 256);
            const bool copy = l == in && r == in;
            const bool silent = allZero (l) && allZero (r);
            if (! copy && ! silent)
                ++bad;
            ++blocks;
        }
    });
    for (int i = 0; i < 60; ++i)
        core.prepare (48000.0, i % 2 == 0 ? 128 : 64);
    while (blocks.load() < 50)
        std::this_thread::yield();
    stop = true;
    audio.join();
    EXPECT_EQ (bad.load(), 0);
    EXPECT_EQ (core.engineFlag.load(), 0);
}

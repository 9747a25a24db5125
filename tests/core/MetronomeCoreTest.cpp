// The metronome click and the tuner tap as the audio block calls them.
#include "MetronomeTestSupport.h"
#include "core/VantCore.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vant;
using namespace vant::test;

namespace
{
// Passes the input through process in calls of callSize samples, the last one shorter if need be,
// and returns the left output. The host's position moves on between calls by the quarter notes
// played: 1000 samples at 120 bpm are about 0.0417. That step assumes 48000 Hz, so a test with a
// playing host has to run the core at that rate.
std::vector<float> runCore (VantCore& core, const std::vector<float>& input, int callSize, std::vector<float>* right = nullptr)
{
    std::vector<float> left (input.size(), 0.0f), r (input.size(), 0.0f);
    for (int i = 0; i < (int) input.size(); i += callSize)
    {
        const int n = std::min (callSize, (int) input.size() - i);
        core.process (input.data() + i, left.data() + i, r.data() + i, n);
        core.hostTransport.ppqPosition += n * core.hostTransport.tempo / (60.0 * 48000.0); // as a host moves on
    }
    if (right != nullptr)
        *right = r;
    return left;
}
} // namespace

TEST (MetronomeCore, ClickIsAddedToTheOutputsAfterPrepare)
{
    VantCore core;
    core.prepare (48000.0, 256);
    editSettings (core.metronome, [] (MetronomeSettings& s) { s.sound = "wood"; s.clickVolume = 0.5f; });
    // This has to come after prepare, which stops the metronome.
    core.metronome.toggleRunning();
    std::vector<float> right;
    const auto left = runCore (core, std::vector<float> (48000 + 100, 0.0f), 1000, &right);
    EXPECT_EQ (left, right);
    const auto clicks = findClicks (left, 48000.0, false);
    ASSERT_EQ (clicks.size(), 3u);
    EXPECT_EQ (clicks[1].start, 24000);
    EXPECT_NEAR (clicks[0].peak, 0.5f, 1e-4f); // below the limiter's knee

    core.prepare (48000.0, 256); // a new audio set-up stops the metronome
    EXPECT_FALSE (core.metronome.running.load());
}

// One process call of 1000 samples in sub-blocks of 256: a beat 300 samples in lies in the second
// sub-block, whose host position is advanced by 256 samples.
TEST (MetronomeCore, HostPositionAdvancesPerSubBlock)
{
    // The cases cover the inside of the second sub-block, the first and last samples of the call
    // and a sub-block boundary at 512.
    for (int beatAt : { 300, 0, 999, 512 })
    {
        SCOPED_TRACE (beatAt);
        VantCore core;
        core.prepare (48000.0, 256);
        editSettings (core.metronome, [] (MetronomeSettings& s) { s.sound = "wood"; });
        core.metronome.toggleRunning();
        core.hostTransport.valid = true;
        core.hostTransport.playing = true;
        core.hostTransport.tempo = 120.0;
        // At 120 bpm a quarter note is 24000 samples, so starting 300/24000 before ppq 1 (at
        // 0.9875) places the beat on sample 300.
        core.hostTransport.ppqPosition = 1.0 - beatAt / 24000.0;
        core.hostTransport.barStartPpq = 0.0;
        const auto out = runCore (core, std::vector<float> (1000, 0.0f), 1000);
        const auto clicks = findClicks (out, 48000.0, false);
        // The host's beat is the only click: following the host, the metronome adds none of its
        // own at sample 0. For 999 just one sample of the click fits, and it is found because
        // "wood" starts at full swing.
        ASSERT_EQ (clicks.size(), 1u);
        EXPECT_EQ (clicks[0].start, beatAt);
        EXPECT_TRUE (core.metronome.hostSynced.load());
    }
}

TEST (MetronomeCore, UnusableDeviceRateGivesFiniteClicks)
{
    VantCore core;
    core.prepare (0.0, 256);
    core.metronome.toggleRunning();
    core.hostTransport.valid = true;
    core.hostTransport.playing = true;
    // Half a beat before ppq 1. The beat after that, ppq 2, would fall on sample 36000, beyond the
    // 30000 rendered, so a single click is expected.
    core.hostTransport.ppqPosition = 0.5;
    const auto out = runCore (core, std::vector<float> (30000, 0.0f), 1000);
    EXPECT_TRUE (std::all_of (out.begin(), out.end(), [] (float x) { return std::isfinite (x); }));
    EXPECT_EQ (findClicks (out, 48000.0, false).size(), 1u); // ppq 1 at sample 12000
}

// Goes through the tap's three states on one core: inactive, active with the guitar passing, and
// active with the guitar muted.
TEST (MetronomeCore, TunerTapFeedsTheDetectorAndTheMuteKeepsTheClick)
{
    VantCore core;
    core.prepare (48000.0, 512);
    core.engine.params.bypass = true; // the guitar is the dry input
    std::vector<float> input (20000);
    for (size_t i = 0; i < input.size(); ++i)
        input[i] = 0.3f * (float) std::sin (6.283185307179586 * 110.0 * (double) i / 48000.0);

    runCore (core, input, 480);
    // The count of written samples shows that an inactive tuner costs the ring nothing.
    EXPECT_EQ (core.tuner.ring.written.load(), 0u); // inactive: nothing written

    core.tuner.active.store (true);
    core.tuner.chromatic = false;
    auto out = runCore (core, input, 480);
    EXPECT_EQ (out, input); // not muted: the guitar passes
    const auto reading = core.tuner.detect();
    ASSERT_TRUE (reading.fresh);
    EXPECT_NEAR (reading.frequency, 110.0, 0.05);
    // 110 Hz is the A string of a guitar in standard tuning, at index 1 when counted from the low
    // E as 0.
    EXPECT_EQ (reading.stringIndex, 1);

    core.tuner.muteWhileTuning.store (true);
    editSettings (core.metronome, [] (MetronomeSettings& s) { s.sound = "wood"; s.clickVolume = 0.5f; });
    core.metronome.toggleRunning();
    out = runCore (core, input, 480);
    const auto clicks = findClicks (out, 48000.0, false);
    // The 20000 samples end before the second beat at 24000. Any guitar left in the output would
    // spoil both the click count and the peak.
    ASSERT_EQ (clicks.size(), 1u); // only the click remains
    EXPECT_EQ (clicks[0].start, 0);
    EXPECT_NEAR (clicks[0].peak, 0.5f, 1e-4f);
}

#include "tests/plugin/ProcessorFixture.h"

#include <cmath>
#include <vector>

using namespace vant::test;

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 512;

// A host play head of our own: plays from a start position at a tempo, advancing with each block.
class TestPlayHead final : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! givesPosition)
            return {};
        PositionInfo info;
        info.setIsPlaying (playing);
        info.setBpm (bpm);
        info.setPpqPosition (startPpq + (double) samplesDone * bpm / (60.0 * rate));
        info.setPpqPositionOfLastBarStart (barStartPpq);
        info.setTimeSignature (TimeSignature { numerator, 4 });
        return info;
    }

    bool givesPosition = true, playing = true;
    double bpm = 120.0, startPpq = 0.0, barStartPpq = 0.0;
    int numerator = 4;
    std::int64_t samplesDone = 0;
};

// Sample indexes where a click starts: output above the threshold after at least `gap` quiet samples.
std::vector<int> clickStarts (const std::vector<float>& out, float threshold = 1.0e-3f, int gap = 4000)
{
    std::vector<int> starts;
    int quiet = gap;
    for (int i = 0; i < (int) out.size(); ++i)
    {
        if (std::abs (out[(size_t) i]) > threshold)
        {
            if (quiet >= gap)
                starts.push_back (i);
            quiet = 0;
        }
        else
        {
            ++quiet;
        }
    }
    return starts;
}
} // namespace

class Transport : public ProcessorFixture
{
protected:
    void SetUp() override
    {
        prepare (rate, block);
        p().setPlayHead (&head);
        hostSets ("power", 0.0f); // the guitar silent: only the click is heard
    }
    void TearDown() override { p().setPlayHead (nullptr); }

    // Runs the metronome for `seconds` and returns the left output.
    std::vector<float> play (double seconds)
    {
        std::vector<float> out;
        juce::AudioBuffer<float> buffer (2, block);
        for (int done = 0; done < (int) (seconds * rate); done += block)
        {
            buffer.clear();
            runBlock (buffer);
            head.samplesDone += block;
            out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + block);
        }
        return out;
    }

    TestPlayHead head;
};

TEST_F (Transport, ClicksFollowTheHostsBeatsWhenSynced)
{
    head.startPpq = 0.25; // a quarter of a beat before the next one
    p().core.metronome.toggleRunning();
    ASSERT_TRUE (p().core.metronome.hostSync.load()); // "metro_sync" is on by default
    const auto starts = clickStarts (play (2.0));
    // Beats at ppq 1, 2, 3, 4 at 120 bpm: every 24000 samples from 18000.
    ASSERT_EQ (starts.size(), 4u);
    for (size_t k = 0; k < starts.size(); ++k)
        EXPECT_NEAR (starts[k], 18000 + 24000 * (int) k, 2) << k;
    EXPECT_TRUE (p().core.metronome.hostSynced.load());
    EXPECT_DOUBLE_EQ (p().core.metronome.hostTempo.load(), 120.0);
}

TEST_F (Transport, ClicksFollowTheHostsTempoChange)
{
    head.bpm = 90.0;
    head.startPpq = 0.5;
    p().core.metronome.toggleRunning();
    const auto starts = clickStarts (play (2.1));
    // At 90 bpm a beat is 32000 samples: ppq 1, 2, 3 at 16000, 48000, 80000.
    ASSERT_EQ (starts.size(), 3u);
    for (size_t k = 0; k < starts.size(); ++k)
        EXPECT_NEAR (starts[k], 16000 + 32000 * (int) k, 2) << k;
}

TEST_F (Transport, WithSyncOffTheClickRunsOnItsOwn)
{
    head.startPpq = 0.25;
    hostSets ("metro_sync", 0.0f);
    juce::AudioBuffer<float> none (2, 0);
    runBlock (none); // applies the switch
    p().core.metronome.toggleRunning();
    const auto starts = clickStarts (play (1.0));
    ASSERT_FALSE (starts.empty());
    EXPECT_LT (starts.front(), 2); // from the start, not at the host's beat
    EXPECT_FALSE (p().core.metronome.hostSynced.load());
}

TEST_F (Transport, StoppedHostMeansNoClickWhenSynced)
{
    head.playing = false;
    p().core.metronome.toggleRunning();
    EXPECT_TRUE (clickStarts (play (1.0)).empty());
}

TEST_F (Transport, HostTransportBlockTakesWhatTheHostGives)
{
    auto& t = p().core.hostTransport;
    EXPECT_FALSE (t.valid);

    head.bpm = 140.0;
    head.startPpq = 8.0;
    head.barStartPpq = 6.0;
    head.numerator = 3;
    runSilentBlock();
    EXPECT_TRUE (t.valid);
    EXPECT_TRUE (t.playing);
    EXPECT_DOUBLE_EQ (t.tempo, 140.0);
    EXPECT_DOUBLE_EQ (t.ppqPosition, 8.0);
    EXPECT_DOUBLE_EQ (t.barStartPpq, 6.0);
    EXPECT_EQ (t.numerator, 3);
    EXPECT_EQ (t.denominator, 4);

    // No position from the play head: valid but not playing, everything else kept.
    head.givesPosition = false;
    runSilentBlock();
    EXPECT_TRUE (t.valid);
    EXPECT_FALSE (t.playing);
    EXPECT_DOUBLE_EQ (t.tempo, 140.0);
    EXPECT_EQ (t.numerator, 3);

    // No play head at all: the same.
    p().setPlayHead (nullptr);
    t.playing = true;
    runSilentBlock();
    EXPECT_TRUE (t.valid);
    EXPECT_FALSE (t.playing);
    EXPECT_DOUBLE_EQ (t.ppqPosition, 8.0);
}

// A position that carries only the playing flag leaves tempo, position and signature as they were.
TEST_F (Transport, ValuesTheHostLeavesOutKeepTheirContent)
{
    struct PlayingOnly final : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setIsPlaying (true);
            return info;
        }
    } playingOnly;
    p().setPlayHead (&playingOnly);
    runSilentBlock();
    const auto& t = p().core.hostTransport;
    EXPECT_TRUE (t.valid);
    EXPECT_TRUE (t.playing);
    EXPECT_DOUBLE_EQ (t.tempo, 120.0);
    EXPECT_DOUBLE_EQ (t.ppqPosition, 0.0);
    EXPECT_EQ (t.numerator, 4);
    EXPECT_EQ (t.denominator, 4);
    p().setPlayHead (&head);
}

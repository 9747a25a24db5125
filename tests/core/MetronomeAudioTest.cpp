/*
 * Renders the metronome without a host and checks both the samples it writes and the values it
 * publishes. A test sets up an engine with startWith, renders a stretch with renderFree or render,
 * then measures the clicks that findClicks returns or reads atomics such as tempo, nextTempo,
 * secondsLeft and pulseCount. Renders of one engine continue the same run, so later expectations
 * in a test count from everything rendered before them. Edited settings and requested skips show
 * their effect in the block rendered after them, which is why a short render follows them before
 * the next reading.
 */
#include "MetronomeTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace vant;
using namespace vant::test;

namespace
{
// A device rate in Hz with the number of samples per render call, paired so that a click's
// position is shown not to depend on how the output is cut into blocks.
struct RateBlock
{
    double rate;
    int block;
};

// Keeps only the start samples, so one equality covers the whole pattern and also fails on an
// extra or a missing click.
std::vector<int> onsets (const std::vector<FoundClick>& clicks)
{
    std::vector<int> s;
    for (auto& c : clicks)
        s.push_back (c.start);
    return s;
}
} // namespace

// 120 bpm, 4/4, one pulse per beat: a click every half second, the downbeat accented, across rates
// and block sizes; the first click starts on the first sample after the start.
TEST (MetronomeAudio, BeepClicksEveryBeatWithAccentOnEveryFourth)
{
    for (auto rb : { RateBlock { 48000.0, 512 }, RateBlock { 48000.0, 64 }, RateBlock { 44100.0, 1000 },
                     RateBlock { 96000.0, 256 }, RateBlock { 22050.0, 1 << 14 } })
    {
        SCOPED_TRACE (juce::String (rb.rate) + " Hz, block " + juce::String (rb.block));
        MetronomeEngine m;
        startWith (m, rb.rate, rb.block, [] (MetronomeSettings& s) { s.sound = "beep"; s.clickVolume = 1.0f; });

        // Half a second is a whole number of samples at each of these rates (22050 at 44100 Hz,
        // 11025 at 22050 Hz), so the starts below can be compared exactly.
        const int beat = (int) (rb.rate * 0.5);
        bool same = false;
        // Nine beats hold the clicks 0 to 8 and the extra tenth of a beat holds the tenth click.
        // That tenth is 50 ms, enough for the 40 ms of an ordinary beat, so the last click can be
        // measured in full too.
        const auto out = renderFree (m, beat * 9 + beat / 10, rb.block, &same);
        EXPECT_TRUE (same);
        const auto clicks = findClicks (out, rb.rate, true);
        ASSERT_EQ (clicks.size(), 10u);
        for (size_t i = 0; i < clicks.size(); ++i)
        {
            SCOPED_TRACE ((int) i);
            EXPECT_EQ (clicks[i].start, (int) i * beat);
            const bool accent = i % 4 == 0;
            EXPECT_NEAR (clicks[i].frequency, accent ? 1500.0 : 1000.0, 30.0);
            // An accent lasts 50 ms and an ordinary beat 40 ms: 2400 and 1920 samples at 48000 Hz.
            EXPECT_NEAR (clicks[i].length, (int) ((accent ? 0.05 : 0.04) * rb.rate), 2);
            // The sine peaks a quarter period in, after a few per cent of the decay.
            const float amplitude = accent ? 1.0f : 0.8f;
            EXPECT_LE (clicks[i].peak, amplitude);
            EXPECT_GT (clicks[i].peak, 0.92f * amplitude);
        }
        EXPECT_EQ (m.pulseCount.load(), 10);
    }
}

// Covers the two sounds that are not a sine. For them findClicks gets false as its last argument,
// while the tests that use "beep" pass true.
TEST (MetronomeAudio, SoundsChooseFrequencyAndWaveform)
{
    struct Case
    {
        const char* sound;
        double accent, beat;
    };
    for (auto c : { Case { "wood", 1200.0, 800.0 }, Case { "click", 1800.0, 1200.0 } })
    {
        SCOPED_TRACE (c.sound);
        MetronomeEngine m;
        startWith (m, 48000.0, 480, [&] (MetronomeSettings& s) { s.sound = c.sound; s.clickVolume = 1.0f; });
        // Ten samples past the second beat are just enough for a third click to begin at 48000. It
        // is cut off there, so only the first two clicks are measured for pitch.
        const auto clicks = findClicks (renderFree (m, 24000 * 2 + 10, 480), 48000.0, false);
        ASSERT_EQ (clicks.size(), 3u);
        EXPECT_EQ (clicks[1].start, 24000);
        EXPECT_NEAR (clicks[0].frequency, c.accent, 30.0);
        EXPECT_NEAR (clicks[1].frequency, c.beat, 30.0);
        EXPECT_NEAR (clicks[0].peak, 1.0f, 0.01f); // triangle and square start at full swing
    }
}

// The default set-up ("wood" at volume 0.7) and a tempo whose beat is not a whole number of samples:
// the fractions carry over, so the clicks never drift by more than a sample.
TEST (MetronomeAudio, DefaultWoodAtFractionalGapDoesNotDrift)
{
    MetronomeEngine m;
    startWith (m, 44100.0, 333, [] (MetronomeSettings& s) { s.start = s.end = 130; });
    // About 20353.85 samples. If the fraction were dropped at each beat, the click at index 40
    // would come some 34 samples early, far outside the tolerance of one.
    const double gap = 44100.0 * 60.0 / 130.0;
    const auto clicks = findClicks (renderFree (m, (int) (gap * 40) + 10, 333), 44100.0, false);
    ASSERT_EQ (clicks.size(), 41u);
    for (size_t i = 0; i < clicks.size(); ++i)
        EXPECT_NEAR (clicks[i].start, i * gap, 1.0) << i;
    EXPECT_NEAR (clicks[0].frequency, 1200.0, 30.0);
    EXPECT_NEAR (clicks[1].frequency, 800.0, 30.0);
    EXPECT_NEAR (clicks[0].peak, 0.7f, 0.01f);
}

// The feel is the share of the beat that passes before the off-beat pulse, so it moves that pulse
// alone and leaves the beats on their grid.
TEST (MetronomeAudio, SwingFeelShiftsTheOffBeat)
{
    for (double feel : { 0.62, 0.38, 0.5 })
    {
        SCOPED_TRACE (feel);
        MetronomeEngine m;
        startWith (m, 48000.0, 500, [&] (MetronomeSettings& s) {
            s.subdivision = 2;
            s.feel = feel;
            s.sound = "wood";
        });
        // In "standard" the mode rules are not applied by publishing, so the feel stays.
        const auto clicks = findClicks (renderFree (m, 24000 * 4 + 10, 500), 48000.0, false);
        // Four beats of two pulses give eight clicks, and the ten extra samples let the fifth beat
        // start as the ninth.
        ASSERT_EQ (clicks.size(), 9u);
        for (size_t i = 1; i < clicks.size(); ++i)
        {
            // Odd clicks are off-beats. With a feel of 0.62 the off-beat comes 14880 samples after
            // its beat and the next beat 9120 after that, together the 24000 of a whole beat.
            const double expected = (i % 2 == 1 ? feel : 1.0 - feel) * 24000.0;
            EXPECT_NEAR (clicks[i].start - clicks[i - 1].start, expected, 1.0) << i;
        }
        EXPECT_NEAR (clicks[1].frequency, 560.0, 30.0); // the off-beat pulse
        // An off-beat has 0.45 of the full level, here times the default volume of 0.7, so about
        // 0.315.
        EXPECT_NEAR (clicks[1].peak, 0.45f * 0.7f, 0.01f);
    }
}

TEST (MetronomeAudio, HalfSpeedDoublesTheGapsAndRescalesTheWait)
{
    MetronomeEngine m;
    startWith (m, 48000.0, 1000, [] (MetronomeSettings& s) { s.halfSpeed = true; });
    auto clicks = findClicks (renderFree (m, 48000 * 3 + 10, 1000), 48000.0, false);
    EXPECT_EQ (onsets (clicks), (std::vector<int> { 0, 48000, 96000, 144000 }));

    // Turned on while running, 30000 samples in: the remaining 18000 samples of the wait double.
    MetronomeEngine n;
    startWith (n, 48000.0, 1000, [] (MetronomeSettings&) {});
    std::vector<float> out (200000, 0.0f);
    for (int i = 0; i < 30000; i += 1000)
        n.render (out.data() + i, out.data() + i, 1000);
    // Clicks have sounded at 0 and 24000 and the next is due at 48000. The 18000 samples still to
    // wait become 36000, which puts it at 66000, and from there the gap is 48000. Without the
    // rescaling it would still fall at 48000.
    editSettings (n, [] (MetronomeSettings& s) { s.halfSpeed = true; });
    for (int i = 30000; i < 200000; i += 1000)
        n.render (out.data() + i, out.data() + i, 1000);
    clicks = findClicks (out, 48000.0, false);
    EXPECT_EQ (onsets (clicks), (std::vector<int> { 0, 24000, 66000, 114000, 162000 }));
}

// Half speed changes the spacing of the clicks but not the ladder's tempo or its clock, so
// switching it must not throw the player back to the first rung.
TEST (MetronomeAudio, HalfSpeedToggleKeepsTheLadderWhenNothingElseChanged)
{
    MetronomeEngine m;
    startWith (m, 8000.0, 800, [] (MetronomeSettings& s) {
        s.start = 100;
        s.end = 110;
        s.step = 5;
        s.stepDurationSec = 30.0;
    });
    // 35 s is one full rung of 30 s and 5 s of the second, which leaves 25 s on the 105 bpm rung.
    renderFree (m, 8000 * 35, 800);
    EXPECT_DOUBLE_EQ (m.tempo.load(), 105.0);
    editSettings (m, [] (MetronomeSettings& s) { s.halfSpeed = true; });
    renderFree (m, 800, 800);
    EXPECT_DOUBLE_EQ (m.tempo.load(), 105.0);
    // The block rendered after the switch took 800 samples, or 0.1 s, off those 25 s. A restarted
    // rung would show nearly 30.
    EXPECT_NEAR (m.secondsLeft.load(), 25.0 - 0.1, 0.2);

    // Any other change restarts the ladder at its first rung.
    editSettings (m, [] (MetronomeSettings& s) { s.clickVolume = 0.3f; });
    renderFree (m, 800, 800);
    EXPECT_DOUBLE_EQ (m.tempo.load(), 100.0);
}

TEST (MetronomeAudio, MutedPulsesNeitherSoundNorFlashNorCount)
{
    MetronomeEngine m;
    startWith (m, 48000.0, 512, [] (MetronomeSettings& s) {
        // Mutes go by the pulse within the beat, so the second entry silences each off-beat and
        // leaves the four beats that start in this stretch.
        s.subdivision = 2;
        s.mutes = { false, true };
    });
    const auto clicks = findClicks (renderFree (m, 24000 * 3 + 10, 512), 48000.0, false);
    EXPECT_EQ (onsets (clicks), (std::vector<int> { 0, 24000, 48000, 72000 }));
    EXPECT_EQ (m.pulseCount.load(), 4);

    MetronomeEngine silent;
    // With one pulse per beat a single mute silences everything, and the count and the flash must
    // stay at zero along with the sound.
    startWith (silent, 48000.0, 512, [] (MetronomeSettings& s) { s.mutes = { true }; });
    const auto out = renderFree (silent, 24000 * 3, 512);
    EXPECT_TRUE (std::all_of (out.begin(), out.end(), [] (float x) { return x == 0.0f; }));
    EXPECT_EQ (silent.pulseCount.load(), 0);
    EXPECT_EQ (silent.flash.load(), 0.0f);
}

// The readings are taken in the middle of a rung, well away from the changes at 30, 60 and 90 s.
// The first three are the same in both cases; the fourth shows whether the ladder wrapped to 100
// or stayed at 110.
TEST (MetronomeAudio, StepLadderClimbsLoopsOrStaysAtTheTop)
{
    for (bool loop : { true, false })
    {
        SCOPED_TRACE (loop);
        MetronomeEngine m;
        startWith (m, 8000.0, 800, [&] (MetronomeSettings& s) {
            s.start = 100;
            s.end = 110;
            s.step = 5;
            s.stepDurationSec = 30.0;
            s.loop = loop;
        });
        std::vector<double> tempos;
        for (int t = 0; t < 4; ++t)
        {
            renderFree (m, t == 0 ? 8000 * 15 : 8000 * 30, 800); // sample at 15, 45, 75 and 105 s
            tempos.push_back (m.tempo.load());
        }
        if (loop)
        {
            EXPECT_EQ (tempos, (std::vector<double> { 100, 105, 110, 100 }));
            EXPECT_EQ (m.nextTempo.load(), 105);
        }
        else
        {
            EXPECT_EQ (tempos, (std::vector<double> { 100, 105, 110, 110 }));
            // At the top without looping there is no further rung: the countdown rests at 0 and
            // the next tempo is -1.
            EXPECT_EQ (m.secondsLeft.load(), 0.0);
            EXPECT_EQ (m.nextTempo.load(), -1);
        }
    }
}

TEST (MetronomeAudio, RampGlidesToEachRungButSkipsAndWrapsJump)
{
    MetronomeEngine m;
    startWith (m, 8000.0, 800, [] (MetronomeSettings& s) {
        s.start = 100;
        s.end = 110;
        s.step = 5;
        s.mode = "ramp";
        s.rampSec = 4.0;
        s.stepDurationSec = 30.0;
    });
    renderFree (m, 8000 * 30 + 8000 * 2, 800); // 2 s into the second rung
    // Halfway through the 4 s glide from 100 to 105. The glide covers 0.125 bpm in a block of 0.1
    // s, so the tolerance allows for about one block.
    EXPECT_NEAR (m.tempo.load(), 102.5, 0.15);
    // Now 5 s into the rung, past the end of the glide, so the tempo must be exactly the rung's.
    renderFree (m, 8000 * 3, 800);
    EXPECT_DOUBLE_EQ (m.tempo.load(), 105.0);

    m.requestNextRung(); // a skip jumps without a glide
    // A single block of 0.1 s is enough to tell the two apart: a glide would have reached only
    // about 105.1 by now.
    renderFree (m, 800, 800);
    EXPECT_DOUBLE_EQ (m.tempo.load(), 110.0);
    m.requestNextRung(); // from the top back to the first rung: no glide either
    renderFree (m, 800, 800);
    EXPECT_DOUBLE_EQ (m.tempo.load(), 100.0);
}

TEST (MetronomeAudio, RandomLadderNeverRepeatsARung)
{
    MetronomeEngine m;
    startWith (m, 8000.0, 100, [] (MetronomeSettings& s) {
        s.start = 100;
        s.end = 110;
        s.step = 5;
        s.mode = "random";
    });
    // The first block settles the starting rung, so the first skip has something to differ from.
    renderFree (m, 100, 100);
    double previous = m.tempo.load();
    std::set<double> visited { previous };
    for (int i = 0; i < 300; ++i)
    {
        m.requestNextRung();
        renderFree (m, 100, 100);
        const double t = m.tempo.load();
        ASSERT_NE (t, previous) << i;
        visited.insert (t);
        previous = t;
    }
    // With three rungs and no repeats, 300 skips miss one only if they swing between the same two
    // throughout, which is practically impossible.
    EXPECT_EQ (visited, (std::set<double> { 100, 105, 110 }));
    // In random order the next rung is not announced, so -1 is published even though the ladder
    // goes on.
    EXPECT_EQ (m.nextTempo.load(), -1);
}

// The limit bounds the work one audio block can do, however many skips were requested before it.
TEST (MetronomeAudio, AtMost400SkipsPerBlock)
{
    MetronomeEngine m;
    startWith (m, 8000.0, 100, [] (MetronomeSettings& s) {
        s.start = 20;
        s.end = 400;
        s.step = 1; // 381 rungs, looping
    });
    for (int i = 0; i < 1000; ++i)
        m.requestNextRung();
    renderFree (m, 100, 100);
    // 400 skips go once round the 381 rungs and 19 further, to 39 bpm. Had all 1000 been taken,
    // the tempo would be 258.
    EXPECT_DOUBLE_EQ (m.tempo.load(), 20.0 + (400 % 381));
}

TEST (MetronomeAudio, StopLetsTheClickFinishAndPrepareStops)
{
    MetronomeEngine m;
    startWith (m, 48000.0, 480, [] (MetronomeSettings&) {});
    std::vector<float> out (4800, 0.0f);
    // Only 480 of the click's 2400 samples have been played when the metronome is stopped, so the
    // blocks after it must supply the rest.
    m.render (out.data(), out.data(), 480);
    m.toggleRunning();
    EXPECT_FALSE (m.running.load());
    for (int i = 480; i < 4800; i += 480)
        m.render (out.data() + i, out.data() + i, 480);
    const auto clicks = findClicks (out, 48000.0, false);
    ASSERT_EQ (clicks.size(), 1u);
    EXPECT_NEAR (clicks[0].length, 2400, 2); // the full 50 ms tail

    m.toggleRunning();
    EXPECT_TRUE (m.running.load());
    // Preparing also stops a running metronome, so a caller has to start it again afterwards.
    m.prepare (48000.0, 480);
    EXPECT_FALSE (m.running.load());
}

// A device rate of 0 or NaN must not put NaN into the outputs: the metronome runs at 48000 Hz then.
TEST (MetronomeAudio, UnusableDeviceRateFallsBackTo48k)
{
    // Zero, a negative rate, NaN and infinity each take the fallback, and the clicks must then lie
    // 24000 samples apart as at a real 48000 Hz.
    for (double rate : { 0.0, -44100.0, std::nan (""), HUGE_VAL })
    {
        SCOPED_TRACE (rate);
        MetronomeEngine m;
        startWith (m, rate, 512, [] (MetronomeSettings&) {});
        EXPECT_EQ (m.deviceSampleRate(), 48000.0);
        const auto out = renderFree (m, 24000 * 2 + 10, 512);
        EXPECT_TRUE (std::all_of (out.begin(), out.end(), [] (float x) { return std::isfinite (x); }));
        EXPECT_EQ (onsets (findClicks (out, 48000.0, false)), (std::vector<int> { 0, 24000, 48000 }));
        EXPECT_TRUE (std::isfinite (m.flash.load()));
    }
}

TEST (MetronomeAudio, FlashMarksBeatsAndDecays)
{
    MetronomeEngine m;
    startWith (m, 48000.0, 48, [] (MetronomeSettings&) {});
    renderFree (m, 48, 48);
    const float first = m.flash.load();
    // The beat on the first sample sets the flash to 1, and it then falls with a time constant of
    // 90 ms. After one block of 48 samples that gives exp(-48/4320), about 0.989.
    EXPECT_NEAR (first, std::exp (-48.0 / (48000.0 * 0.09)), 1e-6);
    // 4320 samples are one time constant and end well before the beat at 24000, which would light
    // the flash again.
    renderFree (m, 4320, 48); // 90 ms later: one more e-fold
    EXPECT_NEAR (m.flash.load(), first * std::exp (-1.0), 1e-3);
}

/*
 * Checks the metronome's settings as the user interface changes them: defaults, modes, tapped
 * tempos, slots, and the clamped snapshot made from the settings. Changes go in through
 * editSettings or the engine's own methods, and the tests read them back as a locked copy or
 * through the published atomics, which already show the new set-up before a block is rendered.
 * Only the last two tests render audio, to check a restart and the handover of set-ups to the
 * audio thread.
 */
#include "MetronomeTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace vant;
using namespace vant::test;

namespace
{
// Copies the settings under the engine's lock, so a test compares one consistent state and holds
// no lock while it calls the engine again.
MetronomeSettings current (MetronomeEngine& m)
{
    std::lock_guard<std::recursive_mutex> g (m.lock);
    return m.settings;
}
} // namespace

TEST (MetronomeModel, ConstructionStartsInStandardAt120)
{
    MetronomeEngine m;
    const auto s = current (m);
    EXPECT_EQ (m.uiMode, "standard");
    EXPECT_EQ (s, MetronomeSettings::defaultsFor ("standard"));
    EXPECT_TRUE (m.hostSync.load());
    EXPECT_FALSE (m.running.load());
    EXPECT_DOUBLE_EQ (m.tempo.load(), 120.0);
    EXPECT_DOUBLE_EQ (m.secondsLeft.load(), 30.0);
    // The standard ladder has the single rung 120 and loops, so the rung that follows is 120
    // again.
    EXPECT_EQ (m.nextTempo.load(), 120);
    for (int i = 0; i < 9; ++i)
        EXPECT_FALSE (m.hasSlot (i));
}

TEST (MetronomeModel, ModeDefaults)
{
    struct Case
    {
        const char* mode;
        int end;
        double rampSec;
    };
    // A name that is no mode gets the same values as "standard".
    for (auto c : { Case { "standard", 120, 0.0 }, Case { "learn", 160, 0.0 }, Case { "advanced", 160, 4.0 },
                    Case { "anything", 120, 0.0 } })
    {
        SCOPED_TRACE (c.mode);
        const auto s = MetronomeSettings::defaultsFor (c.mode);
        EXPECT_EQ (s.start, 120);
        EXPECT_EQ (s.step, 5);
        EXPECT_EQ (s.end, c.end);
        EXPECT_EQ (s.rampSec, c.rampSec);
        EXPECT_EQ (s.stepDurationSec, 30.0);
        EXPECT_EQ (s.mode, "step");
        EXPECT_EQ (s.sound, "wood");
        EXPECT_FLOAT_EQ (s.clickVolume, 0.7f);
        EXPECT_EQ (s.mutes, std::vector<bool> { false });
        EXPECT_TRUE (s.loop);
        EXPECT_FALSE (s.halfSpeed);
    }

    // A plainly constructed object differs from every mode's defaults, so code that wants a usable
    // starting set-up has to call defaultsFor.
    const MetronomeSettings plain;
    EXPECT_EQ (plain.start, 250);
    EXPECT_EQ (plain.end, 270);
    EXPECT_EQ (plain.mode, "random");
    EXPECT_EQ (plain.sound, "beep");
}

// The snapshot turns free-form settings into bounded numbers. Out-of-range values, infinity
// included, go to the nearest limit, while NaN, which has no nearest limit, gets a fixed fallback:
// 60 s for the rung, 10 s for the ramp and 0.5 for the feel.
TEST (MetronomeModel, SnapshotClampsAndMapsNames)
{
    MetronomeSettings s;
    s.start = 5;
    s.end = 900;
    s.step = 0;
    s.mode = "Ramp"; // names match exactly
    s.stepDurationSec = std::nan ("");
    s.rampSec = 500.0;
    s.feel = 1.0;
    s.beatsPerMeasure = 0;
    s.subdivision = 12;
    s.sound = "click";
    s.clickVolume = std::numeric_limits<float>::infinity();
    // Ten entries for at most eight pulses: the ones that do not fit are left out.
    s.mutes = { true, false, true, false, false, false, false, false, true, true };
    auto p = MetronomeSnapshot::fromSettings (s);
    EXPECT_EQ (p.start, 20);
    EXPECT_EQ (p.end, 400);
    EXPECT_EQ (p.step, 1);
    // "Ramp" with a capital matches no mode name, so it becomes 0, the value for stepping.
    EXPECT_EQ (p.ladderMode, 0);
    EXPECT_EQ (p.stepDurationSec, 60.0);
    EXPECT_EQ (p.rampSec, 120.0);
    EXPECT_EQ (p.feel, 0.99);
    EXPECT_EQ (p.beatsPerMeasure, 1);
    EXPECT_EQ (p.subdivision, 8);
    EXPECT_EQ (p.sound, 2);
    EXPECT_EQ (p.clickVolume, 1.0f);
    EXPECT_TRUE (p.mutes[0] && p.mutes[2] && ! p.mutes[1] && ! p.mutes[7]);

    s.step = 99;
    s.mode = "random";
    s.sound = "wood";
    s.rampSec = std::nan ("");
    s.feel = std::nan ("");
    // A list shorter than the number of pulses is allowed, and the pulses it does not reach count
    // as not muted.
    s.mutes = { true };
    p = MetronomeSnapshot::fromSettings (s);
    EXPECT_EQ (p.step, 60);
    EXPECT_EQ (p.ladderMode, 2);
    EXPECT_EQ (p.sound, 1);
    EXPECT_EQ (p.rampSec, 10.0);
    EXPECT_EQ (p.feel, 0.5);
    EXPECT_TRUE (p.mutes[0]);
    EXPECT_FALSE (p.mutes[1]);
}

TEST (MetronomeModel, TapTempo)
{
    MetronomeEngine m;
    editSettings (m, [] (MetronomeSettings& s) { s.start = s.end = 90; });
    m.tapTempoAt (100.0); // the first tap only records its time
    EXPECT_EQ (current (m).start, 90);
    // Two taps give one interval of 0.5 s, and 60 / 0.5 is 120 bpm. In standard mode the end moves
    // with the start, which keeps the ladder at one tempo.
    m.tapTempoAt (100.5);
    EXPECT_EQ (current (m).start, 120);
    EXPECT_EQ (current (m).end, 120);
    EXPECT_DOUBLE_EQ (m.tempo.load(), 120.0);
    m.tapTempoAt (101.0);
    m.tapTempoAt (101.7); // mean of 0.5, 0.5 and 0.7 s: 105.9 bpm
    EXPECT_EQ (current (m).start, 106);
    EXPECT_EQ (current (m).end, 106);

    // A gap of 2 s or more starts a new series and leaves the tempo.
    m.tapTempoAt (104.0);
    EXPECT_EQ (current (m).start, 106);
    m.tapTempoAt (104.1);
    m.tapTempoAt (104.2);
    EXPECT_EQ (current (m).start, 400); // 600 bpm, clamped

    // Only the last five intervals count.
    MetronomeEngine n;
    double t = 10.0;
    n.tapTempoAt (t);
    for (int i = 0; i < 3; ++i)
        n.tapTempoAt (t += 1.5);
    EXPECT_EQ (current (n).start, 40);
    // Five taps of 0.5 s push out the three intervals of 1.5 s. If all eight counted, the mean
    // would be 0.875 s and the tempo 69 bpm.
    for (int i = 0; i < 5; ++i)
        n.tapTempoAt (t += 0.5);
    EXPECT_EQ (current (n).start, 120);
}

TEST (MetronomeModel, TapTempoInLearnMovesEndOnlyWhenBelow)
{
    MetronomeEngine m;
    m.setMode ("learn");
    editSettings (m, [] (MetronomeSettings& s) {
        s.start = 90;
        s.end = 160;
    });
    m.tapTempoAt (50.0);
    m.tapTempoAt (50.5);
    EXPECT_EQ (current (m).start, 120);
    // The end already lies above the tapped 120, so the learner's target is kept.
    EXPECT_EQ (current (m).end, 160);
    // 2.5 s after the last tap, so this starts a new series and the next interval stands alone.
    m.tapTempoAt (53.0);
    m.tapTempoAt (53.3); // 200 bpm
    EXPECT_EQ (current (m).start, 200);
    // The tapped 200 is above the old end of 160, so the end is raised to it and the ladder never
    // runs from a higher start to a lower end.
    EXPECT_EQ (current (m).end, 200);
}

TEST (MetronomeModel, SetModeRemembersAndAppliesRules)
{
    MetronomeEngine m;
    editSettings (m, [] (MetronomeSettings& s) {
        s.start = 90;
        s.end = 90;
        s.subdivision = 2;
        s.mutes = { false, true };
    });
    const auto standard = current (m);

    // Names in the wrong case, an empty name and the mode already active must change neither the
    // mode nor the settings.
    for (auto* ignored : { "Learn", "standard", "", "ADVANCED" })
    {
        m.setMode (ignored);
        EXPECT_EQ (m.uiMode, "standard");
        EXPECT_EQ (current (m), standard);
    }

    m.setMode ("learn"); // carries the set-up over and applies the learn rules
    EXPECT_EQ (m.uiMode, "learn");
    auto s = current (m);
    EXPECT_EQ (s.start, 90);
    // The mutes are cleared, but the list keeps one entry for each of the two pulses.
    EXPECT_EQ (s.mutes, (std::vector<bool> { false, false }));
    EXPECT_EQ (m.firstSlotOfMode(), 3);

    editSettings (m, [] (MetronomeSettings& x) {
        x.end = 150;
        x.mode = "ramp";
        x.rampSec = 3.0;
        x.feel = 0.7;
    });
    // Advanced has no remembered set-up yet, so it takes over learn's, ramp and feel included.
    m.setMode ("advanced"); // nothing is changed in advanced
    s = current (m);
    EXPECT_EQ (s.mode, "ramp");
    EXPECT_EQ (s.feel, 0.7);
    EXPECT_EQ (m.modeIndex(), 2);

    m.setMode ("standard"); // restores the remembered standard set-up, under the standard rules
    auto restored = standard;
    restored.mutes = { false, false };
    EXPECT_EQ (current (m), restored);

    // Learn's set-up was left with a ramp of 3 s and a feel of 0.7. The rules run on what is
    // restored, so a remembered set-up cannot bring back what the mode does not allow.
    m.setMode ("learn"); // the remembered learn set-up, ramp becomes step
    s = current (m);
    EXPECT_EQ (s.end, 150);
    EXPECT_EQ (s.mode, "step");
    EXPECT_EQ (s.rampSec, 0.0);
    EXPECT_EQ (s.feel, 0.5);
}

TEST (MetronomeModel, ModeRules)
{
    MetronomeEngine m;
    editSettings (m, [] (MetronomeSettings& s) {
        s.start = 100;
        s.end = 140;
        s.mode = "random";
        s.rampSec = 5.0;
        s.feel = 0.6;
        s.subdivision = 3;
        s.mutes = { true, true, false };
    });
    {
        // The test holds the lock itself because it calls applyModeRules directly and reads and
        // writes the settings around it.
        std::lock_guard<std::recursive_mutex> g (m.lock);
        m.applyModeRules(); // standard: one tempo
        EXPECT_EQ (m.settings.end, 100);
        EXPECT_EQ (m.settings.mode, "step");
        EXPECT_EQ (m.settings.rampSec, 0.0);
        EXPECT_EQ (m.settings.feel, 0.5);
        EXPECT_EQ (m.settings.mutes, (std::vector<bool> { false, false, false }));

        // The mode is set directly instead of through setMode, so that only the rules act and
        // nothing is remembered or restored. The end and the ladder mode are set again because the
        // standard rules have just overwritten them.
        m.uiMode = "learn";
        m.settings.end = 140;
        m.settings.mode = "random";
        m.applyModeRules(); // random stays in learn
        EXPECT_EQ (m.settings.mode, "random");
        EXPECT_EQ (m.settings.end, 140);
    }
}

TEST (MetronomeModel, SlotsAndRecall)
{
    MetronomeEngine m;
    // Slots run from 0 to 8. An index just outside either end is ignored when storing and reported
    // as false when asked for or recalled.
    for (int bad : { -1, 9 })
    {
        m.storeSlot (bad);
        EXPECT_FALSE (m.hasSlot (bad));
        EXPECT_FALSE (m.recallSlot (bad));
    }
    editSettings (m, [] (MetronomeSettings& s) { s.start = s.end = 77; });
    m.storeSlot (4);
    EXPECT_TRUE (m.hasSlot (4));
    EXPECT_FALSE (m.hasSlot (3));
    // The slot must hold its own copy: this later change to 140 may not reach the stored 77.
    editSettings (m, [] (MetronomeSettings& s) { s.start = s.end = 140; });
    EXPECT_TRUE (m.recallSlot (4));
    EXPECT_EQ (current (m).start, 77);
    // A recall also publishes, so the tempo shows without a block being rendered.
    EXPECT_DOUBLE_EQ (m.tempo.load(), 77.0);
}

TEST (MetronomeModel, PublishedNextTempo)
{
    struct Case
    {
        int start, end, step;
        bool loop;
        const char* mode;
        int next;
    };
    // A looping ladder of one rung is followed by itself, and without looping by nothing, which is
    // -1. A stepping ladder from 100 announces 105, and a random one announces nothing even when
    // it loops.
    for (auto c : { Case { 130, 130, 5, true, "step", 130 }, Case { 130, 130, 5, false, "step", -1 },
                    Case { 100, 120, 5, false, "step", 105 }, Case { 100, 120, 5, true, "random", -1 } })
    {
        MetronomeEngine m;
        editSettings (m, [&] (MetronomeSettings& s) {
            s.start = c.start;
            s.end = c.end;
            s.step = c.step;
            s.loop = c.loop;
            s.mode = c.mode;
            s.stepDurationSec = 45.0;
        });
        EXPECT_EQ (m.nextTempo.load(), c.next) << c.start << " " << c.loop << " " << c.mode;
        EXPECT_DOUBLE_EQ (m.tempo.load(), c.start);
        EXPECT_DOUBLE_EQ (m.secondsLeft.load(), 45.0);
    }
}

TEST (MetronomeModel, StartRestartsFromTheDownbeat)
{
    MetronomeEngine m;
    startWith (m, 48000.0, 1000, [] (MetronomeSettings& s) { s.sound = "beep"; });
    // The clicks start at 0 and 24000, and the third would be 18000 samples away. Had the restart
    // merely resumed, the 3000 samples below would hold no click at all.
    renderFree (m, 30000, 1000); // two clicks, the second an ordinary beat
    m.toggleRunning();
    m.toggleRunning();
    const auto clicks = findClicks (renderFree (m, 3000, 1000), 48000.0, true);
    ASSERT_EQ (clicks.size(), 1u);
    EXPECT_EQ (clicks[0].start, 0);
    // 1500 Hz is the accent's pitch, so the count within the bar has gone back to its first beat
    // as well.
    EXPECT_NEAR (clicks[0].frequency, 1500.0, 30.0);
}

// The audio thread takes set-ups with one try per block; a busy flag only delays a set-up, so once the
// publishing stops the next block plays the last one.
TEST (MetronomeModel, PublishingWhileRenderingEndsOnTheLastSetUp)
{
    MetronomeEngine m;
    m.prepare (48000.0, 64);
    m.toggleRunning();
    std::atomic<bool> stop { false };
    std::thread audio ([&] {
        std::vector<float> out (64);
        while (! stop.load())
            m.render (out.data(), out.data(), 64);
    });
    for (int i = 0; i < 2000; ++i)
    {
        // These tempos stay between 20 and 319, so the final 333 cannot be mistaken for an earlier
        // set-up that was left behind.
        editSettings (m, [i] (MetronomeSettings& s) { s.start = s.end = 20 + i % 300; });
        if (i % 100 == 0)
            m.requestNextRung();
    }
    editSettings (m, [] (MetronomeSettings& s) { s.start = s.end = 333; });
    stop.store (true);
    // Joining first means that only one thread renders at a time: the block below runs after the
    // audio thread has made its last call.
    audio.join();

    std::vector<float> out (64);
    // Nothing competes for the set-up any more, so this one block must be enough to take it,
    // whether or not the audio thread already had.
    m.render (out.data(), out.data(), 64);
    EXPECT_DOUBLE_EQ (m.tempo.load(), 333.0);
}

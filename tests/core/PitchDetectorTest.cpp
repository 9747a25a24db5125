/*
 * Feeds synthetic tones, noise and silence to PitchDetector and checks the readings it returns.
 * Samples go in through tapInput, which stores them only while active is set, and detect analyses
 * what has been stored; prepared sets the rate, switches the tuner on and selects string mode.
 * detect keeps state between calls, including the held reading, the misses and the run of
 * detections in tune, so the number of calls and the input fed between them are part of what the
 * tests check.
 */
#include "core/PitchDetector.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vant;

namespace
{
constexpr double twoPi = 6.283185307179586;

// Equal temperament with note 69 at referenceA: note 45 gives 440 * 2^(-24 / 12) = 110 Hz.
// Fractions are cents / 100, so 39.8 is note 40 tuned 20 cents flat.
double noteFrequency (double midiNote, double referenceA = 440.0)
{
    return referenceA * std::pow (2.0, (midiNote - 69.0) / 12.0);
}

// Feeds count samples of a plucked-string-like tone (fundamental plus two harmonics) through the
// tuner tap in blocks, as the audio block does.
void feedTone (PitchDetector& d, double frequency, double rate, int count, double& phase, float amplitude = 0.3f)
{
    std::vector<float> block (256);
    for (int done = 0; done < count; done += (int) block.size())
    {
        const int n = std::min ((int) block.size(), count - done);
        for (int i = 0; i < n; ++i)
        {
            block[(size_t) i] = amplitude * (float) (std::sin (phase) + 0.5 * std::sin (2.0 * phase)
                                                     + 0.25 * std::sin (3.0 * phase));
            phase += twoPi * frequency / rate;
        }
        d.tapInput (block.data(), n);
    }
}

// active has to be set before feeding, or tapInput stores nothing and detect has no signal to work
// on.
PitchDetector& prepared (PitchDetector& d, double rate)
{
    d.setSampleRate (rate);
    d.active.store (true);
    d.chromatic = false;
    return d;
}
} // namespace

TEST (PitchDetector, A110ReadsAsTheFifthString)
{
    for (double rate : { 48000.0, 44100.0, 96000.0, 192000.0 })
    {
        SCOPED_TRACE (rate);
        PitchDetector d;
        prepared (d, rate);
        double phase = 0.0;
        // The count is in samples at the input rate: at 192000 Hz, decimation by 4 leaves 10000 of
        // the 40000 for analysis.
        feedTone (d, 110.0, rate, 40000, phase);
        const auto r = d.detect();
        ASSERT_TRUE (r.fresh);
        EXPECT_TRUE (r.hasPitch);
        EXPECT_NEAR (r.frequency, 110.0, 0.05);
        EXPECT_EQ (r.nearestNote, 45);
        EXPECT_STREQ (d.noteName (r.nearestNote), "A");
        EXPECT_EQ (r.stringIndex, 1);
        EXPECT_EQ (r.targetNote, 45);
        EXPECT_NEAR (r.centsFromTarget, 0.0, 1.0);
        // The level is an RMS value: partials of 1, 0.5 and 0.25 have squares 1, 0.25 and 0.0625,
        // and half their sum under the root, times 0.3, is about 0.243.
        EXPECT_NEAR (r.level, 0.3f * std::sqrt ((1.0f + 0.25f + 0.0625f) / 2.0f), 0.01f);

        d.chromatic = true; // a settings change starts a new history
        feedTone (d, 110.0, rate, 2000, phase);
        const auto c = d.detect();
        EXPECT_EQ (c.targetNote, 45);
        EXPECT_EQ (c.stringIndex, -1);
    }
}

// Each open string of standard tuning, 20 cents flat and sharp: the right string and the cents.
TEST (PitchDetector, StandardStringsWithinACent)
{
    const int strings[] = { 40, 45, 50, 55, 59, 64 };
    for (int s = 0; s < 6; ++s)
    {
        for (double cents : { -20.0, 20.0 })
        {
            SCOPED_TRACE (juce::String (strings[s]) + " " + juce::String (cents));
            PitchDetector d;
            prepared (d, 48000.0);
            double phase = 0.0;
            feedTone (d, noteFrequency (strings[s] + cents / 100.0), 48000.0, 20000, phase);
            const auto r = d.detect();
            ASSERT_TRUE (r.fresh);
            EXPECT_EQ (r.stringIndex, s);
            EXPECT_EQ (r.targetNote, strings[s]);
            // An error of 20 cents is well under the 50 at which the nearest note changes, so
            // target and nearest note are the same and both cents values agree.
            EXPECT_NEAR (r.centsFromTarget, cents, 1.0);
            EXPECT_NEAR (r.centsFromNearest, cents, 1.0);
        }
    }
}

TEST (PitchDetector, NoiseSilenceAndOutOfRangeGiveNoPitch)
{
    PitchDetector d;
    prepared (d, 48000.0);
    EXPECT_FALSE (d.detect().hasPitch); // nothing written yet

    std::vector<float> zeros (20000, 0.0f);
    d.tapInput (zeros.data(), (int) zeros.size());
    auto r = d.detect();
    EXPECT_FALSE (r.hasPitch);
    EXPECT_EQ (r.level, 0.0f);
    EXPECT_EQ (r.stringIndex, -1);

    // The fixed seed gives the same noise on every run, so a failure can be repeated.
    juce::Random random (1234);
    for (int trial = 0; trial < 5; ++trial)
    {
        std::vector<float> noise (9000);
        for (auto& x : noise)
            x = random.nextFloat() * 0.4f - 0.2f;
        d.tapInput (noise.data(), (int) noise.size());
        r = d.detect();
        EXPECT_FALSE (r.fresh) << trial;
        // Uniform noise within 0.2 of zero has an RMS near 0.115, so the detector did receive a
        // signal and turned it down for lack of a pitch, not for silence.
        EXPECT_GT (r.level, 0.05f);
    }

    for (double f : { 30.0, 700.0 })
    {
        SCOPED_TRACE (f);
        PitchDetector e;
        prepared (e, 48000.0);
        double phase = 0.0;
        std::vector<float> block (20000);
        for (auto& x : block)
        {
            x = 0.3f * (float) std::sin (phase);
            phase += twoPi * f / 48000.0;
        }
        e.tapInput (block.data(), (int) block.size());
        const auto reading = e.detect();
        if (reading.fresh) // a subharmonic may be found, never the tone itself
        {
            // For 700 Hz a reading of 350 Hz is allowed, being 1200 cents away; anything within
            // 100 cents of the tone itself fails.
            EXPECT_GT (std::abs (1200.0 * std::log2 (reading.frequency / f)), 100.0);
        }
    }
}

TEST (PitchDetector, InactiveTunerWritesNothing)
{
    PitchDetector d;
    d.setSampleRate (48000.0);
    double phase = 0.0;
    feedTone (d, 110.0, 48000.0, 20000, phase);
    EXPECT_EQ (d.ring.written.load(), 0u);
    EXPECT_FALSE (d.shouldMuteOutput());
    // Muting needs both flags: muteWhileTuning alone leaves the output on, and it goes silent only
    // once active is set as well.
    d.muteWhileTuning.store (true);
    EXPECT_FALSE (d.shouldMuteOutput());
    d.active.store (true);
    EXPECT_TRUE (d.shouldMuteOutput());
}

TEST (PitchDetector, HeldReadingThenClearedAfterTwelveMisses)
{
    PitchDetector d;
    prepared (d, 48000.0);
    double phase = 0.0;
    feedTone (d, 110.0, 48000.0, 20000, phase);
    const auto first = d.detect();
    ASSERT_TRUE (first.fresh);
    // Each call without new input counts as one miss. Eleven keep the last reading with fresh
    // false; the call after the loop is the twelfth and clears it.
    for (int i = 1; i <= 11; ++i)
    {
        const auto r = d.detect(); // no new input: a miss
        EXPECT_FALSE (r.fresh) << i;
        EXPECT_TRUE (r.hasPitch) << i;
        EXPECT_EQ (r.nearestNote, 45) << i;
    }
    const auto cleared = d.detect();
    EXPECT_FALSE (cleared.hasPitch);
    EXPECT_EQ (cleared.stringIndex, -1);
}

TEST (PitchDetector, SteadyOnlyAfterEightDetectionsInTune)
{
    PitchDetector d;
    prepared (d, 48000.0);
    d.chromatic = true;
    double phase = 0.0;
    feedTone (d, 440.0, 48000.0, 9000, phase);
    for (int i = 1; i <= 9; ++i)
    {
        const auto r = d.detect();
        ASSERT_TRUE (r.fresh);
        EXPECT_EQ (r.steady, i >= 8) << i;
        // Each detection needs new samples to be fresh, so 800 more are fed per pass; without them
        // the next call would be a miss and the ASSERT would fail.
        feedTone (d, 440.0, 48000.0, 800, phase);
    }
}

TEST (PitchDetector, ReferencePitchShiftsNotesNotFrequency)
{
    PitchDetector d;
    prepared (d, 48000.0);
    d.chromatic = true;
    d.referenceA = 442.0f;
    double phase = 0.0;
    feedTone (d, 442.0, 48000.0, 20000, phase);
    auto r = d.detect();
    ASSERT_TRUE (r.fresh);
    EXPECT_NEAR (r.frequency, 442.0, 0.2);
    EXPECT_EQ (r.nearestNote, 69);
    EXPECT_NEAR (r.centsFromNearest, 0.0, 1.0);

    d.referenceA = 440.0f;
    feedTone (d, 442.0, 48000.0, 800, phase);
    r = d.detect();
    EXPECT_NEAR (r.frequency, 442.0, 0.2);
    // The tone is unchanged, so only the note scale moves: against 440 the same 442 Hz is about
    // 7.85 cents sharp.
    EXPECT_NEAR (r.centsFromNearest, 1200.0 * std::log2 (442.0 / 440.0), 1.0);
}

TEST (PitchDetector, FixedTargetStringAndTunings)
{
    PitchDetector d;
    prepared (d, 48000.0);
    d.targetString = 5;
    double phase = 0.0;
    feedTone (d, 110.0, 48000.0, 20000, phase);
    const auto r = d.detect();
    EXPECT_EQ (r.stringIndex, 5);
    EXPECT_EQ (r.targetNote, 64);
    // With the target fixed, the distance is not limited to a nearby string: note 45 against 64 is
    // -19 semitones, or -1900 cents.
    EXPECT_NEAR (r.centsFromTarget, -1900.0, 1.0);

    struct Case
    {
        int tuning;
        std::array<int, 6> notes;
        const char* nameOf39;
    };
    // Tunings 1 to 3 lower all six strings by that many semitones, while 4 lowers only the lowest
    // string, by two. The tuning also decides whether note 39 is spelled with a sharp or a flat.
    for (auto c : { Case { 0, { 40, 45, 50, 55, 59, 64 }, "D#" }, Case { 1, { 39, 44, 49, 54, 58, 63 }, "Eb" },
                    Case { 2, { 38, 43, 48, 53, 57, 62 }, "D#" }, Case { 3, { 37, 42, 47, 52, 56, 61 }, "Eb" },
                    Case { 4, { 38, 45, 50, 55, 59, 64 }, "D#" } })
    {
        d.tuning = c.tuning;
        EXPECT_EQ (d.stringNotes(), c.notes) << c.tuning;
        EXPECT_STREQ (d.noteName (39), c.nameOf39) << c.tuning;
    }
    // Negative notes wrap round the octave: -3 is 9 modulo 12, an A. A plain % in C++ would give
    // -3, which is no valid index.
    EXPECT_STREQ (d.noteName (-3), "A");
}

TEST (PitchDetector, DecimationByRate)
{
    struct Case
    {
        double rate;
        int factor;
    };
    // The factor steps up between 60000 and 64000 Hz and stays at 4 for 384000, where the analysis
    // rate is then 96000 rather than 48000.
    for (auto c : { Case { 48000, 1 }, Case { 60000, 1 }, Case { 64000, 2 }, Case { 88200, 2 }, Case { 96000, 2 },
                    Case { 176400, 4 }, Case { 192000, 4 }, Case { 384000, 4 }, Case { 44100, 1 } })
        EXPECT_EQ (PitchDetector::decimationFactor (c.rate), c.factor) << c.rate;

    PitchDetector d;
    // Rates that are zero, negative, too low or not finite are replaced by 48000, which keeps them
    // out of later divisions.
    for (double bad : { 0.0, 900.0, -1.0, std::nan (""), HUGE_VAL })
    {
        d.setSampleRate (bad);
        EXPECT_EQ (d.getSampleRate(), 48000.0) << bad;
    }
    d.setSampleRate (96000.0);
    EXPECT_EQ (d.getAnalysisRate(), 48000.0);
}

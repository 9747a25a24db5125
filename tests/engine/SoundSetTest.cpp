/*
 * Loads sound sets built in memory into VantEngine and checks which kind of set wins, what a
 * failure reports and leaves behind, and what the loaded responses do to audio. componentSet() and
 * fullChainSet() return valid sets, and with() and without() change one entry, so a failing case
 * differs from a loadable set in a single place. The audio tests drive two engines with the same
 * input through run() and compare the outputs, so whatever both engines share cancels out. They
 * set params, prepare, load, and prepare again before running.
 */
#include "engine/VantEngine.h"
#include "tests/common/SoundFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace vant;

namespace
{
// The defaults give an undelayed unit impulse at 48000 Hz. The convolution test passes the device
// rate instead, because a response at another rate would be resampled and lose its exact shape.
juce::MemoryBlock wav (int length = 64, int delay = 0, float gain = 1.0f, double rate = 48000.0)
{
    return test::wavBytes (test::impulse (length, delay, gain), rate);
}

SoundPayload componentSet()
{
    return { { "drive.zbm", test::identityModel (8, 2) }, { "ampL.zbm", test::identityModel() },
             { "ampR.zbm", test::identityModel() },       { "cabL.wav", wav() },
             { "cabR.wav", wav() },                        { "tone.wav", wav() } };
}

SoundPayload fullChainSet()
{
    return { { "wr_a.zbm", test::identityModel() }, { "wr_b.zbm", test::identityModel() },
             { "wr_ir_a.wav", wav() },              { "wr_ir_b.wav", wav() } };
}

// Works on its own copy, so the set handed in stays intact. Indexing by name replaces an entry
// that exists and adds one that doesn't, which is how the optional "wr_tone.wav" gets into a
// full-chain set.
SoundPayload with (SoundPayload set, const char* name, juce::MemoryBlock bytes)
{
    set[name] = std::move (bytes);
    return set;
}

SoundPayload without (SoundPayload set, const char* name)
{
    set.erase (name);
    return set;
}

// The text has 17 characters, so the length leaves out the terminating zero.
const juce::MemoryBlock garbage ("not a file at all", 17);

// Everything after the cabinets that is not linear and time-invariant switched off.
void neutral (VantEngine& e)
{
    // The sample-by-sample comparison of two engines, b[i] against 0.5 * a[i - 5], holds only
    // while the path is linear and does not change with time.
    e.params.autoLevelOn = false;
    e.params.reverbOn = false;
    e.params.gateOn = false;
    e.params.delayOn = false;
}

// Processes the whole input in order and returns the left channel; the right one is computed and
// dropped.
std::vector<float> run (VantEngine& e, const std::vector<float>& in, int block)
{
    std::vector<float> l (in.size()), r (in.size());
    for (size_t done = 0; done < in.size(); done += size_t (block))
    {
        // The last block may be short: 44100 samples in blocks of 256 leave 68 for the final call.
        const int n = int (std::min (size_t (block), in.size() - done));
        e.process (in.data() + done, l.data() + done, r.data() + done, n);
    }
    return l;
}

std::vector<float> testSignal (size_t n, double rate)
{
    std::vector<float> x (n);
    for (size_t i = 0; i < n; ++i)
        x[i] = float (0.1 * std::sin (2 * 3.14159265 * 220.0 * double (i) / rate)
                      + 0.05 * std::sin (2 * 3.14159265 * 1870.0 * double (i) / rate));
    return x;
}
} // namespace

TEST (SoundSet, ComponentAndFullChainSetsLoad)
{
    VantEngine e;
    e.prepare (48000, 64);
    // Seeded with a known text so that any write during a successful load shows up.
    juce::String message = "previous";
    EXPECT_TRUE (e.loadSounds (componentSet(), message));
    EXPECT_EQ (message, "previous"); // success leaves the caller's text
    EXPECT_TRUE (e.soundsLoaded);
    EXPECT_FALSE (e.fullChain);
    EXPECT_EQ (e.soundsGeneration.load(), 1);

    VantEngine f;
    // This engine has not been prepared: loading has to work before prepare() too.
    EXPECT_TRUE (f.loadSounds (fullChainSet(), message));
    EXPECT_TRUE (f.fullChain);
    EXPECT_EQ (f.soundsGeneration.load(), 1);
    EXPECT_TRUE (f.loadSounds (with (fullChainSet(), "wr_tone.wav", wav()), message));
    EXPECT_EQ (f.soundsGeneration.load(), 2);

    // An unreadable "wr_b.zbm" falls back to the component entries.
    VantEngine g;
    // The merged payload holds all ten entries of both kinds, so the unreadable model alone
    // decides which route is taken.
    auto both = componentSet();
    for (const auto& [name, bytes] : fullChainSet())
        both[name] = bytes;
    EXPECT_TRUE (g.loadSounds (with (both, "wr_b.zbm", garbage), message));
    EXPECT_FALSE (g.fullChain);
    // A full-chain set needs no component models; a broken one is passed over.
    EXPECT_TRUE (g.loadSounds (with (fullChainSet(), "drive.zbm", garbage), message));
    EXPECT_TRUE (g.fullChain);
}

TEST (SoundSet, EveryFailureTextAndNothingChanges)
{
    // Made from an empty sample list, which is a different failure from garbage bytes that are no
    // WAV at all.
    const auto zeroSamples = test::wavBytes ({}, 48000);
    juce::MemoryBlock lowRate = wav();
    {
        // A header rate below 1000 Hz (the "fmt " chunk's rate field).
        auto* p = static_cast<unsigned char*> (lowRate.getData());
        // The scan starts after the 12 bytes of RIFF header, and the bound keeps p[i + 15], the
        // last byte written, inside the block.
        for (size_t i = 12; i + 16 < lowRate.getSize(); ++i)
            if (std::memcmp (p + i, "fmt ", 4) == 0)
            {
                // The rate sits 12 bytes into the chunk, after the id (4), size (4), format (2)
                // and channel count (2). It is little-endian, so 100, 0, 0, 0 reads as 100 Hz.
                p[i + 12] = 100;
                p[i + 13] = p[i + 14] = p[i + 15] = 0;
                break;
            }
    }
    struct Case { const char* what; SoundPayload set; const char* text; };
    // The last row lacks one of the two wr_ models, so loading falls back to the component route
    // and the text names drive.zbm. When both wr_ models are readable and only an IR is missing or
    // bad, the failure names that IR instead.
    const Case cases[] {
        { "empty set", {}, "The sound set is empty." },
        { "no cabR", without (componentSet(), "cabR.wav"), "Missing impulse response: cabR.wav" },
        { "no cabL", without (componentSet(), "cabL.wav"), "Missing impulse response: cabL.wav" },
        { "no drive", without (componentSet(), "drive.zbm"), "Missing or unreadable model: drive.zbm" },
        { "bad ampR", with (componentSet(), "ampR.zbm", garbage), "Missing or unreadable model: ampR.zbm" },
        { "bad ampL", with (componentSet(), "ampL.zbm", garbage), "Missing or unreadable model: ampL.zbm" },
        { "bad cabL", with (componentSet(), "cabL.wav", garbage), "Unreadable impulse response: cabL.wav" },
        { "empty tone", with (componentSet(), "tone.wav", zeroSamples), "Unreadable impulse response: tone.wav" },
        { "cabR at 100 Hz", with (componentSet(), "cabR.wav", lowRate), "Unreadable impulse response: cabR.wav" },
        { "no wr_ir_a", without (fullChainSet(), "wr_ir_a.wav"), "Missing whole-rig IR: wr_ir_a.wav" },
        { "no wr_ir_b", without (fullChainSet(), "wr_ir_b.wav"), "Missing whole-rig IR: wr_ir_b.wav" },
        { "bad wr_ir_b", with (fullChainSet(), "wr_ir_b.wav", garbage), "Unreadable whole-rig IR: wr_ir_b.wav" },
        { "bad wr_tone", with (fullChainSet(), "wr_tone.wav", lowRate), "Unreadable whole-rig IR: wr_tone.wav" },
        { "only wr_a", without (fullChainSet(), "wr_b.zbm"), "Missing or unreadable model: drive.zbm" },
    };
    for (const auto& c : cases)
    {
        // A fresh engine for each row, so a generation of 0 and soundsLoaded being false speak for
        // this row's set alone.
        VantEngine e;
        e.prepare (48000, 64);
        juce::String message;
        EXPECT_FALSE (e.loadSounds (c.set, message)) << c.what;
        EXPECT_EQ (message, juce::String (c.text)) << c.what;
        EXPECT_FALSE (e.soundsLoaded) << c.what;
        EXPECT_EQ (e.soundsGeneration.load(), 0) << c.what;

        // After a good set, a failing one leaves it running.
        ASSERT_TRUE (e.loadSounds (componentSet(), message));
        // The good set brought the generation to 1. A failed load must not raise it, or the
        // counter would announce a set that was not installed.
        EXPECT_FALSE (e.loadSounds (c.set, message)) << c.what;
        EXPECT_TRUE (e.soundsLoaded) << c.what;
        EXPECT_EQ (e.soundsGeneration.load(), 1) << c.what;
    }

    // Optional responses may be missing.
    VantEngine e;
    juce::String message;
    EXPECT_TRUE (e.loadSounds (without (componentSet(), "tone.wav"), message));
    EXPECT_TRUE (e.loadSounds (fullChainSet(), message));
}

// The cabinets are really convolved: a response of 0.5 delayed by 5 samples gives the output of a
// unit response, halved and 5 samples later, at every rate and block size.
TEST (SoundSet, CabinetResponsesAreConvolved)
{
    for (double rate : { 48000.0, 44100.0 })
        for (int block : { 32, 64, 256 })
        {
            const auto x = testSignal (size_t (rate), rate);
            VantEngine unit, shifted;
            juce::String message;
            for (auto* e : { &unit, &shifted })
            {
                neutral (*e);
                e->params.resampleToModelRate = false; // the converter has its own tests
                e->prepare (rate, block);
            }
            // Responses at the device rate, so none is resampled.
            auto set = componentSet();
            set["cabL.wav"] = set["cabR.wav"] = wav (64, 0, 1.0f, rate);
            ASSERT_TRUE (unit.loadSounds (set, message));
            set["cabL.wav"] = set["cabR.wav"] = wav (64, 5, 0.5f, rate);
            ASSERT_TRUE (shifted.loadSounds (set, message));
            unit.prepare (rate, block);
            shifted.prepare (rate, block);

            const auto a = run (unit, x, block);
            const auto b = run (shifted, x, block);
            double peak = 0, worst = 0;
            // Starting half a second in skips the settling of the chain and also keeps i - 5 from
            // wrapping below zero.
            for (size_t i = size_t (rate / 2); i < a.size(); ++i)
            {
                peak = std::max (peak, double (std::abs (a[i])));
                // A value of 0.08 at sample 30000 of a has to come back as 0.04 at sample 30005 of
                // b.
                worst = std::max (worst, double (std::abs (b[i] - 0.5f * a[i - 5])));
            }
            // Guards the next check against a nearly silent output; its limit is relative, so a
            // peak of 0.1 allows an error of 1e-5.
            EXPECT_GT (peak, 0.01) << rate << " / " << block;
            EXPECT_LT (worst, 1e-4 * peak) << rate << " / " << block;
        }
}

// Through the converter the wet signal arrives as late as the latency the plug-in reports.
TEST (SoundSet, ConvertedChainIsAsLateAsTheReportedLatency)
{
    for (double rate : { 44100.0, 96000.0 })
    {
        VantEngine direct, converted;
        juce::String message;
        for (auto* e : { &direct, &converted })
        {
            neutral (*e);
            e->prepare (rate, 64);
            ASSERT_TRUE (e->loadSounds (componentSet(), message));
        }
        // The flag is followed by another prepare(), so that this engine is set up without the
        // converter before it runs.
        direct.params.resampleToModelRate = false;
        direct.prepare (rate, 64);
        converted.prepare (rate, 64);
        // At 44100 Hz this is 58.8 + 32 = 90.8, rounded up to 91; at 96000 Hz it is 128 + 32 =
        // 160.
        ASSERT_EQ (converted.latencySamples(), int (std::ceil (rate / 48000.0 * 64 + 32)));

        // A smooth click half a second in.
        std::vector<float> x (size_t (rate), 0.0f);
        // A Gaussian: at k = 40 it has fallen to about 1e-12, so cutting it off there adds no
        // audible edge, and its single peak is easy to locate after filtering.
        for (int k = -40; k <= 40; ++k)
            x[size_t (int (rate / 2) + k)] = float (0.5 * std::exp (-k * k / 60.0));
        const auto a = run (direct, x, 64);
        const auto b = run (converted, x, 64);
        // Compares magnitudes, so a sign flip in the chain would not move the result.
        const auto peakAt = [] (const std::vector<float>& v) {
            return int (std::max_element (v.begin(), v.end(), [] (float p, float q) { return std::abs (p) < std::abs (q); }) - v.begin());
        };
        // Any delay common to both engines drops out of this difference, which leaves what the
        // converter adds.
        const int lag = peakAt (b) - peakAt (a);
        // The reported figure is rounded up while a peak falls on a whole sample, so one sample
        // less is accepted: 90 or 91 at 44100 Hz.
        EXPECT_GE (lag, converted.latencySamples() - 1) << rate;
        EXPECT_LE (lag, converted.latencySamples()) << rate;
    }
}

TEST (SoundSet, RoomSettingsReloadNothingAndNeverFail)
{
    VantEngine e;
    e.applyRoomSettings(); // no sounds: nothing to do
    juce::String message;
    e.prepare (48000, 64);
    ASSERT_TRUE (e.loadSounds (fullChainSet(), message));
    for (int i = 0; i < 5; ++i)
    {
        e.params.room = float (i);
        e.applyRoomSettings();
    }
    EXPECT_TRUE (e.soundsLoaded);
}

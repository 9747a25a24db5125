/*
 * Checks how a core takes in its sound set: the signature text, the single start, and the fate of
 * a first, repeated, changed or broken set. Callbacks on the core collect status texts and
 * progress, so the outcome is read as a listener would see it. The sets are built in memory and
 * reach the core through its sound source, onSoundPayload or installSoundPayload.
 */
#include "core/VantCore.h"
#include "tests/common/SoundFixtures.h"
#include "tests/core/CoreTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using vant::VantCore;
using namespace vant::test;

TEST (CoreSound, SignatureListsEntriesInNameOrder)
{
    // Inserted out of order, so the a.zbm line coming first shows the sorting. Each line is the
    // name, a colon and the SHA-256 of the bytes in hex; an entry without bytes still gets a line.
    vant::SoundPayload set;
    set["b.wav"] = juce::MemoryBlock ("abc", 3);
    set["a.zbm"] = juce::MemoryBlock();
    EXPECT_EQ (VantCore::signatureOf (set),
               "a.zbm:e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855\n"
               "b.wav:ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad\n");
    EXPECT_EQ (VantCore::signatureOf ({}), "");
}

TEST (CoreSound, StartSoundRunsOnceAndReportsTheOutcome)
{
    VantCore core;
    int sources = 0, progressCalls = 0;
    double progress = 0.0;
    juce::String step;
    juce::StringArray statuses;
    core.onStatus = [&] (const juce::String& s) { statuses.add (s); };
    core.onLoadingProgress = [&] (double p, const juce::String& s) {
        ++progressCalls;
        progress = p;
        step = s;
    };
    // Fails without writing its error text, so the status must be the core's own fallback wording.
    core.soundSource = [&] (vant::SoundPayload&, juce::String&) {
        ++sources;
        return false;
    };
    core.startSound();
    core.startSound();
    EXPECT_EQ (sources, 1);
    EXPECT_EQ (progressCalls, 1);
    EXPECT_DOUBLE_EQ (progress, 0.82);
    EXPECT_EQ (step, "the sound");
    EXPECT_EQ (statuses, juce::StringArray ("Sounds unavailable."));
}

TEST (CoreSound, UpdateServiceStartsFromStartSoundAndStopsFirst)
{
    struct Service : vant::CoreUpdateService
    {
        int* starts;
        int* stops;
        Service (int* a, int* b) : starts (a), stops (b) {}
        void startCheck() override { ++*starts; }
        void stop() override { ++*stops; }
    };
    // Declared outside the block so the counters outlive the core, whose destruction is what
    // raises stops from 0 to 1.
    int starts = 0, stops = 0;
    {
        VantCore core;
        core.updateService = std::make_unique<Service> (&starts, &stops);
        core.startSound();
        core.startSound();
        EXPECT_EQ (starts, 1);
        EXPECT_EQ (stops, 0);
    }
    EXPECT_EQ (stops, 1);
}

TEST (CoreSound, FirstSetStaysLaterSetsOnlyAskForARestart)
{
    using namespace vant::test;
    vant::SoundPayload set { { "drive.zbm", identityModel (8, 2) }, { "ampL.zbm", identityModel() },
                             { "ampR.zbm", identityModel() },       { "cabL.wav", wavBytes (impulse (32), 48000.0) },
                             { "cabR.wav", wavBytes (impulse (32), 48000.0) } };
    VantCore core;
    // The impulse responses are at 48 kHz, so a 44.1 kHz device makes the engine resample.
    core.prepare (44100.0, 128);
    juce::StringArray statuses;
    core.onStatus = [&] (const juce::String& s) { statuses.add (s); };

    core.onSoundPayload (set);
    ASSERT_TRUE (core.engine.soundsLoaded);
    EXPECT_EQ (statuses, juce::StringArray ("Sounds loaded."));
    const auto signature = core.getSoundSignature();
    EXPECT_EQ (signature, VantCore::signatureOf (set));
    EXPECT_TRUE (core.engine.resamplingActive); // prepared again at the device rate after the load

    // Filled beforehand to prove that installing the same set again clears the message.
    juce::String message = "stale";
    EXPECT_TRUE (core.installSoundPayload (set, message));
    EXPECT_TRUE (message.isEmpty());

    auto changed = set;
    // Flips one bit in the last byte of a copy: names and sizes stay equal, so only the hash can
    // tell the sets apart.
    static_cast<char*> (changed["cabL.wav"].getData())[changed["cabL.wav"].getSize() - 1] ^= 1;
    EXPECT_TRUE (core.installSoundPayload (changed, message));
    EXPECT_EQ (message, "Updated sounds are ready. Restart Vantoro when you finish playing.");
    // The call returned true, yet the first set is still the installed one.
    EXPECT_EQ (core.getSoundSignature(), signature);
    EXPECT_EQ (core.engine.soundsGeneration.load(), 1);
}

TEST (CoreSound, ABrokenSetReportsTheLoadersTextAndLeavesTheGuitarSilent)
{
    VantCore core;
    core.prepare (48000.0, 64);
    juce::StringArray statuses;
    core.onStatus = [&] (const juce::String& s) { statuses.add (s); };
    core.onSoundPayload ({ { "ampL.zbm", juce::MemoryBlock ("nonsense", 8) } });
    EXPECT_FALSE (core.engine.soundsLoaded);
    ASSERT_EQ (statuses.size(), 1);
    EXPECT_TRUE (statuses[0].isNotEmpty());
    EXPECT_TRUE (core.getSoundSignature().isEmpty());

    // Bypass stays off here, since bypass would let the dry input through even without sounds.
    std::vector<float> in (64, 0.3f);
    Stereo out (in.size());
    core.process (in.data(), out.left.data(), out.right.data(), 64);
    EXPECT_TRUE (allZero (out.left) && allZero (out.right));
}

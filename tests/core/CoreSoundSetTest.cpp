#include "core/VantCore.h"
#include "engine/Bundle.h"
#include "engine/DefaultSoundBundle.h"
#include "tests/common/SoundFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

using vant::SoundPayload;
using vant::VantCore;

namespace
{
SoundPayload componentSet (float cabGain = 1.0f)
{
    const auto cab = vant::test::wavBytes (vant::test::impulse (64, 0, cabGain), 48000);
    return { { "drive.zbm", vant::test::identityModel (8, 2) }, { "ampL.zbm", vant::test::identityModel() },
             { "ampR.zbm", vant::test::identityModel() },       { "cabL.wav", cab },
             { "cabR.wav", cab } };
}

juce::MemoryBlock bundleOf (const SoundPayload& set)
{
    juce::MemoryBlock out;
    EXPECT_TRUE (vant::writeBundle (set, out));
    return out;
}

// The default bundle the tests hand to VantCore::startSound.
juce::MemoryBlock& providedBundle()
{
    static juce::MemoryBlock bytes;
    return bytes;
}

juce::MemoryBlock provide() { return providedBundle(); }

// Registers `bytes` (or, with no bytes, no provider at all) as the default bundle for one test and
// puts the previous provider back afterwards (the built-in bundle registers itself once per program).
struct DefaultBundle
{
    explicit DefaultBundle (std::optional<juce::MemoryBlock> bytes)
    {
        if (bytes)
            providedBundle() = std::move (*bytes);
        vant::setDefaultSoundBundleProvider (bytes ? &provide : nullptr);
    }
    ~DefaultBundle() { vant::setDefaultSoundBundleProvider (previous); }

    const vant::SoundBundleProvider previous = vant::defaultSoundBundleProvider();
};

juce::StringArray startAndCollect (VantCore& core)
{
    juce::StringArray statuses;
    core.onStatus = [&statuses] (const juce::String& s) { statuses.add (s); };
    core.startSound();
    core.onStatus = nullptr;
    return statuses;
}

float peakOf (VantCore& core, double rate)
{
    std::vector<float> in (size_t (rate / 2)), l (in.size()), r (in.size());
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = float (0.2 * std::sin (2 * 3.14159265 * 330.0 * double (i) / rate));
    core.process (in.data(), l.data(), r.data(), int (in.size()));
    float peak = 0.0f;
    for (size_t i = in.size() / 2; i < in.size(); ++i)
        peak = std::max (peak, std::abs (l[i]));
    return peak;
}
} // namespace

TEST (CoreSoundSet, InstallsOnceAndAsksForARestartWhenADifferentSetArrives)
{
    VantCore core;
    core.prepare (44100, 128);
    juce::StringArray statuses;
    core.onStatus = [&statuses] (const juce::String& s) { statuses.add (s); };

    core.onSoundPayload (componentSet());
    EXPECT_TRUE (core.engine.soundsLoaded);
    EXPECT_EQ (core.getSoundSignature(), VantCore::signatureOf (componentSet()));
    EXPECT_GT (peakOf (core, 44100), 0.01f); // the guitar sounds through the converted chain

    core.onSoundPayload (componentSet());     // the same set again: nothing to say
    core.onSoundPayload (componentSet (0.5f)); // one entry differs
    EXPECT_EQ (statuses, juce::StringArray ({ "Sounds loaded.", "Sounds loaded.",
                                              "Updated sounds are ready. Restart Vantoro when you finish playing." }));
    EXPECT_EQ (core.engine.soundsGeneration.load(), 1);
    EXPECT_EQ (core.getSoundSignature(), VantCore::signatureOf (componentSet()));
}

TEST (CoreSoundSet, LoaderTextsReachTheStatusAndLeaveTheGuitarSilent)
{
    VantCore core;
    core.prepare (48000, 64);
    juce::StringArray statuses;
    core.onStatus = [&statuses] (const juce::String& s) { statuses.add (s); };

    auto broken = componentSet();
    broken.erase ("cabR.wav");
    core.onSoundPayload (broken);
    core.onSoundPayload ({});
    EXPECT_EQ (statuses, juce::StringArray ({ "Missing impulse response: cabR.wav", "The sound set is empty." }));
    EXPECT_FALSE (core.engine.soundsLoaded);
    EXPECT_EQ (core.getSoundSignature(), "");
    EXPECT_EQ (peakOf (core, 48000), 0.0f);

    // A good set may still follow.
    core.onSoundPayload (componentSet());
    EXPECT_EQ (statuses[2], "Sounds loaded.");
    EXPECT_GT (peakOf (core, 48000), 0.01f);
}

TEST (CoreSoundSet, StartSoundInstallsTheDefaultBundle)
{
    VantCore core; // first, in case building a core registers the built-in bundle
    DefaultBundle registered (bundleOf (componentSet()));
    core.prepare (48000, 64);
    EXPECT_EQ (startAndCollect (core), juce::StringArray ("Sounds loaded."));
    EXPECT_TRUE (core.engine.soundsLoaded);
    EXPECT_EQ (startAndCollect (core), juce::StringArray()); // once per core
}

// A bundle cut short still yields the entries before the cut, here a whole usable set; it must not be
// installed as if the bundle were fine.
TEST (CoreSoundSet, ABrokenDefaultBundleInstallsNothing)
{
    auto set = componentSet();
    auto bytes = bundleOf (set);
    {
        juce::MemoryOutputStream s (bytes, true); // one more entry, cut inside its data
        s.writeShort (8);
        s.write ("tone.wav", 8);
        s.writeInt (1000);
        s.write ("RIFF", 4);
    }
    auto patched = bytes;
    static_cast<unsigned char*> (patched.getData())[4] = static_cast<unsigned char> (set.size() + 1);

    SoundPayload partial;
    juce::String error;
    EXPECT_FALSE (vant::parseBundle (patched.getData(), patched.getSize(), partial, error));
    EXPECT_EQ (error, "truncated at data");
    EXPECT_EQ (partial.size(), set.size()); // the parser keeps what it read

    VantCore core;
    DefaultBundle registered (patched);
    core.prepare (48000, 64);
    EXPECT_EQ (startAndCollect (core), juce::StringArray ("truncated at data"));
    EXPECT_FALSE (core.engine.soundsLoaded);
}

TEST (CoreSoundSet, NoDefaultBundleIsSaidPlainly)
{
    {
        VantCore core;
        DefaultBundle none (std::nullopt);
        EXPECT_EQ (startAndCollect (core), juce::StringArray ("No sound bundle was found."));
    }
    VantCore other;
    DefaultBundle registered (juce::MemoryBlock ("ZBX1\0\0\0\0", 8));
    EXPECT_EQ (startAndCollect (other), juce::StringArray ("not a model bundle"));
}

/*
 * Pins what a host sees of the built plug-in: its description, its exported entry symbols and its
 * published parameters. The expected table is matched to the instance's parameters by position, so
 * order and count are both part of the check. Each row's kind picks the checks made on it, and
 * number ranges are read back through the displayed text because a host's values run from 0 to 1.
 * The item names of the two choice parameters are checked separately at the end.
 */
#include "tests/host/PluginHost.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace
{
// Selects the checks a row gets: switches and choices by step count and default, numbers by the
// text shown at both ends and at the default.
enum class Kind
{
    toggle,
    number,
    choice
};

struct Expected
{
    // The plug-in's own id; the host sees its hash through hostParameterId, so renaming one
    // changes the id a host knows the parameter by.
    const char* id;
    const char* name;
    Kind kind;
    float low, high, fallback; // number: range and default; toggle: default 0 or 1; choice: default item
    const char* label;
};

// The published parameters in the host's order.
// clang-format off
const Expected expectedParameters[] = {
    { "power", "Power", Kind::toggle, 0, 1, 1, "" },
    { "bypass", "Bypass", Kind::toggle, 0, 1, 0, "" },
    { "input", "Input", Kind::number, -24, 24, 0, "dB" },
    { "gate", "Gate", Kind::toggle, 0, 1, 1, "" },
    { "gate_thresh", "Gate Threshold", Kind::number, -80, -20, -51.5f, "dB" },
    { "gate_release", "Gate Release", Kind::number, 20, 1500, 505, "ms" },
    { "gate_depth", "Gate Depth", Kind::number, -80, 0, -60, "dB" },
    { "comp", "Comp", Kind::toggle, 0, 1, 0, "" },
    { "comp_sens", "Comp Sensitivity", Kind::number, 0, 1, 0.5f, "" },
    { "comp_out", "Comp Output", Kind::number, -12, 12, 0, "dB" },
    { "drive", "Drive", Kind::number, 0, 1, 0.8f, "" },
    { "level", "Level", Kind::number, 0, 2, 1, "" },
    { "eq", "EQ", Kind::toggle, 0, 1, 0, "" },
    { "eq_100", "EQ 100", Kind::number, -12, 12, 0, "dB" },
    { "eq_200", "EQ 200", Kind::number, -12, 12, 0, "dB" },
    { "eq_400", "EQ 400", Kind::number, -12, 12, 0, "dB" },
    { "eq_800", "EQ 800", Kind::number, -12, 12, 0, "dB" },
    { "eq_1K6", "EQ 1K6", Kind::number, -12, 12, 0, "dB" },
    { "eq_3K2", "EQ 3K2", Kind::number, -12, 12, 0, "dB" },
    { "eq_level", "EQ Level", Kind::number, -12, 12, 0, "dB" },
    { "bass", "Bass", Kind::number, -12, 12, 0, "dB" },
    { "mid", "Mid", Kind::number, -12, 12, 0, "dB" },
    { "treble", "Treble", Kind::number, -12, 12, 0, "dB" },
    { "presence", "Presence", Kind::number, -12, 12, 0, "dB" },
    { "delay", "Delay", Kind::toggle, 0, 1, 0, "" },
    { "delay_time", "Delay Time", Kind::number, 20, 1200, 400, "ms" },
    { "delay_repeats", "Delay Repeats", Kind::number, 0, 0.95f, 0.35f, "" },
    { "delay_mix", "Delay Mix", Kind::number, 0, 1, 0.25f, "" },
    { "reverb", "Reverb", Kind::toggle, 0, 1, 1, "" },
    { "reverb_mix", "Reverb Mix", Kind::number, 0, 0.6f, 0.171f, "" },
    { "reverb_decay", "Reverb Decay", Kind::number, 0.3f, 6, 2.4f, "s" },
    { "master", "Master", Kind::number, -40, 12, -6, "dB" },
    { "width", "Width", Kind::number, 0, 200, 100, "%" },
    { "metro_sync", "Metronome Sync", Kind::toggle, 0, 1, 1, "" },
    { "gate_mute_mode", "Gate Mute Mode", Kind::toggle, 0, 1, 0, "" },
    { "reverb_mode", "Reverb Mode", Kind::choice, 0, 3, 0, "" },
    { "reverb_tone", "Reverb Tone", Kind::number, -1, 1, 0, "" },
    { "delay_mode", "Delay Mode", Kind::choice, 0, 3, 0, "" },
    { "delay_hold", "Delay Hold", Kind::toggle, 0, 1, 0, "" },
    { "delay_short_time", "Short Delay Time", Kind::number, 12.5f, 50, 50, "ms" },
    { "eq_warm", "EQ Warm Character", Kind::toggle, 0, 1, 0, "" },
    { "drive_enabled", "Drive Enabled", Kind::toggle, 0, 1, 1, "" },
};
// clang-format on

float textValue (juce::AudioProcessorParameter& p, float normalised) { return p.getText (normalised, 256).getFloatValue(); }
} // namespace

TEST (PluginHost, PublishesItsIdentity)
{
    // Filled from the scan of the bundle; if that fails the fields are still unset, so the test
    // must stop here.
    juce::PluginDescription description;
    ASSERT_TRUE (vant::test::findVantoroDescription (description));
    EXPECT_EQ (description.pluginFormatName, "VST3");
    EXPECT_EQ (description.manufacturerName, "Vantoro");
    EXPECT_EQ (description.version, "0.6.5");
    EXPECT_EQ (description.category, "Fx|Distortion");
    EXPECT_FALSE (description.isInstrument);

    auto plugin = vant::test::loadVantoroPlugin (48000.0, 256);
    ASSERT_NE (plugin, nullptr);
    EXPECT_EQ (plugin->getName(), "Vantoro");
    EXPECT_DOUBLE_EQ (plugin->getTailLengthSeconds(), 6.0);
    EXPECT_FALSE (plugin->acceptsMidi());
    EXPECT_FALSE (plugin->producesMidi());
    EXPECT_TRUE (plugin->hasEditor());
}

// The module's entry points as a Linux host looks them up.
TEST (PluginHost, ExportsTheLinuxEntryPoints)
{
    const auto library = juce::File (VANT_VST3_BUNDLE).getLinkedTarget().getChildFile ("Contents/x86_64-linux/Vantoro.so");
    ASSERT_TRUE (library.existsAsFile());
    // RTLD_NOW resolves the library's undefined symbols at once, so a missing one fails here and
    // not at a later call; RTLD_LOCAL keeps its own symbols from serving libraries loaded
    // afterwards.
    void* handle = dlopen (library.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE (handle, nullptr) << dlerror();
    // EXPECT, unlike ASSERT, reports a missing name without leaving the test, so the other names
    // are still looked up and dlclose is reached.
    for (const char* name : { "GetPluginFactory", "ModuleEntry", "ModuleExit" })
        EXPECT_NE (dlsym (handle, name), nullptr) << name;
    dlclose (handle);
}

TEST (PluginHost, ShowsTheParametersWithTheirIdsNamesRangesAndDefaults)
{
    auto plugin = vant::test::loadVantoroPlugin (48000.0, 256);
    ASSERT_NE (plugin, nullptr);

    // The host's bypass is the plug-in's own "bypass": 42 parameters, no two with one title.
    auto* hostBypass = plugin->getBypassParameter();
    ASSERT_NE (hostBypass, nullptr);
    EXPECT_EQ (hostBypass, vant::test::findParameter (*plugin, "bypass"));
    EXPECT_EQ (hostBypass->getName (64), "Bypass");

    const auto ours = plugin->getParameters();
    // The loop below indexes the table by the parameter's position, so a differing count must end
    // the test first. A new parameter needs a row at its place in the host's order and this number
    // raised.
    ASSERT_EQ (ours.size(), 42);
    juce::StringArray titles;
    for (auto* p : ours)
    {
        EXPECT_FALSE (titles.contains (p->getName (256))) << p->getName (256);
        titles.add (p->getName (256));
    }

    for (int i = 0; i < ours.size(); ++i)
    {
        const auto& e = expectedParameters[i];
        auto& p = *ours[i];
        SCOPED_TRACE (e.id);
        auto* withId = dynamic_cast<juce::HostedAudioProcessorParameter*> (&p);
        ASSERT_NE (withId, nullptr);
        EXPECT_EQ (withId->getParameterID(), vant::test::hostParameterId (e.id));
        EXPECT_EQ (p.getName (256), e.name);
        EXPECT_EQ (p.getLabel(), e.label);
        EXPECT_TRUE (p.isAutomatable());

        switch (e.kind)
        {
            case Kind::toggle:
                EXPECT_EQ (p.getNumSteps(), 2);
                // A switch's default of 0 or 1 is already its normalised value, so it is compared
                // unconverted.
                EXPECT_FLOAT_EQ (p.getDefaultValue(), e.fallback);
                break;
            case Kind::choice:
                // Four items give four steps. The row's range and default are not read here: the
                // first item is the required default whatever the table says.
                EXPECT_EQ (p.getNumSteps(), 4);
                EXPECT_FLOAT_EQ (p.getDefaultValue(), 0.0f);
                break;
            case Kind::number:
                // Normalised 0 and 1 are the two ends of the range; the number is parsed from the
                // text, so a display that rounds an end by more than 0.0001 fails too.
                EXPECT_NEAR (textValue (p, 0.0f), e.low, 1.0e-4f);
                EXPECT_NEAR (textValue (p, 1.0f), e.high, 1.0e-4f);
                EXPECT_NEAR (textValue (p, p.getDefaultValue()), e.fallback, 1.0e-4f);
                // Holds the default to a straight-line mapping between the ends: for gate_thresh,
                // (-51.5 + 80) / (-20 + 80) = 28.5 / 60 = 0.475.
                EXPECT_NEAR (p.getDefaultValue(), (e.fallback - e.low) / (e.high - e.low), 1.0e-6f);
                break;
        }
    }

    const juce::StringArray reverbModes { "Plate", "Hall", "Spring", "Modulate" };
    const juce::StringArray delayModes { "Long", "Medium", "Short", "Hold" };
    auto* reverbMode = vant::test::findParameter (*plugin, "reverb_mode");
    auto* delayMode = vant::test::findParameter (*plugin, "delay_mode");
    ASSERT_NE (reverbMode, nullptr);
    ASSERT_NE (delayMode, nullptr);
    for (int item = 0; item < 4; ++item)
    {
        // Four items sit evenly on 0 to 1, a third apart: item 2 is asked for at 2/3 and must read
        // "Spring" and "Short".
        EXPECT_EQ (reverbMode->getText ((float) item / 3.0f, 64), reverbModes[item]);
        EXPECT_EQ (delayMode->getText ((float) item / 3.0f, 64), delayModes[item]);
    }
}

// The default sound set that ships inside both deliverables: the committed files, the embedded bundle
// and how the trained models sit in the chain.

#include "core/EmbeddedSound.h"
#include "core/VantCore.h"
#include "engine/Bundle.h"
#include "engine/ImpulseResponse.h"
#include "engine/LstmModel.h"
#include "engine/VantEngine.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
const juce::File soundFolder = juce::File (VANT_SOURCE_DIR).getChildFile ("resources/sound");
const juce::StringArray expectedEntries { "ampL.zbm", "ampR.zbm", "cabL.wav", "cabR.wav", "drive.zbm" };

vant::SoundPayload embeddedSet()
{
    vant::SoundPayload set;
    juce::String error;
    const auto bytes = vant::embeddedSoundBundle();
    EXPECT_TRUE (vant::parseBundle (bytes.getData(), bytes.getSize(), set, error)) << error;
    return set;
}

// A strummed E major chord from plucked strings (Karplus-Strong), scaled to the given peak.
std::vector<float> strummedChord (double rate, double seconds, float peak)
{
    const double open[] = { 82.41, 110.0, 146.83, 196.0, 246.94, 329.63 };
    const int frets[] = { 0, 2, 2, 1, 0, 0 };
    const int n = (int) (rate * seconds);
    std::vector<double> out ((size_t) n, 0.0);
    juce::Random random (1234);
    for (int s = 0; s < 6; ++s)
    {
        const double freq = open[s] * std::pow (2.0, frets[s] / 12.0);
        const int delay = juce::jmax (2, (int) std::lround (rate / freq));
        const int start = (int) (0.012 * s * rate);
        std::vector<double> line ((size_t) delay);
        for (auto& v : line)
            v = random.nextDouble() * 2.0 - 1.0;
        const double gain = std::pow (10.0, -3.0 * (rate / freq) / (3.0 * rate));
        double previous = 0.0;
        for (int i = start, k = 0; i < n; ++i, k = (k + 1) % delay)
        {
            const double v = line[(size_t) k];
            line[(size_t) k] = gain * 0.5 * (v + previous);
            previous = v;
            out[(size_t) i] += v;
        }
    }
    double largest = 0.0;
    for (auto v : out)
        largest = std::max (largest, std::abs (v));
    std::vector<float> result ((size_t) n);
    for (int i = 0; i < n; ++i)
        result[(size_t) i] = (float) (out[(size_t) i] / largest * peak);
    return result;
}

double rms (const std::vector<float>& x, size_t from = 0)
{
    double sum = 0.0;
    for (size_t i = from; i < x.size(); ++i)
        sum += (double) x[i] * x[i];
    return std::sqrt (sum / (double) std::max<size_t> (1, x.size() - from));
}

double decibels (double ratio) { return 20.0 * std::log10 (std::max (ratio, 1e-30)); }

vant::LstmModel loadModel (const vant::SoundPayload& set, const char* name)
{
    vant::LstmModel model;
    const auto& bytes = set.at (name);
    EXPECT_TRUE (model.load (bytes.getData(), bytes.getSize())) << name;
    return model;
}
} // namespace

TEST (DefaultSound, EmbeddedBundleIsTheCommittedBundle)
{
    juce::MemoryBlock file;
    ASSERT_TRUE (soundFolder.getChildFile ("default.zbb").loadFileAsData (file));
    EXPECT_TRUE (file == vant::embeddedSoundBundle());
}

TEST (DefaultSound, CommittedFilesEqualTheBundleCopies)
{
    const auto set = embeddedSet();
    juce::StringArray names;
    for (const auto& [name, bytes] : set)
    {
        names.add (name);
        juce::MemoryBlock file;
        ASSERT_TRUE (soundFolder.getChildFile (name).loadFileAsData (file)) << name;
        EXPECT_TRUE (file == bytes) << name << " differs from the bundle's copy: run tools/sound/pack.py";
    }
    EXPECT_EQ (names, expectedEntries);
}

TEST (DefaultSound, EveryEntryLoads)
{
    const auto set = embeddedSet();
    for (const char* name : { "drive.zbm", "ampL.zbm", "ampR.zbm" })
    {
        const auto model = loadModel (set, name);
        EXPECT_GE (model.hiddenSize(), 16) << name;
        EXPECT_LE (model.hiddenSize(), 32) << name;
        EXPECT_EQ (model.inputCount(), juce::String (name) == "drive.zbm" ? 2 : 1) << name;
    }
    juce::WavAudioFormat wav;
    for (const char* name : { "cabL.wav", "cabR.wav" })
    {
        std::vector<vant::IrSlot> slots;
        ASSERT_TRUE (vant::decodeImpulseResponse (slots, vant::IrTarget::cabinetLeft, set.at (name))) << name;
        EXPECT_EQ (slots[0].sampleRate, 48000.0) << name;
        EXPECT_GE (slots[0].samples.size(), 2048u) << name;
        EXPECT_LE (slots[0].samples.size(), 8192u) << name;
        std::unique_ptr<juce::AudioFormatReader> reader (
            wav.createReaderFor (new juce::MemoryInputStream (set.at (name), false), true));
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->bitsPerSample, 32u) << name;
        EXPECT_TRUE (reader->usesFloatingPointData) << name;
    }
    vant::VantEngine engine;
    engine.prepare (48000.0, 256);
    juce::String message;
    EXPECT_TRUE (engine.loadSounds (set, message)) << message;
    EXPECT_TRUE (engine.soundsLoaded);
}

TEST (DefaultSound, CoreInstallsTheEmbeddedSetAtStart)
{
    vant::VantCore core;
    core.prepare (48000.0, 256);
    juce::StringArray statuses;
    core.onStatus = [&] (const juce::String& s) { statuses.add (s); };
    core.startSound();
    EXPECT_EQ (statuses, juce::StringArray ("Sounds loaded."));
    EXPECT_TRUE (core.engine.soundsLoaded);
}

// The whole chain with the default tone, before the core's output limiter (the engine's own output).
TEST (DefaultSound, FullScaleChordThroughTheChain)
{
    const auto set = embeddedSet();
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        vant::VantEngine engine;
        engine.prepare (rate, 256);
        juce::String message;
        ASSERT_TRUE (engine.loadSounds (set, message)) << message;
        engine.prepare (rate, 256); // as the core does after a load: warm-up at the current rate

        const auto in = strummedChord (rate, 2.0, 1.0f);
        std::vector<float> left (in.size()), right (in.size());
        for (size_t offset = 0; offset < in.size(); offset += 256)
        {
            const int n = (int) std::min<size_t> (256, in.size() - offset);
            engine.process (in.data() + offset, left.data() + offset, right.data() + offset, n);
        }
        float peak = 0.0f;
        bool finite = true;
        for (size_t i = 0; i < in.size(); ++i)
        {
            finite = finite && std::isfinite (left[i]) && std::isfinite (right[i]);
            peak = std::max ({ peak, std::abs (left[i]), std::abs (right[i]) });
        }
        EXPECT_TRUE (finite);
        EXPECT_GT (decibels (rms (left)), -40.0);
        EXPECT_GE (decibels (peak), -12.0);
        EXPECT_LE (decibels (peak), 0.0);
    }
}

// At the lowest drive the engine blends -0.8 tanh(3.2 x) with the amplifier models; the blend must sit
// at the amplifiers' level or the drive knob jumps in loudness near 0.4.
TEST (DefaultSound, LowDriveBlendMatchesTheAmplifierLevel)
{
    const auto set = embeddedSet();
    for (float peakDb : { -24.0f, -12.0f, -6.0f })
    {
        SCOPED_TRACE (peakDb);
        const auto in = strummedChord (48000.0, 1.0, std::pow (10.0f, peakDb / 20.0f));
        auto drive = loadModel (set, "drive.zbm");
        const float knob = 0.24f;
        std::vector<float> driven (in.size()), blend (in.size());
        for (size_t i = 0; i < in.size(); ++i)
        {
            driven[i] = drive.step (in[i], &knob, 1);
            blend[i] = -0.8f * std::tanh (3.2f * in[i]);
        }
        for (const char* name : { "ampL.zbm", "ampR.zbm" })
        {
            auto amp = loadModel (set, name);
            std::vector<float> out (in.size());
            for (size_t i = 0; i < in.size(); ++i)
                out[i] = amp.step (driven[i]);
            EXPECT_NEAR (decibels (rms (blend) / rms (out)), 0.0, 3.0) << name;
        }
    }
}

// The amplifiers invert (small-signal gain near -2.5 at 1 kHz), the drive keeps polarity, and the
// drive knob spans at least 20 dB of small-signal gain.
TEST (DefaultSound, PolarityAndGainOfTheModels)
{
    const auto set = embeddedSet();
    const int n = 24000;
    std::vector<float> sine ((size_t) n);
    for (int i = 0; i < n; ++i)
        sine[(size_t) i] = 0.005f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * i / 48000.0);

    auto gainOf = [&] (vant::LstmModel& model, const float* knob) {
        model.reset();
        double cross = 0.0, power = 0.0, outPower = 0.0;
        for (int i = 0; i < n; ++i)
        {
            const float y = model.step (sine[(size_t) i], knob, knob != nullptr ? 1 : 0);
            if (i >= n / 2)
            {
                cross += (double) y * sine[(size_t) i];
                power += (double) sine[(size_t) i] * sine[(size_t) i];
                outPower += (double) y * y;
            }
        }
        // The level ratio, negative when the output is mostly out of phase with the input.
        return std::copysign (std::sqrt (outPower / power), cross);
    };
    for (const char* name : { "ampL.zbm", "ampR.zbm" })
    {
        auto amp = loadModel (set, name);
        const double g = gainOf (amp, nullptr);
        EXPECT_LT (g, -1.5) << name;
        EXPECT_GT (g, -4.0) << name;
    }
    auto drive = loadModel (set, "drive.zbm");
    const float low = 0.24f, high = 1.0f;
    const double lowGain = gainOf (drive, &low), highGain = gainOf (drive, &high);
    EXPECT_GT (lowGain, 0.0);
    EXPECT_GT (decibels (std::abs (highGain) / lowGain), 20.0);
}

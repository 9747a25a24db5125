// The default sound set that ships inside both deliverables: the committed files, the embedded bundle
// and how the trained models sit in the chain.

#include "core/EmbeddedSound.h"
#include "core/VantCore.h"
#include "engine/Biquad.h"
#include "engine/Bundle.h"
#include "engine/ImpulseResponse.h"
#include "engine/LstmModel.h"
#include "engine/VantEngine.h"
#include "tests/common/EngineSettle.h"
#include "tests/common/RestMeasure.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <utility>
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

struct ChainSetting
{
    bool driveOn = true;
    float drive = 0.8f, trimDb = 0.0f;
};

// A signal through a fresh engine at 48 kHz (no reverb tail or auto-level state from an earlier one);
// returns the left output.
// Prepares engine at 48 kHz in 256-sample blocks with set loaded and the setting's drive and trim
// (and the reverb off if asked), standing at them from the first sample.
void prepareEngine (vant::VantEngine& engine, const vant::SoundPayload& set, ChainSetting s, bool reverbOff = false)
{
    engine.prepare (48000.0, 256);
    juce::String message;
    EXPECT_TRUE (engine.loadSounds (set, message)) << message;
    engine.params.driveOn = s.driveOn;
    engine.params.dist = s.drive;
    engine.params.inputTrimDb = s.trimDb;
    if (reverbOff)
        engine.params.reverbOn = false;
    engine.prepare (48000.0, 256);
}

std::vector<float> throughChain (const vant::SoundPayload& set, ChainSetting s, const std::vector<float>& in)
{
    vant::VantEngine engine;
    prepareEngine (engine, set, s);
    std::vector<float> left (in.size()), right (in.size());
    for (size_t offset = 0; offset < in.size(); offset += 256)
        engine.process (in.data() + offset, left.data() + offset, right.data() + offset,
                        (int) std::min<size_t> (256, in.size() - offset));
    return left;
}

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

// At the lowest drive the engine blends -0.8 tanh(3.2 x) with the amplifier models and matches the
// blend's loudness to the amplifiers alone, within 12 dB (a gain of 0.25..4). The models compress
// (their supply sags) where the blend stays nearly linear, so the two part from a -24 to a -6 dBFS
// chord; the blend must stay well inside the match's range, or the match would clamp and the drive
// knob would jump in loudness where the blend ends (0.4). Through the engine the knob then moves the
// loudness smoothly across the blend at every level.
TEST (DefaultSound, LowDriveBlendStaysWithinTheLevelMatch)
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
            EXPECT_NEAR (decibels (rms (blend) / rms (out)), 0.0, 6.0) << name;
        }

        double last = 0.0;
        for (int step = 0; step <= 10; ++step)
        {
            const float dist = 0.05f * (float) step;
            const double level = decibels (rms (throughChain (set, { true, dist, 0.0f }, in), 4800));
            if (step > 0)
                EXPECT_NEAR (level, last, 1.0) << "drive " << dist;
            last = level;
        }
    }
}

// The amplifiers invert (small-signal gain -3 to -4.5 at 1 kHz: the make-up of their sagging supply,
// which plays soft notes a little louder than the blend's -2.56), the drive keeps polarity, and the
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
        EXPECT_GT (g, -6.0) << name;
    }
    auto drive = loadModel (set, "drive.zbm");
    const float low = 0.24f, high = 1.0f;
    const double lowGain = gainOf (drive, &low), highGain = gainOf (drive, &high);
    EXPECT_GT (lowGain, 0.0);
    EXPECT_GT (decibels (std::abs (highGain) / lowGain), 20.0);
}

//==============================================================================
// The chain's shape and dynamics with the committed bundle, measured on the engine's output (before
// the core's limiter), as tools/sound/goals.py measures them through the renderer.
namespace
{
// A sine through a fresh engine; returns the left output.
std::vector<float> throughChain (const vant::SoundPayload& set, ChainSetting s, double hz, double dBFS, double seconds)
{
    const int n = (int) (48000.0 * seconds);
    std::vector<float> in ((size_t) n);
    const double a = std::pow (10.0, dBFS / 20.0);
    for (int i = 0; i < n; ++i)
        in[(size_t) i] = (float) (a * std::sin (2.0 * juce::MathConstants<double>::pi * hz * i / 48000.0));
    return throughChain (set, s, in);
}

// Amplitude of the component at hz over y[from..], by correlation (whole periods for 1 kHz multiples).
double amplitudeAt (const std::vector<float>& y, size_t from, double hz)
{
    double s = 0.0, c = 0.0;
    for (size_t i = from; i < y.size(); ++i)
    {
        const double w = 2.0 * juce::MathConstants<double>::pi * hz * (double) i / 48000.0;
        s += y[i] * std::sin (w);
        c += y[i] * std::cos (w);
    }
    return 2.0 * std::hypot (s, c) / (double) (y.size() - from);
}

double thdAt1k (const std::vector<float>& y, size_t from)
{
    double harmonics = 0.0;
    for (int k = 2; k <= 10; ++k)
        harmonics += std::pow (amplitudeAt (y, from, 1000.0 * k), 2.0);
    return std::sqrt (harmonics) / amplitudeAt (y, from, 1000.0);
}

// Response at -20 dBFS re 1 kHz, in dB, at each frequency.
std::vector<double> responseDb (const vant::SoundPayload& set, ChainSetting s, const std::vector<double>& hz)
{
    auto at = [&] (double f) { return amplitudeAt (throughChain (set, s, f, -20.0, 0.3), 7200, f); };
    const double reference = at (1000.0);
    std::vector<double> out;
    for (double f : hz)
        out.push_back (decibels (at (f) / reference));
    return out;
}
} // namespace

// A guitar cabinet's body: 100-160 Hz at 0..+10 dB re 1 kHz with the default tone, the low -3 dB corner at
// or below 90 Hz, a presence rise in 2-4 kHz and a top that closes between 4.5 and 7 kHz; the drive pedal
// off keeps that shape within 6 dB, and no drive setting lifts the low corner above 120 Hz.
TEST (DefaultSound, ChainKeepsACabinetsLowEndAtEveryDrive)
{
    const auto set = embeddedSet();
    const std::vector<double> hz { 90.0, 100.0, 125.0, 160.0, 2500.0, 3200.0, 4500.0, 7000.0 };
    const auto standard = responseDb (set, {}, hz);
    for (size_t i = 1; i <= 3; ++i)
    {
        EXPECT_GE (standard[i], 0.0) << hz[i];
        EXPECT_LE (standard[i], 10.0) << hz[i];
    }
    EXPECT_GE (standard[0], -3.0);
    EXPECT_GE (std::max (standard[4], standard[5]), 3.0);
    EXPECT_LE (std::max (standard[4], standard[5]), 12.0);
    EXPECT_GE (standard[6], -3.0);
    EXPECT_LT (standard[7], -3.0);

    const auto off = responseDb (set, { false, 0.8f, 0.0f }, hz);
    for (size_t i = 0; i < 6; ++i)
        EXPECT_NEAR (off[i], standard[i], 6.0) << "drive off at " << hz[i] << " Hz";

    for (float drive : { 0.0f, 0.25f, 0.5f, 1.0f })
    {
        const auto r = responseDb (set, { true, drive, 0.0f }, { 120.0 });
        EXPECT_GE (r[0], -3.0) << "drive " << drive;
    }
}

// Touch: soft playing stays clean with the default tone (under 1.5 % at -40 dBFS; the first set had
// 3.6 %), hard playing distorts.
TEST (DefaultSound, SoftPlayingIsCleanAndHardPlayingDistorts)
{
    const auto set = embeddedSet();
    EXPECT_LT (thdAt1k (throughChain (set, {}, 1000.0, -40.0, 0.5), 12000), 0.015);
    EXPECT_GT (thdAt1k (throughChain (set, {}, 1000.0, -6.0, 0.5), 12000), 0.30);
}

// Pushed: at every drive and input trim, each 6 dB step of a 1 kHz tone from -12 to 0 dBFS raises the
// output by at most 3 dB (the supply's sag compresses even the clean settings: the drive off with the
// trim at -12 dB had +5.5 dB steps without it) and lowers it by no more than 1 dB, and the distortion
// does not fall (beyond a hundredth of itself, the spread of a fully saturated chain): the chain
// compresses, it does not jump or fold back when the input trim drives the models past full scale.
TEST (DefaultSound, PushedInputCompressesWithoutFoldingBack)
{
    const auto set = embeddedSet();
    for (bool on : { false, true })
        for (float drive : { 0.0f, 0.5f, 0.8f, 1.0f })
            for (float trim : { -12.0f, 0.0f, 12.0f, 24.0f })
            {
                if (! on && drive != 0.8f)
                    continue;
                SCOPED_TRACE (juce::String ("drive ") + (on ? juce::String (drive) : "off") + ", trim " + juce::String (trim));
                double lastLevel = 0.0, lastThd = 0.0;
                for (double level : { -12.0, -6.0, 0.0 })
                {
                    const auto y = throughChain (set, { on, drive, trim }, 1000.0, level, 1.0);
                    const double out = decibels (rms (y, 43200)), distortion = thdAt1k (y, 43200);
                    EXPECT_TRUE (std::isfinite (out));
                    if (level > -12.0)
                    {
                        EXPECT_GE (out - lastLevel, -1.0) << level;
                        EXPECT_LE (out - lastLevel, 3.0) << level;
                        EXPECT_GE (distortion, 0.99 * lastThd) << level;
                    }
                    lastLevel = out;
                    lastThd = distortion;
                }
            }
}

//==============================================================================
// What the chain adds between the harmonics: aliasing of pushed tones, and bursts from low notes. For
// tones with a lot of gain the models run at twice the chain rate (the drive at four times), so what
// they and their input bend make above 24 kHz does not fold back.
namespace
{
// A sine through a fresh engine with its cabinets running and the reverb off; returns the left output.
std::vector<float> throughSettledChain (const vant::SoundPayload& set, ChainSetting s, double hz, double dBFS, double seconds)
{
    vant::VantEngine engine;
    prepareEngine (engine, set, s, true);
    const auto process = [&] (const float* in, float* l, float* r, int n) { engine.process (in, l, r, n); };
    EXPECT_TRUE (vant::test::settleConvolutions (engine, 48000.0, 256, process));
    const int n = (int) (48000.0 * seconds);
    const double a = std::pow (10.0, dBFS / 20.0);
    std::vector<float> in ((size_t) n), left ((size_t) n), right ((size_t) n);
    for (int i = 0; i < n; ++i)
        in[(size_t) i] = (float) (a * std::sin (2.0 * juce::MathConstants<double>::pi * hz * i / 48000.0));
    for (int offset = 0; offset < n; offset += 256)
        process (in.data() + offset, left.data() + offset, right.data() + offset, std::min (256, n - offset));
    return left;
}

const ChainSetting pushedTone { true, 1.0f, 12.0f };
} // namespace

// A 997 Hz tone at -6 and 0 dBFS in, whose harmonics' folds off 24 kHz would land between the harmonics:
// the pushed tone (drive 1.0, input trim +12 dB) leaves at most -60 dBc there (its models at the chain
// rate left -44 / -42 dBc; doubled, the drive at four times the rate, they measure -79 / -70), the
// default tone at most -75 dBc.
TEST (DefaultSound, PushedAndDefaultTonesLeaveLittleBetweenTheHarmonics)
{
    const auto set = embeddedSet();
    struct Case
    {
        ChainSetting setting;
        double level, limit;
    };
    for (const auto& c : { Case { {}, -6.0, -75.0 }, Case { {}, 0.0, -75.0 }, Case { pushedTone, -6.0, -60.0 },
                           Case { pushedTone, 0.0, -60.0 } })
    {
        const auto y = throughSettledChain (set, c.setting, 997.0, c.level, 1.0);
        const double rest = vant::test::restDb (y, 997.0);
        EXPECT_LE (rest, c.limit) << "drive " << c.setting.drive << ", trim " << c.setting.trimDb << ", " << c.level << " dBFS";
        std::cout << "[ info ] 997 Hz rest, drive " << c.setting.drive << " trim " << c.setting.trimDb << " at " << c.level
                  << " dBFS: " << rest << " dBc\n";
    }
}

namespace
{
// The power above 2 kHz (eighth-order Butterworth high-pass) of y from `from` on, in frames of
// `frame` samples, each over the mean power of all of y from `from` on, in dB.
std::vector<double> highBandFramesDb (const std::vector<float>& y, size_t from, size_t frame)
{
    vant::Biquad sections[4];
    const double q[4] = { 0.5098, 0.6013, 0.9000, 2.5629 };
    for (int k = 0; k < 4; ++k)
        sections[k].setCoefficients (vant::highPassBiquad (48000.0, 2000.0, q[k]));
    double total = 0.0, framePower = 0.0;
    std::vector<double> frames;
    for (size_t i = 0; i < y.size(); ++i)
    {
        float h = y[i];
        for (auto& s : sections)
            h = s.process (h);
        if (i < from)
            continue;
        total += (double) y[i] * y[i];
        framePower += (double) h * h;
        if ((i - from + 1) % frame == 0)
        {
            frames.push_back (framePower / (double) frame);
            framePower = 0.0;
        }
    }
    const double mean = std::max (total / (double) (y.size() - from), 1e-300);
    for (auto& f : frames)
        f = 10.0 * std::log10 (std::max (f, 1e-300) / mean);
    return frames;
}
} // namespace

// Turning the drive from 0.8 to 0.95 moves the models from the chain rate to twice it (a 10 ms fade
// with both running): the output above 2 kHz in no 5 ms stretch of the change rises more than 3 dB
// over the loudest stretch of the settled doubled tone after it (a jump to cold states without the
// fade measures 24 dB over it).
TEST (DefaultSound, ChangingTheModelRateDoesNotClick)
{
    vant::VantEngine engine;
    engine.prepare (48000.0, 64);
    juce::String message;
    ASSERT_TRUE (engine.loadSounds (embeddedSet(), message)) << message;
    engine.params.reverbOn = false;
    engine.prepare (48000.0, 64);
    const auto process = [&] (const float* in, float* l, float* r, int n) { engine.process (in, l, r, n); };
    ASSERT_TRUE (vant::test::settleConvolutions (engine, 48000.0, 64, process));
    const int n = 48000;
    std::vector<float> in ((size_t) n), left ((size_t) n), right ((size_t) n);
    for (int i = 0; i < n; ++i)
        in[(size_t) i] = (float) (0.1 * std::sin (2.0 * juce::MathConstants<double>::pi * 110.0 * i / 48000.0));
    for (int offset = 0; offset < n; offset += 64)
    {
        if (offset == 19200)
            engine.params.dist = 0.95f;
        process (in.data() + offset, left.data() + offset, right.data() + offset, 64);
    }
    const auto frames = highBandFramesDb (left, 9600, 240); // from 0.2 s; the change at 0.4 s is frame 40
    const double change = *std::max_element (frames.begin() + 38, frames.begin() + 50);
    const double settled = *std::max_element (frames.begin() + 60, frames.end());
    EXPECT_LT (change, settled + 3.0);
    std::cout << "[ info ] above 2 kHz, loudest 5 ms of the rate change " << change << " dB, settled " << settled << " dB\n";
}

// A 25 Hz tone at -20 dBFS (below a guitar's lowest string): above 2 kHz the output should hold nothing
// but the faint top of its harmonics, on average under -90 dB of the output's power and in no 5 ms
// stretch above -80 dB (the circuits give -107..-123 dB). The left amplifier's model answers such a tone
// with a burst every cycle (-77 / -68 dB for the default tone), and at the top of its knob the drive's
// does too (-54 / -49 dB for the pushed one); the pre chain's high-band budget (HighBandBudget.h) fades
// them, since the tone carries nothing above 150 Hz and is too low for the drive to clip.
TEST (DefaultSound, ALow25HzToneMakesNoBurstsAboveTwoKilohertz)
{
    const auto set = embeddedSet();
    for (const auto& setting : { ChainSetting {}, pushedTone })
    {
        SCOPED_TRACE (juce::String ("drive ") + juce::String (setting.drive) + ", trim " + juce::String (setting.trimDb));
        const auto y = throughSettledChain (set, setting, 25.0, -20.0, 1.5);
        const auto frames = highBandFramesDb (y, 24000, 240);
        double mean = 0.0;
        for (double f : frames)
            mean += std::pow (10.0, f / 10.0) / (double) frames.size();
        const double meanDb = 10.0 * std::log10 (std::max (mean, 1e-300));
        const double frameDb = *std::max_element (frames.begin(), frames.end());
        EXPECT_LT (meanDb, -90.0);
        EXPECT_LT (frameDb, -80.0);
        std::cout << "[ info ] 25 Hz at -20 dBFS, drive " << setting.drive << " trim " << setting.trimDb
                  << ": above 2 kHz " << meanDb << " dB, loudest 5 ms " << frameDb << " dB\n";
    }
}

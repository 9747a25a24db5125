// The default tone's sound, sample for sample: the engine's stereo output for a picked phrase against a
// recording of it kept in tests/core/data. Any speed-up of the chain (transforms, vector kernels,
// skipped stages) must leave this within 1e-4.
//
// To record the reference again after a deliberate change of sound, run this test with
// VANT_WRITE_TONE_REFERENCE=1 in the environment and commit the new files.

#include "core/EmbeddedSound.h"
#include "engine/Bundle.h"
#include "engine/LstmKernels.h"
#include "engine/VantEngine.h"
#include "tests/common/EngineSettle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <iostream>
#include <vector>

namespace
{
constexpr int keepEvery = 8;          // every 8th output frame is kept: 0.6 s gives 3600 frames at 48 kHz
constexpr double phraseSeconds = 0.6; // three notes, the second over the first's tail
constexpr double tolerance = 1.0e-4;

juce::File referenceFile (double rate)
{
    return juce::File (VANT_SOURCE_DIR).getChildFile ("tests/core/data").getChildFile ("default-tone-" + juce::String ((int) rate) + ".f32");
}

std::vector<float> phrase (double rate)
{
    const double notes[] = { 110.0, 164.81, 220.0 };
    std::vector<float> x ((size_t) (rate * phraseSeconds), 0.0f);
    for (int n = 0; n < 3; ++n)
    {
        const auto start = (size_t) (rate * 0.18 * n);
        for (size_t i = start; i < x.size(); ++i)
        {
            const double t = (double) (i - start) / rate;
            double s = 0.0;
            for (int h = 1; h <= 6; ++h)
                s += std::sin (2.0 * 3.14159265358979 * notes[n] * h * t) * std::exp (-t * (3.0 + 2.0 * h)) / h;
            x[i] += (float) (0.35 * std::min (1.0, t / 0.002) * s);
        }
    }
    return x;
}

// Interleaved left, right of every keepEvery-th frame of the settled engine's output in 64-sample blocks,
// with the models on the given step kernel.
std::vector<float> render (double rate, vant::lstm::Kernel kernel)
{
    vant::SoundPayload set;
    juce::String error;
    const auto bytes = vant::embeddedSoundBundle();
    EXPECT_TRUE (vant::parseBundle (bytes.getData(), bytes.getSize(), set, error)) << error;

    vant::VantEngine engine;
    engine.params.sumToMono = 0;
    engine.prepare (rate, 64);
    juce::String message;
    EXPECT_TRUE (engine.loadSounds (set, message)) << message;
    for (auto* m : { &engine.fullChainModelA, &engine.fullChainModelB, &engine.driveModel, &engine.ampLeftModel,
                     &engine.ampRightModel })
        m->useKernel (kernel);
    engine.prepare (rate, 64);
    const auto process = [&] (const float* in, float* l, float* r, int n) { engine.process (in, l, r, n); };
    EXPECT_TRUE (vant::test::settleConvolutions (engine, rate, 64, process));

    const auto in = phrase (rate);
    std::vector<float> left (in.size()), right (in.size()), kept;
    for (size_t offset = 0; offset < in.size(); offset += 64)
    {
        const int n = (int) std::min<size_t> (64, in.size() - offset);
        engine.process (in.data() + offset, left.data() + offset, right.data() + offset, n);
    }
    for (size_t i = 0; i < in.size(); i += keepEvery)
    {
        kept.push_back (left[i]);
        kept.push_back (right[i]);
    }
    return kept;
}
} // namespace

// 48 kHz runs the chain directly; 44.1 kHz goes through the converters to the models' rate and back.
// Every step kernel the processor has must match (the reference was recorded with the AVX-512 one).
TEST (DefaultToneOutput, MatchesTheRecordedReference)
{
    using vant::lstm::Kernel;
    const bool write = juce::SystemStats::getEnvironmentVariable ("VANT_WRITE_TONE_REFERENCE", {}) == "1";
    for (double rate : { 48000.0, 44100.0 })
    {
        for (auto kernel : { Kernel::avx512, Kernel::avx2, Kernel::sse42, Kernel::scalar })
        {
            if (! vant::lstm::isSupported (kernel) || (write && kernel != vant::lstm::bestKernel()))
                continue;
            SCOPED_TRACE (rate);
            SCOPED_TRACE (vant::lstm::nameOf (kernel));
            const auto out = render (rate, kernel);
            const auto file = referenceFile (rate);
            if (write)
            {
                file.getParentDirectory().createDirectory();
                ASSERT_TRUE (file.replaceWithData (out.data(), out.size() * sizeof (float)));
                continue;
            }
            juce::MemoryBlock stored;
            ASSERT_TRUE (file.loadFileAsData (stored)) << file.getFullPathName();
            ASSERT_EQ (stored.getSize(), out.size() * sizeof (float));
            const auto* expected = static_cast<const float*> (stored.getData());

            double worst = 0.0, peak = 0.0;
            size_t worstAt = 0;
            for (size_t i = 0; i < out.size(); ++i)
            {
                ASSERT_TRUE (std::isfinite (out[i])) << "at " << i;
                peak = std::max (peak, (double) std::abs (expected[i]));
                const double d = std::abs ((double) out[i] - (double) expected[i]);
                if (d > worst)
                    worst = d, worstAt = i;
            }
            EXPECT_GT (peak, 0.05) << "the reference is near silence and proves nothing";
            EXPECT_LE (worst, tolerance) << "frame " << worstAt / 2 * keepEvery << (worstAt % 2 == 0 ? " left" : " right");
            std::cout << "[ info ] " << rate << " Hz, " << vant::lstm::nameOf (kernel) << ": largest difference " << worst
                      << " (output peak " << peak << ")\n";
        }
    }
}

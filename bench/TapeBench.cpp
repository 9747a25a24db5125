#include "core/SpectralStretch.h"
#include "core/TapePlayer.h"
#include "core/TapeSong.h"

#include <benchmark/benchmark.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

namespace
{
constexpr double pi = 3.14159265358979323846;

// Cost of one 64-sample output block of one stretch engine at 48 kHz, speed 0.75: mean and worst.
// With split computation the work of a hop is spread over its output samples; without it, the
// block that starts a hop pays for all of it.
void stretchBlocks (benchmark::State& state, bool split)
{
    const juce::ScopedNoDenormals noDenormals; // as in the core's audio call
    vant::SpectralStretch s;
    s.configure (1, 5760, 1440, split);
    std::vector<float> in (64), out (64);
    double phase = 0, fraction = 0;
    std::vector<double> times;
    times.reserve ((size_t) state.max_iterations);
    long blocks = 0;
    for (auto _ : state)
    {
        const double want = 64 * 0.75 + fraction;
        const int m = (int) want;
        fraction = want - m;
        for (int i = 0; i < m; ++i)
        {
            in[(size_t) i] = 0.5f * (float) std::sin (phase);
            phase += 2 * pi * 440.0 / 48000.0;
        }
        const float* ins[] = { in.data() };
        float* outs[] = { out.data() };
        const auto t0 = std::chrono::steady_clock::now();
        s.process (ins, m, outs, 64);
        const double us = std::chrono::duration<double, std::micro> (std::chrono::steady_clock::now() - t0).count();
        benchmark::DoNotOptimize (out.data());
        if (blocks++ > 200) // past the start-up blocks
            times.push_back (us);
    }
    if (times.empty())
        return;
    double total = 0;
    for (double t : times)
        total += t;
    state.counters["mean_us"] = total / (double) times.size();
    std::sort (times.begin(), times.end());
    state.counters["p99_us"] = times[(size_t) ((double) times.size() * 0.99)];
    state.counters["worst_us"] = times.back(); // includes any preemption of the benchmark thread
}

void BM_StretchBlock64Split (benchmark::State& state) { stretchBlocks (state, true); }
void BM_StretchBlock64Whole (benchmark::State& state) { stretchBlocks (state, false); }
BENCHMARK (BM_StretchBlock64Split)->Iterations (20000);
BENCHMARK (BM_StretchBlock64Whole)->Iterations (20000);

// The player's render of a 256-sample block, at full speed (a copy) and at 0.75 (two engines).
void BM_TapeRender256 (benchmark::State& state)
{
    const juce::ScopedNoDenormals noDenormals;
    ZB::Tape::Player p;
    p.prepare (48000, 256);
    auto song = std::make_shared<ZB::Tape::Song>();
    song->samples.setSize (2, 48000 * 60);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < song->numSamples(); ++i)
            song->samples.setSample (c, i, 0.5f * (float) std::sin (2 * pi * 440.0 * i / 48000.0));
    p.installSong (song, ZB::Tape::SongEntry {});
    p.loop = true;
    p.play();
    p.speed = (float) state.range (0) / 100.0f;
    std::vector<float> l (256), r (256);
    for (auto _ : state)
    {
        p.render (l.data(), r.data(), 256);
        benchmark::DoNotOptimize (l.data());
    }
}
BENCHMARK (BM_TapeRender256)->Arg (100)->Arg (75);

std::int64_t peakRssKb()
{
    std::ifstream status ("/proc/self/status");
    std::string key;
    while (status >> key)
    {
        if (key == "VmHWM:")
        {
            std::int64_t kb = 0;
            status >> kb;
            return kb;
        }
        status.ignore (1 << 12, '\n');
    }
    return 0;
}

// Decoding a 10-minute 44.1 kHz stereo WAV to 48 kHz: time, and the peak resident memory it adds.
void BM_DecodeTenMinutes (benchmark::State& state)
{
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("vant-bench", ".wav");
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), 44100, 2, 16, {}, 0));
        juce::AudioBuffer<float> chunk (2, 44100);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 44100; ++i)
                chunk.setSample (c, i, 0.5f * (float) std::sin (2 * pi * 440.0 * i / 44100.0));
        for (int s = 0; s < 600; ++s)
            writer->writeFromAudioSampleBuffer (chunk, 0, 44100);
    }
    double addedMb = 0;
    for (auto _ : state)
    {
        std::ofstream ("/proc/self/clear_refs") << "5"; // resets the peak to the current size
        const auto before = peakRssKb();
        juce::String message;
        auto song = ZB::Tape::decodeSong (file.getFullPathName(), 48000, message);
        benchmark::DoNotOptimize (song.get());
        addedMb = (double) (peakRssKb() - before) / 1024.0;
        song.reset();
    }
    state.counters["peak_added_MB"] = addedMb;
    file.deleteFile();
}
BENCHMARK (BM_DecodeTenMinutes)->Iterations (2)->Unit (benchmark::kMillisecond);
} // namespace

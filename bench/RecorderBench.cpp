#include "core/TakeFifo.h"
#include "core/TapeRecorder.h"
#include "tests/common/TempHome.h"

#include <benchmark/benchmark.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <vector>

// The audio thread's share of recording: one five-stream block into the take ring (read back out
// each time so the ring never fills).
static void BM_TakeFifoPush (benchmark::State& state)
{
    const int n = (int) state.range (0);
    ZB::TakeFifo fifo (5, 48000 * 3);
    std::vector<float> src ((std::size_t) n * 5, 0.25f), dst ((std::size_t) n * 5);
    const float* in[5];
    float* out[5];
    for (int c = 0; c < 5; ++c)
    {
        in[c] = src.data() + (std::size_t) c * (std::size_t) n;
        out[c] = dst.data() + (std::size_t) c * (std::size_t) n;
    }

    for (auto _ : state)
    {
        benchmark::DoNotOptimize (fifo.push (in, n));
        benchmark::DoNotOptimize (fifo.read (out, n));
    }
    state.SetItemsProcessed (state.iterations() * n);
}
BENCHMARK (BM_TakeFifoPush)->Arg (64)->Arg (256)->Arg (1024);

// The save's mix of a 10 s take at 48000 Hz (work files in a temporary home).
static void BM_TakeMix10s (benchmark::State& state)
{
    vant::test::TempHome home;
    const auto guitar = home.path().getChildFile ("g.wav"), song = home.path().getChildFile ("s.wav"),
               mix = home.path().getChildFile ("m.wav");
    const int frames = 480000;

    for (const auto& f : { guitar, song })
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> w (wav.createWriterFor (f.createOutputStream().release(), 48000.0, 2, 32, {}, 0));
        juce::AudioBuffer<float> b (2, frames);
        for (int k = 0; k < frames; ++k)
            b.setSample (0, k, (float) (k % 100) / 100.0f), b.setSample (1, k, 0.1f);
        w->writeFromAudioSampleBuffer (b, 0, frames);
    }

    for (auto _ : state)
        benchmark::DoNotOptimize (ZB::TapeRecorder::mixGuitarAndSong (guitar, song, mix));
}
BENCHMARK (BM_TakeMix10s)->Unit (benchmark::kMillisecond);

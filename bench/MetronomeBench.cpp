#include "core/MetronomeEngine.h"
#include "core/PitchDetector.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
// One 256-sample block of the running click at 48 kHz (a click sounds about a tenth of the time).
void metronomeRender (benchmark::State& state)
{
    vant::MetronomeEngine m;
    m.prepare (48000.0, 256);
    {
        std::lock_guard<std::recursive_mutex> g (m.lock);
        m.settings.subdivision = 2;
        m.settings.mutes = { false, false };
    }
    m.toggleRunning();
    std::vector<float> left (256, 0.0f), right (256, 0.0f);
    for (auto _ : state)
    {
        m.render (left.data(), right.data(), 256);
        benchmark::DoNotOptimize (left.data());
    }
    state.SetItemsProcessed (state.iterations() * 256);
}
BENCHMARK (metronomeRender);

// One tuner analysis (the room view runs one per 16 ms frame) on a 110 Hz tone at the given rate.
void tunerDetect (benchmark::State& state)
{
    const double rate = (double) state.range (0);
    vant::PitchDetector d;
    d.setSampleRate (rate);
    d.active.store (true);
    std::vector<float> block (768);
    double phase = 0.0;
    auto feed = [&] {
        for (auto& x : block)
        {
            x = 0.3f * (float) std::sin (phase);
            phase += 6.283185307179586 * 110.0 / rate;
        }
        d.tapInput (block.data(), (int) block.size());
    };
    for (int i = 0; i < 60; ++i)
        feed();
    for (auto _ : state)
    {
        feed(); // new input, so every call analyses
        benchmark::DoNotOptimize (d.detect());
    }
}
BENCHMARK (tunerDetect)->Arg (48000)->Arg (96000)->Unit (benchmark::kMicrosecond);
} // namespace

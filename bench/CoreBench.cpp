// VantCore::process per call against the block's real-time budget.
#include "core/VantCore.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace
{
// Feeds a 110 Hz sine through one VantCore block by block and keeps the mean and the worst
// duration of the process call. The clock is read right around that call, so the counters leave
// out making the sine, which the library's own time column includes.
void coreProcess (benchmark::State& state)
{
    const double rate = static_cast<double> (state.range (0));
    const int block = static_cast<int> (state.range (1));

    vant::VantCore core;
    core.prepare (rate, block);
    core.startSound(); // the built-in sound set
    if (! core.engine.soundsLoaded)
        core.engine.soundsLoaded = true; // no set available: the chain on its stages without models
    state.SetLabel (core.getSoundSignature().isEmpty() ? "no sound set" : "built-in set");
    core.engine.params.sumToMono = 0;

    std::vector<float> in (static_cast<std::size_t> (block)), left (in.size()), right (in.size());
    // A second of warm-up, with pauses so the convolutions' loader thread can hand over its responses.
    for (int done = 0; done < static_cast<int> (rate); done += block)
    {
        // The warm-up input is silence, as the vectors start at zero. The pauses fall in the first
        // tenth of the second: at 48 kHz with 64-sample blocks, calls 1 to 75.
        core.process (in.data(), left.data(), right.data(), block);
        if (done < static_cast<int> (rate * 0.1))
            std::this_thread::sleep_for (std::chrono::microseconds (200));
    }
    double phase = 0.0;
    double worst = 0.0, total = 0.0;
    std::int64_t calls = 0;

    for (auto _ : state)
    {
        for (auto& x : in)
        {
            x = 0.5f * static_cast<float> (std::sin (phase));
            // The phase runs on from block to block, so the sine has no jump at a block's edge.
            phase += 2.0 * 3.14159265358979 * 110.0 / rate;
        }
        const auto start = std::chrono::steady_clock::now();
        core.process (in.data(), left.data(), right.data(), block);
        const double seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize (left.data());
        worst = std::max (worst, seconds);
        total += seconds;
        ++calls;
    }

    // The budget is the time the block lasts: 64 samples at 48 kHz give 1333 us, so a mean of 133
    // us shows as about 10 percent.
    const double budget = block / rate;
    state.counters["mean_us"] = total / std::max<std::int64_t> (calls, 1) * 1.0e6;
    state.counters["worst_us"] = worst * 1.0e6;
    state.counters["budget_us"] = budget * 1.0e6;
    state.counters["mean_pct"] = 100.0 * total / std::max<std::int64_t> (calls, 1) / budget;
    state.counters["worst_pct"] = 100.0 * worst / budget;
}
} // namespace

BENCHMARK (coreProcess)
    ->ArgNames ({ "rate", "block" })
    ->ArgsProduct ({ { 48000, 44100 }, { 32, 64, 256, 1024 } })
    ->Unit (benchmark::kMicrosecond);

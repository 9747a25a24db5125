// VantCore::process per call against the block's real-time budget.
#include "core/VantCore.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

namespace
{
void coreProcess (benchmark::State& state)
{
    const double rate = static_cast<double> (state.range (0));
    const int block = static_cast<int> (state.range (1));

    vant::VantCore core;
    core.prepare (rate, block);
    // The whole chain on the stages as wired; a loaded sound set replaces this once available.
    core.engine.soundsLoaded = true;
    core.engine.params.sumToMono = 0;

    std::vector<float> in (static_cast<std::size_t> (block)), left (in.size()), right (in.size());
    double phase = 0.0;
    double worst = 0.0, total = 0.0;
    std::int64_t calls = 0;

    for (auto _ : state)
    {
        for (auto& x : in)
        {
            x = 0.5f * static_cast<float> (std::sin (phase));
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

// Cost of each effect block per sample at 48 kHz, and of the whole engine with every pedal on against
// the real-time budget of a 64-sample block.
#include "bench/EveryPedal.h"
#include "engine/Compressor.h"
#include "engine/DelayLine.h"
#include "engine/GraphicEq.h"
#include "engine/ModeReverb.h"
#include "engine/ModelWriter.h"
#include "engine/NoiseGate.h"
#include "engine/StereoWidener.h"
#include "engine/ToneStackEq.h"
#include "engine/VantEngine.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace
{
constexpr double benchRate = 48000.0;
constexpr int blockSize = 64;

// A guitar-like test signal: a decaying pluck every 0.25 s over a little noise.
std::vector<float> testSignal (int n, double rate)
{
    std::vector<float> v ((size_t) n);
    juce::Random random (7);
    for (int i = 0; i < n; ++i)
    {
        const double t = std::fmod (i / rate, 0.25);
        v[(size_t) i] = (float) (0.4 * std::exp (-t * 12.0) * std::sin (2.0 * 3.14159265358979 * 196.0 * i / rate))
                      + 0.001f * (random.nextFloat() - 0.5f);
    }
    return v;
}

const std::vector<float>& signal48k()
{
    static const auto s = testSignal (48000, benchRate);
    return s;
}

// Runs process over the signal and reports seconds per sample ("ns" in the output).
template <typename Process>
void perSample (benchmark::State& state, Process&& process)
{
    const auto& in = signal48k();
    float sink = 0.0f;
    for (auto _ : state)
    {
        for (float x : in)
            sink += process (x);
        benchmark::DoNotOptimize (sink);
    }
    state.counters["per_sample"] = benchmark::Counter ((double) in.size(), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_NoiseGate (benchmark::State& state)
{
    vant::NoiseGate g;
    g.prepare (benchRate);
    perSample (state, [&] (float x) { return g.process (x, x); });
}

void BM_Compressor (benchmark::State& state)
{
    vant::Compressor c;
    c.setSensitivity (0.8f);
    c.prepare (benchRate);
    perSample (state, [&] (float x) { return c.process (x); });
}

void BM_ToneStackEq (benchmark::State& state)
{
    vant::ToneStackEq t;
    t.setGains (3.0f, -2.0f, 4.0f, 1.0f);
    t.prepare (benchRate);
    perSample (state, [&] (float x) { return t.process (x); });
}

// The tone stack while its bass gain glides (coefficients rebuilt every 16th sample).
void BM_ToneStackEqMoving (benchmark::State& state)
{
    vant::ToneStackEq t;
    t.prepare (benchRate);
    int n = 0;
    perSample (state, [&] (float x) {
        if (++n % 960 == 0)
            t.setGains ((n / 960) % 2 ? 12.0f : -12.0f, 0.0f, 0.0f, 0.0f); // always ramping
        return t.process (x);
    });
}

void BM_GraphicEqWarm (benchmark::State& state)
{
    vant::GraphicEq e;
    e.setParameters ({ 3, -2, 4, 0, 2, -5 }, 1.5f);
    e.prepare (benchRate);
    e.setWarm (0.28f);
    perSample (state, [&] (float x) { return e.process (x); });
}

void BM_LevelWeighting (benchmark::State& state)
{
    vant::LevelMatcher m;
    m.prepare (benchRate);
    perSample (state, [&] (float x) { return m.weightMain (x) + m.weightReference (x); });
}

void BM_DelayLine (benchmark::State& state)
{
    vant::DelayLine d;
    d.setControls (0.0f, 400.0f, 50.0f, 0.6f, 0.4f, false, true);
    d.prepare (benchRate);
    perSample (state, [&] (float x) { return d.process (x); });
}

void BM_DelayHold (benchmark::State& state)
{
    vant::DelayLine d;
    d.setControls (3.0f, 400.0f, 50.0f, 0.6f, 0.4f, false, true);
    d.prepare (benchRate);
    for (float x : signal48k())
        d.process (x);
    d.setHoldRequested (true);
    perSample (state, [&] (float x) { return d.process (x); });
}

void BM_ModeReverb (benchmark::State& state)
{
    vant::ModeReverb r;
    r.prepare (benchRate);
    r.setMode ((int) state.range (0));
    r.setTone (0.4f);
    r.reset();
    perSample (state, [&] (float x) { return r.process (x); });
    state.SetLabel (state.range (0) == 0 ? "Plate" : state.range (0) == 1 ? "Hall" : state.range (0) == 2 ? "Spring" : "Modulate");
}

void BM_StereoWidener (benchmark::State& state)
{
    vant::StereoWidener w;
    w.prepare (benchRate);
    perSample (state, [&] (float x) {
        const auto [a, b] = w.process (x);
        return a + b;
    });
}

//==============================================================================
// A component sound set made up here: three 24-cell models with small pseudo-random weights (the cost
// of a model does not depend on its values) and 4096-sample decaying cabinet and tone responses.
juce::MemoryBlock model (int inputs, int seed)
{
    auto w = vant::LstmWeights::zeros (24, inputs);
    juce::Random random (seed);
    for (auto* v : { &w.inputWeights, &w.recurrentWeights, &w.inputBias, &w.recurrentBias, &w.dense })
        for (auto& x : *v)
            x = (random.nextFloat() - 0.5f) * 0.3f;
    return vant::writeZbm (w);
}

juce::MemoryBlock response (int seed)
{
    std::vector<float> ir (4096);
    juce::Random random (seed);
    for (size_t i = 0; i < ir.size(); ++i)
        ir[i] = (random.nextFloat() - 0.5f) * std::exp (-(float) i / 600.0f);
    ir[0] = 1.0f;
    juce::MemoryBlock block;
    {
        juce::WavAudioFormat wav;
        auto* stream = new juce::MemoryOutputStream (block, false);
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream, benchRate, 1, 32, {}, 0));
        if (writer == nullptr)
        {
            delete stream;
            return {};
        }
        const float* channels[1] = { ir.data() };
        writer->writeFromFloatArrays (channels, 1, (int) ir.size());
    }
    return block;
}

// The whole engine at the device rate in state.range(0) with every pedal on: component set, drive 0.5
// (below 0.55, so the twin path runs), gate, compressor, warm EQ, Hold delay, reverb changing mode every
// 0.5 s, width 1.5. Reports the mean and worst 64-sample block against the block's real-time budget.
void BM_FullChainEveryPedal (benchmark::State& state)
{
    const double rate = (double) state.range (0);
    vant::VantEngine engine;
    auto& p = engine.params;
    vant::bench::everyPedal (p);
    p.sumToMono = 0;

    vant::SoundPayload set { { "drive.zbm", model (2, 1) }, { "ampL.zbm", model (1, 2) }, { "ampR.zbm", model (1, 3) },
                             { "cabL.wav", response (4) },  { "cabR.wav", response (5) },  { "tone.wav", response (6) } };
    juce::String message;
    engine.prepare (rate, blockSize);
    if (! engine.loadSounds (set, message))
    {
        state.SkipWithError (("sound set: " + message).toRawUTF8());
        return;
    }
    engine.prepare (rate, blockSize);

    const auto in = testSignal ((int) rate, rate);
    std::vector<float> outL (blockSize), outR (blockSize);
    size_t pos = 0;
    auto runBlock = [&] {
        if (pos + blockSize > in.size())
            pos = 0;
        engine.process (in.data() + pos, outL.data(), outR.data(), blockSize);
        pos += blockSize;
    };
    // Let the convolution loader hand over the responses, then start the Hold loop.
    for (int i = 0; i < 200; ++i)
    {
        runBlock();
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    p.delayHold = true;

    const int blocksPerModeChange = (int) (rate * 0.5) / blockSize;
    int blocks = 0, mode = 0;
    double total = 0.0, worst = 0.0;
    std::vector<double> times;
    times.reserve ((size_t) state.max_iterations);
    for (auto _ : state)
    {
        if (++blocks % blocksPerModeChange == 0)
            p.reverbMode = (float) (mode = (mode + 1) % 4);
        const auto t0 = std::chrono::steady_clock::now();
        runBlock();
        const double s = std::chrono::duration<double> (std::chrono::steady_clock::now() - t0).count();
        total += s;
        worst = std::max (worst, s);
        if (times.size() < times.capacity())
            times.push_back (s);
        benchmark::DoNotOptimize (outL.data());
    }
    const double budget = blockSize / rate;
    state.counters["mean_block_us"] = total / (double) state.iterations() * 1.0e6;
    state.counters["worst_block_us"] = worst * 1.0e6;
    // The worst block also carries the machine's own interruptions; the 99.9th percentile shows the
    // engine's own slowest blocks.
    std::sort (times.begin(), times.end());
    if (! times.empty())
        state.counters["p999_block_us"] = times[std::min (times.size() - 1, (size_t) ((double) times.size() * 0.999))] * 1.0e6;
    state.counters["budget_us"] = budget * 1.0e6;
    state.counters["mean_load_pct"] = total / (double) state.iterations() / budget * 100.0;
}
} // namespace

BENCHMARK (BM_NoiseGate);
BENCHMARK (BM_Compressor);
BENCHMARK (BM_ToneStackEq);
BENCHMARK (BM_ToneStackEqMoving);
BENCHMARK (BM_GraphicEqWarm);
BENCHMARK (BM_LevelWeighting);
BENCHMARK (BM_DelayLine);
BENCHMARK (BM_DelayHold);
BENCHMARK (BM_ModeReverb)->DenseRange (0, 3);
BENCHMARK (BM_StereoWidener);
BENCHMARK (BM_FullChainEveryPedal)->Arg (48000)->Arg (44100)->Iterations (20000);

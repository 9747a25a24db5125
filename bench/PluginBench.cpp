#include "plugin/ZbProcessor.h"
#include "tests/common/TempHome.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
// One processor for the plug-in benchmarks, built with a HOME of its own whose "online.json" keeps the
// version check on a closed loopback port.
struct BenchProcessor
{
    BenchProcessor()
    {
        juce::MessageManager::getInstance();
        const auto data = home.path().getChildFile (".config").getChildFile ("Vantoro");
        data.createDirectory();
        data.getChildFile ("online.json").replaceWithText ("{\"siteBaseUrl\": \"https://127.0.0.1:1\"}");
        processor = std::make_unique<vant::ZbProcessor>();
        processor->stopTimer();
    }
    vant::test::TempHome home;
    std::unique_ptr<vant::ZbProcessor> processor;
};

// Host to engine when the host changed nothing (every block's usual case), and when it moved all 42.
void BM_SyncFromHost (benchmark::State& state)
{
    BenchProcessor bench;
    auto& p = *bench.processor;
    const bool allChanged = state.range (0) != 0;
    float phase = 0.0f;
    for (auto _ : state)
    {
        if (allChanged)
        {
            phase = phase > 0.5f ? 0.1f : 0.9f;
            for (auto& b : p.bindings)
                b.parameter->setValue (phase);
        }
        p.syncFromHost();
    }
    state.SetLabel (allChanged ? "42 changed" : "none changed");
}
BENCHMARK (BM_SyncFromHost)->Arg (0)->Arg (1);

// A whole host block at 48 kHz, 256 samples, guitar through the default sounds.
void BM_PluginBlock (benchmark::State& state)
{
    BenchProcessor bench;
    auto& p = *bench.processor;
    p.setRateAndBufferSizeDetails (48000.0, 256);
    p.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    int t = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < 256; ++i, ++t)
            buffer.setSample (0, i, 0.3f * std::sin (0.02f * (float) t));
        p.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (1));
    }
    state.SetItemsProcessed (state.iterations() * 256);
}
BENCHMARK (BM_PluginBlock);
} // namespace

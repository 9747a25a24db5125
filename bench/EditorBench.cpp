// The room editor over a core: one 100 ms tick (room settings, cabinet check, guide, mono indicator,
// counters, meters and lamps) and one full editor paint at 1520 x 840 into a software image, beside
// the bare room's paint of the same frame for comparison.
#include "editor/VantUi.h"

#include <benchmark/benchmark.h>

namespace
{
struct EditorFixture
{
    EditorFixture()
    {
        core = std::make_unique<vant::VantCore>();
        auto environment = VantUi::Environment::fromProcess(); // not the standalone program: no files
        ui = std::make_unique<VantUi> (*core, true, environment);
        ui->view->fadeIn = 1.0f;
        core->inputPeak = 0.2f;
        core->outputPeak = 0.3f;
    }
    ~EditorFixture()
    {
        ui.reset();
        core.reset();
    }

    juce::ScopedJuceInitialiser_GUI gui;
    std::unique_ptr<vant::VantCore> core;
    std::unique_ptr<VantUi> ui;
};

EditorFixture& fixture()
{
    static EditorFixture f;
    return f;
}

void BM_EditorTick (benchmark::State& state)
{
    auto& f = fixture();
    for (auto _ : state)
    {
        f.ui->timerCallback();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed (state.iterations());
}
BENCHMARK (BM_EditorTick)->Unit (benchmark::kMicrosecond);

void paintFrames (benchmark::State& state, juce::Component& c)
{
    juce::Image target (juce::Image::RGB, 1520, 840, true, juce::SoftwareImageType());
    {
        juce::Graphics warm (target); // the first paint fills the caches
        c.paintEntireComponent (warm, true);
    }
    for (auto _ : state)
    {
        juce::Graphics g (target);
        c.paintEntireComponent (g, true);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed (state.iterations());
}

void BM_EditorPaint (benchmark::State& state) { paintFrames (state, *fixture().ui); }
BENCHMARK (BM_EditorPaint)->Unit (benchmark::kMillisecond);

void BM_EditorRoomOnlyPaint (benchmark::State& state) { paintFrames (state, *fixture().ui->view); }
BENCHMARK (BM_EditorRoomOnlyPaint)->Unit (benchmark::kMillisecond);
} // namespace

namespace
{
// The standalone program's every-20th-tick step: the tone-and-metronome document as text.
void BM_EditorLastStateText (benchmark::State& state)
{
    auto& f = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize (f.ui->lastStateText());
    state.SetItemsProcessed (state.iterations());
}
BENCHMARK (BM_EditorLastStateText)->Unit (benchmark::kMicrosecond);
} // namespace

namespace
{
// The standalone status line's empty status every 100 ms while a newer version is known: the update
// note is rebuilt from the state and, unchanged, neither redrawn nor re-rendered.
void BM_EditorUpdateNoteRefresh (benchmark::State& state)
{
    auto& f = fixture();
    UpdateCheck::Info info;
    info.version = "0.7.0";
    info.notes = "A warmer spring reverb.";
    f.core->latestUpdate = info;
    f.ui->setStatus ({});
    for (auto _ : state)
    {
        f.ui->setStatus ({});
        benchmark::ClobberMemory();
    }
    f.core->latestUpdate = {};
    state.SetItemsProcessed (state.iterations());
}
BENCHMARK (BM_EditorUpdateNoteRefresh)->Unit (benchmark::kMicrosecond);
} // namespace

// The room's screens: rendering the metronome panel and the paper sheet (done only when their state
// changes), and whole 1520 x 840 frames of the room and the close views that show them.
#include "core/VantCore.h"
#include "room/ArtImage.h"
#include "room/VantView.h"
#include "tests/common/RepaintRecorder.h"

#include <benchmark/benchmark.h>

#include <juce_events/juce_events.h>

namespace
{
struct ScreenFixture
{
    ScreenFixture() : view (findResourceFolder ("render/ui"))
    {
        core.prepare (48000.0, 512);
        view.setSize (1520, 840);
        view.fadeIn = 1.0f;
        view.metronome = &core.metronome;
        view.pitchDetector = &core.tuner;
        view.tapePlayer = &core.tape;
        for (int i = 0; i < 6; ++i)
            view.paper.toneFiles.add ("/tones/Tone " + juce::String (i + 1) + ".xml");
    }

    void frames (benchmark::State& state, const juce::String& name)
    {
        view.currentView = name;
        view.zoom = name.isEmpty() ? 0.0f : 1.0f;
        juce::Image target (juce::Image::RGB, 1520, 840, true, juce::SoftwareImageType());
        {
            juce::Graphics warm (target);
            view.paint (warm);
        }
        for (auto _ : state)
        {
            juce::Graphics g (target);
            view.paint (g);
            benchmark::ClobberMemory();
        }
        view.currentView.clear();
    }

    juce::ScopedJuceInitialiser_GUI gui;
    vant::VantCore core;
    VantView view;
};

ScreenFixture& fixture()
{
    static ScreenFixture f;
    return f;
}

void BM_MetronomePanelRender (benchmark::State& state)
{
    auto& f = fixture();
    f.core.metronome.setMode (state.range (0) == 0 ? "standard" : "advanced");
    juce::Image panel (juce::Image::ARGB, 1000, 583, true, juce::SoftwareImageType());
    for (auto _ : state)
    {
        juce::Graphics g (panel);
        f.view.paintMetronomePanel (g);
        benchmark::ClobberMemory();
    }
    state.SetLabel (state.range (0) == 0 ? "standard" : "advanced");
}
BENCHMARK (BM_MetronomePanelRender)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);

// The panel's state key, built by each of the view's two screens on every frame.
void BM_MetronomePanelKey (benchmark::State& state)
{
    auto& f = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize (f.view.metronomePanelStateKey());
}
BENCHMARK (BM_MetronomePanelKey)->Unit (benchmark::kMicrosecond);

void BM_PaperSheetRender (benchmark::State& state)
{
    auto& f = fixture();
    juce::Image sheet (juce::Image::ARGB, 630, 891, true, juce::SoftwareImageType());
    for (auto _ : state)
    {
        sheet.clear (sheet.getBounds());
        juce::Graphics g (sheet);
        f.view.renderPaper (g);
        benchmark::ClobberMemory();
    }
}
BENCHMARK (BM_PaperSheetRender)->Unit (benchmark::kMillisecond);

// Whole frames with unchanged screens (the cached panel and warp are reused).
void BM_ScreenViewFrame (benchmark::State& state)
{
    static const char* const views[] = { "", "metronome", "guitar", "paper" };
    const auto* name = views[state.range (0)];
    state.SetLabel (*name == 0 ? "room" : name);
    fixture().frames (state, name);
}
BENCHMARK (BM_ScreenViewFrame)->DenseRange (0, 3)->Unit (benchmark::kMillisecond);

// A frame of the metronome close view whose panel state key changes every frame (a touch fading):
// the panel is re-rendered and compared every frame, while its picture changes only when the
// highlight comes on or goes off (two frames in eight here), and only those frames re-warp.
void BM_MetronomeViewFrameChanging (benchmark::State& state)
{
    auto& f = fixture();
    f.view.currentView = "metronome";
    f.view.zoom = 1.0f;
    juce::Image target (juce::Image::RGB, 1520, 840, true, juce::SoftwareImageType());
    int tick = 0;
    for (auto _ : state)
    {
        f.view.metronomePanelState.lastTouchedId = 15;
        f.view.metronomePanelState.touchLevel = (float) (++tick % 8) / 8.0f + 0.01f;
        juce::Graphics g (target);
        f.view.paint (g);
        benchmark::ClobberMemory();
    }
    f.view.currentView.clear();
}
BENCHMARK (BM_MetronomeViewFrameChanging)->Unit (benchmark::kMillisecond);

// Frames of the metronome close view whose panel picture changes every frame: Arg 0, the touch
// highlight moves between two rows (a few boxes change: re-rendered, compared, re-warped in part);
// Arg 1, the page alternates between two modes (the whole picture changes: a whole warp). The
// "warps" counter is the warps per frame (one: both screens of that plate share it).
void BM_MetronomeViewFramePictureChanges (benchmark::State& state)
{
    auto& f = fixture();
    const bool pages = state.range (0) == 1;
    f.view.currentView = "metronome";
    f.view.zoom = 1.0f;
    juce::Image target (juce::Image::RGB, 1520, 840, true, juce::SoftwareImageType());
    int tick = 0;
    const int warpsBefore = f.view.screenSlots.warpsMade;
    for (auto _ : state)
    {
        ++tick;
        if (pages)
            f.core.metronome.setMode (tick % 2 == 0 ? "standard" : "learn");
        else
        {
            f.view.metronomePanelState.lastTouchedId = tick % 2 == 0 ? 15 : 8;
            f.view.metronomePanelState.touchLevel = 1.0f;
        }
        juce::Graphics g (target);
        f.view.paint (g);
        benchmark::ClobberMemory();
    }
    state.counters["warps"] = benchmark::Counter ((double) (f.view.screenSlots.warpsMade - warpsBefore) / (double) tick);
    state.SetLabel (pages ? "page changes" : "touch moves");
    f.core.metronome.setMode ("standard");
    f.view.metronomePanelState.lastTouchedId = 0;
    f.view.currentView.clear();
}
BENCHMARK (BM_MetronomeViewFramePictureChanges)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);
} // namespace

namespace
{
// The metronome close view's frame after a mode change as the window paints it: the tick's decision
// (it asks for the boxes whose pixels changed, the screen's) and the paint clipped to those boxes into
// an RGB image of the window's size. The counter gives the share of the view repainted.
void BM_MetronomeViewModeChangeRepaint (benchmark::State& state)
{
    auto& f = fixture();
    f.view.currentView = "metronome";
    f.view.setVisible (true);
    auto* asked = new vant::test::RepaintRecorder (f.view);
    juce::Image target (juce::Image::RGB, 1520, 840, true, juce::SoftwareImageType());
    auto frame = [&] {
        f.view.tick();
        f.view.tick();
        const auto areas = asked->take();
        if (! areas.isEmpty())
        {
            juce::Graphics g (target);
            g.reduceClipRegion (areas);
            f.view.paint (g);
        }
        return areas;
    };
    for (int i = 0; i < 60; ++i)
        frame();
    int tick = 0;
    double share = 0.0;
    for (auto _ : state)
    {
        f.core.metronome.setMode (++tick % 2 == 0 ? "standard" : "learn");
        const auto areas = frame();
        for (const auto& r : areas)
            share += (double) r.getWidth() * r.getHeight() / (1520.0 * 840.0);
        benchmark::ClobberMemory();
    }
    state.counters["view_share"] = share / juce::jmax (1, tick);
    f.view.setCachedComponentImage (nullptr);
    f.core.metronome.setMode ("standard");
    f.view.currentView.clear();
}
BENCHMARK (BM_MetronomeViewModeChangeRepaint)->Unit (benchmark::kMillisecond);
} // namespace

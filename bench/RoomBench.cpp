// Painting the guitar room: one full frame at 1520 x 840 into a software image, as the window's
// repaint does, for the lit room, the room while the light blends, and a pedal close-up.
#include "room/ArtImage.h"
#include "room/UiClock.h"
#include "room/VantView.h"
#include "tests/common/RepaintRecorder.h"

#include <benchmark/benchmark.h>

#include <juce_events/juce_events.h>

#include <cmath>
#include <functional>

namespace
{
juce::File artFolder()
{
    // Found by walking up from the bench program to the build folder's generated art.
    return findResourceFolder ("render/ui");
}

struct RoomFixture
{
    RoomFixture() : view (artFolder())
    {
        view.setSize (1520, 840);
        view.fadeIn = 1.0f;
        for (auto& [id, strip] : view.knobStrips)
        {
            sliders.push_back (std::make_unique<juce::Slider>());
            sliders.back()->setRange (0, 1);
            sliders.back()->setValue (0.4);
            strip.slider = sliders.back().get();
        }
        for (auto& l : view.pedalLights)
            l = 0.8f;
        view.cableLevel = 0.6f;
        view.speakerLevel = 0.4f;
    }

    void frames (benchmark::State& state)
    {
        juce::Image target (juce::Image::RGB, 1520, 840, true, juce::SoftwareImageType());
        {
            juce::Graphics warm (target); // first paint fills the caches
            view.paint (warm);
        }
        for (auto _ : state)
        {
            juce::Graphics g (target);
            view.paint (g);
            view.sceneSeconds += 0.016f;
            view.glowSeconds += 0.016f;
            view.travelPhase = std::fmod (view.travelPhase + 0.01f, 1.0f);
            benchmark::ClobberMemory();
        }
        state.SetItemsProcessed (state.iterations());
    }

    juce::ScopedJuceInitialiser_GUI gui;
    std::vector<std::unique_ptr<juce::Slider>> sliders;
    VantView view;
};

RoomFixture& fixture()
{
    static RoomFixture f;
    return f;
}

void BM_RoomFrameLit (benchmark::State& state)
{
    auto& f = fixture();
    f.view.currentView.clear();
    f.view.lightLevel = 1.0f;
    f.frames (state);
}
BENCHMARK (BM_RoomFrameLit)->Unit (benchmark::kMillisecond);

// The same frame with every layer drawn from its sources (the per-frame caches off).
void BM_RoomFrameLitUncached (benchmark::State& state)
{
    auto& f = fixture();
    f.view.currentView.clear();
    f.view.lightLevel = 1.0f;
    f.view.paintCache.setEnabled (false);
    f.frames (state);
    f.view.paintCache.setEnabled (true);
}
BENCHMARK (BM_RoomFrameLitUncached)->Unit (benchmark::kMillisecond);

void BM_RoomFrameLightBlending (benchmark::State& state)
{
    auto& f = fixture();
    f.view.currentView.clear();
    f.view.lightLevel = 0.5f;
    f.frames (state);
    f.view.lightLevel = 1.0f;
}
BENCHMARK (BM_RoomFrameLightBlending)->Unit (benchmark::kMillisecond);

void BM_RoomFramePedalCloseUp (benchmark::State& state)
{
    auto& f = fixture();
    f.view.currentView = "gate";
    f.frames (state);
    f.view.currentView.clear();
}
BENCHMARK (BM_RoomFramePedalCloseUp)->Unit (benchmark::kMillisecond);
} // namespace

namespace
{
// The room's layers one at a time, to see where a frame's time goes.
void BM_RoomLayer (benchmark::State& state)
{
    auto& f = fixture();
    auto& v = f.view;
    v.currentView.clear();
    v.lightLevel = 1.0f;
    juce::Image target (juce::Image::RGB, 1520, 840, true, juce::SoftwareImageType());
    const int layer = (int) state.range (0);
    const char* names[] = { "plate", "knob strips", "speaker breath", "pedal leds", "amp glow", "cables", "dust motes", "warm light", "control strip" };
    state.SetLabel (names[layer]);
    for (auto _ : state)
    {
        juce::Graphics g (target);
        switch (layer)
        {
            case 0: g.drawImageAt (v.fittedRoomPlate (true), 0, 0); break;
            case 1: v.paintRoomKnobStrips (g, 1.0f); break;
            case 2: v.paintSpeakerBreath (g, 1.0f); break;
            case 3: v.paintRoomLeds (g, 1.0f); break;
            case 4: v.paintAmpGlow (g, 1.0f); break;
            case 5: v.paintCablePulses (g); break;
            case 6: v.paintDustMotes (g, 1.0f); break;
            case 7: v.paintWarmLight (g, 1.0f); break;
            default: v.paintControlStrip (g); break;
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK (BM_RoomLayer)->DenseRange (0, 8)->Unit (benchmark::kMicrosecond);
} // namespace

namespace
{
// One decision and its paint, on its own so that an instruction count can take just these
// (valgrind --tool=callgrind --toggle-collect='*decideAndPaint*').
[[gnu::noinline]] juce::RectangleList<int> decideAndPaint (VantView& view, const std::function<juce::RectangleList<int>()>& decide,
                                                           juce::Image& target)
{
    auto areas = decide();
    if (! areas.isEmpty())
    {
        juce::Graphics g (target);
        g.reduceClipRegion (areas);
        view.paint (g);
    }
    return areas;
}

// The room at rest as the window draws it: one decision of the 16 ms tick (on the test clock, 32 ms
// on) and the paint of what it asked for, clipped to those boxes, into an ARGB image as the window's
// backing image is. The counters give the boxes and the pixels per decision. A fixed count of
// decisions (20 s of the room), so that runs and instruction counts compare.
void BM_RoomAtRestDecision (benchmark::State& state)
{
    ZB::UiClock::ManualClock clock;
    VantView view (artFolder());
    const bool closeUp = state.range (1) != 0;
    view.setSize (state.range (0) == 0 ? 1064 : 1520, state.range (0) == 0 ? 588 : 840);
    view.fadeIn = 1.0f;
    view.setVisible (true);
    for (auto& l : view.pedalLights)
        l = 0.45f;
    if (closeUp)
        view.currentView = "amp";
    auto* asked = new vant::test::RepaintRecorder (view);
    juce::Image target (juce::Image::ARGB, view.getWidth(), view.getHeight(), true, juce::SoftwareImageType());
    auto decide = [&] {
        clock.advance (16.0);
        view.tick();
        clock.advance (16.0);
        view.tick();
        return asked->take();
    };
    for (int i = 0; i < 120; ++i) // settle: fades done, everything placed
        decide();
    {
        juce::Graphics g (target);
        view.paint (g);
    }
    juce::int64 boxes = 0, pixels = 0, decisions = 0;
    for (auto _ : state)
    {
        const auto areas = decideAndPaint (view, decide, target);
        boxes += areas.getNumRectangles();
        for (const auto& r : areas)
            pixels += (juce::int64) r.getWidth() * r.getHeight();
        ++decisions;
        benchmark::ClobberMemory();
    }
    state.counters["boxes"] = (double) boxes / (double) juce::jmax ((juce::int64) 1, decisions);
    state.counters["view_fraction"] = (double) pixels / (double) juce::jmax ((juce::int64) 1, decisions) / (view.getWidth() * view.getHeight());
    state.SetLabel ((juce::String (view.getWidth()) + "x" + juce::String (view.getHeight()) + (closeUp ? " amp" : " room")).toStdString());
    view.setCachedComponentImage (nullptr);
}
BENCHMARK (BM_RoomAtRestDecision)->Args ({ 0, 0 })->Args ({ 1, 0 })->Args ({ 0, 1 })->Iterations (625)->Unit (benchmark::kMicrosecond);
} // namespace

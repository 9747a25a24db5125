// Painting the guitar room: one full frame at 1520 x 840 into a software image, as the window's
// repaint does, for the lit room, the room while the light blends, and a pedal close-up.
#include "room/ArtImage.h"
#include "room/VantView.h"

#include <benchmark/benchmark.h>

#include <juce_events/juce_events.h>

#include <cmath>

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

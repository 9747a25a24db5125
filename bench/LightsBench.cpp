// The room with every light on (pedal lamps, both meter ladders moving, the metronome's beat lamp,
// the tape loop lamp, the clock counting) at 1520 x 840, the lights' own layers, the clock close-up,
// and the fire canvas's step and paint.
#include "core/MetronomeEngine.h"
#include "core/TapePlayer.h"
#include "room/ArtImage.h"
#include "room/FireCanvas.h"
#include "room/VantView.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
// Holds a VantView with its controls and light sources bound, and drives it frame by frame:
// advance() writes the next levels, beat lamp and clock into the view, then frames() paints the
// result. The benchmarks share one instance through litRoom(), so the view's clocks carry over
// from one to the next, and each benchmark sets currentView before it paints.
struct LitRoom
{
    LitRoom() : view (findResourceFolder ("render/ui"))
    {
        view.setSize (1520, 840);
        view.fadeIn = 1.0f;
        for (auto& [id, strip] : view.knobStrips)
        {
            // The strip keeps a raw pointer to the slider. Each slider has its own heap
            // allocation, so the pointer stays good when the vector grows and moves its
            // unique_ptrs.
            sliders.push_back (std::make_unique<juce::Slider>());
            sliders.back()->setRange (0, 1);
            sliders.back()->setValue (0.4);
            strip.slider = sliders.back().get();
        }
        for (const juce::String name : { "gate", "comp", "drive", "eq", "delay", "reverb" })
        {
            switches.push_back (std::make_unique<juce::ToggleButton>());
            switches.back()->setToggleState (true, juce::dontSendNotification);
            view.bindSwitch (name, switches.back().get());
        }
        view.metronome = &metronome;
        view.tapePlayer = &tape;
        tape.loop = true;
        view.gateReduction = 0.5f;
        view.cableLevel = 0.6f;
        view.speakerLevel = 0.4f;
    }

    // One 16 ms frame's inputs: the peaks of a guitar note ringing down, the beat lamp decaying.
    void advance (int frame)
    {
        // The note restarts every 240 frames (3.84 s) and has faded from 1 to about 0.008 by then.
        const float env = std::exp (-0.02f * (float) (frame % 240));
        view.inputLevel = 0.3f * env;
        view.outputLevel = 0.8f * env;
        // Lamps stay clamped at 1 until the output level drops below 0.275, which is frame 54 of a
        // note, then sink towards 0.45.
        for (auto& l : view.pedalLights)
            l = juce::jmin (1.0f, 0.45f + 2.0f * view.outputLevel);
        // A beat every 30 frames is 480 ms, or 125 beats a minute.
        metronome.flash = std::exp (-0.18f * (float) (frame % 30));
        view.sceneSeconds += 0.016f;
        view.glowSeconds += 0.016f;
        view.tickClock();
    }

    void frames (benchmark::State& state)
    {
        juce::Image target (juce::Image::RGB, 1520, 840, true, juce::SoftwareImageType());
        {
            // One paint before the timed loop takes the first-use costs, such as filling caches,
            // out of the measured frames.
            juce::Graphics warm (target);
            view.paint (warm);
        }
        int frame = 0;
        for (auto _ : state)
        {
            advance (frame++);
            juce::Graphics g (target);
            view.paint (g);
            benchmark::ClobberMemory();
        }
        state.SetItemsProcessed (state.iterations());
    }

    // The order of these members matters, as they are destroyed from the last to the first: the
    // view goes while the controls, metronome and tape it points to still exist, and JUCE's
    // initialiser goes after all of them.
    juce::ScopedJuceInitialiser_GUI gui;
    std::vector<std::unique_ptr<juce::Slider>> sliders;
    std::vector<std::unique_ptr<juce::ToggleButton>> switches;
    vant::MetronomeEngine metronome;
    ZB::Tape::Player tape;
    VantView view;
};

LitRoom& litRoom()
{
    static LitRoom room;
    return room;
}

void BM_LitRoomFrame (benchmark::State& state)
{
    auto& r = litRoom();
    r.view.currentView.clear();
    r.frames (state);
}
BENCHMARK (BM_LitRoomFrame)->Unit (benchmark::kMillisecond);

void BM_LitCloseUpFrame (benchmark::State& state)
{
    auto& r = litRoom();
    const char* views[] = { "above", "meter", "clock", "delay" };
    // The argument indexes views, so the DenseRange below must end at the array's last entry, 3.
    r.view.currentView = views[state.range (0)];
    state.SetLabel (views[state.range (0)]);
    r.frames (state);
    r.view.currentView.clear();
}
BENCHMARK (BM_LitCloseUpFrame)->DenseRange (0, 3)->Unit (benchmark::kMillisecond);

// The lights' own layers over the room, one at a time.
void BM_LightLayer (benchmark::State& state)
{
    auto& r = litRoom();
    auto& v = r.view;
    v.currentView.clear();
    v.zoom = 0.0f;
    juce::Image target (juce::Image::RGB, 1520, 840, true, juce::SoftwareImageType());
    const char* names[] = { "room meter", "room clock" };
    state.SetLabel (names[state.range (0)]);
    int frame = 0;
    for (auto _ : state)
    {
        r.advance (frame++);
        // The layer is drawn straight onto the same image each time, without the room beneath it
        // or a clear in between, so the time is the layer's own plus advance().
        juce::Graphics g (target);
        if (state.range (0) == 0)
            v.paintRoomMeter (g);
        else
            v.paintRoomClock (g);
        benchmark::ClobberMemory();
    }
}
BENCHMARK (BM_LightLayer)->DenseRange (0, 1)->Unit (benchmark::kMicrosecond);

void BM_FireStep (benchmark::State& state)
{
    // This benchmark does not use litRoom(), so it brings up JUCE itself, before the canvas is
    // made and until after it is destroyed.
    juce::ScopedJuceInitialiser_GUI gui;
    FireCanvas fire;
    for (auto _ : state)
    {
        fire.step();
        benchmark::ClobberMemory();
    }
}
BENCHMARK (BM_FireStep)->Unit (benchmark::kMicrosecond);

void BM_FirePaint (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    FireCanvas fire;
    const int w = (int) state.range (0), h = w * 9 / 16;
    fire.setSize (w, h);
    // Sixty steps take the canvas past its starting state. The timed loop does not step, so every
    // iteration paints the same fire.
    for (int i = 0; i < 60; ++i)
        fire.step();
    juce::Image target (juce::Image::RGB, w, h, true, juce::SoftwareImageType());
    for (auto _ : state)
    {
        juce::Graphics g (target);
        fire.paint (g);
        benchmark::ClobberMemory();
    }
    state.SetLabel ((juce::String (w) + " x " + juce::String (h)).toStdString());
}
BENCHMARK (BM_FirePaint)->Arg (480)->Arg (1520)->Unit (benchmark::kMicrosecond);
} // namespace

// The sticky note and the picture frames: the work done once per change (note textures, a frame's lit
// perspective warp) and what a room frame costs with a note on the wall and eight pictures up.
#include "room/ArtImage.h"
#include "room/NoteSurface.h"
#include "room/VantView.h"

#include <benchmark/benchmark.h>

namespace
{
void BM_NoteTextures (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    NoteSurface note;
    note.headline = "No speaker cabinet loaded";
    note.body = "No speaker cabinet loaded - the sound is not correct. The impulse responses did not reach the engine.";
    note.firstAction = "Reinstall";
    note.secondAction = "ok";
    for (auto _ : state)
    {
        auto far = note.renderHeadline();
        auto near = note.renderDetail();
        benchmark::DoNotOptimize (far);
        benchmark::DoNotOptimize (near);
    }
}
BENCHMARK (BM_NoteTextures)->Unit (benchmark::kMillisecond);

struct Room
{
    Room() : view (findResourceFolder ("render/ui"))
    {
        view.setSize (1520, 840);
        view.fadeIn = 1.0f;
        view.showMessageNote ("No speaker cabinet loaded - the sound is not correct.");
    }
    juce::ScopedJuceInitialiser_GUI gui;
    VantView view;
};

Room& room()
{
    static Room r;
    return r;
}

// A frame close-up's warp with lighting, from scratch (once per picture and view).
void BM_FrameWarpCloseUp (benchmark::State& state)
{
    auto& v = room().view;
    const auto quad = v.objectQuad ("frame3");
    const auto light = v.viewLightMap ("frame3");
    for (auto _ : state)
    {
        FrameWarp warp;
        warp.render (v.frameSlots[3].picture, quad, {}, light);
        benchmark::DoNotOptimize (warp.image);
    }
}
BENCHMARK (BM_FrameWarpCloseUp)->Unit (benchmark::kMillisecond);

// The room's frames and wall note once their caches are warm, and a whole lit room frame with them.
void BM_RoomFramesAndNoteLayers (benchmark::State& state)
{
    auto& v = room().view;
    v.currentView.clear();
    juce::Image target (juce::Image::RGB, 1520, 840, true, juce::SoftwareImageType());
    {
        juce::Graphics warm (target);
        v.paint (warm);
    }
    for (auto _ : state)
    {
        juce::Graphics g (target);
        v.paintRoomFrames (g);
        v.paintRoomNote (g);
        benchmark::ClobberMemory();
    }
}
BENCHMARK (BM_RoomFramesAndNoteLayers)->Unit (benchmark::kMicrosecond);

void BM_RoomFrameWithNoteAndPictures (benchmark::State& state)
{
    auto& v = room().view;
    v.currentView.clear();
    juce::Image target (juce::Image::RGB, 1520, 840, true, juce::SoftwareImageType());
    {
        juce::Graphics warm (target);
        v.paint (warm);
    }
    for (auto _ : state)
    {
        juce::Graphics g (target);
        v.paint (g);
        v.sceneSeconds += 0.016f;
        benchmark::ClobberMemory();
    }
}
BENCHMARK (BM_RoomFrameWithNoteAndPictures)->Unit (benchmark::kMillisecond);
} // namespace

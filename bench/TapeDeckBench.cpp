// The tape deck's drawing: one render of the 1840 x 520 screen image (what a changed state key
// costs), and one paint of the deck's close view at 1520 x 840 while the song plays with the reels
// turning and the screen's key unchanged (what every frame costs).
#include "core/VantCore.h"
#include "room/ArtImage.h"
#include "room/VantView.h"

#include <benchmark/benchmark.h>

#include <juce_events/juce_events.h>

#include <cmath>
#include <cstdlib>

namespace
{
struct DeckBenchFixture
{
    static juce::File privateHome()
    {
        // The song list is read from the data folder: keep the bench away from the user's own.
        auto home = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("vant-bench-home");
        home.createDirectory();
        ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        return home;
    }

    DeckBenchFixture() : home (privateHome()), view (findResourceFolder ("render/ui"))
    {
        view.setSize (1520, 840);
        view.fadeIn = 1.0f;
        core.prepare (48000.0, 512);
        auto song = std::make_shared<ZB::Tape::Song>();
        song->samples.setSize (2, 48000 * 120);
        for (int i = 0; i < song->samples.getNumSamples(); ++i)
        {
            const float v = 0.5f * (float) std::sin (i * 0.0576) * (float) (0.5 + 0.5 * std::sin (i * 0.00002));
            song->samples.setSample (0, i, v);
            song->samples.setSample (1, i, v);
        }
        song->path = home.getChildFile ("Bench Song.wav").getFullPathName();
        song->name = "Bench Song";
        ZB::Tape::computeOverview (*song);
        ZB::Tape::SongEntry entry;
        entry.a = 30.0;
        entry.b = 45.0;
        entry.speed = 0.8f;
        entry.loop = true;
        core.tape.installSong (song, entry);
        core.tape.play();
        view.tapePlayer = &core.tape;
        view.takeRecorder = &core.recorder;
        view.currentView = "tape";
        view.zoom = 1.0f;
    }

    juce::ScopedJuceInitialiser_GUI gui;
    juce::File home;
    vant::VantCore core;
    VantView view;
};

DeckBenchFixture& fixture()
{
    static DeckBenchFixture f;
    return f;
}

void BM_TapeScreenRender (benchmark::State& state)
{
    auto& f = fixture();
    for (auto _ : state)
    {
        f.view.deck.screenKey.clear(); // force a new render, as a changed key does
        benchmark::DoNotOptimize (f.view.renderTapeScreen().getWidth());
    }
    state.SetItemsProcessed (state.iterations());
}
BENCHMARK (BM_TapeScreenRender)->Unit (benchmark::kMillisecond);

void BM_TapeViewPaint (benchmark::State& state)
{
    auto& f = fixture();
    juce::Image target (juce::Image::RGB, 1520, 840, true, juce::SoftwareImageType());
    const bool wholeView = state.range (0) != 0;
    state.SetLabel (wholeView ? "whole view" : "deck live parts");
    {
        juce::Graphics warm (target);
        f.view.paint (warm);
    }
    for (auto _ : state)
    {
        juce::Graphics g (target);
        if (wholeView)
            f.view.paint (g);
        else
            f.view.paintTapeView (g);
        f.view.deck.reelAngle += 0.088f; // the reels turn every frame; the screen's key stays
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed (state.iterations());
}
BENCHMARK (BM_TapeViewPaint)->Arg (1)->Arg (0)->Unit (benchmark::kMillisecond);
} // namespace

namespace
{
// A frame of the deck's close view whose screen changed (the clock moved on): the screen is
// rendered anew and warped once for the close-up's "tape_screen" and the view's own screen. The
// "warps" counter is the warps per frame.
void BM_TapeViewFrameScreenChanges (benchmark::State& state)
{
    auto& f = fixture();
    juce::Image target (juce::Image::RGB, 1520, 840, true, juce::SoftwareImageType());
    {
        juce::Graphics warm (target);
        f.view.paint (warm);
    }
    const int warpsBefore = f.view.screenSlots.warpsMade;
    int frames = 0;
    for (auto _ : state)
    {
        f.core.tape.seek (30.0 + (++frames % 2 == 0 ? 1.0 : 7.0)); // another time on the screen
        juce::Graphics g (target);
        f.view.paint (g);
        benchmark::ClobberMemory();
    }
    state.counters["warps"] = benchmark::Counter ((double) (f.view.screenSlots.warpsMade - warpsBefore) / (double) frames);
}
BENCHMARK (BM_TapeViewFrameScreenChanges)->Unit (benchmark::kMillisecond);
} // namespace

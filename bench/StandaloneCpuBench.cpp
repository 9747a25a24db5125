// What the standalone program costs while the user does nothing: its main component (the core, the
// editor and the audio on a JACK server of the bench's own, dummy backend, 48 kHz, 256-sample periods)
// in a real window of the program's default size, with the message loop running. Each row sets up
// what shows, lets it settle and then measures, over a stretch of wall time, the CPU time of the
// message thread (this thread) and of the whole process, each in percent of one core.
//
// Needs a display and jackd (run under xvfb-run -s "-screen 0 1920x1080x24"); it uses a private HOME
// so no real settings are touched. VANT_BENCH_SECONDS sets the measured stretch (default 10 s).
#include "bench/CpuStretch.h"
#include "editor/VantUi.h"
#include "standalone/MainComponent.h"
#include "tests/common/BareDisplay.h"
#include "tests/common/RepaintRecorder.h"
#include "tests/standalone/ProcessFixtures.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <sys/resource.h>

namespace
{
using namespace vant::bench;

// A private HOME, set before JUCE first asks for a folder: the JACK "system" device remembered, the
// room lit once before and the onboarding done, as for a user who has set the program up.
juce::File benchHome()
{
    static const juce::File home = [] {
        auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("vant-cpu-bench-" + juce::String (juce::Random::getSystemRandom().nextInt64()));
        auto data = folder.getChildFile (".config/Vantoro");
        data.createDirectory();
        data.getChildFile ("online.json").replaceWithText ("{\"siteBaseUrl\": \"https://127.0.0.1:1\"}");
        data.getChildFile ("Vantoro.settings").replaceWithText (vant::test::rememberedJack);
        data.getChildFile ("first-light-on").replaceWithText ("1");
        data.getChildFile ("onboarded").replaceWithText ("1");
        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
        return folder;
    }();
    return home;
}

// Forty seconds of a quiet chord with a beat, for the tape deck.
juce::File benchSong()
{
    const auto file = benchHome().getChildFile ("song.wav");
    if (file.existsAsFile())
        return file;
    const double rate = 48000.0;
    juce::AudioBuffer<float> buffer (2, (int) (40 * rate));
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const double t = i / rate;
        const double beat = std::exp (-8.0 * std::fmod (t, 0.5));
        const float v = (float) (0.1 * (std::sin (2 * juce::MathConstants<double>::pi * 110 * t)
                                        + std::sin (2 * juce::MathConstants<double>::pi * 165 * t))
                                 * (0.4 + 0.6 * beat));
        buffer.setSample (0, i, v);
        buffer.setSample (1, i, v);
    }
    juce::WavAudioFormat wav;
    if (auto out = std::unique_ptr<juce::AudioFormatWriter> (
            wav.createWriterFor (new juce::FileOutputStream (file), rate, 2, 16, {}, 0)))
        out->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
    return file;
}

// Everything that lives for the whole bench: the display, JUCE, the JACK server.
struct Side
{
    Side()
    {
        ::setenv ("JACK_DEFAULT_SERVER", jack.name.toRawUTF8(), 1);
        jackReady = jack.waitUntilReady (8000);
    }
    juce::File home = benchHome();
    bool display = vant::test::prepareBareDisplay();
    juce::ScopedJuceInitialiser_GUI gui;
    vant::test::JackServer jack;
    bool jackReady = false;
};

Side& side()
{
    static Side s;
    return s;
}

// The program's window: its main component at the default window size, on the desktop.
struct Program
{
    Program()
    {
        window.setBounds (428, 246, 1064, 588);
        window.addToDesktop (0);
        window.setVisible (true);
        main = std::make_unique<MainComponent> (benchHome().getChildFile (".config/Vantoro"));
        main->setBounds (window.getLocalBounds());
        window.addAndMakeVisible (*main);
        main->shown = true;
        main->openAudio();
        main->startSupervision();
    }
    ~Program()
    {
        if (main != nullptr)
            window.removeChildComponent (main.get());
        main.reset();
        window.removeFromDesktop();
    }

    // The device open, the room lit and faded in: true when all that happened within 15 s.
    bool waitUntilLit()
    {
        auto* view = main->editor.view.get();
        return pumpUntil ([&] { return main->isSavedDeviceOpen() && ! main->mutedNoDevice && view != nullptr && view->fadeIn >= 1.0f
                                       && view->lightLevel > 0.999f; },
                          15000);
    }

    juce::Component window;
    std::unique_ptr<MainComponent> main;
};

void measure (benchmark::State& state, const std::function<void (Program&)>& setUp)
{
    auto& s = side();
    if (! s.display || ! s.jackReady)
    {
        state.SkipWithError ("needs a display and jackd");
        return;
    }
    double thread = 0.0, process = 0.0, area = 0.0, paints = 0.0;
    for (auto _ : state)
    {
        Program program;
        if (! program.waitUntilLit())
        {
            state.SkipWithError ("the room did not light");
            return;
        }
        setUp (program);
        runLikeAProgram (3000); // settle: caches filled, fades done
        // What the room asks to repaint and how often it is painted (passed on unchanged).
        auto& view = *program.main->editor.view;
        auto* recorder = new vant::test::RepaintRecorder (view);
        const auto start = std::chrono::steady_clock::now();
        const double t0 = threadCpuSeconds(), p0 = processCpuSeconds();
        juce::int64 asked = 0;
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) (measuredSeconds() * 1000.0);
        while (juce::Time::getMillisecondCounter() < end)
        {
            runLikeAProgram (100);
            asked += vant::test::areaOf (recorder->take());
        }
        const double wall = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        thread = 100.0 * (threadCpuSeconds() - t0) / wall;
        process = 100.0 * (processCpuSeconds() - p0) / wall;
        area = (double) asked / wall / juce::jmax (1.0, (double) view.getWidth() * view.getHeight());
        paints = recorder->paints / wall;
        view.setCachedComponentImage (nullptr);
        state.SetIterationTime (wall);
    }
    state.counters["message_thread_pct"] = thread;
    state.counters["process_pct"] = process;
    state.counters["room_views_asked_per_s"] = area;
    state.counters["room_paints_per_s"] = paints;
}

void showView (Program& p, const juce::String& name)
{
    auto& view = *p.main->editor.view;
    view.showViewWhenReady (name, 0);
}

void BM_StandaloneAtRest (benchmark::State& state, const char* viewName)
{
    measure (state, [viewName] (Program& p) {
        if (juce::String (viewName) == "office")
            p.main->editor.setOfficeShown (true);
        else if (*viewName != 0)
            showView (p, viewName);
    });
}
BENCHMARK_CAPTURE (BM_StandaloneAtRest, room, "")->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (BM_StandaloneAtRest, amp, "amp")->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (BM_StandaloneAtRest, pedalboard, "pedalboard")->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (BM_StandaloneAtRest, above, "above")->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (BM_StandaloneAtRest, drive, "drive")->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (BM_StandaloneAtRest, delay, "delay")->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (BM_StandaloneAtRest, meter, "meter")->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (BM_StandaloneAtRest, clock, "clock")->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (BM_StandaloneAtRest, metronome, "metronome")->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (BM_StandaloneAtRest, tape, "tape")->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (BM_StandaloneAtRest, guitar, "guitar")->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (BM_StandaloneAtRest, paper, "paper")->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (BM_StandaloneAtRest, frame0, "frame0")->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (BM_StandaloneAtRest, table, "table")->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (BM_StandaloneAtRest, office, "office")->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond);

// The lit room with something in front of it.
void BM_StandaloneOverlay (benchmark::State& state, int which)
{
    measure (state, [which] (Program& p) {
        auto& ui = p.main->editor;
        using B = NoticePopup::Button;
        if (which == 0)
            ui.popup.show (NoticePopup::problem, "Audio problem",
                           "Your audio interface couldn't start.\nCheck it is plugged in and not used by another app, then "
                           "choose it in the audio settings.",
                           { B { "OK", 6, false }, B { "Audio settings", 45, true } });
        else if (which == 1)
            ui.showSongLoadProblem ("That file is empty or longer than an hour.");
        else if (which == 2)
            p.main->openAudioSetup();
        else if (which == 3)
        {
            UpdateCheck::Info made;
            made.version = "0.9.0";
            ui.updateCard.showReady (made);
        }
        else if (which == 4)
            ui.restartGuide(); // the onboarding dialogue's first card
    });
}
BENCHMARK_CAPTURE (BM_StandaloneOverlay, audio_problem_card, 0)->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (BM_StandaloneOverlay, song_problem_card, 1)->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (BM_StandaloneOverlay, setup_dialog, 2)->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (BM_StandaloneOverlay, update_card, 3)->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (BM_StandaloneOverlay, dialogue_card, 4)->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond);

// The tape close view with a song playing: the reels turn and the time runs.
void BM_StandaloneTapePlaying (benchmark::State& state)
{
    const auto song = benchSong();
    measure (state, [song] (Program& p) {
        auto& tape = p.main->core.tape;
        auto loaded = std::make_shared<bool> (false);
        tape.loadSong (song.getFullPathName(), [loaded] (const juce::String&) { *loaded = true; });
        pumpUntil ([&] { return *loaded; }, 10000);
        tape.loop = true;
        tape.setLoopPoints (0.0, tape.lengthSeconds());
        tape.play();
        showView (p, "tape");
    });
}
BENCHMARK (BM_StandaloneTapePlaying)->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond);
} // namespace

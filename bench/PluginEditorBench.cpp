// The plug-in's editor window in a window of this process, as a host shows it, with the message loop
// running: the first opening (splash, controls, warm-up of every view, the room), a later opening
// (the room taken over and painted once) and the process's CPU while the room sits open and idle.
// Needs a display (run under xvfb-run); it uses a private HOME so no real settings are touched.
#include "editor/VantUi.h"
#include "plugin/ZbEditor.h"
#include "plugin/ZbProcessor.h"
#include "room/FittedArtCache.h"
#include "room/StartupView.h"
#include "tests/common/BareDisplay.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <sys/resource.h>

namespace
{
double processCpuSeconds()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return (double) usage.ru_utime.tv_sec + usage.ru_utime.tv_usec * 1e-6 + (double) usage.ru_stime.tv_sec
           + usage.ru_stime.tv_usec * 1e-6;
}

// A private HOME, set before JUCE first asks for a folder.
juce::File privateHome()
{
    static const juce::File home = [] {
        auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("vant-bench-home-" + juce::String (juce::Random::getSystemRandom().nextInt64()));
        folder.getChildFile (".config/Vantoro").createDirectory();
        folder.getChildFile (".config/Vantoro/online.json").replaceWithText ("{\"siteBaseUrl\": \"https://127.0.0.1:1\"}");
        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
        return folder;
    }();
    return home;
}

struct HostSide
{
    HostSide()
    {
        processor = std::make_unique<vant::ZbProcessor>();
        processor->setRateAndBufferSizeDetails (48000.0, 256);
        processor->prepareToPlay (48000.0, 256);
        window.setBounds (20, 20, 64, 64);
        window.addToDesktop (0);
        window.setVisible (true);
    }
    ~HostSide()
    {
        close();
        window.removeFromDesktop();
        processor.reset();
        privateHome().deleteRecursively();
    }

    void open()
    {
        editor = std::make_unique<vant::ZbEditor> (*processor);
        window.setSize (editor->getWidth(), editor->getHeight());
        window.addAndMakeVisible (*editor);
    }
    void close()
    {
        if (editor != nullptr)
            window.removeChildComponent (editor.get());
        editor.reset();
    }
    // Opens and runs the message loop until the room shows (at most a minute).
    void openUntilShown()
    {
        const auto start = std::chrono::steady_clock::now();
        open();
        while (! roomShown() && std::chrono::steady_clock::now() - start < std::chrono::seconds (60))
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        paintNow();
    }
    bool roomShown() const { return editor != nullptr && editor->splash == nullptr && editor->roomReady; }
    void paintNow()
    {
        if (auto* peer = window.getPeer())
            peer->performAnyPendingRepaintsNow();
    }

    juce::File home = privateHome();
    bool display = vant::test::prepareBareDisplay(); // before JUCE opens its display
    juce::ScopedJuceInitialiser_GUI gui;
    std::unique_ptr<vant::ZbProcessor> processor;
    juce::Component window;
    std::unique_ptr<vant::ZbEditor> editor;
};

HostSide& host()
{
    // The process-wide art cache must outlive the rooms this side leaves in its processor.
    ZB::FittedArtCache::instance();
    static HostSide side;
    return side;
}

using Clock = std::chrono::steady_clock;
double secondsSince (Clock::time_point t) { return std::chrono::duration<double> (Clock::now() - t).count(); }

// First opening in the process: nothing cached yet, the splash builds and warms the room.
void BM_PluginEditorFirstOpen (benchmark::State& state)
{
    auto& h = host();
    for (auto _ : state)
    {
        const auto start = Clock::now();
        h.openUntilShown();
        state.SetIterationTime (secondsSince (start));
        if (! h.roomShown())
            state.SkipWithError ("the room did not show");
    }
}
BENCHMARK (BM_PluginEditorFirstOpen)->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond);

// Closing and opening again: the room is taken over from the processor and painted once.
void BM_PluginEditorReopen (benchmark::State& state)
{
    auto& h = host();
    for (auto _ : state)
    {
        h.close();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        const auto start = Clock::now();
        h.open();
        h.paintNow();
        state.SetIterationTime (secondsSince (start));
        if (! h.roomShown())
            state.SkipWithError ("the room was not taken over");
    }
}
BENCHMARK (BM_PluginEditorReopen)->Iterations (10)->UseManualTime()->Unit (benchmark::kMillisecond);

// The room open and lit with no audio flowing: every timer of the editor runs, the process's CPU over
// three seconds of wall time, in percent of one core.
void BM_PluginEditorIdleCpu (benchmark::State& state)
{
    auto& h = host();
    if (! h.roomShown())
        h.openUntilShown();
    double percent = 0.0;
    for (auto _ : state)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (500); // settle
        const auto start = Clock::now();
        const double cpu = processCpuSeconds();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (3000);
        const double wall = secondsSince (start);
        percent = 100.0 * (processCpuSeconds() - cpu) / wall;
        state.SetIterationTime (wall);
    }
    state.counters["cpu_percent_of_one_core"] = percent;
}
BENCHMARK (BM_PluginEditorIdleCpu)->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond);
} // namespace

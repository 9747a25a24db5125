// What the plug-in costs a host while nobody touches it: the built VST3 loaded through JUCE's hosting,
// called from an audio thread of the bench's own at the pace of a 48 kHz device (silent input, so the
// room is lit and at rest), and its editor in a host window with the message loop running. Each row
// measures, over a stretch of wall time, the CPU time of the message thread (this thread, where the
// editor lives) and of the whole process, in percent of one core: the editor shown at two sizes,
// the window hidden by the host, the window unmapped behind the editor's back (as a host that hides
// its plug-in windows itself, or a window manager that minimises one), and the editor closed; and
// how often a second the message thread woke (a count the machine's load does not inflate). Two rows
// give the host's own floor: its window of the same size holding an empty component instead of the
// editor (the editor closed), shown and hidden, which is what the host's toolkit costs by itself.
//
// Needs a display (run under xvfb-run -s "-screen 0 1920x1080x24"); it uses a private HOME.
// VANT_BENCH_SECONDS sets the measured stretch (default 10 s).
#include "bench/CpuStretch.h"
#include "tests/common/BareDisplay.h"
#include "tests/host/PluginHost.h"
#include "tests/host/XCapture.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <sys/resource.h>
#include <thread>

namespace
{
using namespace vant::bench;

juce::File benchHome()
{
    static const juce::File home = [] {
        auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("vant-host-bench-" + juce::String (juce::Random::getSystemRandom().nextInt64()));
        auto data = folder.getChildFile (".config/Vantoro");
        data.createDirectory();
        data.getChildFile ("online.json").replaceWithText ("{\"siteBaseUrl\": \"https://127.0.0.1:1\"}");
        data.getChildFile ("onboarded").replaceWithText ("1");
        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
        return folder;
    }();
    return home;
}

// Silent 256-sample blocks at the pace of a 48 kHz device, as a host with its transport stopped.
class SilentAudio
{
public:
    explicit SilentAudio (juce::AudioPluginInstance& p) : plugin (p) { thread = std::thread ([this] { run(); }); }
    ~SilentAudio()
    {
        stopping = true;
        thread.join();
    }

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (std::max (2, plugin.getTotalNumOutputChannels()), 256);
        juce::MidiBuffer midi;
        auto next = std::chrono::steady_clock::now();
        while (! stopping)
        {
            buffer.clear();
            plugin.processBlock (buffer, midi);
            next += std::chrono::microseconds (5333);
            std::this_thread::sleep_until (next);
        }
    }
    juce::AudioPluginInstance& plugin;
    std::atomic<bool> stopping { false };
    std::thread thread;
};

struct HostSide
{
    HostSide()
    {
        plugin = vant::test::loadVantoroPlugin (48000.0, 256);
        if (plugin != nullptr)
            audio = std::make_unique<SilentAudio> (*plugin);
    }
    ~HostSide()
    {
        closeEditor();
        audio.reset();
        plugin.reset();
        benchHome().deleteRecursively();
    }

    void openEditor()
    {
        if (editor != nullptr)
            return;
        window.setBounds (40, 40, 64, 64);
        window.addToDesktop (0);
        window.setVisible (true);
        editor.reset (plugin->createEditorIfNeeded());
        if (editor != nullptr)
        {
            window.addAndMakeVisible (*editor);
            window.setSize (editor->getWidth(), editor->getHeight());
        }
    }
    void closeEditor()
    {
        if (editor != nullptr)
            window.removeChildComponent (editor.get());
        editor.reset();
        window.removeFromDesktop();
    }
    void setEditorSize (int w, int h)
    {
        if (editor == nullptr)
            return;
        editor->setSize (w, h);
        window.setSize (editor->getWidth(), editor->getHeight());
    }
    unsigned long windowHandle()
    {
        auto* peer = window.getPeer();
        return peer != nullptr ? (unsigned long) (juce::pointer_sized_uint) peer->getNativeHandle() : 0;
    }

    juce::File home = benchHome();
    bool display = vant::test::prepareBareDisplay();
    juce::ScopedJuceInitialiser_GUI gui;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    std::unique_ptr<SilentAudio> audio;
    juce::Component window;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    bool openedOnce = false;
};

// The host side lives from the first row to the end of main, not in a static: the plug-in library's
// own statics (made when its editor first builds the room) go at exit before a static made earlier,
// and the processor's kept room editor still uses them when the instance is released.
std::unique_ptr<HostSide>& hostSlot()
{
    static std::unique_ptr<HostSide> side;
    return side;
}

HostSide& host()
{
    auto& side = hostSlot();
    if (side == nullptr)
        side = std::make_unique<HostSide>();
    return *side;
}

// The message thread's voluntary context switches so far: each is one wait for the next event, so
// their rate counts the loop's wake-ups whatever the machine's load.
double threadWakeUps()
{
    rusage usage {};
    getrusage (RUSAGE_THREAD, &usage);
    return (double) usage.ru_nvcsw;
}

enum Row
{
    shown,
    shownLarge,
    hidden,
    unmapped,
    closed,
    emptyShown, // the host's window with an empty component, no editor
    emptyHidden
};

// The host's window of the editor's size holding an empty component instead of the editor.
void showEmptyWindow (HostSide& h, juce::Component& content)
{
    h.closeEditor();
    h.window.setBounds (40, 40, 1064, 588);
    content.setBounds (h.window.getLocalBounds());
    h.window.addAndMakeVisible (content);
    h.window.addToDesktop (0);
    h.window.setVisible (true);
    pump (500);
}

void BM_PluginAtRest (benchmark::State& state, Row row)
{
    auto& h = host();
    if (! h.display || h.plugin == nullptr)
    {
        state.SkipWithError ("needs a display and the built plug-in");
        return;
    }
    double thread = 0.0, process = 0.0, wakeUps = 0.0;
    const bool empty = row == emptyShown || row == emptyHidden;
    juce::Component emptyContent;
    for (auto _ : state)
    {
        if (empty)
        {
            showEmptyWindow (h, emptyContent);
        }
        else
        {
            h.openEditor();
            // The first opening builds the room behind the loading view; wait until the room shows.
            pump (h.openedOnce ? 1500 : 8000);
            h.openedOnce = true;
            h.setEditorSize (row == shownLarge ? 1426 : 1064, row == shownLarge ? 788 : 588);
        }
        if (row == hidden || row == emptyHidden)
        {
            h.window.setVisible (false);
            // JUCE queues the unmap without flushing it: a round trip on its connection sends it, as a
            // host's own toolkit would soon after.
            if (auto* peer = h.window.getPeer())
                peer->isMinimised();
        }
        if (row == unmapped)
            vant::test::setXWindowMapped (h.windowHandle(), false); // behind JUCE's back, as a host or window manager does
        if (row == closed)
            h.closeEditor();
        runLikeAProgram (3000);
        const auto start = std::chrono::steady_clock::now();
        const double t0 = threadCpuSeconds(), p0 = processCpuSeconds(), w0 = threadWakeUps();
        runLikeAProgram ((int) (measuredSeconds() * 1000.0));
        const double wall = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        thread = 100.0 * (threadCpuSeconds() - t0) / wall;
        process = 100.0 * (processCpuSeconds() - p0) / wall;
        wakeUps = (threadWakeUps() - w0) / wall;
        state.SetIterationTime (wall);
        if (row == unmapped)
            vant::test::setXWindowMapped (h.windowHandle(), true);
        if (row == hidden || row == emptyHidden)
            h.window.setVisible (true);
        if (empty)
        {
            h.window.removeChildComponent (&emptyContent);
            h.window.removeFromDesktop();
        }
        pump (500);
    }
    state.counters["message_thread_pct"] = thread;
    state.counters["process_pct"] = process;
    state.counters["thread_wakeups_per_s"] = wakeUps;
}
BENCHMARK_CAPTURE (BM_PluginAtRest, shown_1064x588, shown)->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (BM_PluginAtRest, shown_1426x788, shownLarge)->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (BM_PluginAtRest, window_hidden, hidden)->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (BM_PluginAtRest, window_unmapped, unmapped)->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (BM_PluginAtRest, editor_closed, closed)->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (BM_PluginAtRest, host_only_shown, emptyShown)->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (BM_PluginAtRest, host_only_hidden, emptyHidden)->Iterations (1)->UseManualTime()->Unit (benchmark::kMillisecond);
} // namespace

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    hostSlot().reset(); // before the plug-in library's statics go at exit
    benchmark::Shutdown();
    return 0;
}

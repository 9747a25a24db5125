// The whole chain as the audio device calls it (VantCore::process with the built-in sound set, stereo
// path) on a guitar phrase: ns per sample, its ratio to the reference rack figure, and percentile block
// times against the block's real-time budget.
//
// The reference rack figure is a fixed 590 ns per sample: another open amplifier rack's whole chain
// (amplifier, cabinet, 8-band EQ, delay, reverb) measured on one core of these build machines at 48 kHz
// in 64-sample blocks. It is not rebuilt or run here; the ratio only says how far this chain is from it.
//
// Run on two cores, e.g. `taskset -c 3,4 vant_bench --benchmark_filter=wholeChain` (the measured thread
// pins itself to the first; see AudioThreadPin), or A/B with bench/compare.sh.
#include "bench/EveryPedal.h"
#include "core/TapeSong.h"
#include "core/VantCore.h"
#include "tests/common/TempHome.h"

#include <benchmark/benchmark.h>
#if defined(__linux__)
 #include <pthread.h>
 #include <sched.h>
 #include <sys/syscall.h>
 #include <unistd.h>
#endif
#if __has_include(<valgrind/callgrind.h>)
 #include <valgrind/callgrind.h> // instrumentation only over the measured blocks (bench/compare.sh --callgrind)
#else
 #define CALLGRIND_START_INSTRUMENTATION
 #define CALLGRIND_STOP_INSTRUMENTATION
 #define RUNNING_ON_VALGRIND 0
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr double referenceRackNsPerSample = 590.0;
constexpr double pi = 3.14159265358979323846;

// Eight seconds of a picked phrase: plucked notes (decaying harmonics with a soft attack) every 250 ms,
// some overlapping, peaks near 0.5 like a hot single-coil into the input.
std::vector<float> guitarPhrase (double rate)
{
    const double notes[] = { 82.41, 110.0, 146.83, 196.0, 246.94, 329.63, 196.0, 146.83,
                             98.0,  123.47, 164.81, 220.0, 293.66, 220.0, 164.81, 123.47 };
    const int length = static_cast<int> (rate * 8.0);
    std::vector<float> x (static_cast<std::size_t> (length), 0.0f);
    const int step = static_cast<int> (rate * 0.25);
    for (int n = 0; n < 32; ++n)
    {
        const double f = notes[n % 16] * (n >= 16 ? 2.0 : 1.0);
        const int start = n * step;
        const int end = std::min (length, start + static_cast<int> (rate * 1.2));
        for (int i = start; i < end; ++i)
        {
            const double t = (i - start) / rate;
            const double attack = std::min (1.0, t / 0.002);
            double s = 0.0;
            for (int h = 1; h <= 8; ++h)
                s += std::sin (2.0 * pi * f * h * t) * std::exp (-t * (2.5 + 1.5 * h)) / h;
            x[static_cast<std::size_t> (i)] += static_cast<float> (0.3 * attack * s);
        }
    }
    return x;
}

std::shared_ptr<ZB::Tape::Song> backingSong (double rate)
{
    auto song = std::make_shared<ZB::Tape::Song>();
    const int length = static_cast<int> (rate * 30.0);
    song->samples.setSize (2, length);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < length; ++i)
            song->samples.setSample (c, i, 0.2f * static_cast<float> (std::sin (2.0 * pi * (220.0 + 110.0 * c) * i / rate)
                                                                        + 0.5 * std::sin (2.0 * pi * 55.0 * i / rate)));
    return song;
}

// Pins the calling thread to the lowest core of the process's set while the set holds two or more, and
// moves the process's other threads to the rest, as a device's real-time audio thread is never
// preempted by them; restores every thread's set when it goes.
struct AudioThreadPin
{
    AudioThreadPin()
    {
#if defined(__linux__)
        if (pthread_getaffinity_np (pthread_self(), sizeof (previous), &previous) != 0 || CPU_COUNT (&previous) < 2)
            return;
        cpu_set_t one, others = previous;
        CPU_ZERO (&one);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET (cpu, &previous))
            {
                CPU_SET (cpu, &one);
                CPU_CLR (cpu, &others);
                break;
            }
        pinned = pthread_setaffinity_np (pthread_self(), sizeof (one), &one) == 0;
        forEachOtherThread ([&] (pid_t tid) { sched_setaffinity (tid, sizeof (others), &others); });
#endif
    }

    ~AudioThreadPin()
    {
#if defined(__linux__)
        if (! pinned)
            return;
        pthread_setaffinity_np (pthread_self(), sizeof (previous), &previous);
        forEachOtherThread ([&] (pid_t tid) { sched_setaffinity (tid, sizeof (previous), &previous); });
#endif
    }

    AudioThreadPin (const AudioThreadPin&) = delete;
    AudioThreadPin& operator= (const AudioThreadPin&) = delete;

#if defined(__linux__)
    template <typename Fn>
    static void forEachOtherThread (Fn&& fn)
    {
        const auto self = static_cast<pid_t> (syscall (SYS_gettid));
        for (const auto& entry : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
        {
            const auto tid = static_cast<pid_t> (entry.getFileName().getIntValue());
            if (tid > 0 && tid != self)
                fn (tid);
        }
    }

    cpu_set_t previous {};
#endif
    bool pinned = false;
};

double percentile (const std::vector<double>& sorted, double p)
{
    if (sorted.empty())
        return 0.0;
    return sorted[std::min (sorted.size() - 1, static_cast<std::size_t> (static_cast<double> (sorted.size()) * p))];
}

// Args: device rate (Hz), block (samples), setting (0 the default tone, 1 every pedal with a song at 0.75
// and a take recording). One benchmark iteration is one block; the phrase loops.
void wholeChain (benchmark::State& state)
{
    const double rate = static_cast<double> (state.range (0));
    const int block = static_cast<int> (state.range (1));
    const bool loaded = state.range (2) != 0;

    vant::test::TempHome home; // takes and settings land in a private folder
    vant::VantCore core;
    core.prepare (rate, block);
    core.startSound(); // the built-in sound set
    if (! core.engine.soundsLoaded)
    {
        state.SkipWithError ("the built-in sound set did not load");
        return;
    }
    core.engine.params.sumToMono = 0;
    // VANT_BENCH_KERNEL=avx2 (or sse4.2, scalar) runs the models on that kernel, e.g. to measure an
    // AVX2-only machine's chain on an AVX-512 one.
    if (const char* kernel = std::getenv ("VANT_BENCH_KERNEL"))
        for (auto k : { vant::lstm::Kernel::scalar, vant::lstm::Kernel::sse42, vant::lstm::Kernel::avx2, vant::lstm::Kernel::avx512 })
            if (juce::String (kernel) == vant::lstm::nameOf (k) || juce::String (kernel) + "+fma" == vant::lstm::nameOf (k))
                for (auto* m : { &core.engine.fullChainModelA, &core.engine.fullChainModelB, &core.engine.driveModel,
                                 &core.engine.ampLeftModel, &core.engine.ampRightModel })
                    m->useKernel (k);
    juce::String message;
    if (loaded)
    {
        vant::bench::everyPedal (core.engine.params);
        core.prepare (rate, block);
        core.tape.installSong (backingSong (rate), ZB::Tape::SongEntry {});
        core.tape.loop = true;
        core.tape.speed = 0.75f;
        core.tape.play();
        if (! core.recorder.startTake (true, message))
        {
            state.SkipWithError (("take: " + message).toRawUTF8());
            return;
        }
    }

    // The audio thread alone on the first allowed core when started with two or more (taskset -c 3,4):
    // the core's own threads (convolution loader, take writer, song loading) move to the others.
    const AudioThreadPin pin;

    const auto phrase = guitarPhrase (rate);
    std::vector<float> left (static_cast<std::size_t> (block)), right (left.size());
    std::size_t pos = 0;
    const auto runBlock = [&] {
        if (pos + static_cast<std::size_t> (block) > phrase.size())
            pos = 0;
        core.process (phrase.data() + pos, left.data(), right.data(), block);
        pos += static_cast<std::size_t> (block);
    };
    // Half a second with pauses so the convolutions' loader thread hands over its responses, then two
    // seconds of warm-up (a tenth of a second under valgrind, which only counts instructions).
    const double warmUpSeconds = RUNNING_ON_VALGRIND ? 0.6 : 2.5;
    for (int done = 0; done < static_cast<int> (rate * warmUpSeconds); done += block)
    {
        runBlock();
        if (done < static_cast<int> (rate * 0.5))
            std::this_thread::sleep_for (std::chrono::microseconds (300));
    }
    if (loaded)
        core.engine.params.delayHold = true;

    std::vector<double> times;
    times.reserve (static_cast<std::size_t> (state.max_iterations));
    // As the effects benchmark's every-pedal setting: the reverb changes mode every half second.
    const int blocksPerModeChange = std::max (1, static_cast<int> (rate * 0.5) / block);
    int blocks = 0, mode = 0;
    CALLGRIND_START_INSTRUMENTATION;
    for (auto _ : state)
    {
        if (loaded && ++blocks % blocksPerModeChange == 0)
            core.engine.params.reverbMode = static_cast<float> (mode = (mode + 1) % 4);
        const auto t0 = std::chrono::steady_clock::now();
        runBlock();
        const double s = std::chrono::duration<double> (std::chrono::steady_clock::now() - t0).count();
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
        if (times.size() < times.capacity())
            times.push_back (s);
    }
    CALLGRIND_STOP_INSTRUMENTATION;
    if (loaded)
        core.recorder.stopTake();

    double total = 0.0;
    for (double t : times)
        total += t;
    const double samples = static_cast<double> (times.size()) * block;
    const double nsPerSample = samples > 0.0 ? total / samples * 1.0e9 : 0.0;
    std::sort (times.begin(), times.end());
    const double budget = block / rate;
    state.counters["ns_per_sample"] = nsPerSample;
    state.counters["ratio_to_ref"] = nsPerSample / referenceRackNsPerSample;
    state.counters["p50_pct"] = 100.0 * percentile (times, 0.5) / budget;
    state.counters["p99_pct"] = 100.0 * percentile (times, 0.99) / budget;
    state.counters["p999_pct"] = 100.0 * percentile (times, 0.999) / budget;
    state.counters["worst_pct"] = times.empty() ? 0.0 : 100.0 * times.back() / budget;
    state.SetLabel (std::string (loaded ? "every pedal, song at 0.75, take recording" : "default tone") + ", "
                    + vant::lstm::nameOf (core.engine.driveModel.kernel()));
}

// 22500 blocks per setting (15 s of audio at 32 samples, 30 s at 64): 22 blocks above the 99.9th
// percentile. VANT_BENCH_BLOCKS sets another count (e.g. a few thousand under callgrind).
void wholeChainArgs (benchmark::internal::Benchmark* b)
{
    const char* blocks = std::getenv ("VANT_BENCH_BLOCKS");
    b->Iterations (blocks != nullptr && std::atoi (blocks) > 0 ? std::atoi (blocks) : 22500);
    for (int loaded : { 0, 1 })
        for (int rate : { 48000, 44100 })
            for (int block : { 64, 32 })
                b->Args ({ rate, block, loaded });
}
} // namespace

BENCHMARK (wholeChain)
    ->ArgNames ({ "rate", "block", "loaded" })
    ->Apply (wholeChainArgs)
    ->Unit (benchmark::kMicrosecond);

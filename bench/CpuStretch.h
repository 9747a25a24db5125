#pragma once

// The CPU benchmarks' measuring kit: CPU seconds of this thread and of the process, the measured
// stretch (VANT_BENCH_SECONDS, default 10 s) and the message loop run as a program runs it.
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <ctime>
#include <sys/resource.h>

namespace juce
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages); // JUCE's own event loop step
}

namespace vant::bench
{
inline double threadCpuSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + (double) t.tv_nsec * 1e-9;
}

inline double processCpuSeconds()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return (double) usage.ru_utime.tv_sec + usage.ru_utime.tv_usec * 1e-6 + (double) usage.ru_stime.tv_sec
           + usage.ru_stime.tv_usec * 1e-6;
}

inline double measuredSeconds()
{
    if (const char* s = std::getenv ("VANT_BENCH_SECONDS"))
        return juce::jmax (1.0, juce::String (s).getDoubleValue());
    return 10.0;
}

inline void pump (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

// The message loop as a program runs it: waiting for the next event instead of polling (JUCE's
// runDispatchLoopUntil sleeps a millisecond between polls, a cost of its own). A heartbeat timer makes
// the wait end soon after the stretch does.
inline void runLikeAProgram (int ms)
{
    struct Heartbeat : juce::Timer
    {
        void timerCallback() override {}
    } heartbeat;
    heartbeat.startTimer (100);
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) ms;
    while (juce::Time::getMillisecondCounter() < end)
        juce::dispatchNextMessageOnSystemQueue (false);
}

template <typename Condition>
bool pumpUntil (Condition condition, int ms)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) ms;
    while (! condition() && juce::Time::getMillisecondCounter() < end)
        pump (5);
    return condition();
}
} // namespace vant::bench

/*
 * Each reading asks the installed ManualClock first and falls back to JUCE's clocks when there is
 * none.
 */
#include "room/UiClock.h"

#include <atomic>

namespace ZB::UiClock
{
namespace
{
std::atomic<ManualClock*> manual { nullptr };
}

juce::uint32 nowMs()
{
    // Going through a signed 64-bit value lets readings past 2^32 ms wrap as a 32-bit counter
    // does.
    if (const auto* m = manual.load())
        return (juce::uint32) (juce::int64) m->now();
    return juce::Time::getMillisecondCounter();
}

double nowHiResMs()
{
    if (const auto* m = manual.load())
        return m->now();
    return juce::Time::getMillisecondCounterHiRes();
}

juce::Time wallTime()
{
    if (const auto* m = manual.load())
        return m->wall();
    return juce::Time::getCurrentTime();
}

ManualClock::ManualClock (double startMs)
    : nowValue (startMs), startValue (startMs), wallAtStart (juce::Time::getCurrentTime()), previous (manual.load())
{
    manual.store (this);
}

ManualClock::~ManualClock()
{
    // Puts back the clock it replaced, so nested clocks must be destroyed in reverse order.
    manual.store (previous);
}
} // namespace ZB::UiClock

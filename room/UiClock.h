#pragma once

#include <juce_core/juce_core.h>

// The user interface's clock: every view, screen and editor timer reads the time here, so a test can put
// a clock of its own in place and step it instead of waiting on the wall clock. Without one it is JUCE's
// millisecond counter and the local time. Message thread only: the views, their timers and the editor
// read it; a test makes its ManualClock before those run and drops it after.
namespace ZB::UiClock
{
// Milliseconds since start-up; compare two readings as an unsigned 32-bit difference.
juce::uint32 nowMs();
// The same clock with its fraction (animations, the practice clock, the guide).
double nowHiResMs();
// The local time of day that goes with nowHiResMs().
juce::Time wallTime();

// A test's clock: while one exists the functions above read it, and it moves only when told to.
class ManualClock
{
public:
    // startMs: what nowHiResMs() reads at first; the wall time starts at the real time of day.
    explicit ManualClock (double startMs = 100000.0);
    ~ManualClock();

    void advance (double ms) { nowValue += ms; }
    double now() const { return nowValue; }
    juce::Time wall() const { return wallAtStart + juce::RelativeTime::milliseconds ((juce::int64) (nowValue - startValue)); }

    ManualClock (const ManualClock&) = delete;
    ManualClock& operator= (const ManualClock&) = delete;

private:
    double nowValue, startValue;
    juce::Time wallAtStart;
    ManualClock* previous = nullptr;
};
} // namespace ZB::UiClock

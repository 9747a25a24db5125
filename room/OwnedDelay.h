#pragma once

#include "room/UiClock.h"

#include <juce_events/juce_events.h>

#include <cmath>
#include <functional>

namespace ZB
{
// A one-shot delayed call owned by the object that asks for it: a new request replaces a pending one,
// and destroying the owner cancels it. JUCE's Timer::callAfterDelay keeps its closure until it fires,
// so a call still pending when the program ends is never freed. The delay is measured on the user
// interface's clock (a test's stepped clock moves it), looked at every 100 ms at most. Message thread
// only.
class OwnedDelay : private juce::Timer
{
public:
    void callAfter (int milliseconds, std::function<void()> step)
    {
        pending = std::move (step);
        dueMs = UiClock::nowHiResMs() + juce::jmax (1, milliseconds);
        startTimer (juce::jlimit (1, checkMs, milliseconds));
    }

    void cancel()
    {
        stopTimer();
        pending = nullptr;
    }

    bool isPending() const { return isTimerRunning(); }

private:
    static constexpr int checkMs = 100;

    void timerCallback() override
    {
        const double left = dueMs - UiClock::nowHiResMs();
        if (left > 0.0)
        {
            // JUCE's timers may also fire a little early.
            startTimer (juce::jlimit (1, checkMs, (int) std::ceil (left)));
            return;
        }
        stopTimer();
        auto step = std::move (pending);
        pending = nullptr;
        if (step)
            step();
    }

    std::function<void()> pending;
    double dueMs = 0.0;
};
} // namespace ZB

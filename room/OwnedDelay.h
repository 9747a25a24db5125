#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace ZB
{
// A one-shot delayed call owned by the object that asks for it: a new request replaces a pending one,
// and destroying the owner cancels it. JUCE's Timer::callAfterDelay keeps its closure until it fires,
// so a call still pending when the program ends is never freed. Message thread only.
class OwnedDelay : private juce::Timer
{
public:
    void callAfter (int milliseconds, std::function<void()> step)
    {
        pending = std::move (step);
        startTimer (juce::jmax (1, milliseconds));
    }

    void cancel()
    {
        stopTimer();
        pending = nullptr;
    }

    bool isPending() const { return isTimerRunning(); }

private:
    void timerCallback() override
    {
        stopTimer();
        auto step = std::move (pending);
        pending = nullptr;
        if (step)
            step();
    }

    std::function<void()> pending;
};
} // namespace ZB

#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace vant::test
{
// Runs the message loop until the condition holds or the time-out passes; the time-out only
// bounds a failing test, results never depend on it.
inline bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = 30000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
    return true;
}

// Runs the message loop for the given time.
inline void pumpFor (int ms)
{
    pumpUntil ([] { return false; }, ms);
}
} // namespace vant::test

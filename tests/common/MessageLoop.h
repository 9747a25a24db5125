#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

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

// Runs the message loop until every message posted before this call has been handled (the queue is
// first in, first out: a marker posted now runs after them). False if that takes over timeoutMs.
inline bool drainMessages (int timeoutMs = 30000)
{
    juce::MessageManager::getInstance(); // posting needs one
    auto handled = std::make_shared<bool> (false);
    if (! juce::MessageManager::callAsync ([handled] { *handled = true; }))
        return false;
    return pumpUntil ([handled] { return *handled; }, timeoutMs);
}
} // namespace vant::test

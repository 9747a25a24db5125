#include "room/VisualActivity.h"

namespace ZB
{
VisualActivity::VisualActivity (juce::Component* component, std::function<void()> callback)
    : juce::ComponentMovementWatcher (component), onChange (std::move (callback))
{
}

void VisualActivity::componentMovedOrResized (bool, bool) { notify(); }
void VisualActivity::componentPeerChanged() { notify(); }
void VisualActivity::componentVisibilityChanged() { notify(); }

void VisualActivity::notify()
{
    if (onChange)
        onChange();
}

void updateAnimationTimer (juce::Component& component, juce::Timer& timer, int intervalMs)
{
    if (! component.isShowing())
    {
        timer.stopTimer();
        return;
    }
    if (! timer.isTimerRunning())
    {
        timer.startTimer (intervalMs);
        component.repaint();
    }
}
} // namespace ZB

#include "room/VisualActivity.h"

#include "platform/WindowShown.h"

namespace ZB
{
namespace
{
// Visible up to a window: what isShowing says, minimised or not (the toolkit tells no one when a window
// is minimised or restored, so the watcher keeps asking while this holds).
bool visibleInWindow (const juce::Component& c)
{
    for (auto* p = &c; p != nullptr; p = p->getParentComponent())
        if (! p->isVisible())
            return false;
    return c.getPeer() != nullptr;
}
} // namespace

VisualActivity::VisualActivity (juce::Component* component, std::function<void()> callback)
    : juce::ComponentMovementWatcher (component), watched (*component), onChange (std::move (callback))
{
    toolkitChanged();
}

void VisualActivity::checkWindowNow()
{
    auto* peer = watched.getPeer();
    const bool nowShowing = visibleInWindow (watched) && ! peer->isMinimised();
    bool shown = true;
    if (nowShowing)
        shown = vant::platform::isWindowShownBySystem (peer->getNativeHandle());
    if (shown == windowShown && nowShowing == showing)
        return;
    windowShown = shown;
    showing = nowShowing;
    setCheckRate();
    notify();
}

void VisualActivity::setCheckRate()
{
    if (! isTimerRunning())
        return;
    const int interval = windowShown ? windowCheckMs : hiddenWindowCheckMs;
    if (getTimerInterval() != interval)
        startTimer (interval);
}

void VisualActivity::noticePaint()
{
    // Only a paint of a window the toolkit shows counts (tests paint hidden views into images). The
    // toolkit also paints a window the system does not show (a repaint still pending), so the paint
    // only makes the watcher ask now instead of at the next check.
    if (windowShown || ! showing)
        return;
    checkWindowNow();
}

void VisualActivity::toolkitChanged()
{
    windowShown = true;
    showing = watched.isShowing();
    if (visibleInWindow (watched))
        startTimer (windowCheckMs);
    else
        stopTimer();
}

void VisualActivity::componentMovedOrResized (bool, bool)
{
    // Moves and resizes say nothing about the window's mapping: only the timer asks.
    notify();
}

void VisualActivity::componentPeerChanged()
{
    toolkitChanged();
    notify();
}

void VisualActivity::componentVisibilityChanged()
{
    toolkitChanged();
    notify();
}

void VisualActivity::notify()
{
    if (onChange)
        onChange();
}

void updateAnimationTimer (const VisualActivity& activity, juce::Component& component, juce::Timer& timer, int intervalMs)
{
    if (! activity.isOnScreen())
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

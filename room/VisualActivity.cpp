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
} // namespace ZB

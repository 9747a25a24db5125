#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace ZB
{
// Watches one component and calls onChange whenever it moves, resizes, changes peer or visibility,
// so an animated component can run its timer exactly while it can be seen. Message thread only.
class VisualActivity : public juce::ComponentMovementWatcher
{
public:
    VisualActivity (juce::Component* component, std::function<void()> callback);

    void componentMovedOrResized (bool wasMoved, bool wasResized) override;
    void componentPeerChanged() override;
    void componentVisibilityChanged() override;
    using juce::ComponentMovementWatcher::componentMovedOrResized;
    using juce::ComponentMovementWatcher::componentVisibilityChanged;

private:
    void notify();

    std::function<void()> onChange;

    JUCE_DECLARE_NON_COPYABLE (VisualActivity)
};
} // namespace ZB

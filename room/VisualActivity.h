#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace ZB
{
// Watches one component and calls onChange whenever it moves, resizes, changes peer or visibility,
// and whenever the window system starts or stops showing its window, so an animated component can
// run its timer exactly while it can be seen. A host may unmap the window that holds a plug-in's
// editor, and a window manager unmaps a window it minimises, without the toolkit telling the
// component: while the component is showing, the watcher asks the window system a few times a second.
// Message thread only.
class VisualActivity : public juce::ComponentMovementWatcher, private juce::Timer
{
public:
    VisualActivity (juce::Component* component, std::function<void()> callback);

    // Showing, in a window that is not minimised and that the window system shows (as last asked).
    // Kept from the last change or check: the toolkit's own isShowing asks the window system whether
    // the window is minimised, one round trip per call, too dear for every frame.
    bool isOnScreen() const { return showing && windowShown; }
    // Asks the window system now; calls onChange when the answer changed.
    void checkWindowNow();
    // The component was painted: a window mapped again is painted before the next check, so a window
    // counted as hidden is asked about at once.
    void noticePaint();

    // How often the watcher asks: while the window is shown, and while the system hides it (a window
    // mapped again is painted, and the paint asks at once; the slow check is only a backstop).
    static constexpr int windowCheckMs = 250, hiddenWindowCheckMs = 2000;

    void componentMovedOrResized (bool wasMoved, bool wasResized) override;
    void componentPeerChanged() override;
    void componentVisibilityChanged() override;
    using juce::ComponentMovementWatcher::componentMovedOrResized;
    using juce::ComponentMovementWatcher::componentVisibilityChanged;

private:
    void timerCallback() override { checkWindowNow(); }
    void toolkitChanged();
    void setCheckRate(); // windowCheckMs or hiddenWindowCheckMs, while the checks run
    void notify();

    juce::Component& watched;
    std::function<void()> onChange;
    bool showing = false; // the toolkit's isShowing at the last change or check
    // Whether the window system showed the window at the last check. A change the toolkit reports
    // counts as shown until the next check: its own map request may not have reached the server yet.
    bool windowShown = true;

    JUCE_DECLARE_NON_COPYABLE (VisualActivity)
};

// The animation-timer check shared by animated components (the fire, the office, the level meters):
// not on screen stops the timer; on screen with the timer stopped starts it (33 ms) and repaints
// everything; on screen with the timer running changes nothing.
void updateAnimationTimer (const VisualActivity& activity, juce::Component& component, juce::Timer& timer, int intervalMs = 33);
} // namespace ZB

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace vant
{
// Takes the plug-in's window off the desktop while the host's window that holds it is not shown, and
// puts it back when the host shows it again. A host hides, minimises or unmaps its plug-in window
// without telling the plug-in; the toolkit then keeps a native window for the editor's top-level
// component (the one the plug-in wrapper put inside the host's window) and, with it, a repaint timer
// at the display's rate (100 Hz without one) that runs for as long as that window exists. Off the
// desktop, there is neither. While off, a check of the host's window a few times a second brings the
// component back into the same window, at the component's size as it is then (a host may resize it
// meanwhile) and wholly repainted.
// Only the window system can tell (X11): elsewhere nothing is taken off. Message thread only.
class HostWindowWatch final : private juce::Timer
{
public:
    // onShowingAgain: called just before the component goes back on the desktop, so that its first
    // paint there already shows whatever changed meanwhile.
    HostWindowWatch (juce::Component& editor, std::function<void()> onShowingAgain);
    // Stops the checks. A component still off the desktop stays off (it goes with its owner, or the
    // owner puts it back itself).
    ~HostWindowWatch() override;

    // Asks the window system now: takes the editor's top-level component off the desktop when the
    // window it lies in is not shown.
    void checkNow();
    bool isOffDesktop() const { return offDesktop != nullptr; }
    // The host's window is gone (destroyed while the component was off): nothing is checked any more.
    bool hostWindowGone() const { return gone; }

    static constexpr int offCheckMs = 200; // how often the host's window is asked about while off

private:
    void timerCallback() override;
    void putBack();

    juce::Component& editor;
    std::function<void()> onShowingAgain;
    juce::Component::SafePointer<juce::Component> offDesktop; // the top-level component taken off
    void* hostWindow = nullptr; // the native window it lay in (and goes back into)
    int styleFlags = 0;         // of its native window
    bool gone = false;

    JUCE_DECLARE_NON_COPYABLE (HostWindowWatch)
};
} // namespace vant

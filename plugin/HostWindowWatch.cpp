#include "plugin/HostWindowWatch.h"

#include "platform/WindowShown.h"

namespace vant
{
using platform::SystemWindowState;

HostWindowWatch::HostWindowWatch (juce::Component& e, std::function<void()> showingAgain)
    : editor (e), onShowingAgain (std::move (showingAgain))
{
}

HostWindowWatch::~HostWindowWatch() { stopTimer(); }

void HostWindowWatch::checkNow()
{
    if (offDesktop != nullptr)
    {
        timerCallback();
        return;
    }
    auto* top = editor.getTopLevelComponent();
    auto* peer = top != nullptr && top->isOnDesktop() ? top->getPeer() : nullptr;
    if (peer == nullptr)
        return;
    // Only a window inside another (the host's): a window of its own on the screen has no host to
    // show it again.
    void* host = platform::enclosingWindowOf (peer->getNativeHandle());
    if (host == nullptr || platform::systemWindowState (host) != SystemWindowState::hidden)
        return;

    hostWindow = host;
    styleFlags = peer->getStyleFlags();
    gone = false;
    offDesktop = top;
    // No component keeps the keyboard in a window that is gone, as none does in one the toolkit hides;
    // a click on the window back on the desktop gives it the keyboard again.
    if (top->hasKeyboardFocus (true))
        top->giveAwayKeyboardFocus();
    top->removeFromDesktop();
    startTimer (offCheckMs);
}

void HostWindowWatch::timerCallback()
{
    if (offDesktop == nullptr || offDesktop->isOnDesktop() || offDesktop != editor.getTopLevelComponent())
    {
        // Put back (or moved) by someone else, or gone with its owner: nothing left to watch.
        stopTimer();
        offDesktop = nullptr;
        return;
    }
    switch (platform::systemWindowState (hostWindow))
    {
        case SystemWindowState::hidden:
            return;
        case SystemWindowState::gone:
            // The host destroyed its window: it is closing the editor, which goes with it. A new native
            // window cannot go into a window that no longer exists.
            gone = true;
            stopTimer();
            return;
        case SystemWindowState::shown:
        case SystemWindowState::unknown:
            putBack();
            return;
    }
}

void HostWindowWatch::putBack()
{
    stopTimer();
    juce::Component::SafePointer<juce::Component> top = offDesktop;
    offDesktop = nullptr;
    if (onShowingAgain)
        onShowingAgain();
    // Back at the component's present size (the host may have resized it meanwhile); the toolkit
    // repaints it whole and paints at once.
    if (top != nullptr)
        top->addToDesktop (styleFlags, hostWindow);
}
} // namespace vant

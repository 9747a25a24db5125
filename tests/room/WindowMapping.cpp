// Unmaps and maps a desktop window through the window system's own calls, behind the toolkit's back,
// as a host that hides its plug-in window does (kept apart: the X headers' macros clash with the
// test framework's names).
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "tests/common/MessageLoop.h"

namespace vant::test
{
namespace
{
::Window windowOf (juce::Component& c)
{
    return (::Window) (juce::pointer_sized_uint) c.getPeer()->getNativeHandle();
}
} // namespace

void setWindowMapped (juce::Component& c, bool mapped)
{
    auto* x11 = juce::X11Symbols::getInstance();
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    if (x11 == nullptr || display == nullptr || c.getPeer() == nullptr)
        return;
    if (mapped)
        x11->xMapWindow (display, windowOf (c));
    else
        x11->xUnmapWindow (display, windowOf (c));
    // Flushed, not synced: a sync would read the events already sent (an expose, a finished shared-
    // memory paint) into the library's queue, where the toolkit sees them only at the next traffic on
    // the connection, and the paint they cause would come seconds later.
    x11->xFlush (display);
}

// Waits until no paint of the window is in flight at the window system and paints at once whatever
// the toolkit still has waiting, so that paints counted afterwards are caused by what follows.
bool settleWindowPaints (juce::Component& c)
{
    auto* peer = c.getPeer();
    if (peer == nullptr || juce::XWindowSystem::getInstance()->getDisplay() == nullptr)
        return false;
    const auto window = windowOf (c);
    const auto noneInFlight = [window] { return juce::XWindowSystem::getInstance()->getNumPaintsPendingForWindow (window) == 0; };
    if (! drainMessages() || ! pumpUntil (noneInFlight, 20000))
        return false;
    peer->performAnyPendingRepaintsNow();
    return pumpUntil (noneInFlight, 20000) && drainMessages();
}
} // namespace vant::test

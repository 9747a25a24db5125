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

// Waits until the window system has nothing left for the window (no event waiting to be read or
// handled, no shared-memory paint in flight) and paints at once whatever the toolkit still has
// waiting, so that paints counted afterwards are caused by what follows.
bool settleWindowPaints (juce::Component& c)
{
    auto* peer = c.getPeer();
    auto* x11 = juce::X11Symbols::getInstance();
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    if (peer == nullptr || x11 == nullptr || display == nullptr)
        return false;
    const auto window = windowOf (c);
    const auto quiet = [&]
    {
        {
            juce::XWindowSystemUtilities::ScopedXLock lock;
            if (x11->xEventsQueued (display, QueuedAfterFlush) > 0)
            {
                // Events already read off the connection wait in the library's queue, where the
                // toolkit looks only when the connection next has data: an event of no meaning to
                // it, sent to the window, wakes it to handle them all.
                XEvent nudge {};
                nudge.xclient.type = ClientMessage;
                nudge.xclient.window = window;
                nudge.xclient.format = 32;
                nudge.xclient.message_type = x11->xInternAtom (display, "VANT_TEST_NUDGE", False);
                x11->xSendEvent (display, window, False, NoEventMask, &nudge);
                x11->xFlush (display);
                return false;
            }
        }
        return juce::XWindowSystem::getInstance()->getNumPaintsPendingForWindow (window) == 0;
    };
    for (int round = 0; round < 2; ++round) // the second round lands the paint the first one started
    {
        if (! drainMessages() || ! pumpUntil (quiet, 20000))
            return false;
        peer->performAnyPendingRepaintsNow();
    }
    return pumpUntil (quiet, 20000) && drainMessages();
}
} // namespace vant::test

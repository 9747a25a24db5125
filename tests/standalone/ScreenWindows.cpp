/*
 * Finds a viewable child of the root window by exact title, listing the children afresh at each
 * call. One connection serves every lookup from constructor to destructor; if it could not be
 * opened, lookups answer false.
 */
#include "tests/standalone/ScreenWindows.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace vant::test
{
namespace
{
// X errors for windows that went while they were looked at are expected here and ignored.
int ignoreError (Display*, XErrorEvent*) { return 0; }

bool titled (Display* connection, Window window, const juce::String& title)
{
    XWindowAttributes attributes {};
    // A window may vanish after the tree was listed; the call then returns 0 and the window counts
    // as no match.
    if (XGetWindowAttributes (connection, window, &attributes) == 0 || attributes.map_state != IsViewable)
        return false;
    XTextProperty name {};
    if (XGetWMName (connection, window, &name) == 0 || name.value == nullptr)
        return false;
    const bool same = juce::String::fromUTF8 ((const char*) name.value, (int) name.nitems) == title;
    XFree (name.value);
    return same;
}
} // namespace

ScreenWindows::ScreenWindows (const juce::String& display) : connection (XOpenDisplay (display.toRawUTF8())) {}

ScreenWindows::~ScreenWindows()
{
    if (connection != nullptr)
        XCloseDisplay (static_cast<Display*> (connection));
}

bool ScreenWindows::hasWindowNamed (const juce::String& title)
{
    auto* display = static_cast<Display*> (connection);
    if (display == nullptr)
        return false;
    // Xlib's default handler would end the process on such an error. The handler is process-wide,
    // so the previous one is put back below.
    auto* previous = XSetErrorHandler (ignoreError);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    bool found = false;
    if (XQueryTree (display, DefaultRootWindow (display), &root, &parent, &children, &count) != 0)
    {
        for (unsigned int i = 0; i < count && ! found; ++i)
            found = titled (display, children[i], title);
        if (children != nullptr)
            XFree (children);
    }
    // Waits until the server has handled every request, so late errors still meet ignoreError;
    // False keeps queued events.
    XSync (display, False);
    XSetErrorHandler (previous);
    return found;
}
} // namespace vant::test

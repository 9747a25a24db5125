#include "tests/standalone/ScreenInput.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace vant::test
{
namespace
{
// Runs input on a connection of its own to the display; false if it has no test extension.
template <typename Input>
bool withTestInput (const juce::String& display, Input input)
{
    auto* connection = XOpenDisplay (display.toRawUTF8());
    if (connection == nullptr)
        return false;
    int event = 0, error = 0, major = 0, minor = 0;
    const bool ok = XTestQueryExtension (connection, &event, &error, &major, &minor) != 0;
    if (ok)
        input (connection);
    XCloseDisplay (connection);
    return ok;
}
} // namespace

bool clickOnScreen (const juce::String& display, int x, int y)
{
    return withTestInput (display, [x, y] (Display* connection)
    {
        // A pause between the steps lets the program see the move (hover) before the press and release.
        XTestFakeMotionEvent (connection, -1, x, y, CurrentTime);
        XSync (connection, False);
        juce::Thread::sleep (80);
        XTestFakeButtonEvent (connection, 1, True, CurrentTime);
        XSync (connection, False);
        juce::Thread::sleep (80);
        XTestFakeButtonEvent (connection, 1, False, CurrentTime);
        XSync (connection, False);
    });
}

bool movePointer (const juce::String& display, int x, int y)
{
    return withTestInput (display, [x, y] (Display* connection)
    {
        XTestFakeMotionEvent (connection, -1, x, y, CurrentTime);
        XSync (connection, False);
    });
}
} // namespace vant::test

#pragma once

// The windows a program has on a virtual screen, seen from outside through the X server (no window
// manager runs there: a program's windows are the root's children). Kept apart from the X headers,
// whose macros clash with JUCE's and GoogleTest's names.

#include <juce_core/juce_core.h>

namespace vant::test
{
// One connection to the display, held while a test watches it: a poll every few milliseconds that
// opened a connection each time kept the busy server's queue of new connections full, and the
// program under test, opening its own, could be refused. Make it after the screen starts and let it
// go before the screen stops.
class ScreenWindows
{
public:
    explicit ScreenWindows (const juce::String& display);
    ~ScreenWindows();

    // True when a window with exactly this title is mapped on the display.
    bool hasWindowNamed (const juce::String& title);

private:
    void* connection = nullptr; // the X display
    JUCE_DECLARE_NON_COPYABLE (ScreenWindows)
};
} // namespace vant::test

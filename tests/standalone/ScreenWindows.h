#pragma once

// The windows a program has on a virtual screen, seen from outside through the X server (no window
// manager runs there: a program's windows are the root's children). Kept apart from the X headers,
// whose macros clash with JUCE's and GoogleTest's names.

#include <juce_core/juce_core.h>

namespace vant::test
{
// True when a window with exactly this title is mapped on the display.
bool hasWindowNamed (const juce::String& display, const juce::String& title);
} // namespace vant::test

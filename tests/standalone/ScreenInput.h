#pragma once

// A user's mouse on a virtual screen: pointer moves and clicks sent through the X server's test
// extension, so the program under test gets them as real input. Kept apart from the X headers, whose
// macros clash with JUCE's and GoogleTest's names.
//
// A click can wait unhandled in the program until the pointer next moves (JUCE reads X events when
// its connection becomes readable, so events Xlib already queued while the program painted wait for
// the next arrival). A hand on a mouse never rests: tests move the pointer a pixel to and fro while
// they wait for a click's effect.

#include <juce_core/juce_core.h>

namespace vant::test
{
// Moves the pointer to (x, y) in screen pixels and clicks the left button there. False if the display
// cannot be opened or has no test extension.
bool clickOnScreen (const juce::String& display, int x, int y);

// Moves the pointer to (x, y) in screen pixels.
bool movePointer (const juce::String& display, int x, int y);
} // namespace vant::test

#pragma once

#include <cstdint>
#include <vector>

namespace vant::test
{
// The pixels on screen of an X window and its inferiors (the plug-in's own embedded window), read on a
// connection of our own: 0xAARRGGBB, row by row. False when the window cannot be read. Kept apart
// from JUCE's headers, which clash with Xlib's macros.
bool captureXWindow (unsigned long window, int width, int height, std::vector<std::uint32_t>& pixels);

// The windows straight inside a window (none for a window that is gone), as the X server lists them.
std::vector<unsigned long> childXWindows (unsigned long window);
// A window's size as the X server has it; false for a window that is gone.
bool xWindowSize (unsigned long window, int& width, int& height);
// Maps or unmaps a window, or destroys it, from outside its owner (as a host's toolkit or a window
// manager does), and waits until the server has done it.
void setXWindowMapped (unsigned long window, bool mapped);
void destroyXWindow (unsigned long window);
} // namespace vant::test

#pragma once

#include <cstdint>
#include <vector>

namespace vant::test
{
// The pixels on screen of an X window and its inferiors (the plug-in's own embedded window), read on a
// connection of our own: 0xAARRGGBB, row by row. False when the window cannot be read. Kept apart
// from JUCE's headers, which clash with Xlib's macros.
bool captureXWindow (unsigned long window, int width, int height, std::vector<std::uint32_t>& pixels);
} // namespace vant::test

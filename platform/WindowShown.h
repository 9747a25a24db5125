#pragma once

// Whether the window system shows a native window. A plug-in host may unmap the window that holds the
// editor, and a window manager unmaps the windows it minimises, without the toolkit telling the
// components inside: the animated views ask here, a few times a second, so they can stop drawing.
// Message thread only.
namespace vant::platform
{
// False when the window system says the window, or a window it lies in, is not mapped; true when it
// is shown and whenever it cannot tell (no connection to the window system, a window that is gone,
// systems without such a question).
bool isWindowShownBySystem (void* nativeWindowHandle);
} // namespace vant::platform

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

// What the window system says of a native window: shown (it and every window it lies in are mapped),
// hidden (it or a window it lies in is not), gone (no such window: its owner destroyed it), or unknown
// (no connection to the window system, or a system without such a question).
enum class SystemWindowState
{
    shown,
    hidden,
    gone,
    unknown
};
SystemWindowState systemWindowState (void* nativeWindowHandle);

// The native window that a native window lies in (a plug-in's window inside its host's window), or
// null for a window straight on the screen, a window that is gone, and where the system cannot tell.
void* enclosingWindowOf (void* nativeWindowHandle);
} // namespace vant::platform

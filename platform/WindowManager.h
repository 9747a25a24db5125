#pragma once

// Window-manager calls the desktop program makes on its main window, by native handle. On Windows they
// give the title bar its dark colours and force the window above other programs; the X11 build has no
// such calls (the window manager decides), so here they do nothing.
namespace vant::platform
{
// Caption 0x131112-ish dark grey with light text, where the system supports it.
void useDarkTitleBar (void* nativeWindowHandle);
// Raise the window above other programs' windows and give it the focus, beyond what the toolkit does.
void raiseAboveOtherPrograms (void* nativeWindowHandle);
} // namespace vant::platform

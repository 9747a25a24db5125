#include "platform/WindowShown.h"

#if defined(__linux__)
 #include <X11/Xlib.h>
 #include <cstdint>
 #include <dlfcn.h>

namespace vant::platform
{
namespace
{
// Xlib, loaded at run time as the toolkit loads it, on a connection of this file's own: one round trip
// per question. The connection is never closed: the system closes it with the process, and closing it
// at exit after the server has gone (a host's or a test's display shut down first) would make Xlib end
// the process from its I/O error handler.
struct Xlib
{
    Xlib()
    {
        library = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
        if (library == nullptr)
            return;
        auto openDisplay = reinterpret_cast<Display* (*) (const char*)> (dlsym (library, "XOpenDisplay"));
        getAttributes = reinterpret_cast<Status (*) (Display*, Window, XWindowAttributes*)> (dlsym (library, "XGetWindowAttributes"));
        setErrorHandler = reinterpret_cast<XErrorHandler (*) (XErrorHandler)> (dlsym (library, "XSetErrorHandler"));
        sync = reinterpret_cast<int (*) (Display*, Bool)> (dlsym (library, "XSync"));
        if (openDisplay != nullptr && getAttributes != nullptr && setErrorHandler != nullptr
            && sync != nullptr)
            display = openDisplay (nullptr);
    }

    static int noteError (Display*, XErrorEvent*)
    {
        failed = true;
        return 0;
    }

    void* library = nullptr;
    Display* display = nullptr;
    Status (*getAttributes) (Display*, Window, XWindowAttributes*) = nullptr;
    XErrorHandler (*setErrorHandler) (XErrorHandler) = nullptr;
    int (*sync) (Display*, Bool) = nullptr;
    static inline bool failed = false;
};
} // namespace

bool isWindowShownBySystem (void* nativeWindowHandle)
{
    static Xlib x;
    if (x.display == nullptr || nativeWindowHandle == nullptr)
        return true;
    // A window destroyed under us (the host closed its own) is an X error; Xlib's default handler would
    // end the process, so a handler of our own stands in for the one call.
    Xlib::failed = false;
    const auto previous = x.setErrorHandler (&Xlib::noteError);
    XWindowAttributes attributes {};
    const Status ok = x.getAttributes (x.display, (Window) (unsigned long) reinterpret_cast<std::uintptr_t> (nativeWindowHandle),
                                       &attributes);
    x.sync (x.display, False);
    x.setErrorHandler (previous);
    if (ok == 0 || Xlib::failed)
        return true;
    return attributes.map_state == IsViewable;
}
} // namespace vant::platform

#else

namespace vant::platform
{
bool isWindowShownBySystem (void*) { return true; }
} // namespace vant::platform

#endif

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
        queryTree = reinterpret_cast<Status (*) (Display*, Window, Window*, Window*, Window**, unsigned int*)> (
            dlsym (library, "XQueryTree"));
        xFree = reinterpret_cast<int (*) (void*)> (dlsym (library, "XFree"));
        setErrorHandler = reinterpret_cast<XErrorHandler (*) (XErrorHandler)> (dlsym (library, "XSetErrorHandler"));
        sync = reinterpret_cast<int (*) (Display*, Bool)> (dlsym (library, "XSync"));
        if (openDisplay != nullptr && getAttributes != nullptr && queryTree != nullptr && xFree != nullptr
            && setErrorHandler != nullptr && sync != nullptr)
            display = openDisplay (nullptr);
    }

    static Xlib& get()
    {
        static Xlib x;
        return x;
    }

    static int noteError (Display*, XErrorEvent* event)
    {
        failed = true;
        lastError = event != nullptr ? event->error_code : 0;
        return 0;
    }

    // Runs one request with a handler of our own standing in: a window destroyed under us (a host
    // closed its own) is an X error, and Xlib's default handler would end the process. The error, if
    // any, is in lastError (0 for none).
    template <typename Request>
    auto guarded (Request&& request)
    {
        failed = false;
        lastError = 0;
        const auto previous = setErrorHandler (&Xlib::noteError);
        const auto result = request();
        sync (display, False);
        setErrorHandler (previous);
        return result;
    }

    static Window idOf (void* handle) { return (Window) (unsigned long) reinterpret_cast<std::uintptr_t> (handle); }

    void* library = nullptr;
    Display* display = nullptr;
    Status (*getAttributes) (Display*, Window, XWindowAttributes*) = nullptr;
    Status (*queryTree) (Display*, Window, Window*, Window*, Window**, unsigned int*) = nullptr;
    int (*xFree) (void*) = nullptr;
    XErrorHandler (*setErrorHandler) (XErrorHandler) = nullptr;
    int (*sync) (Display*, Bool) = nullptr;
    static inline bool failed = false;
    static inline int lastError = 0;
};
} // namespace

SystemWindowState systemWindowState (void* nativeWindowHandle)
{
    auto& x = Xlib::get();
    if (x.display == nullptr || nativeWindowHandle == nullptr)
        return SystemWindowState::unknown;
    XWindowAttributes attributes {};
    const Status ok = x.guarded ([&] { return x.getAttributes (x.display, Xlib::idOf (nativeWindowHandle), &attributes); });
    if (Xlib::lastError == BadWindow)
        return SystemWindowState::gone;
    if (ok == 0 || Xlib::failed)
        return SystemWindowState::unknown;
    return attributes.map_state == IsViewable ? SystemWindowState::shown : SystemWindowState::hidden;
}

bool isWindowShownBySystem (void* nativeWindowHandle)
{
    const auto state = systemWindowState (nativeWindowHandle);
    return state != SystemWindowState::hidden;
}

void* enclosingWindowOf (void* nativeWindowHandle)
{
    auto& x = Xlib::get();
    if (x.display == nullptr || nativeWindowHandle == nullptr)
        return nullptr;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    const Status ok = x.guarded ([&] { return x.queryTree (x.display, Xlib::idOf (nativeWindowHandle), &root, &parent, &children, &count); });
    if (children != nullptr)
        x.xFree (children);
    if (ok == 0 || Xlib::failed || parent == 0 || parent == root)
        return nullptr;
    return reinterpret_cast<void*> (static_cast<std::uintptr_t> (parent));
}
} // namespace vant::platform

#else

namespace vant::platform
{
bool isWindowShownBySystem (void*) { return true; }
SystemWindowState systemWindowState (void*) { return SystemWindowState::unknown; }
void* enclosingWindowOf (void*) { return nullptr; }
} // namespace vant::platform

#endif

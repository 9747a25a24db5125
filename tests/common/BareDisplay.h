#pragma once

// Real windows on a bare X server (Xvfb with no window manager), for test and bench programs that
// stand in for a host. Xlib's default error handler ends the process on any X error; JUCE installs a
// lenient one only in a standalone program, and a host installs its own. And JUCE looks up the
// window-manager atoms "only if they exist" and then sets properties under atom 0, which the server
// refuses: one connection of our own interns them first and stays open, so the server keeps them.
#include <dlfcn.h>

#include <cstdio>
#include <initializer_list>

namespace vant::test
{
struct XErrorEventHead
{
    int type;
    void* display;
    unsigned long resourceId, serial;
    unsigned char errorCode, requestCode, minorCode;
};

inline int ignoreXError (void*, XErrorEventHead* event)
{
    static bool told = false;
    if (! told)
        std::fprintf (stderr, "X error %d on request %d ignored (and any later ones)\n", (int) event->errorCode,
                      (int) event->requestCode);
    told = true;
    return 0;
}

// Call first thing in main, before JUCE opens its display. Returns false without a display.
inline bool prepareBareDisplay()
{
    void* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL);
    if (x11 == nullptr)
        return false;
    if (auto* setHandler = (void* (*) (int (*) (void*, XErrorEventHead*))) dlsym (x11, "XSetErrorHandler"))
        setHandler (ignoreXError);
    auto openDisplay = reinterpret_cast<void* (*) (const char*)> (dlsym (x11, "XOpenDisplay"));
    auto internAtom = reinterpret_cast<unsigned long (*) (void*, const char*, int)> (dlsym (x11, "XInternAtom"));
    auto sync = reinterpret_cast<int (*) (void*, int)> (dlsym (x11, "XSync"));
    if (openDisplay == nullptr || internAtom == nullptr)
        return false;
    static void* keeper = openDisplay (nullptr);
    if (keeper == nullptr)
        return false;
    for (const char* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                              "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_STATE",
                              "_NET_WM_STATE_HIDDEN" })
        internAtom (keeper, name, 0);
    if (sync != nullptr)
        sync (keeper, 0);
    return true;
}
} // namespace vant::test

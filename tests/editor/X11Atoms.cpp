// A bare X server (Xvfb without a window manager) has not yet created the window-manager atoms that
// JUCE looks up "only if they exist" and then uses unchecked for WM_PROTOCOLS, so the first window
// dies with BadAtom. Before anything else runs, this program interns them on a connection of its
// own that stays open (an X server drops its atoms when its last client leaves). First, while the
// process has one thread, the update tests' loopback HTTPS certificate is trusted.
#include "tests/common/PrivateDisplay.h"
#include "tests/online/HttpsServer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <dlfcn.h>

#include <initializer_list>

extern "C" void vantTestProcessSetUp()
{
    vant::test::setUpHttpsTrust();
    // The window tests read what their windows show and need the keyboard focus for menus: a screen of
    // this program's own keeps other test programs' windows away.
    if (testing::GTEST_FLAG (list_tests))
        return; // listing the tests needs no screen
    static const vant::test::PrivateDisplay ownScreen;
    if (! ownScreen.usable())
        std::exit (1); // never on a shared screen
    void* x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (x11 == nullptr)
        return;
    using OpenDisplay = void* (*) (const char*);
    using InternAtom = unsigned long (*) (void*, const char*, int);
    auto openDisplay = reinterpret_cast<OpenDisplay> (dlsym (x11, "XOpenDisplay"));
    auto internAtom = reinterpret_cast<InternAtom> (dlsym (x11, "XInternAtom"));
    if (openDisplay == nullptr || internAtom == nullptr)
        return;
    void* display = openDisplay (nullptr);
    if (display == nullptr)
        return; // no display: the window tests skip themselves
    for (const char* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                              "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN" })
        internAtom (display, name, 0);
}

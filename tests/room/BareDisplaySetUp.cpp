// Windows on a bare X server (Xvfb with no window manager): JUCE looks up the window-manager atoms
// ("WM_PROTOCOLS", "_NET_WM_WINDOW_TYPE", ...) only if they exist and then sets window properties
// under atom 0, which the server refuses and Xlib ends the program. A window manager would create
// them; here one connection interns them before JUCE opens its display and stays open, so the server
// keeps them for the whole run.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

extern "C" void vantTestProcessSetUp()
{
    auto* x11 = juce::X11Symbols::getInstance();
    if (x11 == nullptr || ! x11->loadAllSymbols())
        return;
    static ::Display* keeper = x11->xOpenDisplay (nullptr);
    if (keeper == nullptr)
        return;
    for (const char* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                              "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_STATE",
                              "_NET_WM_STATE_HIDDEN" })
        x11->xInternAtom (keeper, name, False);
    x11->xSync (keeper, False);
}

/*
 * Works on X windows by id over one connection that the whole process shares. The first call to
 * X11::get() loads the library and connects; later calls reuse the result, whether it worked or
 * not. A missing library, symbol or display shows up as a null pointer, which the functions turn
 * into false, an empty list or no action. The tree, size, map and destroy requests pass through
 * guarded(), which turns an X error into a false result.
 */
#include "tests/host/XCapture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>

namespace vant::test
{
namespace
{
// libX11 is opened at run time, as JUCE does, so the program links no X library.
struct X11
{
    X11()
    {
        handle = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL);
        // The pointers keep their null defaults, so callers can still test them one by one.
        if (handle == nullptr)
            return;
        openDisplay = (Display* (*) (const char*)) dlsym (handle, "XOpenDisplay");
        sync = (int (*) (Display*, Bool)) dlsym (handle, "XSync");
        getImage = (XImage* (*) (Display*, Drawable, int, int, unsigned, unsigned, unsigned long, int)) dlsym (handle, "XGetImage");
        queryTree = (Status (*) (Display*, Window, Window*, Window*, Window**, unsigned*)) dlsym (handle, "XQueryTree");
        getAttributes = (Status (*) (Display*, Window, XWindowAttributes*)) dlsym (handle, "XGetWindowAttributes");
        mapWindow = (int (*) (Display*, Window)) dlsym (handle, "XMapWindow");
        unmapWindow = (int (*) (Display*, Window)) dlsym (handle, "XUnmapWindow");
        destroyWindow = (int (*) (Display*, Window)) dlsym (handle, "XDestroyWindow");
        xFree = (int (*) (void*)) dlsym (handle, "XFree");
        setErrorHandler = (XErrorHandler (*) (XErrorHandler)) dlsym (handle, "XSetErrorHandler");
        // A null name makes Xlib read DISPLAY, so that variable must be set before the first
        // X11::get().
        if (openDisplay != nullptr)
            display = openDisplay (nullptr);
    }

    static X11& get()
    {
        static X11 x;
        return x;
    }

    // One request about a window that may be gone: its error is noted instead of ending the program.
    template <typename Request>
    bool guarded (Request&& request)
    {
        if (display == nullptr || setErrorHandler == nullptr || sync == nullptr)
            return false;
        failed = false;
        // Xlib takes a plain function pointer, so the lambda can capture nothing and the flag has
        // to be static. The handler belongs to the process, not to this connection, which is why
        // the previous one is put back below.
        const auto previous = setErrorHandler ([] (Display*, XErrorEvent*) { failed = true; return 0; });
        const bool ok = request();
        // Requests such as XMapWindow are only queued and their errors come later. The round trip
        // brings any error in while this handler is still installed and before the flag is read.
        sync (display, False);
        setErrorHandler (previous);
        return ok && ! failed;
    }
    void* handle = nullptr;
    Display* display = nullptr;
    Display* (*openDisplay) (const char*) = nullptr;
    int (*sync) (Display*, Bool) = nullptr;
    XImage* (*getImage) (Display*, Drawable, int, int, unsigned, unsigned, unsigned long, int) = nullptr;
    Status (*queryTree) (Display*, Window, Window*, Window*, Window**, unsigned*) = nullptr;
    Status (*getAttributes) (Display*, Window, XWindowAttributes*) = nullptr;
    int (*mapWindow) (Display*, Window) = nullptr;
    int (*unmapWindow) (Display*, Window) = nullptr;
    int (*destroyWindow) (Display*, Window) = nullptr;
    int (*xFree) (void*) = nullptr;
    XErrorHandler (*setErrorHandler) (XErrorHandler) = nullptr;
    static inline bool failed = false;
};
} // namespace

bool captureXWindow (unsigned long window, int width, int height, std::vector<std::uint32_t>& pixels)
{
    auto& x = X11::get();
    if (x.display == nullptr || x.getImage == nullptr || window == 0 || width <= 0 || height <= 0)
        return false;
    if (x.sync != nullptr)
        x.sync (x.display, False);
    XImage* image = x.getImage (x.display, (Drawable) window, 0, 0, (unsigned) width, (unsigned) height, AllPlanes, ZPixmap);
    if (image == nullptr)
        return false;
    pixels.assign ((size_t) width * (size_t) height, 0);
    // XGetPixel deals with the image's own byte order and row padding. The low 24 bits are kept
    // and alpha is forced to opaque, so 0x00336699 is stored as 0xff336699.
    for (int y = 0; y < height; ++y)
        for (int px = 0; px < width; ++px)
            pixels[(size_t) y * (size_t) width + (size_t) px] = 0xff000000u | (std::uint32_t) (XGetPixel (image, px, y) & 0xffffffu);
    // XDestroyImage and XGetPixel are macros that call through pointers inside the image, so they
    // need no dlsym entry.
    XDestroyImage (image);
    return true;
}

std::vector<unsigned long> childXWindows (unsigned long window)
{
    auto& x = X11::get();
    std::vector<unsigned long> result;
    if (x.queryTree == nullptr || x.xFree == nullptr)
        return result;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    const bool ok = x.guarded ([&] { return x.queryTree (x.display, (Window) window, &root, &parent, &children, &count) != 0; });
    if (ok)
        for (unsigned i = 0; i < count; ++i)
            result.push_back ((unsigned long) children[i]);
    // Xlib allocates the list. It is released outside the success branch because guarded() can
    // still fail after the query has filled it.
    if (children != nullptr)
        x.xFree (children);
    return result;
}

bool xWindowSize (unsigned long window, int& width, int& height)
{
    auto& x = X11::get();
    XWindowAttributes attributes {};
    if (x.getAttributes == nullptr || ! x.guarded ([&] { return x.getAttributes (x.display, (Window) window, &attributes) != 0; }))
        return false;
    // Written only on success, so the caller's values stay untouched when the window is gone.
    width = attributes.width;
    height = attributes.height;
    return true;
}

void setXWindowMapped (unsigned long window, bool mapped)
{
    auto& x = X11::get();
    if (x.mapWindow != nullptr && x.unmapWindow != nullptr)
        x.guarded ([&] { return (mapped ? x.mapWindow : x.unmapWindow) (x.display, (Window) window) != 0; });
}

void destroyXWindow (unsigned long window)
{
    auto& x = X11::get();
    if (x.destroyWindow != nullptr)
        x.guarded ([&] { return x.destroyWindow (x.display, (Window) window) != 0; });
}
} // namespace vant::test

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
        if (handle == nullptr)
            return;
        openDisplay = (Display* (*) (const char*)) dlsym (handle, "XOpenDisplay");
        sync = (int (*) (Display*, Bool)) dlsym (handle, "XSync");
        getImage = (XImage* (*) (Display*, Drawable, int, int, unsigned, unsigned, unsigned long, int)) dlsym (handle, "XGetImage");
        if (openDisplay != nullptr)
            display = openDisplay (nullptr);
    }
    void* handle = nullptr;
    Display* display = nullptr;
    Display* (*openDisplay) (const char*) = nullptr;
    int (*sync) (Display*, Bool) = nullptr;
    XImage* (*getImage) (Display*, Drawable, int, int, unsigned, unsigned, unsigned long, int) = nullptr;
};
} // namespace

bool captureXWindow (unsigned long window, int width, int height, std::vector<std::uint32_t>& pixels)
{
    static X11 x;
    if (x.display == nullptr || x.getImage == nullptr || window == 0 || width <= 0 || height <= 0)
        return false;
    if (x.sync != nullptr)
        x.sync (x.display, False);
    XImage* image = x.getImage (x.display, (Drawable) window, 0, 0, (unsigned) width, (unsigned) height, AllPlanes, ZPixmap);
    if (image == nullptr)
        return false;
    pixels.assign ((size_t) width * (size_t) height, 0);
    for (int y = 0; y < height; ++y)
        for (int px = 0; px < width; ++px)
            pixels[(size_t) y * (size_t) width + (size_t) px] = 0xff000000u | (std::uint32_t) (XGetPixel (image, px, y) & 0xffffffu);
    XDestroyImage (image);
    return true;
}
} // namespace vant::test

// Unmaps and maps a desktop window through the window system's own calls, behind the toolkit's back,
// as a host that hides its plug-in window does (kept apart: the X headers' macros clash with the
// test framework's names).
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

namespace vant::test
{
void setWindowMapped (juce::Component& c, bool mapped)
{
    auto* x11 = juce::X11Symbols::getInstance();
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    if (x11 == nullptr || display == nullptr || c.getPeer() == nullptr)
        return;
    const auto window = (::Window) (juce::pointer_sized_uint) c.getPeer()->getNativeHandle();
    if (mapped)
        x11->xMapWindow (display, window);
    else
        x11->xUnmapWindow (display, window);
    x11->xSync (display, False);
}
} // namespace vant::test

#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include <cstdio>
#include <dlfcn.h>

// A test program may define this to prepare its process while it still has one thread (for example
// to enter a private mount namespace); it runs before anything else.
extern "C" void vantTestProcessSetUp() __attribute__ ((weak));

namespace
{
// Xlib's default error handler ends the process on any X error. JUCE installs a lenient one only in a
// standalone program; a plug-in host installs its own. A test program showing real windows under a bare
// virtual display (no window manager, so some atoms JUCE asks for do not exist) stands in for the host.
struct XErrorEventHead
{
    int type;
    void* display;
    unsigned long resourceId, serial;
    unsigned char errorCode, requestCode, minorCode;
};

int ignoreXError (void*, XErrorEventHead* event)
{
    static bool told = false;
    if (! told)
        std::fprintf (stderr, "X error %d on request %d ignored (and any later ones)\n", (int) event->errorCode,
                      (int) event->requestCode);
    told = true;
    return 0;
}

void tolerateXErrors()
{
    if (void* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL))
        if (auto* setHandler = (void* (*) (int (*) (void*, XErrorEventHead*))) dlsym (x11, "XSetErrorHandler"))
            setHandler (ignoreXError);
}
} // namespace

// Every test program runs with a message manager on its main thread, as the deliverables do.
int main (int argc, char** argv)
{
    tolerateXErrors();
    testing::InitGoogleTest (&argc, argv);
    if (vantTestProcessSetUp != nullptr)
        vantTestProcessSetUp();
    juce::MessageManager::getInstance();
    const int result = RUN_ALL_TESTS();
    // In the toolkit's own shutdown order: the objects deleted at shutdown (the timer thread among
    // them) go first, so no timer still running can post to a message queue already closed.
    juce::DeletedAtShutdown::deleteAll();
    juce::MessageManager::deleteInstance();
    return result;
}

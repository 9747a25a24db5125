#pragma once

// A virtual screen of the test program's own, for programs that read back what their windows show:
// no other test program's window can then sit over theirs. Call before JUCE opens its display.

#include "tests/common/XServer.h"

#include <cstdlib>
#include <memory>

namespace vant::test
{
class PrivateDisplay
{
public:
    // Starts an X server of this program's own at width x height and points DISPLAY at it. Does
    // nothing when VANT_PRIVATE_DISPLAY is set (a child that already has one) or when there is no
    // Xvfb (the inherited display stays).
    PrivateDisplay (int width = 1920, int height = 1080)
    {
        if (std::getenv ("VANT_PRIVATE_DISPLAY") != nullptr || findProgram ("Xvfb").empty())
            return;
        server = std::make_unique<OwnXServer> (width, height);
        if (server->display().empty())
            return;
        ::setenv ("DISPLAY", server->display().c_str(), 1);
        ::setenv ("VANT_PRIVATE_DISPLAY", "1", 1);
    }

    // False when Xvfb is there but no server of this program's own started: the program must not
    // go on with a shared screen then.
    bool usable() const { return server == nullptr || ! server->display().empty(); }

    PrivateDisplay (const PrivateDisplay&) = delete;
    PrivateDisplay& operator= (const PrivateDisplay&) = delete;

private:
    std::unique_ptr<OwnXServer> server;
};
} // namespace vant::test

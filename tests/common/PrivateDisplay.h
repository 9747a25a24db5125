#pragma once

// A virtual screen of the test program's own (Xvfb picks a free display number itself, so parallel
// programs never race for one). For programs that read back what their windows show: no other test
// program's window can then sit over theirs. Call before JUCE opens its display.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace vant::test
{
class PrivateDisplay
{
public:
    // Starts Xvfb at width x height and points DISPLAY at it; does nothing when VANT_PRIVATE_DISPLAY is
    // set (a child that already has one) or Xvfb cannot start (the inherited display stays).
    PrivateDisplay (int width = 1920, int height = 1080)
    {
        if (std::getenv ("VANT_PRIVATE_DISPLAY") != nullptr)
            return;
        int fds[2];
        if (::pipe (fds) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        // The read end goes first: it may itself be descriptor 3.
        posix_spawn_file_actions_addclose (&actions, fds[0]);
        posix_spawn_file_actions_adddup2 (&actions, fds[1], 3);
        const auto screen = std::to_string (width) + "x" + std::to_string (height) + "x24";
        const char* argv[] = { "Xvfb", "-displayfd", "3", "-screen", "0", screen.c_str(), "-nolisten", "tcp", nullptr };
        const bool spawned = ::posix_spawnp (&pid, "Xvfb", &actions, nullptr, const_cast<char**> (argv), environ) == 0;
        posix_spawn_file_actions_destroy (&actions);
        ::close (fds[1]);
        if (! spawned)
        {
            ::close (fds[0]);
            pid = -1;
            return;
        }
        // Xvfb writes its display number and a newline once it accepts connections.
        std::string number;
        char c = 0;
        while (::read (fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close (fds[0]);
        if (number.empty())
            return;
        ::setenv ("DISPLAY", (":" + number).c_str(), 1);
        ::setenv ("VANT_PRIVATE_DISPLAY", "1", 1);
    }

    ~PrivateDisplay()
    {
        if (pid > 0)
        {
            ::kill (pid, SIGTERM);
            ::waitpid (pid, nullptr, 0);
        }
    }

    PrivateDisplay (const PrivateDisplay&) = delete;
    PrivateDisplay& operator= (const PrivateDisplay&) = delete;

private:
    pid_t pid = -1;
};
} // namespace vant::test

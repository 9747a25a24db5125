#pragma once

// An X server (Xvfb) of the test program's own on a display number that is sure to be its own.
// Numbers come from a pool, each held by a lock file of ours while its server runs; a number whose
// display a live process holds (X's lock file names a live pid, or its socket answers) is skipped,
// never taken over, and a stale socket is deleted only when its lock's pid is dead. A start that fails
// is tried again on the next number. The server dies with the test program (see TiedChild.h).

#include "tests/common/TiedChild.h"

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

namespace vant::test
{
namespace xserver
{
constexpr int firstPoolDisplay = 200, poolDisplays = 64;

inline std::string lockFileOf (int n) { return "/tmp/.X" + std::to_string (n) + "-lock"; }
inline std::string socketOf (int n) { return "/tmp/.X11-unix/X" + std::to_string (n); }

// The pid in an X server's lock file (ten digits and a newline), or -1 when there is none.
inline pid_t lockPid (int n)
{
    const int fd = ::open (lockFileOf (n).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    char text[32] = {};
    const auto got = ::read (fd, text, sizeof (text) - 1);
    ::close (fd);
    return got > 0 ? (pid_t) std::atol (text) : -1;
}

// Whether something accepts connections on the unix socket (abstract: a name in the abstract namespace).
inline bool socketAnswers (const std::string& path, bool abstract)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    if (path.size() + 2 > sizeof (address.sun_path))
        return false;
    const size_t offset = abstract ? 1 : 0; // an abstract name starts with a zero byte
    path.copy (address.sun_path + offset, path.size());
    const int fd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const auto length = (socklen_t) (offsetof (sockaddr_un, sun_path) + offset + path.size());
    const bool answered = ::connect (fd, reinterpret_cast<sockaddr*> (&address), length) == 0;
    ::close (fd);
    return answered;
}

// Whether a live process holds display n: its lock names a live pid, or its socket answers.
inline bool displayHeld (int n)
{
    if (processExists (lockPid (n)))
        return true;
    return socketAnswers (socketOf (n), false) || socketAnswers (socketOf (n), true);
}

inline int monotonicMs()
{
    timespec t {};
    ::clock_gettime (CLOCK_MONOTONIC, &t);
    return (int) (t.tv_sec * 1000 + t.tv_nsec / 1000000);
}

// Our own claim on pool number n (a lock file held while the server runs), or -1.
inline int claimPoolNumber (int n)
{
    const auto path = "/tmp/vant-display-" + std::to_string (n) + ".lock";
    const int fd = ::open (path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0 && ::flock (fd, LOCK_EX | LOCK_NB) == 0)
        return fd;
    if (fd >= 0)
        ::close (fd);
    return -1;
}
} // namespace xserver

class OwnXServer
{
public:
    // Starts Xvfb at width x height on a free number of the pool (or of count numbers from first);
    // display() is empty when none started.
    OwnXServer (int width, int height, int first = xserver::firstPoolDisplay, int count = xserver::poolDisplays)
    {
        const auto screen = std::to_string (width) + "x" + std::to_string (height) + "x24";
        int failedStarts = 0;
        for (int i = 0; i < count && number < 0 && failedStarts < 6; ++i)
        {
            const int n = first + i;
            const int fd = xserver::claimPoolNumber (n);
            if (fd < 0)
                continue; // another test program's
            if (xserver::displayHeld (n))
            {
                ::close (fd); // someone else's server: never taken over
                continue;
            }
            if (xserver::lockPid (n) > 0) // the lock of a dead server: its socket is stale too
                ::unlink (xserver::socketOf (n).c_str());
            if (start (n, screen))
            {
                number = n;
                slotFd = fd;
            }
            else
            {
                ++failedStarts;
                ::close (fd);
            }
        }
        if (number < 0)
            std::fprintf (stderr, "no virtual display of this test program's own could start\n");
    }

    ~OwnXServer()
    {
        stopServer();
        if (slotFd >= 0)
            ::close (slotFd);
    }

    // ":n", or empty when no server started.
    std::string display() const { return number >= 0 ? ":" + std::to_string (number) : std::string(); }
    int displayNumber() const { return number; }
    pid_t serverPid() const { return pid; }

    // The server still runs and still owns its display.
    bool isOwnAndAlive() const { return number >= 0 && ownsDisplay (number); }

    OwnXServer (const OwnXServer&) = delete;
    OwnXServer& operator= (const OwnXServer&) = delete;

private:
    // Runs Xvfb on :n; true once its lock file names it and its socket answers. (Xvfb's -displayfd
    // would say when it is ready, but then it takes no lock file, and the lock is what tells other
    // programs that the number is taken.)
    bool start (int n, const std::string& screen)
    {
        const std::vector<std::string> args { "Xvfb", ":" + std::to_string (n), "-screen", "0", screen, "-nolisten", "tcp" };
        pid = spawnTiedChild (args);
        exited = false;
        if (pid < 0)
            return false;
        // A loaded machine gets half a minute.
        const int end = xserver::monotonicMs() + 30000;
        while (xserver::monotonicMs() < end)
        {
            if (ownsDisplay (n) && xserver::socketAnswers (xserver::socketOf (n), false))
                return true;
            if (exited)
                break;
            ::usleep (20000);
        }
        stopServer();
        return false;
    }

    // The server has not ended and the display's lock names it.
    bool ownsDisplay (int n) const
    {
        if (pid <= 0 || exited)
            return false;
        if (::waitpid (pid, nullptr, WNOHANG) == pid)
        {
            exited = true;
            return false;
        }
        return xserver::lockPid (n) == pid;
    }

    void stopServer()
    {
        if (pid > 0 && ! exited)
            endTiedChild (pid);
        pid = -1;
        exited = false;
    }

    mutable bool exited = false;
    pid_t pid = -1;
    int number = -1, slotFd = -1;
};
} // namespace vant::test

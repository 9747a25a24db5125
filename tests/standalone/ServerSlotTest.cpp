// The virtual screens' display numbers: one a live X server holds is skipped and left as it is; one
// whose server died (its lock names a dead pid, its socket no longer answers) is cleaned and taken;
// one where the server does not start is given up for the next.
#include "tests/common/XServer.h"
#include "tests/standalone/ProcessFixtures.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>

using namespace vant::test;

namespace
{
bool unused (int n)
{
    const int fd = xserver::claimPoolNumber (n);
    if (fd < 0)
        return false;
    ::close (fd);
    return ! xserver::displayHeld (n) && ! juce::File (xserver::lockFileOf (n)).exists()
           && ! juce::File (xserver::socketOf (n)).exists();
}

// The first of count consecutive pool numbers no test program holds and no server uses, from the top
// of the pool (programs take the lowest free ones), or -1.
int unusedPoolNumber (int count = 1)
{
    for (int n = xserver::firstPoolDisplay + xserver::poolDisplays - count; n >= xserver::firstPoolDisplay; --n)
    {
        bool all = true;
        for (int i = 0; i < count && all; ++i)
            all = unused (n + i);
        if (all)
            return n;
    }
    return -1;
}

bool waitFor (const std::function<bool()>& condition, int ms)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) ms;
    while (! condition() && juce::Time::getMillisecondCounter() < end)
        juce::Thread::sleep (20);
    return condition();
}
} // namespace

TEST (DisplaySlots, ADisplayALiveServerHoldsIsSkippedAndLeftAlone)
{
    const int n = unusedPoolNumber();
    ASSERT_GE (n, 0) << "no unused display number in the pool";
    // Another X server on it that took no lock of ours, as one a killed test program left running.
    ChildProgram squatter ({ "Xvfb", ":" + juce::String (n), "-screen", "0", "640x480x24", "-nolisten", "tcp" }, {});
    ASSERT_TRUE (waitFor ([&] { return xserver::socketAnswers (xserver::socketOf (n), false) && xserver::lockPid (n) > 0; }, 30000));
    const pid_t squatterPid = xserver::lockPid (n);

    {
        OwnXServer onlyThatNumber (640, 480, n, 1);
        EXPECT_TRUE (onlyThatNumber.display().empty()) << "a held display is never taken over";
    }
    VirtualScreen screen;
    ASSERT_TRUE (screen.waitUntilReady (0));
    EXPECT_NE (screen.display, ":" + juce::String (n));
    EXPECT_TRUE (squatter.isRunning());
    EXPECT_EQ (xserver::lockPid (n), squatterPid);
    EXPECT_TRUE (xserver::socketAnswers (xserver::socketOf (n), false)) << "its socket was left in place";

    // The screenshots read the fixture's own 1920 x 1080 screen, not the 640 x 480 one.
    const auto shot = screen.capture (juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("vant-slot-shot.png"));
    EXPECT_EQ (shot.getWidth(), 1920);
    EXPECT_EQ (shot.getHeight(), 1080);
}

TEST (DisplaySlots, ADeadServersLockAndSocketAreClearedAndTheNumberTaken)
{
    const int n = unusedPoolNumber();
    ASSERT_GE (n, 0) << "no unused display number in the pool";
    // What a server killed with SIGKILL leaves: its lock with its (now dead) pid and a socket file
    // nobody listens on.
    ChildProgram ended ({ "true" }, {});
    ASSERT_GE (ended.waitForExit (10000), 0);
    const pid_t dead = ended.processId();
    ASSERT_FALSE (processExists (dead));
    ASSERT_TRUE (juce::File (xserver::lockFileOf (n)).replaceWithText (juce::String (dead).paddedLeft (' ', 10) + "\n"));
    juce::File ("/tmp/.X11-unix").createDirectory();
    {
        const int fd = ::socket (AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE (fd, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        xserver::socketOf (n).copy (address.sun_path, sizeof (address.sun_path) - 1);
        ASSERT_EQ (::bind (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)), 0);
        ::close (fd); // bound, never listening: the file stays and answers nothing
    }
    ASSERT_FALSE (xserver::displayHeld (n));

    OwnXServer server (640, 480, n, 1);
    ASSERT_EQ (server.display(), ":" + std::to_string (n));
    EXPECT_TRUE (server.isOwnAndAlive());
    EXPECT_EQ (xserver::lockPid (n), server.serverPid());
    EXPECT_TRUE (xserver::socketAnswers (xserver::socketOf (n), false));
}

TEST (DisplaySlots, AFailedStartIsTriedAgainOnTheNextNumber)
{
    const int n = unusedPoolNumber (2);
    ASSERT_GE (n, 0) << "no two unused display numbers in the pool";
    // A directory where the display's socket would go: nothing holds the number, but Xvfb cannot
    // listen there and gives up.
    const juce::File blocker (xserver::socketOf (n));
    ASSERT_TRUE (blocker.createDirectory());
    ASSERT_FALSE (xserver::displayHeld (n));
    {
        OwnXServer server (640, 480, n, 2);
        EXPECT_EQ (server.display(), ":" + std::to_string (n + 1));
        EXPECT_TRUE (server.isOwnAndAlive());
    }
    EXPECT_TRUE (blocker.isDirectory()) << "only a dead server's socket is ever removed";
    blocker.deleteRecursively();
}

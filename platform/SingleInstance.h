#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

namespace vant::platform
{
// One running program per user data folder. The first program holds an exclusive lock on a file in
// the folder and listens on a local socket; a second start finds the lock taken, knocks on the socket
// and quits once the first has answered, and the first hears the knock on its message thread.
//
// The socket lives where only this user can reach it: $XDG_RUNTIME_DIR when that is a folder of this
// user's with no access for others, else a folder of our own, "vantoro-<uid>" (mode 0700), in the
// temporary folder (or /tmp when that path is too long for a socket). Its name comes from a hash of the
// data folder's path, so programs under other data folders are independent. A knock is answered (one
// byte) only when it comes from this user id (SO_PEERCRED), and the knocker accepts only an answer
// from a listener of its own user id.
//
// Threads: a listener thread owned by this object accepts knocks and posts onAnotherStarted to the
// message thread through a shared alive flag (the object clears it before the thread is joined, so a
// late post does nothing). Both descriptors are close-on-exec: a program started from here never
// inherits the lock.
class SingleInstance
{
public:
    ~SingleInstance();

    struct Claim
    {
        std::unique_ptr<SingleInstance> instance; // the lock is ours: this is the one program
        bool heldElsewhere = false;               // another program holds the lock: knock on it
        juce::String problem;                     // otherwise why the lock could not be had (for logs)
    };

    // Takes the folder's lock (creating the folder when needed).
    static Claim claim (const juce::File& folder, std::function<void()> onAnotherStarted);

    // Tells the running program that another start happened, retrying for up to timeoutMs while it is
    // still setting up its socket. True only when it answered.
    static bool knockOnRunningInstance (const juce::File& folder, int timeoutMs = 1000);

    // The socket's path for a data folder, empty when no private folder for it can be had. For tests.
    static std::string socketAddressFor (const juce::File& folder);

    int lockDescriptor() const { return lockFd; }
    int listenDescriptor() const { return listenFd; }

private:
    class Listener;
    SingleInstance() = default;

    int lockFd = -1, listenFd = -1;
    std::string socketPath;
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>> (true);
    std::unique_ptr<Listener> listener;
};
} // namespace vant::platform

#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

namespace vant::platform
{
// One running program per user data folder. The first program holds an exclusive lock on a file in
// the folder and listens on a local socket beside it; a second start finds the lock taken, knocks on
// the socket and quits, and the first hears the knock on its message thread.
//
// Threads: a listener thread owned by this object accepts knocks and posts onAnotherStarted to the
// message thread through a shared alive flag (the object clears it before the thread is joined, so a
// late post does nothing). Both descriptors are close-on-exec: a program started from here (an update's
// installer) never inherits the lock.
class SingleInstance
{
public:
    ~SingleInstance();

    // Takes the folder's lock (creating the folder when needed). Null when another program holds it or
    // the lock cannot be made; then knockOnRunningInstance tells the running one.
    static std::unique_ptr<SingleInstance> claim (const juce::File& folder, std::function<void()> onAnotherStarted);

    // Tells the running program that another start happened, retrying for up to timeoutMs while it is
    // still setting up its socket. False when no program answered.
    static bool knockOnRunningInstance (const juce::File& folder, int timeoutMs = 1000);

    // The socket address for a folder: a file beside the lock, or an abstract name made from a hash of
    // the folder's path when the path is too long for a socket address. For tests.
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

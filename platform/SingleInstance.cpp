#include "platform/SingleInstance.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace vant::platform
{
namespace
{
constexpr const char* lockName = ".instance.lock";
constexpr char answerByte = 'k';

juce::String lastError() { return juce::String (std::strerror (errno)); }

bool fitsSocketAddress (const std::string& path) { return ! path.empty() && path.size() < sizeof (sockaddr_un::sun_path); }

socklen_t makeAddress (const std::string& path, sockaddr_un& out)
{
    std::memset (&out, 0, sizeof (out));
    out.sun_family = AF_UNIX;
    std::memcpy (out.sun_path, path.data(), path.size());
    return (socklen_t) (offsetof (sockaddr_un, sun_path) + path.size() + 1);
}

int openSocket()
{
    return ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
}

// A folder that is this user's alone: a real folder (a link is not followed when `noLinks`), owned by
// this user id, with no access for group or others.
bool isPrivateFolder (const std::string& path, bool noLinks)
{
    struct stat info {};
    const int got = noLinks ? ::lstat (path.c_str(), &info) : ::stat (path.c_str(), &info);
    return got == 0 && S_ISDIR (info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

// Our folder "vantoro-<uid>" under a base folder (not created).
std::string ownFolderPath (const std::string& base)
{
    if (base.empty() || base[0] != '/')
        return {};
    return base + (base.back() == '/' ? "" : "/") + "vantoro-" + std::to_string ((unsigned long) ::geteuid());
}

// Makes our folder with mode 0700 where needed; false when it cannot be had privately (someone
// else's, a link, or a file by that name).
bool makeOwnFolder (const std::string& folder)
{
    if (::mkdir (folder.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat info {};
    if (::lstat (folder.c_str(), &info) == 0 && S_ISDIR (info.st_mode) && info.st_uid == ::geteuid())
        ::chmod (folder.c_str(), 0700); // ours already, perhaps made under a looser umask
    return isPrivateFolder (folder, true);
}

// The user id of the process at the other end of a connected socket, or -1.
long peerUserId (int fd)
{
    ucred credentials {};
    socklen_t length = sizeof (credentials);
    if (::getsockopt (fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 || length != sizeof (credentials))
        return -1;
    return (long) credentials.uid;
}
} // namespace

// Accepts knocks until asked to stop; each knock from this user is answered and posts the callback.
class SingleInstance::Listener : public juce::Thread
{
public:
    Listener (int socketFd, std::shared_ptr<std::atomic<bool>> aliveFlag, std::function<void()> callback)
        : juce::Thread ("Vant instance"), fd (socketFd), alive (std::move (aliveFlag)), onKnock (std::move (callback))
    {
    }

    void run() override
    {
        while (! threadShouldExit())
        {
            pollfd p { fd, POLLIN, 0 };
            if (::poll (&p, 1, 100) <= 0)
                continue;
            const int client = ::accept4 (fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            // Another user's knock is not one: it gets no answer and raises nothing.
            const bool ours = peerUserId (client) == (long) ::geteuid();
            if (ours)
                (void) ::send (client, &answerByte, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
            ::close (client); // the knock itself is the message; its command line is not read
            if (! ours)
                continue;
            juce::MessageManager::callAsync ([flag = alive, callback = onKnock]
                                             {
                                                 if (flag->load() && callback)
                                                     callback();
                                             });
        }
    }

private:
    int fd;
    std::shared_ptr<std::atomic<bool>> alive;
    std::function<void()> onKnock;
};

std::string SingleInstance::socketAddressFor (const juce::File& folder)
{
    const auto name = "vantoro-" + juce::String::toHexString (folder.getFullPathName().hashCode64()).toStdString() + ".sock";
    if (const char* runtime = std::getenv ("XDG_RUNTIME_DIR"); runtime != nullptr && runtime[0] == '/')
    {
        const std::string dir (runtime);
        const auto path = dir + (dir.back() == '/' ? "" : "/") + name;
        if (fitsSocketAddress (path) && isPrivateFolder (dir, false))
            return path;
    }
    const auto temp = juce::File::getSpecialLocation (juce::File::tempDirectory).getFullPathName().toStdString();
    for (const auto& base : { temp, std::string ("/tmp") })
    {
        // The length is checked before the folder is made, so a long temporary path leaves nothing.
        const auto folder = ownFolderPath (base);
        if (! folder.empty() && fitsSocketAddress (folder + "/" + name) && makeOwnFolder (folder))
            return folder + "/" + name;
    }
    return {};
}

SingleInstance::Claim SingleInstance::claim (const juce::File& folder, std::function<void()> onAnotherStarted)
{
    Claim result;
    const auto lockPath = folder.getChildFile (lockName).getFullPathName();
    if (! folder.createDirectory())
    {
        result.problem = "cannot create the data folder " + folder.getFullPathName();
        return result;
    }
    // Not following a link, and not waiting on a FIFO: the lock must be a plain file of ours.
    const int fd = ::open (lockPath.toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0600);
    if (fd < 0)
    {
        result.problem = "cannot open the lock file " + lockPath + " (" + lastError() + ")";
        return result;
    }
    struct stat info {};
    if (::fstat (fd, &info) != 0 || ! S_ISREG (info.st_mode))
    {
        ::close (fd);
        result.problem = "the lock file " + lockPath + " is not a regular file";
        return result;
    }
    if (::flock (fd, LOCK_EX | LOCK_NB) != 0)
    {
        const int error = errno;
        ::close (fd);
        if (error == EWOULDBLOCK)
            result.heldElsewhere = true;
        else
            result.problem = "cannot lock " + lockPath + " (" + juce::String (std::strerror (error)) + ")";
        return result;
    }

    std::unique_ptr<SingleInstance> instance (new SingleInstance());
    instance->lockFd = fd;
    // Holding the lock, a socket file left by a program that crashed is stale and may go.
    const auto address = socketAddressFor (folder);
    if (! address.empty())
    {
        ::unlink (address.c_str());
        sockaddr_un addr;
        const auto length = makeAddress (address, addr);
        instance->listenFd = openSocket();
        if (instance->listenFd >= 0
            && (::bind (instance->listenFd, (const sockaddr*) &addr, length) != 0 || ::listen (instance->listenFd, 4) != 0))
        {
            ::close (instance->listenFd);
            instance->listenFd = -1;
        }
        else if (instance->listenFd >= 0)
            instance->socketPath = address;
    }
    // Without a socket the lock still keeps this the only program; a second start just cannot raise it.
    if (instance->listenFd >= 0)
    {
        instance->listener = std::make_unique<Listener> (instance->listenFd, instance->alive, std::move (onAnotherStarted));
        instance->listener->startThread();
    }
    result.instance = std::move (instance);
    return result;
}

bool SingleInstance::knockOnRunningInstance (const juce::File& folder, int timeoutMs)
{
    const auto address = socketAddressFor (folder);
    if (address.empty())
        return false;
    sockaddr_un addr;
    const auto length = makeAddress (address, addr);
    const auto start = juce::Time::getMillisecondCounter();
    auto remaining = [&] { return timeoutMs - (int) (juce::Time::getMillisecondCounter() - start); };
    for (;;)
    {
        const int fd = openSocket();
        if (fd >= 0 && ::connect (fd, (const sockaddr*) &addr, length) == 0)
        {
            // Only a listener of this user id counts, and only once it has answered.
            bool answered = false;
            if (peerUserId (fd) == (long) ::geteuid())
            {
                pollfd p { fd, POLLIN, 0 };
                char byte = 0;
                answered = ::poll (&p, 1, juce::jmax (1, remaining())) == 1 && ::recv (fd, &byte, 1, 0) == 1
                           && byte == answerByte;
            }
            ::close (fd);
            return answered;
        }
        if (fd >= 0)
            ::close (fd);
        if (remaining() <= 0)
            return false;
        juce::Thread::sleep (50);
    }
}

SingleInstance::~SingleInstance()
{
    alive->store (false);
    if (listener != nullptr)
        listener->stopThread (2000);
    if (listenFd >= 0)
    {
        ::close (listenFd);
        if (! socketPath.empty())
            ::unlink (socketPath.c_str()); // still under the lock, so no newer program's socket
    }
    if (lockFd >= 0)
        ::close (lockFd); // closing the descriptor releases the lock
}
} // namespace vant::platform

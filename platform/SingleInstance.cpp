#include "platform/SingleInstance.h"

#include <cerrno>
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
constexpr const char* socketName = ".instance.sock";

// Fills a socket address; an address starting with '\0' is an abstract one (no file).
socklen_t makeAddress (const std::string& address, sockaddr_un& out)
{
    std::memset (&out, 0, sizeof (out));
    out.sun_family = AF_UNIX;
    std::memcpy (out.sun_path, address.data(), address.size());
    return (socklen_t) (offsetof (sockaddr_un, sun_path) + address.size() + (address[0] == '\0' ? 0 : 1));
}

int openSocket()
{
    return ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
}
} // namespace

// Accepts knocks until asked to stop; each knock posts the callback to the message thread.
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
            ::close (client); // the knock itself is the message; its command line is not read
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
    const auto path = folder.getChildFile (socketName).getFullPathName().toStdString();
    if (path.size() < sizeof (sockaddr_un::sun_path))
        return path;
    const auto hash = juce::String::toHexString (folder.getFullPathName().hashCode64());
    return std::string (1, '\0') + "vantoro-" + hash.toStdString();
}

std::unique_ptr<SingleInstance> SingleInstance::claim (const juce::File& folder, std::function<void()> onAnotherStarted)
{
    if (! folder.createDirectory())
        return nullptr;
    std::unique_ptr<SingleInstance> instance (new SingleInstance());
    const auto lockPath = folder.getChildFile (lockName).getFullPathName();
    instance->lockFd = ::open (lockPath.toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (instance->lockFd < 0 || ::flock (instance->lockFd, LOCK_EX | LOCK_NB) != 0)
        return nullptr;

    // Holding the lock, a socket file left by a program that crashed is stale and may go.
    const auto address = socketAddressFor (folder);
    if (address[0] != '\0')
        ::unlink (address.c_str());
    instance->socketPath = address;
    sockaddr_un addr;
    const auto length = makeAddress (address, addr);
    instance->listenFd = openSocket();
    if (instance->listenFd >= 0
        && (::bind (instance->listenFd, (const sockaddr*) &addr, length) != 0 || ::listen (instance->listenFd, 4) != 0))
    {
        ::close (instance->listenFd);
        instance->listenFd = -1;
    }
    // Without a socket the lock still keeps this the only program; a second start just cannot raise it.
    if (instance->listenFd >= 0)
    {
        instance->listener = std::make_unique<Listener> (instance->listenFd, instance->alive, std::move (onAnotherStarted));
        instance->listener->startThread();
    }
    return instance;
}

bool SingleInstance::knockOnRunningInstance (const juce::File& folder, int timeoutMs)
{
    sockaddr_un addr;
    const auto length = makeAddress (socketAddressFor (folder), addr);
    const auto start = juce::Time::getMillisecondCounter();
    for (;;)
    {
        const int fd = openSocket();
        if (fd >= 0)
        {
            const bool connected = ::connect (fd, (const sockaddr*) &addr, length) == 0;
            ::close (fd);
            if (connected)
                return true;
        }
        if ((int) (juce::Time::getMillisecondCounter() - start) >= timeoutMs)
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
        if (! socketPath.empty() && socketPath[0] != '\0')
            ::unlink (socketPath.c_str()); // still under the lock, so no newer program's socket
    }
    if (lockFd >= 0)
        ::close (lockFd); // closing the descriptor releases the lock
}
} // namespace vant::platform

#include "platform/SingleInstance.h"
#include "tests/common/MessageLoop.h"
#include "tests/common/UniqueTemp.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <linux/capability.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using vant::platform::SingleInstance;

namespace
{
using TempFolder = vant::test::ScopedTempFolder;

bool closeOnExec (int fd)
{
    return (::fcntl (fd, F_GETFD) & FD_CLOEXEC) != 0;
}

// Sets (or, with nullptr, removes) an environment variable for the life of the object.
struct ScopedVariable
{
    ScopedVariable (const char* variable, const char* value) : name (variable)
    {
        if (const char* old = std::getenv (variable))
            previous = old, hadOne = true;
        if (value != nullptr)
            ::setenv (variable, value, 1);
        else
            ::unsetenv (variable);
    }
    ~ScopedVariable()
    {
        if (hadOne)
            ::setenv (name, previous.c_str(), 1);
        else
            ::unsetenv (name);
    }
    const char* name;
    std::string previous;
    bool hadOne = false;
};

int modeOf (const std::string& path)
{
    struct stat info {};
    return ::lstat (path.c_str(), &info) == 0 ? (int) (info.st_mode & 07777) : -1;
}

std::string folderOf (const std::string& path) { return path.substr (0, path.rfind ('/')); }
} // namespace

TEST (SingleInstance, ASecondStartKnocksAndTheFirstHearsIt)
{
    TempFolder temp ("instance");
    int knocks = 0;
    auto first = SingleInstance::claim (temp.dir, [&] { ++knocks; });
    ASSERT_NE (first.instance, nullptr) << first.problem;
    EXPECT_TRUE (closeOnExec (first.instance->lockDescriptor()));
    EXPECT_TRUE (closeOnExec (first.instance->listenDescriptor()));

    // The lock is per open file, so a second claim in this process stands for a second program.
    const auto second = SingleInstance::claim (temp.dir, [] {});
    EXPECT_EQ (second.instance, nullptr);
    EXPECT_TRUE (second.heldElsewhere);
    EXPECT_TRUE (SingleInstance::knockOnRunningInstance (temp.dir, 1000));
    EXPECT_TRUE (vant::test::pumpUntil ([&] { return knocks == 1; }, 20000));

    // Once the first has gone, the next start is the first again and nothing answers a knock.
    first.instance.reset();
    EXPECT_FALSE (SingleInstance::knockOnRunningInstance (temp.dir, 200));
    EXPECT_NE (SingleInstance::claim (temp.dir, [] {}).instance, nullptr);
}

TEST (SingleInstance, FoldersAreIndependentAndStaleSocketsGo)
{
    TempFolder a ("instance-a"), b ("instance-b");
    auto first = SingleInstance::claim (a.dir, [] {});
    auto other = SingleInstance::claim (b.dir, [] {});
    EXPECT_NE (first.instance, nullptr);
    EXPECT_NE (other.instance, nullptr) << "another user's (another HOME's) program runs too";
    EXPECT_NE (SingleInstance::socketAddressFor (a.dir), SingleInstance::socketAddressFor (b.dir));
    other.instance.reset();

    // A socket file left behind by a crashed program does not stop the next start from listening.
    const auto stale = SingleInstance::socketAddressFor (b.dir);
    ASSERT_FALSE (stale.empty());
    juce::File (stale).replaceWithText ("left over");
    int knocks = 0;
    auto again = SingleInstance::claim (b.dir, [&] { ++knocks; });
    ASSERT_NE (again.instance, nullptr);
    EXPECT_TRUE (SingleInstance::knockOnRunningInstance (b.dir, 1000));
    EXPECT_TRUE (vant::test::pumpUntil ([&] { return knocks == 1; }, 20000));
}

// The socket is a file in a folder only this user may enter, never a name in the abstract namespace
// (which every local user can reach or take first), whatever the length of the data folder's path.
TEST (SingleInstance, TheSocketLivesWhereOnlyThisUserCanReachIt)
{
    TempFolder temp ("instance-where");
    auto deep = temp.dir;
    while (deep.getFullPathName().length() < 150)
        deep = deep.getChildFile ("a-rather-long-folder-name");

    const auto runtime = temp.dir.getChildFile ("runtime");
    ASSERT_TRUE (runtime.createDirectory());
    ::chmod (runtime.getFullPathName().toRawUTF8(), 0700);
    const auto open = temp.dir.getChildFile ("open");
    ASSERT_TRUE (open.createDirectory());
    ::chmod (open.getFullPathName().toRawUTF8(), 0755);

    struct Case
    {
        const char* what;
        juce::String runtimeDir; // empty: unset
        bool inRuntimeDir;
    };
    for (const auto& c : { Case { "a private runtime folder", runtime.getFullPathName(), true },
                           Case { "no runtime folder", {}, false },
                           Case { "a runtime folder others may enter", open.getFullPathName(), false },
                           Case { "a relative runtime folder", "run/user", false } })
    {
        SCOPED_TRACE (c.what);
        ScopedVariable variable ("XDG_RUNTIME_DIR", c.runtimeDir.isEmpty() ? nullptr : c.runtimeDir.toRawUTF8());
        const auto address = SingleInstance::socketAddressFor (deep);
        ASSERT_FALSE (address.empty());
        EXPECT_EQ (address[0], '/');
        EXPECT_LT (address.size(), sizeof (sockaddr_un::sun_path));
        if (c.inRuntimeDir)
            EXPECT_EQ (folderOf (address), runtime.getFullPathName().toStdString());
        else
            EXPECT_EQ (juce::File (folderOf (address)).getFileName(), "vantoro-" + juce::String ((int) ::geteuid()));
        EXPECT_EQ (modeOf (folderOf (address)), 0700);

        int knocks = 0;
        auto first = SingleInstance::claim (deep, [&] { ++knocks; });
        ASSERT_NE (first.instance, nullptr) << first.problem;
        EXPECT_TRUE (juce::File (address).exists()) << "the socket is a file: " << address;
        EXPECT_TRUE (SingleInstance::knockOnRunningInstance (deep, 1000));
        EXPECT_TRUE (vant::test::pumpUntil ([&] { return knocks == 1; }, 20000));
        first.instance.reset();
        EXPECT_FALSE (juce::File (address).exists()) << "the socket goes with the program";
    }
}

// Our own folder in the temporary folder is used only while it is a real folder of this user's: a
// link or a file planted by that name leaves the program without a socket rather than elsewhere.
TEST (SingleInstance, APlantedSocketFolderIsNotUsed)
{
    TempFolder temp ("instance-planted");
    const auto tmp = temp.dir.getChildFile ("tmp");
    ASSERT_TRUE (tmp.createDirectory());
    ScopedVariable runtime ("XDG_RUNTIME_DIR", nullptr);
    ScopedVariable tmpdir ("TMPDIR", tmp.getFullPathName().toRawUTF8());
    const auto own = tmp.getChildFile ("vantoro-" + juce::String ((int) ::geteuid()));
    ASSERT_EQ (::symlink (temp.dir.getFullPathName().toRawUTF8(), own.getFullPathName().toRawUTF8()), 0);

    const auto address = SingleInstance::socketAddressFor (temp.dir.getChildFile ("data"));
    EXPECT_NE (folderOf (address), own.getFullPathName().toStdString()) << "a link is never followed";
    EXPECT_TRUE (address.empty() || folderOf (address) == "/tmp/vantoro-" + std::to_string (::geteuid())) << address;
}

// Only another program holding the lock is "another copy": every other reason the lock cannot be had
// is a problem to tell, and the program runs.
TEST (SingleInstance, ALockThatCannotBeTakenIsNotAnotherCopy)
{
    TempFolder temp ("instance-problems");
    const auto plainFile = temp.dir.getChildFile ("a-file");
    plainFile.replaceWithText ("x");

    struct Case
    {
        const char* what;
        std::function<juce::File()> makeFolder;
    };
    const Case cases[] = {
        // Tests run as root, where a read-only folder cannot be made with chmod; a regular file where
        // the folder (or its parent) should be fails the same way.
        { "the data folder is a regular file", [&] { return plainFile; } },
        { "the data folder cannot be created", [&] { return plainFile.getChildFile ("Vantoro"); } },
        { "the lock is a folder", [&] {
              const auto folder = temp.dir.getChildFile ("lock-folder");
              folder.getChildFile (".instance.lock").createDirectory();
              return folder;
          } },
        { "the lock is a FIFO", [&] {
              const auto folder = temp.dir.getChildFile ("lock-fifo");
              folder.createDirectory();
              ::mkfifo (folder.getChildFile (".instance.lock").getFullPathName().toRawUTF8(), 0600);
              return folder;
          } },
        { "the lock is a link", [&] {
              const auto folder = temp.dir.getChildFile ("lock-link");
              folder.createDirectory();
              ::symlink (plainFile.getFullPathName().toRawUTF8(), folder.getChildFile (".instance.lock").getFullPathName().toRawUTF8());
              return folder;
          } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto folder = c.makeFolder();
        const auto claim = SingleInstance::claim (folder, [] {});
        EXPECT_EQ (claim.instance, nullptr);
        EXPECT_FALSE (claim.heldElsewhere);
        EXPECT_TRUE (claim.problem.isNotEmpty());
        EXPECT_FALSE (SingleInstance::knockOnRunningInstance (folder, 100));
    }
    EXPECT_EQ (plainFile.loadFileAsString(), "x") << "nothing written through the link";
}

TEST (SingleInstance, AKnockAfterTheFirstIsGoneDoesNothing)
{
    TempFolder temp ("instance-late");
    int knocks = 0;
    {
        auto first = SingleInstance::claim (temp.dir, [&] { ++knocks; });
        ASSERT_TRUE (SingleInstance::knockOnRunningInstance (temp.dir, 1000));
        juce::Thread::sleep (300); // the listener has posted, the message loop has not run it yet
    }
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    EXPECT_EQ (knocks, 0);
}

namespace
{
// In a child process: becomes user and group 65534, tries the socket as that user (bit 0 of the exit
// code: it could be reached), then again with the right to pass any folder's permissions (as an
// account that could reach it would) and waits for an answer (bit 1: it was answered). 90 and up: the
// child could not set itself up.
[[noreturn]] void knockAsAnotherUser (const std::string& address)
{
    constexpr uid_t nobody = 65534;
    if (::prctl (PR_SET_KEEPCAPS, 1, 0, 0, 0) != 0 || ::setgroups (0, nullptr) != 0
        || ::setresgid (nobody, nobody, nobody) != 0 || ::setresuid (nobody, nobody, nobody) != 0)
        ::_exit (90);
    sockaddr_un addr {};
    addr.sun_family = AF_UNIX;
    std::memcpy (addr.sun_path, address.c_str(), address.size() + 1);
    auto knock = [&addr] (bool waitForAnswer) {
        const int fd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0 || ::connect (fd, (const sockaddr*) &addr, sizeof (addr)) != 0)
            return -1;
        int answered = 0;
        if (waitForAnswer)
        {
            pollfd p { fd, POLLIN, 0 };
            char byte = 0;
            answered = ::poll (&p, 1, 1000) == 1 && ::recv (fd, &byte, 1, 0) == 1 ? 1 : 0;
        }
        ::close (fd);
        return answered;
    };
    int result = knock (false) >= 0 ? 1 : 0;

    __user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
    __user_cap_data_struct data[2] {};
    if (::syscall (SYS_capget, &header, data) != 0)
        ::_exit (91);
    data[0].effective |= (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
    if (::syscall (SYS_capset, &header, data) != 0)
        ::_exit (91);
    const int answered = knock (true);
    if (answered < 0)
        ::_exit (92);
    ::_exit (result | (answered << 1));
}
} // namespace

TEST (SingleInstance, AnotherUserCanNeitherReachNorRaiseIt)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "knocking as another user needs root (the test drops to user 65534 in a child)";
    TempFolder temp ("instance-other-user");
    int knocks = 0;
    auto first = SingleInstance::claim (temp.dir, [&] { ++knocks; });
    ASSERT_NE (first.instance, nullptr) << first.problem;
    const auto address = SingleInstance::socketAddressFor (temp.dir);

    const pid_t child = ::fork();
    if (child == 0)
        knockAsAnotherUser (address);
    int status = 0;
    ASSERT_EQ (::waitpid (child, &status, 0), child);
    ASSERT_TRUE (WIFEXITED (status));
    const int code = WEXITSTATUS (status);
    if (code >= 90)
        GTEST_SKIP() << "the child could not act as another user with the needed capabilities (exit " << code << ")";
    EXPECT_EQ (code & 1, 0) << "another user reached the socket";
    EXPECT_EQ (code & 2, 0) << "another user's knock was answered";
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
    EXPECT_EQ (knocks, 0) << "another user's knock raised the window";

    // This user's knock still does.
    EXPECT_TRUE (SingleInstance::knockOnRunningInstance (temp.dir, 1000));
    EXPECT_TRUE (vant::test::pumpUntil ([&] { return knocks == 1; }, 20000));
}

#include "platform/SingleInstance.h"
#include "tests/common/MessageLoop.h"
#include "tests/common/UniqueTemp.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>

using vant::platform::SingleInstance;

namespace
{
using TempFolder = vant::test::ScopedTempFolder;

bool closeOnExec (int fd)
{
    return (::fcntl (fd, F_GETFD) & FD_CLOEXEC) != 0;
}

} // namespace

TEST (SingleInstance, ASecondStartKnocksAndTheFirstHearsIt)
{
    TempFolder temp ("instance");
    int knocks = 0;
    auto first = SingleInstance::claim (temp.dir, [&] { ++knocks; });
    ASSERT_NE (first, nullptr);
    EXPECT_TRUE (closeOnExec (first->lockDescriptor()));
    EXPECT_TRUE (closeOnExec (first->listenDescriptor()));

    // The lock is per open file, so a second claim in this process stands for a second program.
    EXPECT_EQ (SingleInstance::claim (temp.dir, [] {}), nullptr);
    EXPECT_TRUE (SingleInstance::knockOnRunningInstance (temp.dir, 1000));
    EXPECT_TRUE (vant::test::pumpUntil ([&] { return knocks == 1; }, 20000));

    // Once the first has gone, the next start is the first again and nothing answers a knock.
    first.reset();
    EXPECT_FALSE (SingleInstance::knockOnRunningInstance (temp.dir, 200));
    auto next = SingleInstance::claim (temp.dir, [] {});
    EXPECT_NE (next, nullptr);
}

TEST (SingleInstance, FoldersAreIndependentAndStaleSocketsGo)
{
    TempFolder a ("instance-a"), b ("instance-b");
    auto first = SingleInstance::claim (a.dir, [] {});
    auto other = SingleInstance::claim (b.dir, [] {});
    EXPECT_NE (first, nullptr);
    EXPECT_NE (other, nullptr) << "another user's (another HOME's) program runs too";
    other.reset();

    // A socket file left behind by a crashed program does not stop the next start from listening.
    const auto stale = SingleInstance::socketAddressFor (b.dir);
    ASSERT_NE (stale[0], '\0');
    juce::File (stale).replaceWithText ("left over");
    int knocks = 0;
    auto again = SingleInstance::claim (b.dir, [&] { ++knocks; });
    ASSERT_NE (again, nullptr);
    EXPECT_TRUE (SingleInstance::knockOnRunningInstance (b.dir, 1000));
    EXPECT_TRUE (vant::test::pumpUntil ([&] { return knocks == 1; }, 20000));
}

TEST (SingleInstance, LongFolderPathsUseAnAbstractSocketName)
{
    TempFolder temp ("instance-long");
    auto deep = temp.dir;
    while (deep.getFullPathName().length() < 150)
        deep = deep.getChildFile ("a-rather-long-folder-name");
    const auto address = SingleInstance::socketAddressFor (deep);
    EXPECT_EQ (address[0], '\0');
    EXPECT_LT (address.size(), sizeof (sockaddr_un::sun_path));

    int knocks = 0;
    auto first = SingleInstance::claim (deep, [&] { ++knocks; });
    ASSERT_NE (first, nullptr);
    EXPECT_TRUE (SingleInstance::knockOnRunningInstance (deep, 1000));
    EXPECT_TRUE (vant::test::pumpUntil ([&] { return knocks == 1; }, 20000));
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

// Reading a file from outside: only a regular file, at most up to its cap, and never a wait on a FIFO
// or a device, whatever lies under the name.
#include "platform/OutsideFile.h"
#include "tests/common/HostileFiles.h"
#include "tests/common/UniqueTemp.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>

using vant::platform::OutsideFileStatus;
using vant::test::Hostile;

using vant::test::withDeadline;

// Fills one folder with each kind of path, then runs a table of expected results through both
// readOutsideFile and openOutsideFile, so the two must report the same status for the same path
// and cap. The second test stays with the stream and checks that growth of the file after opening
// does not show through it.
TEST (OutsideFile, OnlyARegularFileWithinItsCapIsRead)
{
    vant::test::ScopedTempFolder temp ("outside-file");
    const auto folder = temp.dir;
    constexpr std::size_t cap = 1000;

    const auto exact = folder.getChildFile ("exact.txt");
    // One "x" is one byte on disk, so this file holds exactly 1000 bytes and over.txt 1001:
    // together they pin the cap as inclusive.
    exact.replaceWithText (juce::String::repeatedString ("x", (int) cap));
    const auto over = folder.getChildFile ("over.txt");
    over.replaceWithText (juce::String::repeatedString ("x", (int) cap + 1));
    const auto empty = folder.getChildFile ("empty.txt");
    empty.create();
    // The link itself exists but its target is never created, and the table expects missing for
    // it, not notRegular.
    const auto dangling = folder.getChildFile ("dangling.txt");
    ::symlink (folder.getChildFile ("nothing").getFullPathName().toRawUTF8(), dangling.getFullPathName().toRawUTF8());
    const auto linked = folder.getChildFile ("linked.txt");
    ::symlink (exact.getFullPathName().toRawUTF8(), linked.getFullPathName().toRawUTF8());
    const auto socket = folder.getChildFile ("socket");
    const int listener = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::strncpy (address.sun_path, socket.getFullPathName().toRawUTF8(), sizeof (address.sun_path) - 1);
    // It is bind that creates the socket file in the folder; no listen is needed, as only the
    // file's type matters here.
    ASSERT_EQ (::bind (listener, (const sockaddr*) &address, sizeof (address)), 0);

    struct Case
    {
        juce::File file;
        OutsideFileStatus status;
        std::size_t bytes;
        // Kept apart from the status because a file can be regular and still be refused, as
        // over.txt is.
        bool regular;
    };
    std::vector<Case> cases = {
        { exact, OutsideFileStatus::ok, cap, true },
        { linked, OutsideFileStatus::ok, cap, true }, // a link to a regular file is that file
        { empty, OutsideFileStatus::ok, 0, true },
        { over, OutsideFileStatus::tooLarge, 0, true },
        { folder.getChildFile ("missing.txt"), OutsideFileStatus::missing, 0, false },
        { dangling, OutsideFileStatus::missing, 0, false },
        { socket, OutsideFileStatus::notRegular, 0, false },
    };
    for (auto kind : vant::test::everyHostileKind)
    {
        const auto file = folder.getChildFile (juce::String ("hostile-") + juce::String ((int) kind));
        ASSERT_TRUE (vant::test::makeHostile (file, kind)) << vant::test::hostileName (kind);
        // The sparse file is the one hostile kind that counts as regular, so it must fail on its
        // size; the others must fail on their type.
        const bool sparse = kind == Hostile::hugeSparse;
        cases.push_back ({ file, sparse ? OutsideFileStatus::tooLarge : OutsideFileStatus::notRegular, 0, sparse });
    }

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file.getFileName());
        // Starts with 9 bytes so the size check also proves that old content is dropped on
        // failure: for a missing file it must go from 9 to 0.
        juce::MemoryBlock bytes ("left over", 9);
        const auto status = withDeadline ([&] { return vant::platform::readOutsideFile (c.file, cap, bytes); }, c.file);
        EXPECT_EQ (status, c.status) << vant::platform::describe (status);
        EXPECT_EQ (bytes.getSize(), c.bytes);
        EXPECT_EQ (vant::platform::isRegularFile (c.file), c.regular);

        OutsideFileStatus streamStatus {};
        auto stream = withDeadline ([&] { return vant::platform::openOutsideFile (c.file, (juce::int64) cap, &streamStatus); }, c.file);
        EXPECT_EQ (streamStatus, c.status);
        // The empty file is ok too, so it must give a stream of no bytes, not a null one.
        EXPECT_EQ (stream != nullptr, c.status == OutsideFileStatus::ok);
    }
    ::close (listener);
}

// The stream ends at the size the file had when it was checked, and seeks within it.
TEST (OutsideFile, TheStreamKeepsToTheCheckedSize)
{
    vant::test::ScopedTempFolder temp ("outside-stream");
    const auto file = temp.dir.getChildFile ("growing.bin");
    file.replaceWithText ("0123456789");
    auto stream = vant::platform::openOutsideFile (file, 10);
    ASSERT_NE (stream, nullptr);
    // The file now holds 44 bytes, yet the stream must still report 10 and fill only 10 of the 64
    // asked for.
    file.appendText ("more bytes written after the check");
    EXPECT_EQ (stream->getTotalLength(), 10);
    char buffer[64] = {};
    EXPECT_EQ (stream->read (buffer, (int) sizeof (buffer)), 10);
    EXPECT_EQ (juce::String (buffer, 10), "0123456789");
    EXPECT_TRUE (stream->isExhausted());
    EXPECT_EQ (stream->read (buffer, 4), 0);
    // Seeking back must work even after the end was reached: three bytes from position 4 are
    // "456", leaving the position at 7.
    EXPECT_TRUE (stream->setPosition (4));
    EXPECT_EQ (stream->read (buffer, 3), 3);
    EXPECT_EQ (juce::String (buffer, 3), "456");
    EXPECT_EQ (stream->getPosition(), 7);
}

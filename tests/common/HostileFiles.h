#pragma once

// What a hostile (or unlucky) data folder can hold where a program expects one of its files: a FIFO
// (opening it waits for a writer, reading waits for data), a link to /dev/zero (reading never ends),
// a folder, and a huge sparse file (1.5 GB that take no disk). Tests put each under every name the
// program reads.
#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

namespace vant::test
{
enum class Hostile
{
    fifo,
    zeroLink,
    folder,
    hugeSparse
};

inline constexpr Hostile everyHostileKind[] = { Hostile::fifo, Hostile::zeroLink, Hostile::folder, Hostile::hugeSparse };

inline const char* hostileName (Hostile kind)
{
    switch (kind)
    {
        case Hostile::fifo: return "a FIFO";
        case Hostile::zeroLink: return "a link to /dev/zero";
        case Hostile::folder: return "a folder";
        case Hostile::hugeSparse: return "a 1.5 GB sparse file";
    }
    return "";
}

// Replaces whatever is at the path (its parent folder is made) with the hostile kind; true when made.
inline bool makeHostile (const juce::File& file, Hostile kind)
{
    file.getParentDirectory().createDirectory();
    file.deleteRecursively();
    const auto path = file.getFullPathName().toRawUTF8();
    switch (kind)
    {
        case Hostile::fifo: return ::mkfifo (path, 0600) == 0;
        case Hostile::zeroLink: return ::symlink ("/dev/zero", path) == 0;
        case Hostile::folder: return file.createDirectory().wasOk();
        case Hostile::hugeSparse:
        {
            const int fd = ::open (path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            const bool sized = fd >= 0 && ::ftruncate (fd, (off_t) 1536 << 20) == 0;
            if (fd >= 0)
                ::close (fd);
            return sized;
        }
    }
    return false;
}

// Runs a read of the file with a deadline of seconds. A read stuck on a FIFO is released (a writer
// opens and closes it), so the test fails instead of hanging.
template <typename Read>
auto withDeadline (Read read, const juce::File& file)
{
    auto result = std::async (std::launch::async, read);
    if (result.wait_for (std::chrono::seconds (5)) != std::future_status::ready)
    {
        ADD_FAILURE() << "the read of " << file.getFullPathName() << " blocked";
        const int fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0)
            ::close (fd);
    }
    return result.get();
}
} // namespace vant::test

#include "platform/OutsideFile.h"

#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace vant::platform
{
namespace
{
// The descriptor of a regular file of at most maxBytes, or -1 with the reason. O_NONBLOCK makes the
// open of a FIFO return at once instead of waiting for a writer; fstat then looks at what was opened.
int openRegular (const juce::File& file, juce::int64 maxBytes, OutsideFileStatus& status, juce::int64& size)
{
    const auto path = file.getFullPathName();
    if (path.isEmpty())
    {
        status = OutsideFileStatus::missing;
        return -1;
    }
    const int fd = ::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
    {
        // A socket file cannot be opened at all (ENXIO); everything else is taken as absent.
        status = errno == ENXIO ? OutsideFileStatus::notRegular : OutsideFileStatus::missing;
        return -1;
    }
    struct stat info {};
    if (::fstat (fd, &info) != 0)
        status = OutsideFileStatus::unreadable;
    else if (! S_ISREG (info.st_mode))
        status = OutsideFileStatus::notRegular;
    else if ((juce::int64) info.st_size > maxBytes)
        status = OutsideFileStatus::tooLarge;
    else
    {
        status = OutsideFileStatus::ok;
        size = (juce::int64) info.st_size;
        return fd;
    }
    ::close (fd);
    return -1;
}

// Reads up to n bytes, retrying after signals; the count read, or -1 on an error.
juce::int64 readSome (int fd, void* dest, std::size_t n)
{
    for (;;)
    {
        const auto got = ::read (fd, dest, n);
        if (got >= 0 || errno != EINTR)
            return (juce::int64) got;
    }
}

// A stream over an open descriptor, ending at the size the file had when it was checked, so a file
// that grows while it is read still gives no more than its cap.
class DescriptorStream final : public juce::InputStream
{
public:
    DescriptorStream (int descriptor, juce::int64 size) : fd (descriptor), length (size) {}
    ~DescriptorStream() override { ::close (fd); }

    juce::int64 getTotalLength() override { return length; }
    bool isExhausted() override { return failed || position >= length; }
    juce::int64 getPosition() override { return position; }

    int read (void* dest, int bytes) override
    {
        const auto want = juce::jmin ((juce::int64) juce::jmax (0, bytes), length - position);
        juce::int64 done = 0;
        while (done < want && ! failed)
        {
            const auto got = readSome (fd, static_cast<char*> (dest) + done, (std::size_t) (want - done));
            if (got <= 0)
            {
                failed = got < 0;
                break;
            }
            done += got;
        }
        position += done;
        return (int) done;
    }

    bool setPosition (juce::int64 newPosition) override
    {
        newPosition = juce::jlimit ((juce::int64) 0, length, newPosition);
        if (::lseek (fd, (off_t) newPosition, SEEK_SET) < 0)
            return false;
        position = newPosition;
        return true;
    }

private:
    const int fd;
    const juce::int64 length;
    juce::int64 position = 0;
    bool failed = false;
};
} // namespace

juce::String describe (OutsideFileStatus status)
{
    switch (status)
    {
        case OutsideFileStatus::ok: return {};
        case OutsideFileStatus::missing: return "no such file";
        case OutsideFileStatus::notRegular: return "not a regular file";
        case OutsideFileStatus::tooLarge: return "larger than its cap";
        case OutsideFileStatus::unreadable: return "cannot be read";
    }
    return {};
}

OutsideFileStatus readOutsideFile (const juce::File& file, std::size_t maxBytes, juce::MemoryBlock& bytes)
{
    bytes.reset();
    auto status = OutsideFileStatus::missing;
    juce::int64 size = 0;
    const auto cap = (juce::int64) juce::jmin<std::size_t> (maxBytes, (std::size_t) std::numeric_limits<int>::max());
    const int fd = openRegular (file, cap, status, size);
    if (fd < 0)
        return status;

    // One byte more than the cap is asked for, so a file that grew since fstat is still refused.
    juce::MemoryBlock data ((size_t) size + 1);
    juce::int64 total = 0;
    for (;;)
    {
        if (total == (juce::int64) data.getSize())
            data.setSize ((size_t) juce::jmin (cap + 1, total * 2 + 4096));
        const auto got = readSome (fd, static_cast<char*> (data.getData()) + total, data.getSize() - (size_t) total);
        if (got < 0)
        {
            status = OutsideFileStatus::unreadable;
            break;
        }
        if (got == 0)
            break;
        total += got;
        if (total > cap)
        {
            status = OutsideFileStatus::tooLarge;
            break;
        }
    }
    ::close (fd);
    if (status != OutsideFileStatus::ok)
        return status;
    data.setSize ((size_t) total);
    bytes.swapWith (data);
    return OutsideFileStatus::ok;
}

bool isRegularFile (const juce::File& file)
{
    const auto path = file.getFullPathName();
    struct stat info {};
    return path.isNotEmpty() && ::stat (path.toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
}

std::unique_ptr<juce::InputStream> openOutsideFile (const juce::File& file, juce::int64 maxBytes, OutsideFileStatus* status)
{
    auto why = OutsideFileStatus::missing;
    juce::int64 size = 0;
    const int fd = openRegular (file, maxBytes, why, size);
    if (status != nullptr)
        *status = why;
    if (fd < 0)
        return nullptr;
    return std::make_unique<DescriptorStream> (fd, size);
}
} // namespace vant::platform

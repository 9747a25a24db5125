#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

// Reading files that come from outside the program (the data folder, the tones, the art folder, frame
// pictures). A name there may be a FIFO, a device, a link to /dev/zero, a folder or a huge sparse
// file: opening or reading such a thing the ordinary way can block for ever or never end. Here a file
// is opened without blocking (O_NONBLOCK), checked with fstat on the open descriptor (so it cannot be
// swapped between the check and the read), and read only when it is a regular file, at most up to
// the caller's cap.
namespace vant::platform
{
enum class OutsideFileStatus
{
    ok,
    missing,    // nothing by that name (or no permission to open it)
    notRegular, // a folder, FIFO, socket or device (links are followed first)
    tooLarge,   // more bytes than the cap
    unreadable  // a read failed
};

// A short English text for logs and tests ("not a regular file", ...); empty for ok.
juce::String describe (OutsideFileStatus status);

// Reads the whole file into bytes when it is a regular file of at most maxBytes. On any other
// outcome bytes is left empty.
OutsideFileStatus readOutsideFile (const juce::File& file, std::size_t maxBytes, juce::MemoryBlock& bytes);

// True when the name leads (through links) to a regular file. For listings and existence checks;
// a reader still goes through readOutsideFile or openOutsideFile.
bool isRegularFile (const juce::File& file);

// A stream over the file when it is a regular file of at most maxBytes; null otherwise (status says
// why when asked). The stream owns its descriptor; it may be read on any one thread at a time.
std::unique_ptr<juce::InputStream> openOutsideFile (const juce::File& file, juce::int64 maxBytes,
                                                    OutsideFileStatus* status = nullptr);
} // namespace vant::platform

#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

namespace ZB
{
// A lock-free single-producer, single-consumer ring of audio frames with a fixed number of channels.
// A push takes a whole block for every channel or nothing, so the streams stored in it never drift
// apart. It never allocates after construction and never waits.
//
// Hand-off: the audio thread writes (push); the tape writer thread reads (read), and the message thread
// reads the rest once the writer thread has let go of it. The owner (the take session, message thread)
// builds it before the audio thread sees it and frees it after both sides have let go.
class TakeFifo
{
public:
    TakeFifo (int numChannels, int capacityFrames);

    // Copies n frames (channels[c][0..n)) in when there is room for all of them; false otherwise.
    bool push (const float* const* channels, int n) noexcept;

    // Copies up to maxFrames of the oldest frames into dest[c] and removes them; returns the count.
    int read (float* const* dest, int maxFrames) noexcept;

    int available() const noexcept; // frames waiting to be read
    int capacity() const noexcept { return frames; }
    int channels() const noexcept { return numChannels; }

private:
    const int numChannels;
    const int frames;
    std::vector<float> storage; // numChannels blocks of frames samples
    std::atomic<std::int64_t> written { 0 }; // frames pushed since construction
    std::atomic<std::int64_t> consumed { 0 }; // frames read since construction

    float* channel (int c) noexcept { return storage.data() + (std::size_t) c * (std::size_t) frames; }
};
} // namespace ZB

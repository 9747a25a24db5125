/*
 * Moves audio through a ring addressed by two running 64-bit frame counts. push copies samples in
 * and then publishes written; read copies them out and then publishes consumed, so neither side
 * sees a slot before the other has finished with it. The counts keep growing, and their remainder
 * by the ring size picks the slot.
 */
#include "core/TakeFifo.h"

#include <algorithm>
#include <cstring>

ZB::TakeFifo::TakeFifo (int channelCount, int capacityFrames)
    : numChannels (std::max (1, channelCount)),
      frames (std::max (1, capacityFrames)),
      storage ((std::size_t) numChannels * (std::size_t) frames, 0.0f)
{
}

bool ZB::TakeFifo::push (const float* const* source, int n) noexcept
{
    if (n <= 0)
        return true;

    const auto w = written.load (std::memory_order_relaxed);
    const auto r = consumed.load (std::memory_order_acquire);

    // With 10 frames, w = 14 and r = 7, 3 are free, so n = 4 is refused before anything is copied.
    if ((std::int64_t) frames - (w - r) < (std::int64_t) n)
        return false;

    const auto start = (int) (w % frames);
    // Starting at slot 8 of 10, a block of 5 puts 2 frames at the end and 3 at the front.
    const auto first = std::min (n, frames - start);

    for (int c = 0; c < numChannels; ++c)
    {
        auto* dest = channel (c);
        std::memcpy (dest + start, source[c], sizeof (float) * (std::size_t) first);

        if (first < n)
            std::memcpy (dest, source[c] + first, sizeof (float) * (std::size_t) (n - first));
    }

    written.store (w + n, std::memory_order_release);
    return true;
}

int ZB::TakeFifo::read (float* const* dest, int maxFrames) noexcept
{
    const auto r = consumed.load (std::memory_order_relaxed);
    const auto w = written.load (std::memory_order_acquire);
    const auto n = (int) std::min<std::int64_t> (w - r, std::max (0, maxFrames));

    if (n <= 0)
        return 0;

    const auto start = (int) (r % frames);
    const auto first = std::min (n, frames - start);

    for (int c = 0; c < numChannels; ++c)
    {
        const auto* src = channel (c);
        std::memcpy (dest[c], src + start, sizeof (float) * (std::size_t) first);

        if (first < n)
            std::memcpy (dest[c] + first, src, sizeof (float) * (std::size_t) (n - first));
    }

    consumed.store (r + n, std::memory_order_release);
    return n;
}

int ZB::TakeFifo::available() const noexcept
{
    return (int) (written.load (std::memory_order_acquire) - consumed.load (std::memory_order_acquire));
}

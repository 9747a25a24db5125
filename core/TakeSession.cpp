#include "core/TakeSession.h"

#include <algorithm>

ZB::TakeSession::TakeSession (double sampleRate, const juce::File& guitar, const juce::File& song, const juce::File& di)
    : fifo (streamCount, std::max (1, (int) (sampleRate * 3.0))), // three seconds absorb disk stalls
      scratch ((std::size_t) streamCount * (std::size_t) chunk, 0.0f)
{
    guitarFile = TakeWavFile::create (guitar, 2, sampleRate);
    songFile = TakeWavFile::create (song, 2, sampleRate);
    diFile = TakeWavFile::create (di, 1, sampleRate);
    opened = guitarFile != nullptr && songFile != nullptr && diFile != nullptr;

    if (! opened)
    {
        guitarFile.reset();
        songFile.reset();
        diFile.reset();
    }
}

ZB::TakeSession::~TakeSession() = default;

int ZB::TakeSession::drain (int maxFrames)
{
    float* ch[streamCount];

    for (int c = 0; c < streamCount; ++c)
        ch[c] = scratch.data() + (std::size_t) c * (std::size_t) chunk;

    const auto n = fifo.read (ch, std::min (chunk, maxFrames));

    if (n > 0 && opened && ! writeFailed.load())
    {
        const float* guitar[] = { ch[guitarLeft], ch[guitarRight] };
        const float* song[] = { ch[songLeft], ch[songRight] };
        const float* di[] = { ch[dry] };

        // A failed write leaves a short file; the rest of the take is read and dropped so the ring
        // never fills, and finish() reports the loss.
        const bool ok = guitarFile->write (guitar, n) & songFile->write (song, n) & diFile->write (di, n);

        if (! ok)
            writeFailed = true;
    }

    return n;
}

int ZB::TakeSession::useTimeSlice()
{
    // The audio thread never wakes this thread (that would take a lock), so it polls: drain what is
    // there, come back at once while more waits, else in 10 ms.
    for (int i = 0; i < 16 && fifo.available() > 0; ++i)
        drain (chunk);

    return fifo.available() > 0 ? 0 : 10;
}

bool ZB::TakeSession::finish()
{
    while (drain (chunk) > 0)
    {
    }

    if (! opened)
        return false;

    // Close all three even when one fails.
    const bool closed = guitarFile->close() & songFile->close() & diFile->close();
    return closed && ! writeFailed.load();
}

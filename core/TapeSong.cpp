/*
 * Turns a sound file into a two-channel song held in memory, and later frees replaced songs away
 * from the audio thread. decodeSong checks the header's length and rate, then the memory budget,
 * and only then allocates, reads in chunks, resamples if needed and computes the overview.
 * RetiredSongs takes over songs that were swapped out: retire queues them from whichever thread
 * swaps, and a repeating timer sweeps until the list is empty. One lock guards both the list and
 * the flag that says a sweep is due.
 */
#include "core/TapeSong.h"

#include "engine/SoundFileReader.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>

namespace ZB::Tape
{
void computeOverview (Song& song)
{
    const std::int64_t n = song.numSamples();
    song.overview.assign ((size_t) Song::overviewSize, 0.0f);
    const int channels = song.samples.getNumChannels();
    for (int i = 0; i < Song::overviewSize; ++i)
    {
        // Neighbouring ranges share their border, so none overlap or leave gaps and the last ends
        // at n: with 1000 samples the first two are 0 to 1 and 1 to 3. The product needs 64 bits
        // for long songs. Below 600 samples some ranges are empty and keep a peak of 0.
        const std::int64_t start = (std::int64_t) i * n / Song::overviewSize;
        const std::int64_t end = (std::int64_t) (i + 1) * n / Song::overviewSize;
        float peak = 0.0f;
        for (int c = 0; c < channels; ++c)
        {
            const float* x = song.samples.getReadPointer (c);
            for (std::int64_t k = start; k < end; k += 4)
                peak = std::max (peak, std::abs (x[k]));
        }
        song.overview[(size_t) i] = peak;
    }
}

std::uint64_t availablePhysicalMemory()
{
    // Each line is read as key, number and unit, the number being in kilobytes. If the file cannot
    // be opened, the loop never runs and the installed size is used.
    std::ifstream meminfo ("/proc/meminfo");
    std::string key;
    std::uint64_t value = 0;
    std::string unit;
    while (meminfo >> key >> value >> unit)
        if (key == "MemAvailable:")
            return value * 1024u;
    // No figure from the kernel: fall back to the installed size.
    return (std::uint64_t) juce::SystemStats::getMemorySizeInMegabytes() * 1024u * 1024u;
}

std::uint64_t decodeMemoryNeeded (std::int64_t count, double rate, double target) noexcept
{
    // Two channels of floats, plus the converted copy that exists beside it for a moment.
    std::uint64_t bytes = (std::uint64_t) std::max<std::int64_t> (count, 0) * 2u * sizeof (float);
    // Same 1 Hz tolerance as in decodeSong, so the second copy is counted when one will be made.
    // For 44100 samples going from 44100 to 48000 Hz this gives 352800 + 384000 = 736800 bytes.
    if (rate > 0 && target > 0 && std::abs (rate - target) > 1.0)
        bytes += (std::uint64_t) std::ceil ((double) count * target / rate) * 2u * sizeof (float);
    return bytes;
}

SongPtr decodeSong (const juce::String& path, double targetRate, juce::String& message)
{
    return decodeSong (path, targetRate, message, availablePhysicalMemory());
}

SongPtr decodeSong (const juce::String& path, double targetRate, juce::String& message,
                    std::uint64_t memoryAvailable)
{
    message.clear();
    const juce::File file (path);

    // libsndfile parses the header; the length it gives is checked before any sample buffer exists.
    const auto reader = vant::openSongReader (file);
    if (reader == nullptr)
    {
        message = "Could not read " + file.getFileName() + ".";
        return nullptr;
    }

    const std::int64_t count = reader->lengthInSamples;
    const double rate = reader->sampleRate;
    // The negated comparison also refuses a rate that is not a number. The sample limit applies
    // besides the hour: 40 minutes at 384 kHz is 921600000 samples and is refused. It also keeps
    // count within an int for the casts below.
    if (count <= 0 || ! (rate > 0) || count > maxSongSamples || (double) count / rate > maxSongSeconds)
    {
        message = "That file is empty or longer than an hour.";
        return nullptr;
    }

    // Linux kills a process that runs out of memory before any allocation fails, so ask first.
    if (decodeMemoryNeeded (count, rate, targetRate) > memoryAvailable)
    {
        message = "Not enough memory to load that file.";
        return nullptr;
    }

    auto song = std::make_shared<Song>();
    // The buffer is left uninitialised, which is why a read that fails has to drop the whole song.
    song->samples.setSize (2, (int) count, false, false, false);
    constexpr int chunk = 1 << 20;
    for (std::int64_t done = 0; done < count;)
    {
        // A file of 2500000 samples is read as 1048576, 1048576 and 402848.
        const int todo = (int) std::min<std::int64_t> (chunk, count - done);
        if (! reader->read (&song->samples, (int) done, todo, done, true, true))
        {
            message = "Could not read " + file.getFileName() + ".";
            return nullptr;
        }
        done += todo;
    }
    if (reader->numChannels == 1)
        song->samples.copyFrom (1, 0, song->samples, 0, 0, (int) count);

    // This must be the file's own rate, because resampleSong derives its ratio from it.
    song->sampleRate = rate;
    song->name = file.getFileNameWithoutExtension();
    song->path = file.getFullPathName();

    // The assignment releases the unconverted song at once, so both copies exist only during the
    // conversion. Within 1 Hz of the target the song keeps its samples and its own rate.
    if (std::abs (rate - targetRate) > 1.0 && targetRate > 0)
        song = resampleSong (song, targetRate);

    // Computed after any conversion: resampleSong merely copies the source's overview, which is
    // still empty at this point.
    computeOverview (*song);
    return song;
}

SongPtr resampleSong (const SongPtr& source, double targetRate)
{
    auto result = std::make_shared<Song>();
    result->sampleRate = targetRate;
    result->name = source->name;
    result->path = source->path;
    result->overview = source->overview;

    // Input samples per output sample. From 96000 to 48000 Hz it is 2, and 1001 samples become
    // 501, rounded up so the tail is kept.
    const double ratio = source->sampleRate / targetRate;
    const int inCount = source->numSamples();
    const auto outCount = (int) std::ceil ((double) inCount / ratio);
    result->samples.setSize (2, std::max (outCount, 0), false, false, false);

    for (int c = 0; c < 2; ++c)
    {
        // The interpolator carries history from sample to sample, so each channel gets a fresh
        // one.
        juce::LagrangeInterpolator interpolator;
        // A source with one channel feeds both outputs.
        const int from = std::min (c, source->samples.getNumChannels() - 1);
        interpolator.process (ratio, source->samples.getReadPointer (from), result->samples.getWritePointer (c),
                              outCount, inCount, 0);
    }
    return result;
}

//==============================================================================
void RetiredSongs::retire (SongPtr song)
{
    if (song == nullptr)
        return;
    const juce::ScopedLock sl (lock);
    songs.push_back (std::move (song));
    // Further songs retired while a sweep is due just join the list, since the running timer will
    // reach them.
    if (! sweepScheduled)
    {
        sweepScheduled = true;
        scheduleSweep();
    }
}

RetiredSongs::~RetiredSongs()
{
    stopTimer();
}

void RetiredSongs::scheduleSweep()
{
    // Timers belong to the message thread; a prepare on a device thread may get here too, and then
    // the start waits for the message thread without keeping the list alive.
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        // The timer repeats until sweep stops it, so a song still in use is looked at again on a
        // later tick.
        startTimer (sweepIntervalMs);
        return;
    }
    juce::MessageManager::callAsync ([weak = weak_from_this()] {
        if (auto self = weak.lock())
            self->startTimer (sweepIntervalMs);
    });
}

void RetiredSongs::timerCallback()
{
    sweep();
}

void RetiredSongs::sweep()
{
    std::vector<SongPtr> freed;
    {
        const juce::ScopedLock sl (lock);
        for (auto it = songs.begin(); it != songs.end();)
        {
            // A count of 1 is the list's own reference. Anything higher means someone still holds
            // the song, so it stays for a later sweep.
            if (it->use_count() == 1)
            {
                freed.push_back (std::move (*it));
                it = songs.erase (it);
            }
            else
            {
                ++it;
            }
        }
        // Flag and timer change under the lock that retire takes. Otherwise a song added in
        // between could find the flag still set while the timer stops, and would wait unswept
        // until another song was retired.
        sweepScheduled = ! songs.empty();
        if (! sweepScheduled)
            stopTimer();
    }
    // `freed` goes out of scope here, after the lock: the songs die on the message thread.
}

size_t RetiredSongs::size() const
{
    const juce::ScopedLock sl (lock);
    return songs.size();
}
} // namespace ZB::Tape

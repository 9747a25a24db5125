#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace ZB::Tape
{
// A decoded song: two channels at the player's rate, held whole in memory. Shared between the
// loader (creates it), the player and its audio thread (read only) and the screens (read only);
// it is only ever freed on the message thread, by a sweep of RetiredSongs or by the loader.
struct Song
{
    juce::AudioBuffer<float> samples;   // always 2 channels once decoded
    double sampleRate = 48000.0;
    juce::String name;                  // file name without extension
    juce::String path;                  // full path of the source file
    std::vector<float> overview;        // overviewSize peak values for the deck's strip

    static constexpr int overviewSize = 600;

    int numSamples() const noexcept { return samples.getNumSamples(); }
    double lengthSeconds() const noexcept { return sampleRate > 0 ? numSamples() / sampleRate : 0.0; }
};

using SongPtr = std::shared_ptr<Song>;

// Longest song accepted: one hour, and never more samples than one hour at 192 kHz.
inline constexpr double maxSongSeconds = 3600.0;
inline constexpr std::int64_t maxSongSamples = 691200000;

// Peaks of both channels over 600 ranges, every fourth sample.
void computeOverview (Song& song);

// Physical memory the system could give this process now, in bytes (MemAvailable).
std::uint64_t availablePhysicalMemory();

// Bytes a decode of `count` samples at `rate` needs at its peak when converted to `target`.
std::uint64_t decodeMemoryNeeded (std::int64_t count, double rate, double target) noexcept;

// Decodes a whole file and converts it to targetRate. Returns null and sets message on failure;
// message is empty on success. memoryAvailable is the budget checked before decoding.
SongPtr decodeSong (const juce::String& path, double targetRate, juce::String& message);
SongPtr decodeSong (const juce::String& path, double targetRate, juce::String& message,
                    std::uint64_t memoryAvailable);

// A new song at targetRate (5-point Lagrange per channel); keeps name, path and overview.
SongPtr resampleSong (const SongPtr& source, double targetRate);

// Songs the player swapped out, kept until a sweep finds the list to be their only owner, so the
// audio thread's copy is never the last reference. Written by the thread that swaps songs (the
// message thread, or a prepare call, always under the player's song lock), swept and freed on the
// message thread every 500 ms while not empty, by the list's own timer. Nothing scheduled holds the
// list: when its owner (the player) is destroyed, after the audio has stopped, the list and the songs
// in it are freed with it, even when the message loop has already ended.
class RetiredSongs : public std::enable_shared_from_this<RetiredSongs>, private juce::Timer
{
public:
    ~RetiredSongs() override;

    void retire (SongPtr song);
    void sweep();
    size_t size() const;

    static constexpr int sweepIntervalMs = 500;

private:
    void scheduleSweep();
    void timerCallback() override;

    juce::CriticalSection lock;
    std::vector<SongPtr> songs;
    bool sweepScheduled = false;
};

class Player;

// Links pending loads (which hold it weakly) to their player. The player clears the back pointer
// under the lock in its destructor; load completions, conversions and prepare run under it.
struct LoadState
{
    juce::CriticalSection lock;
    Player* player = nullptr;
};
} // namespace ZB::Tape

#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace ZB::Tape
{
// One remembered song or take of the tape deck, with the practice settings it was left with.
struct SongEntry
{
    juce::String file;       // full path; identifies the entry
    juce::String name;       // shown in the list
    double a = 0.0;          // loop start, seconds
    double b = 0.0;          // loop end, seconds (a take: its length)
    float speed = 1.0f;
    float ramp = 0.0f;
    float cap = 1.0f;
    bool loop = false;
    bool take = false;
    std::int64_t at = 0;     // last stored, milliseconds since 1970

    SongEntry() = default;
    SongEntry (const SongEntry&) = default;
    SongEntry& operator= (const SongEntry&) = default;
};

inline constexpr int maxSongEntries = 20;
inline constexpr int maxTakeEntries = 10;

// The range each number of an entry is kept in, when read and when written, so a list the program
// writes always reads back the same: times in seconds (far beyond any song or take), speeds as
// factors, and the time stored up to the last millisecond of the year 9999. A value that is not a
// finite number becomes the low end (0).
inline constexpr double maxEntrySeconds = 1.0e6;
inline constexpr float maxEntrySpeed = 4.0f, maxEntryRamp = 1.0f;
inline constexpr std::int64_t maxEntryTime = 253402300799999;
SongEntry clampedEntry (SongEntry entry);

// "tape.json" in the data folder (not created); juce::File() when there is no data folder.
juce::File songListFile();

// Message thread only; every call reads the file afresh and every change rewrites it whole.
std::vector<SongEntry> readSongList();
void writeSongList (const std::vector<SongEntry>& entries);
void storeSongEntry (SongEntry entry);
bool touchSongEntry (const juce::String& path);
void addTakeEntry (const juce::String& file, const juce::String& name, double lengthSeconds);
void forgetSong (const juce::String& path);

// How many times this process has written a song list so far: a reader that keeps a copy reads again
// when the count moved (other processes' writes it finds by reading again from time to time).
std::uint32_t songListWrites() noexcept;

// The same over a given file, for tests and tools.
std::vector<SongEntry> readSongList (const juce::File& listFile);
void writeSongList (const juce::File& listFile, const std::vector<SongEntry>& entries);
void storeSongEntry (const juce::File& listFile, SongEntry entry);
bool touchSongEntry (const juce::File& listFile, const juce::String& path);
void forgetSong (const juce::File& listFile, const juce::String& path);

// The list's JSON text (CRLF line ends) and its parse; entries without a file are skipped.
juce::String songListToJson (const std::vector<SongEntry>& entries);
std::vector<SongEntry> songListFromJson (const juce::String& text);

// True when an entry's file names the path (as text, or as the same full path).
bool entryMatches (const SongEntry& entry, const juce::String& path);
} // namespace ZB::Tape

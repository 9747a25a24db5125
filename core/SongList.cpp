/*
 * Keeps a list of song entries in a JSON file, the last stored entry first. Storing, touching and
 * forgetting an entry read the whole list, alter it in memory and write it back through
 * writeSongList, so no list is held between calls. Numbers are clamped both when an entry is read
 * and when it is written, so a hand-edited file and a caller's odd value end in the same ranges.
 * The overloads without a file argument work on songListFile().
 */
#include "core/SongList.h"

#include "core/SafeJson.h"
#include "core/ToneState.h"

#include "platform/OutsideFile.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

namespace ZB::Tape
{
namespace
{
std::int64_t now() { return juce::Time::currentTimeMillis(); }

std::atomic<std::uint32_t> writes { 0 }; // raised by every writeSongList

template <typename T>
T finiteWithin (T value, T high)
{
    // NaN and both infinities become 0, not the nearer limit. The finite test is needed because
    // NaN fails every comparison and would pass through jlimit.
    return std::isfinite (value) ? juce::jlimit ((T) 0, high, value) : (T) 0;
}

juce::var entryToVar (const SongEntry& entry)
{
    // Clamped here as well, since callers such as addTakeEntry pass their numbers unchecked.
    const auto e = clampedEntry (entry);
    auto* object = new juce::DynamicObject();
    object->setProperty ("file", e.file);
    object->setProperty ("name", e.name);
    object->setProperty ("a", e.a);
    object->setProperty ("b", e.b);
    object->setProperty ("speed", (double) e.speed);
    object->setProperty ("ramp", (double) e.ramp);
    object->setProperty ("cap", (double) e.cap);
    object->setProperty ("loop", e.loop);
    object->setProperty ("at", (juce::int64) e.at);
    if (e.take)
        object->setProperty ("take", true);
    return juce::var (object);
}

} // namespace

SongEntry clampedEntry (SongEntry e)
{
    e.a = finiteWithin (e.a, maxEntrySeconds);
    e.b = finiteWithin (e.b, maxEntrySeconds);
    e.speed = finiteWithin (e.speed, maxEntrySpeed);
    e.ramp = finiteWithin (e.ramp, maxEntryRamp);
    e.cap = finiteWithin (e.cap, maxEntrySpeed);
    e.at = juce::jlimit<std::int64_t> (0, maxEntryTime, e.at);
    return e;
}

juce::File songListFile()
{
    const auto folder = vant::userDataFolder();
    // Without a data folder the result is the empty File, which readSongList answers with an empty
    // list and writeSongList ignores.
    return folder == juce::File() ? juce::File() : folder.getChildFile ("tape.json");
}

bool entryMatches (const SongEntry& entry, const juce::String& path)
{
    if (entry.file == path)
        return true;
    // The entry's file is read with the path rules (so forward slashes normalise); the argument is not.
    const auto normalised = juce::File::isAbsolutePath (entry.file)
                                ? juce::File (entry.file).getFullPathName()
                                : juce::File::getCurrentWorkingDirectory().getChildFile (entry.file).getFullPathName();
    return normalised == path;
}

juce::String songListToJson (const std::vector<SongEntry>& entries)
{
    juce::Array<juce::var> array;
    for (const auto& e : entries)
        array.add (entryToVar (e));
    auto text = juce::JSON::toString (juce::var (array), false, 15);
    // Line ends are reduced to LF first, so a CRLF already present does not gain a second CR.
    return text.replace ("\r\n", "\n").replace ("\n", "\r\n");
}

namespace
{
std::vector<SongEntry> songListFromParsed (const juce::var& parsed)
{
    std::vector<SongEntry> list;
    if (! parsed.isArray())
        return list;
    for (const auto& element : *parsed.getArray())
    {
        SongEntry e;
        // An element that is not an object yields the defaults, so its file is empty and it is
        // dropped below.
        e.file = element.getProperty ("file", {}).toString();
        e.name = element.getProperty ("name", {}).toString();
        // JUCE's variant conversions, then each number into its range (clampedEntry).
        e.a = (double) element.getProperty ("a", 0.0);
        e.b = (double) element.getProperty ("b", 0.0);
        // Clamped as doubles before the narrowing: a value such as 1e300 is outside float's range
        // and the cast would be undefined.
        e.speed = (float) finiteWithin ((double) element.getProperty ("speed", 0.0), (double) maxEntrySpeed);
        e.ramp = (float) finiteWithin ((double) element.getProperty ("ramp", 0.0), (double) maxEntryRamp);
        e.cap = (float) finiteWithin ((double) element.getProperty ("cap", 0.0), (double) maxEntrySpeed);
        e.loop = (bool) element.getProperty ("loop", false);
        e.take = (bool) element.getProperty ("take", false);
        e.at = vant::jsonInt64 (element.getProperty ("at", {}), 0, 0, maxEntryTime);
        if (e.file.isNotEmpty())
            list.push_back (clampedEntry (std::move (e)));
    }
    return list;
}
} // namespace

std::vector<SongEntry> songListFromJson (const juce::String& text)
{
    return songListFromParsed (vant::parseSafeJson (text));
}

std::vector<SongEntry> readSongList (const juce::File& listFile)
{
    if (listFile == juce::File() || ! listFile.existsAsFile())
        return {};
    return songListFromParsed (vant::parseSafeJsonFile (listFile));
}

// Valid JSON that is not an array is moved aside like broken text, since songListFromParsed would
// read it as no entries.
void writeSongList (const juce::File& listFile, const std::vector<SongEntry>& entries)
{
    if (listFile == juce::File())
        return;
    // A list that no longer parses is kept beside the new one rather than lost. It is moved, not
    // copied: a huge file would otherwise be copied byte for byte.
    if (vant::platform::isRegularFile (listFile) && listFile.getSize() > 0 && ! vant::parseSafeJsonFile (listFile).isArray())
        listFile.moveFileTo (listFile.getSiblingFile (listFile.getFileName() + ".bak"));

    listFile.getParentDirectory().createDirectory();
    // The two flags ask for UTF-8 without a byte-order mark, and the null line ending keeps the
    // CRLFs from songListToJson.
    listFile.replaceWithText (songListToJson (entries), false, false, nullptr); // failures are ignored
    // Rises even if the write failed, but not on the early return for an empty File.
    writes.fetch_add (1);
}

std::uint32_t songListWrites() noexcept { return writes.load(); }

void storeSongEntry (const juce::File& listFile, SongEntry entry)
{
    auto list = readSongList (listFile);

    // A take stays a take, with its name, when a song operation stores it again.
    for (const auto& e : list)
        if (e.file == entry.file && e.take)
        {
            entry.take = true;
            entry.name = e.name;
        }
    // Here entries match when their file strings are equal, without the path rules of
    // entryMatches. The lambda refers to entry, so the move into the list must come after.
    list.erase (std::remove_if (list.begin(), list.end(), [&] (const SongEntry& e) { return e.file == entry.file; }),
                list.end());
    list.insert (list.begin(), std::move (entry));

    std::vector<SongEntry> kept;
    int takes = 0;
    for (auto& e : list)
    {
        // The counter rises for takes alone, so those past the limit are the takes furthest down
        // the list. They go before the overall cap is applied, so a surplus take uses up none of
        // maxSongEntries.
        if (e.take && ++takes > maxTakeEntries)
            continue;
        kept.push_back (std::move (e));
    }
    if ((int) kept.size() > maxSongEntries)
        kept.resize ((size_t) maxSongEntries);
    writeSongList (listFile, kept);
}

bool touchSongEntry (const juce::File& listFile, const juce::String& path)
{
    const auto list = readSongList (listFile);
    for (const auto& e : list)
        if (entryMatches (e, path))
        {
            // The copy keeps the stored spelling of file, so storeSongEntry finds the old entry
            // and replaces it at the front, even where path was spelled differently.
            auto copy = e;
            copy.at = now();
            storeSongEntry (listFile, std::move (copy));
            return true;
        }
    return false;
}

void forgetSong (const juce::File& listFile, const juce::String& path)
{
    auto list = readSongList (listFile);
    list.erase (std::remove_if (list.begin(), list.end(), [&] (const SongEntry& e) { return entryMatches (e, path); }),
                list.end());
    // Written back even when nothing matched, which also raises the write count.
    writeSongList (listFile, list);
}

std::vector<SongEntry> readSongList() { return readSongList (songListFile()); }
void writeSongList (const std::vector<SongEntry>& entries) { writeSongList (songListFile(), entries); }
void storeSongEntry (SongEntry entry) { storeSongEntry (songListFile(), std::move (entry)); }
bool touchSongEntry (const juce::String& path) { return touchSongEntry (songListFile(), path); }
void forgetSong (const juce::String& path) { forgetSong (songListFile(), path); }

void addTakeEntry (const juce::String& file, const juce::String& name, double lengthSeconds)
{
    SongEntry e;
    e.file = file;
    e.name = name;
    e.a = 0.0;
    e.b = lengthSeconds;
    e.take = true;
    e.at = now();
    storeSongEntry (std::move (e));
}
} // namespace ZB::Tape

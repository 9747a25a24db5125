// The core's readers of the data folder against whatever can lie under a file's name: a FIFO, a link
// to /dev/zero, a folder, a huge sparse file. Each reads as a missing or broken file at once (with a
// deadline) and the user's own files around it are kept.
#include "core/MetronomeEngine.h"
#include "core/SafeJson.h"
#include "core/SafeText.h"
#include "core/SafeXml.h"
#include "core/SongList.h"
#include "core/ToneState.h"
#include "engine/ToneParams.h"
#include "tests/common/HostileFiles.h"
#include "tests/common/UniqueTemp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

using namespace vant::test;

TEST (HostileDataFolder, EveryReaderRefusesAtOnce)
{
    ScopedTempFolder temp ("vant-hostile-readers");
    for (auto kind : everyHostileKind)
    {
        SCOPED_TRACE (hostileName (kind));
        const auto file = temp.dir.getChildFile ("file");
        ASSERT_TRUE (makeHostile (file, kind));
        juce::String reason;
        EXPECT_EQ (withDeadline ([&] { return vant::parseSafeXmlFile (file, &reason); }, file), nullptr);
        EXPECT_TRUE (reason.isNotEmpty());
        EXPECT_TRUE (withDeadline ([&] { return vant::parseSafeJsonFile (file, &reason); }, file).isVoid());
        EXPECT_TRUE (withDeadline ([&] { return vant::readSafeTextFile (file); }, file).isEmpty());
        EXPECT_TRUE (withDeadline ([&] { return ZB::Tape::readSongList (file); }, file).empty());
        vant::ToneParams params;
        vant::MetronomeEngine metronome;
        EXPECT_FALSE (withDeadline ([&] { return vant::ToneState::loadPreset (params, metronome, file); }, file));
    }
}

// A FIFO named like a tone (the listing parses every "*.xml"), a /dev/zero link and the rest: the
// listing passes over them and keeps every tone of the user's, which stay as they were.
TEST (HostileDataFolder, ListingTonesPassesOverThemAndKeepsTheUsersTones)
{
    ScopedTempFolder temp ("vant-hostile-tones");
    const juce::String tone = "<Vantoro outputDb='-3'/>";
    for (const char* name : { "clean.xml", "crunch.xml" })
        temp.dir.getChildFile (name).replaceWithText (tone);
    int n = 0;
    for (auto kind : everyHostileKind)
        ASSERT_TRUE (makeHostile (temp.dir.getChildFile ("hostile" + juce::String (n++) + ".xml"), kind));

    const auto tones = withDeadline ([&] { return vant::ToneState::listPresets (temp.dir); }, temp.dir);
    std::set<juce::String> names;
    for (const auto& f : tones)
        names.insert (f.getFileName());
    EXPECT_EQ (names, (std::set<juce::String> { "clean.xml", "crunch.xml" }));
    for (const char* name : { "clean.xml", "crunch.xml" })
        EXPECT_EQ (temp.dir.getChildFile (name).loadFileAsString(), tone);
}

// What the song list's reader clamps it writes back clamped, so a list the program wrote always reads
// back the same, and an out-of-range time, loop point or speed never empties the list.
TEST (HostileDataFolder, TheSongListRoundTripsHugeAndNonFiniteNumbers)
{
    using namespace ZB::Tape;
    ScopedTempFolder temp ("vant-hostile-songs");
    const auto file = temp.dir.getChildFile ("tape.json");

    // As read from a file another program (or an older one) wrote.
    file.replaceWithText (R"([{"file": "/a.wav", "a": 1e308, "b": -1e308, "speed": 1e39, "ramp": -5, "cap": 1e400,
                               "at": 1e300},
                              {"file": "/b.wav", "a": 12.5, "b": 30, "speed": 0.75, "ramp": 0.05, "cap": 0.9,
                               "at": 1766300000123}])");
    const auto read = readSongList (file);
    ASSERT_EQ (read.size(), 2u);
    EXPECT_EQ (read[0].a, maxEntrySeconds);
    EXPECT_EQ (read[0].b, 0.0);
    EXPECT_EQ (read[0].speed, maxEntrySpeed);
    EXPECT_EQ (read[0].ramp, 0.0f);
    EXPECT_EQ (read[0].cap, 0.0f) << "1e400 parses as infinity";
    EXPECT_EQ (read[0].at, maxEntryTime);
    EXPECT_EQ (read[1].a, 12.5);
    EXPECT_EQ (read[1].speed, 0.75f);
    EXPECT_EQ (read[1].at, 1766300000123);

    // As held in memory, with numbers no file gives.
    SongEntry wild;
    wild.file = "/c.wav";
    wild.a = std::numeric_limits<double>::quiet_NaN();
    wild.b = std::numeric_limits<double>::infinity();
    wild.speed = -std::numeric_limits<float>::infinity();
    wild.ramp = 1e30f;
    wild.cap = std::numeric_limits<float>::quiet_NaN();
    wild.at = std::numeric_limits<std::int64_t>::max();

    auto list = read;
    list.push_back (wild);
    writeSongList (file, list);
    const auto text = file.loadFileAsString();
    const auto back = readSongList (file);
    ASSERT_EQ (back.size(), 3u) << text;
    for (size_t i = 0; i < back.size(); ++i)
    {
        SCOPED_TRACE (list[i].file);
        const auto expected = clampedEntry (list[i]);
        EXPECT_EQ (back[i].a, expected.a);
        EXPECT_EQ (back[i].b, expected.b);
        EXPECT_EQ (back[i].speed, expected.speed);
        EXPECT_EQ (back[i].ramp, expected.ramp);
        EXPECT_EQ (back[i].cap, expected.cap);
        EXPECT_EQ (back[i].at, expected.at);
        for (double v : { back[i].a, back[i].b, (double) back[i].speed, (double) back[i].ramp, (double) back[i].cap })
            EXPECT_TRUE (std::isfinite (v));
    }
    // Written again, the file is the same text.
    writeSongList (file, back);
    EXPECT_EQ (file.loadFileAsString(), text);
    EXPECT_FALSE (file.getSiblingFile ("tape.json.bak").exists()) << "nothing was broken";
}

// A huge broken list is moved aside, not copied byte for byte, before the new one is written.
TEST (HostileDataFolder, AHugeBrokenSongListIsMovedAside)
{
    ScopedTempFolder temp ("vant-hostile-list");
    const auto file = temp.dir.getChildFile ("tape.json");
    ASSERT_TRUE (makeHostile (file, Hostile::hugeSparse));
    ZB::Tape::SongEntry entry;
    entry.file = "/a.wav";
    ZB::Tape::storeSongEntry (file, entry);
    const auto backup = file.getSiblingFile ("tape.json.bak");
    EXPECT_EQ (backup.getSize(), (juce::int64) 1536 << 20);
    ASSERT_EQ (ZB::Tape::readSongList (file).size(), 1u);
}

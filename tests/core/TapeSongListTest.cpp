/*
 * Exercises the saved song list through its file on disk, from writing and reading JSON to the
 * order, limits and merging of entries. Small helpers build entries and reduce a list to its
 * paths, so that a test can compare order in one step. Tests that reach the disk create a
 * temporary home before their first list call and keep it to the end, which gives each an empty
 * list to start from. The parsing test works on text alone, and the last test drives the list
 * through a player.
 */
#include "core/SongList.h"
#include "core/TapePlayer.h"
#include "TapeTestUtil.h"
#include "../common/TempHome.h"

#include <gtest/gtest.h>

using namespace ZB::Tape;

namespace
{
// Fills only the path, the name and the take flag; the name is the file name without its
// extension, so "/takes/take 1.wav" gives "take 1". The other settings keep their defaults.
SongEntry song (const juce::String& file, bool take = false)
{
    SongEntry e;
    e.file = file;
    e.name = juce::File (file).getFileNameWithoutExtension();
    e.take = take;
    return e;
}

juce::StringArray files (const std::vector<SongEntry>& list)
{
    juce::StringArray out;
    for (const auto& e : list)
        out.add (e.file);
    return out;
}
} // namespace

TEST (TapeSongList, LivesInTheDataFolder)
{
    vant::test::TempHome home;
    EXPECT_EQ (songListFile().getFileName(), "tape.json");
    EXPECT_EQ (songListFile().getParentDirectory().getFileName(), "Vantoro");
    EXPECT_TRUE (readSongList().empty()); // missing file
}

TEST (TapeSongList, RoundTripsEveryFieldInKeyOrderWithCrlf)
{
    vant::test::TempHome home;
    SongEntry e = song ("/music/one.wav");
    e.name = "One \"quoted\"";
    e.a = 1.25;
    e.b = 9.5;
    e.speed = 0.75f;
    e.ramp = 0.05f;
    e.cap = 0.9f;
    e.loop = true;
    // Too large for 32 bits, so narrowing it on the way out or back would fail the comparison
    // below.
    e.at = 1766300000123;
    SongEntry t = song ("/takes/take 1.wav", true);
    t.b = 12.0;
    writeSongList ({ e, t });

    const auto text = songListFile().loadFileAsString();
    EXPECT_TRUE (text.contains ("\r\n"));
    // With every CRLF pair removed, any line feed left over was written without its carriage
    // return.
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n'));
    const juce::StringArray keys { "\"file\"", "\"name\"", "\"a\"", "\"b\"", "\"speed\"", "\"ramp\"", "\"cap\"", "\"loop\"", "\"at\"" };
    // Starting at -1 lets the first key match at any index, while a missing key, also reported as
    // -1, fails because it is not greater.
    int last = -1;
    for (const auto& k : keys)
    {
        const int at = text.indexOf (k);
        EXPECT_GT (at, last) << k;
        last = at;
    }
    // Equal first and last positions mean at most one occurrence; the flag read back from the
    // second entry below shows that it was written.
    EXPECT_EQ (text.indexOf ("\"take\""), text.lastIndexOf ("\"take\"")); // only on the take

    const auto back = readSongList();
    ASSERT_EQ (back.size(), 2u);
    EXPECT_EQ (back[0].file, e.file);
    EXPECT_EQ (back[0].name, e.name);
    EXPECT_EQ (back[0].a, 1.25);
    EXPECT_EQ (back[0].b, 9.5);
    EXPECT_EQ (back[0].speed, 0.75f);
    // 0.05 has no exact binary form, so equality needs enough digits in the text to restore the
    // same float.
    EXPECT_EQ (back[0].ramp, 0.05f);
    EXPECT_EQ (back[0].cap, 0.9f);
    EXPECT_TRUE (back[0].loop);
    EXPECT_FALSE (back[0].take);
    EXPECT_EQ (back[0].at, 1766300000123);
    EXPECT_TRUE (back[1].take);
    EXPECT_EQ (back[1].b, 12.0);
}

TEST (TapeSongList, ReadingToleratesOddContent)
{
    struct Case { const char* text; size_t count; };
    // A top-level object counts as no list. In the mixed array, the nameless-file object and the
    // number are skipped, and the one usable entry survives.
    for (auto c : { Case { "{\"file\": \"/a.wav\"}", 0 }, Case { "", 0 }, Case { "not json", 0 },
                    Case { "[{\"name\": \"no file\"}, 3, {\"file\": \"/b.wav\"}]", 1 } })
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (songListFromJson (c.text).size(), c.count);
    }
    const auto list = songListFromJson ("[{\"file\": \"/b.wav\"}]");
    EXPECT_EQ (list[0].speed, 0.0f); // the player clamps it to 0.5 when it applies the entry
    EXPECT_EQ (list[0].cap, 0.0f);
}

TEST (TapeSongList, StoringMovesToFrontAndKeepsOnePerFile)
{
    vant::test::TempHome home;
    storeSongEntry (song ("/a.wav"));
    storeSongEntry (song ("/b.wav"));
    // The order goes from a, to b a, to a b: storing a known path replaces its entry and moves it
    // to the front.
    auto again = song ("/a.wav");
    again.speed = 0.6f;
    storeSongEntry (again);
    const auto list = readSongList();
    EXPECT_EQ (files (list), juce::StringArray ({ "/a.wav", "/b.wav" }));
    EXPECT_EQ (list[0].speed, 0.6f);
}

TEST (TapeSongList, KeepsTwentyEntriesAndTenTakes)
{
    vant::test::TempHome home;
    for (int i = 0; i < 5; ++i)
        storeSongEntry (song ("/song" + juce::String (i) + ".wav"));
    // 5 songs and 11 takes make 16 stores; take10 pushes out take0, which leaves 15.
    for (int i = 0; i < 11; ++i)
        addTakeEntry ("/take" + juce::String (i) + ".wav", "Take " + juce::String (i), 10.0);
    auto list = readSongList();
    ASSERT_EQ (list.size(), 15u);
    EXPECT_EQ (list.front().file, "/take10.wav");
    EXPECT_FALSE (files (list).contains ("/take0.wav")); // the 11th take drops the oldest take
    EXPECT_TRUE (files (list).contains ("/song0.wav"));  // never a song for a take

    // 15 more songs bring the count to 30, of which 20 stay: song19 down to song5, then take10
    // down to take6.
    for (int i = 5; i < 20; ++i)
        storeSongEntry (song ("/song" + juce::String (i) + ".wav"));
    list = readSongList();
    ASSERT_EQ (list.size(), 20u);
    EXPECT_EQ (list.front().file, "/song19.wav");
    EXPECT_EQ (list.back().file, "/take6.wav"); // the limit drops the oldest of either kind
}

TEST (TapeSongList, TakeStaysTakeWithItsName)
{
    vant::test::TempHome home;
    addTakeEntry ("/takes/t.wav", "Take 3", 7.5);
    // This entry has the take flag off and another name, yet neither may replace what the list
    // holds for the path.
    auto again = song ("/takes/t.wav");
    again.name = "t";
    storeSongEntry (again);
    const auto list = readSongList();
    ASSERT_EQ (list.size(), 1u);
    EXPECT_TRUE (list[0].take);
    EXPECT_EQ (list[0].name, "Take 3");
}

TEST (TapeSongList, TouchAndForgetMatchTheNormalisedPath)
{
    vant::test::TempHome home;
    const auto full = home.path().getChildFile ("Music/a.wav").getFullPathName();
    storeSongEntry (song ("~/Music/a.wav")); // stored as written; read with the path rules
    storeSongEntry (song ("/b.wav"));
    // "/b.wav" was stored last, so finding the other entry in front proves the move. Its path
    // keeps the spelling it was stored with.
    EXPECT_TRUE (touchSongEntry (full));
    EXPECT_EQ (readSongList().front().file, "~/Music/a.wav");
    EXPECT_FALSE (touchSongEntry ("/nothing.wav"));
    forgetSong (full);
    EXPECT_EQ (files (readSongList()), juce::StringArray ({ "/b.wav" }));
}

// A list that no longer parses is kept as "tape.json.bak" before a fresh one is written.
TEST (TapeSongList, BrokenFileIsKeptBesideTheNewOne)
{
    vant::test::TempHome home;
    const auto file = songListFile();
    // Nothing has been stored in this home yet, so the folder must exist before the text can be
    // written.
    file.getParentDirectory().createDirectory();
    file.replaceWithText ("[{\"file\": \"/a.wav\", broken");
    storeSongEntry (song ("/b.wav"));
    const auto backup = file.getSiblingFile ("tape.json.bak");
    ASSERT_TRUE (backup.existsAsFile());
    EXPECT_EQ (backup.loadFileAsString(), "[{\"file\": \"/a.wav\", broken");
    EXPECT_EQ (files (readSongList()), juce::StringArray ({ "/b.wav" }));

    // A good list is simply rewritten.
    backup.deleteFile();
    // The backup was deleted just before, so one found afterwards could only come from this store.
    storeSongEntry (song ("/c.wav"));
    EXPECT_FALSE (backup.exists());
}

TEST (TapeSongList, PlayerRemembersAndNotesItsSong)
{
    vant::test::TempHome home;
    ZB::Tape::Player p;
    p.rememberSong(); // no song: nothing
    EXPECT_TRUE (readSongList().empty());

    p.prepare (48000, 256);
    ASSERT_TRUE (p.installSong (vant::test::makeSong (48000, 48000, [] (int, int) { return 0.0f; }, "/songs/tune.wav"),
                                SongEntry {}));
    // Settings come after installSong, which applies its entry and would overwrite them.
    p.speed = 0.3f; // stored as the player holds it, not clamped
    p.setLoopPoints (0.25, 0.5);
    p.noteSongPlayed();
    auto list = readSongList();
    ASSERT_EQ (list.size(), 1u);
    EXPECT_EQ (list[0].file, "/songs/tune.wav");
    EXPECT_EQ (list[0].name, "tune");
    EXPECT_EQ (list[0].speed, 0.3f);
    EXPECT_EQ (list[0].a, 0.25);
    EXPECT_EQ (list[0].b, 0.5);
    EXPECT_GT (list[0].at, 0);

    // Differs from the stored 0.3, so a second full store would show up in the check below.
    p.speed = 0.9f;
    p.noteSongPlayed(); // listed already: only touched, settings kept
    EXPECT_EQ (readSongList()[0].speed, 0.3f);
}

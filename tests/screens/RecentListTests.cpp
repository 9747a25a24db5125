// The recent list: rows, scroll bar and wheel, the row detail, loading a row, removal, and the check
// that drops a deleted song.
#include "DeckTestSupport.h"

#include "core/TapePlayer.h"

namespace
{
using namespace vant::test;
const juce::Colour amber (TapeColours::amber), cream (TapeColours::cream);

class RecentFixture : public DeckFixture
{
protected:
    // n song entries "Song 1" .. "Song n" (their files are not on disk).
    std::vector<ZB::Tape::SongEntry> makeEntries (int n)
    {
        std::vector<ZB::Tape::SongEntry> list;
        for (int i = 1; i <= n; ++i)
        {
            ZB::Tape::SongEntry e;
            e.file = home.path().getChildFile ("Music/song" + juce::String (i) + ".wav").getFullPathName();
            e.name = "Song " + juce::String (i);
            e.a = 12.4;
            e.speed = 0.85f;
            list.push_back (e);
        }
        ZB::Tape::writeSongList (list);
        view->deck.recentReadTime = 0;
        return list;
    }

    // The thumb's top and height on the scroll bar's middle column, by its colour.
    std::pair<int, int> thumb()
    {
        const auto image = view->renderTapeScreen();
        int top = -1, bottom = -1;
        for (int y = 60; y < 520; ++y)
            if (image.getPixelAt (1774, y) == amber)
            {
                if (top < 0)
                    top = y;
                bottom = y;
            }
        return { top, bottom - top + 1 };
    }

    void recordingOn (bool on)
    {
        core.recorder.recording.store (on);
        core.recorder.takeRate.store (48000.0);
    }
};

TEST_F (RecentFixture, ScrollBarGeometryFollowsRowsAndTakePanel)
{
    makeEntries (7);
    EXPECT_EQ (view->recentVisibleRows(), 6);
    auto [top, height] = thumb();
    EXPECT_EQ (top, 66);
    EXPECT_NEAR (height, 377.1, 1.5); // track 440
    view->deck.recentTopRow = 1;
    std::tie (top, height) = thumb();
    EXPECT_NEAR (top, 66 + 440 - 377.1, 1.5);
    view->deck.recentTopRow = 5; // stored beyond the end: read as 1
    EXPECT_EQ (view->recentScrollOffset(), 1);

    recordingOn (true); // a take records: four rows, track 292
    EXPECT_EQ (view->recentVisibleRows(), 4);
    view->deck.recentTopRow = 0;
    std::tie (top, height) = thumb();
    EXPECT_EQ (top, 66);
    EXPECT_NEAR (height, 166.9, 1.5);
    view->deck.recentTopRow = 9;
    EXPECT_EQ (view->recentScrollOffset(), 3);
    recordingOn (false);

    // Six entries: no scroll bar, full-width rows.
    makeEntries (6);
    view->deck.recentTopRow = 0;
    std::tie (top, height) = thumb();
    EXPECT_EQ (top, -1);
}

TEST_F (RecentFixture, ScrollBarPressDragAndWheel)
{
    makeEntries (10);
    clickScreen (1770, 66);
    EXPECT_EQ (view->deck.recentTopRow, 0);
    const auto a = atScreen (1770, 100), b = atScreen (1770, 506);
    view->mouseDown (mouseAt (*view, a, juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ (view->tapeDragMode, 4);
    view->mouseDrag (mouseAt (*view, b, juce::ModifierKeys::leftButtonModifier, a));
    EXPECT_EQ (view->deck.recentTopRow, 4);
    view->mouseUp (mouseAt (*view, b, {}, a));
    EXPECT_EQ (view->tapeDragMode, 0);
    view->scrollRecentTo (66);
    EXPECT_EQ (view->deck.recentTopRow, 0);

    // Ten notches within 100 ms (10 ms apart on the user interface's clock) move at most two rows;
    // the wheel off the list goes on to the room.
    ZB::UiClock::ManualClock clock;
    const auto at = atScreen (1500, 200);
    juce::MouseWheelDetails down {};
    down.deltaY = -0.2f;
    for (int notch = 0; notch < 10; ++notch, clock.advance (10.0))
        view->mouseWheelMove (mouseAt (*view, at), down);
    EXPECT_GE (view->recentScrollOffset(), 1);
    EXPECT_LE (view->recentScrollOffset(), 2);
}

TEST (RecentDetail, RowDetailTexts)
{
    struct Case
    {
        double a, b;
        float speed, ramp, cap;
        bool take;
        const char* text;
    };
    const Case cases[] = {
        { 12.4, 0, 0.85f, 0.02f, 1.0f, false, "0:12 - end   85% +2% to 100%" },
        { 0, 95.2, 1.0f, 0.0f, 1.0f, false, "0:00 - 1:35   100%" },
        { 0, 0, 0.7f, 0.001f, 1.0f, false, "0:00 - end   70%" },
        { 0, 0, 0.7f, 0.05f, 0.9f, false, "0:00 - end   70% +5% to 90%" },
        { 0, 95.2, 1.0f, 0.0f, 1.0f, true, "your take   1:35" },
    };
    for (const auto& c : cases)
    {
        ZB::Tape::SongEntry e;
        e.a = c.a;
        e.b = c.b;
        e.speed = c.speed;
        e.ramp = c.ramp;
        e.cap = c.cap;
        e.take = c.take;
        EXPECT_EQ (recentDetailText (e), juce::String (c.text));
    }
}

TEST_F (RecentFixture, RowsShowNameAndDetailAndRedrawWhenRenamed)
{
    auto list = makeEntries (3);
    auto image = view->renderTapeScreen();
    const auto name = juce::Rectangle<float> (1278, 66, 436, 38);
    EXPECT_GT (textMatch (image, "SONG 1", name, tapeFont (39, false), juce::Colour (TapeColours::dim)), 0.97f);
    EXPECT_GT (textMatch (image, "0:12 - end   85%", { 1278, 104, 436, 34 }, tapeFont (32, false), juce::Colour (TapeColours::dark)),
               0.97f);
    const auto key = view->deck.screenKey;

    // Renamed, re-timed or re-set entries change the key and the row (the paths stay the same).
    const std::function<void (ZB::Tape::SongEntry&)> changes[] = {
        [] (ZB::Tape::SongEntry& e) { e.name = "Other"; }, [] (ZB::Tape::SongEntry& e) { e.speed = 0.6f; },
        [] (ZB::Tape::SongEntry& e) { e.ramp = 0.03f; },   [] (ZB::Tape::SongEntry& e) { e.cap = 0.9f; e.ramp = 0.02f; },
        [] (ZB::Tape::SongEntry& e) { e.take = true; },
    };
    for (const auto& change : changes)
    {
        auto changed = list;
        change (changed[0]);
        ZB::Tape::writeSongList (changed);
        view->deck.recentReadTime = 0;
        EXPECT_NE (view->tapeScreenStateKey(), key);
    }
    list[0].name = "Other";
    ZB::Tape::writeSongList (list);
    view->deck.recentReadTime = 0;
    image = view->renderTapeScreen();
    EXPECT_GT (textMatch (image, "OTHER", name, tapeFont (39, false), juce::Colour (TapeColours::dim)), 0.97f);
}

TEST_F (RecentFixture, RowClickLoadsWithItsSettingsAndCrossRemoves)
{
    const auto file = songFile ("row.wav", 20.0);
    ZB::Tape::SongEntry e;
    e.file = file.getFullPathName();
    e.name = "Row";
    e.a = 3.0;
    e.b = 6.0;
    e.speed = 0.75f;
    e.loop = true;
    ZB::Tape::writeSongList ({ e });
    view->deck.recentReadTime = 0;

    clickScreen (1400, 100);
    EXPECT_EQ (view->deck.pendingFile, file.getFullPathName());
    auto image = view->renderTapeScreen();
    EXPECT_GT (textMatch (image, "LOADING...", { 1278, 104, 436, 34 }, tapeFont (32, false), cream), 0.97f);
    ASSERT_TRUE (pumpUntil ([this] { return view->deck.pendingFile.isEmpty(); }));
    auto& p = core.tape;
    ASSERT_NE (p.currentSong(), nullptr);
    EXPECT_TRUE (p.playing.load());
    EXPECT_NEAR (p.loopA.load(), 3.0, 1e-9);
    EXPECT_NEAR (p.speed.load(), 0.75f, 1e-6);
    image = view->renderTapeScreen();
    EXPECT_EQ (pixelAt (image, 1263, 90), amber); // the loaded song's row is lit

    // The cross removes the entry and, for the loaded song, unloads the player.
    int asked = 0;
    view->onRemoveRecent = [&] (int count, const juce::String& name) { asked = count; EXPECT_EQ (name, "Row"); };
    clickScreen (1740, 102);
    EXPECT_EQ (asked, 1);
    EXPECT_EQ (view->deck.pendingRemoveFile, file.getFullPathName());
    view->removeSelectedRecent();
    EXPECT_EQ (p.currentSong(), nullptr);
    EXPECT_TRUE (ZB::Tape::readSongList().empty());
    EXPECT_TRUE (file.existsAsFile()); // removing never touches the file
}

TEST_F (RecentFixture, SelectModeAllAndRemove)
{
    makeEntries (3);
    clickScreen (1700, 30); // SELECT
    ASSERT_TRUE (view->deck.recentSelectMode);
    clickScreen (1740, 102); // tick row 0
    EXPECT_EQ (view->deck.recentSelection.size(), 1u);
    clickScreen (1640, 30); // ALL with one ticked: all three
    EXPECT_EQ (view->deck.recentSelection.size(), 3u);
    clickScreen (1640, 30); // ALL with all ticked: none
    EXPECT_TRUE (view->deck.recentSelection.empty());
    clickScreen (1740, 102);
    clickScreen (1740, 176);
    clickScreen (1500, 30); // REMOVE 2
    EXPECT_FALSE (view->deck.recentSelectMode);
    view->deck.recentReadTime = 0;
    ASSERT_EQ (view->recentEntries().size(), 1u);
    EXPECT_EQ (view->recentEntries()[0].name, "Song 3");
}

TEST_F (RecentFixture, DeletedSongFileIsDroppedWithinASecond)
{
    const auto file = songFile ("gone.wav", 10.0);
    loadSong (file);
    core.tape.rememberSong();
    // The check looks once a second, on the user interface's clock: one look with the file there.
    ZB::UiClock::ManualClock clock;
    view->deck.deletedCheckTime = (juce::uint32) clock.now() - 1000u;
    view->tickTapeDeck();
    ASSERT_NE (core.tape.currentSong(), nullptr);
    ASSERT_TRUE (file.deleteFile());
    clock.advance (999.0);
    view->tickTapeDeck();
    EXPECT_NE (core.tape.currentSong(), nullptr) << "looked again within the second";
    clock.advance (1.0);
    view->tickTapeDeck();
    ASSERT_EQ (core.tape.currentSong(), nullptr) << "not dropped a second after the last look";
    EXPECT_EQ (core.tape.loadMessage, "that file was deleted - it is off the list");
    EXPECT_TRUE (ZB::Tape::readSongList().empty());
    const auto image = view->renderTapeScreen();
    EXPECT_GT (textMatch (image, "that file was deleted - it is off the list", { 60, 466, 1140, 30 }, tapeFont (31, false),
                          juce::Colour (TapeColours::warning)),
               0.97f);

    // A missing row that is not the loaded song leaves the list with its message.
    makeEntries (1);
    clickScreen (1400, 100);
    EXPECT_EQ (core.tape.loadMessage, "that file is not there any more - it is off the list");
    EXPECT_TRUE (ZB::Tape::readSongList().empty());
}
} // namespace

// A section with a ramp and its cap ("12:06 - 12:14   80% +10% to 100%") is wider than the row: it is
// narrowed to fit, so the cap stays readable instead of ending in "to ...".
TEST_F (RecentFixture, LongDetailIsNarrowedToTheRowNotCutOff)
{
    auto list = makeEntries (1);
    list[0].a = 726.0;
    list[0].b = 734.0;
    list[0].speed = 0.8f;
    list[0].ramp = 0.1f;
    list[0].cap = 1.0f;
    ZB::Tape::writeSongList (list);
    view->deck.recentReadTime = 0;
    const auto image = view->renderTapeScreen();
    EXPECT_EQ (recentDetailText (list[0]), "12:06 - 12:14   80% +10% to 100%");
    EXPECT_GT (textMatch (image, "12:06 - 12:14   80% +10% to 100%", { 1278, 104, 436, 34 }, tapeFont (32, false),
                          juce::Colour (TapeColours::dark), juce::Justification::centredLeft, true),
               0.97f);
}

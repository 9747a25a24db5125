// Takes on the deck: recording over a playing song, saving and listing, playing the take in place of
// the song, deleting it into the trash, and the panel's texts.
#include "DeckTestSupport.h"

#include "core/TapePlayer.h"
#include "core/TapeRecorder.h"
#include "platform/Trash.h"

namespace
{
using namespace vant::test;
const juce::Colour amber (TapeColours::amber), dim (TapeColours::dim), cream (TapeColours::cream);

class TakeFixture : public DeckFixture
{
protected:
    juce::File song;

    void SetUp() override
    {
        DeckFixture::SetUp();
        song = songFile ("backing.wav", 30.0);
        loadSong (song);
    }

    // A section and settings of the song that taking its place in the player must not change.
    void setSongSettings()
    {
        auto& p = core.tape;
        p.setLoopPoints (5.0, 9.0);
        p.speed.store (0.8f);
        p.ramp.store (0.02f);
        p.cap.store (0.9f);
        p.loop.store (true);
    }
    void expectSongSettings()
    {
        const auto& p = core.tape;
        EXPECT_NEAR (p.loopA.load(), 5.0, 1e-9);
        EXPECT_NEAR (p.loopB.load(), 9.0, 1e-9);
        EXPECT_NEAR (p.speed.load(), 0.8f, 1e-6);
        EXPECT_NEAR (p.ramp.load(), 0.02f, 1e-6);
        EXPECT_NEAR (p.cap.load(), 0.9f, 1e-6);
        EXPECT_TRUE (p.loop.load());
    }

    // REC over the playing song for `seconds`, STOP, wait for the save and one timer tick.
    void recordTake (double seconds)
    {
        pressKey ("rec");
        ASSERT_TRUE (core.recorder.recording.load()) << view->deck.takeMessage;
        ASSERT_TRUE (core.tape.playing.load()); // REC starts the song so it plays during the take
        process (seconds);
        pressKey ("stop");
        ASSERT_FALSE (core.recorder.recording.load());
        ASSERT_TRUE (pumpUntil ([this] { return ! core.recorder.saving.load(); }));
        view->tickTapeDeck();
    }

    void pressPanelButton (int index)
    {
        const float x[] = { 1300, 1500, 1700 };
        clickScreen (x[index], 480);
    }

    // The recent list's row of a file (the list read afresh), or -1; its top on the screen; clicks on
    // the row and on its remove cross.
    int rowOf (const juce::String& file)
    {
        view->deck.recentReadTime = 0;
        const auto& entries = view->recentEntries();
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i].file == file)
                return (int) i - view->recentScrollOffset();
        return -1;
    }
    float rowTop (const juce::String& file) { return 66.0f + 74.0f * (float) rowOf (file); }
    void clickRow (const juce::String& file)
    {
        ASSERT_GE (rowOf (file), 0) << file;
        clickScreen (1400, rowTop (file) + 36.0f);
    }
    void clickCross (const juce::String& file)
    {
        ASSERT_GE (rowOf (file), 0) << file;
        clickScreen (1746, rowTop (file) + 35.0f);
    }

    static float peakOf (const juce::File& wav)
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (wav));
        if (reader == nullptr)
            return -1.0f;
        juce::Range<float> ranges[2];
        reader->readMaxLevels (0, reader->lengthInSamples, ranges, (int) juce::jmin (2u, reader->numChannels));
        return juce::jmax (std::abs (ranges[0].getStart()), std::abs (ranges[0].getEnd()));
    }

    juce::File trashFiles() const { return home.path().getChildFile ("xdg-data/Trash/files"); }
    juce::File trashInfo() const { return home.path().getChildFile ("xdg-data/Trash/info"); }
};

TEST_F (TakeFixture, RecordedTakeIsListedPlaysInPlaceOfTheSongAndTheSongReturns)
{
    auto& p = core.tape;
    setSongSettings();
    recordTake (1.0);
    ASSERT_NE (core.recorder.lastTake, nullptr);
    const auto& take = *core.recorder.lastTake;
    ASSERT_TRUE (take.saved) << take.message;
    EXPECT_FALSE (p.playing.load()); // STOP paused the tape

    // Listed once, at the top, as "Take 1 - dd Mon hh:mm", however often the timer looks.
    view->tickTapeDeck();
    const auto& entries = view->recentEntries();
    ASSERT_EQ (entries.size(), 2u); // the song (remembered by REC) and the take
    const auto takeEntry = std::find_if (entries.begin(), entries.end(), [] (const auto& e) { return e.take; });
    ASSERT_NE (takeEntry, entries.end());
    const auto listedTake = *takeEntry; // the cache is replaced by later reads
    EXPECT_TRUE (listedTake.name.startsWith ("Take 1 - ")) << listedTake.name;
    EXPECT_TRUE (listedTake.name.fromFirstOccurrenceOf (" - ", false, false).matchesWildcard ("?? ??? ??:??", false)) << listedTake.name;
    EXPECT_EQ (listedTake.file, take.playbackFile().getFullPathName());
    EXPECT_EQ (view->deck.lastListedTake, 1);

    auto image = view->renderTapeScreen();
    EXPECT_GT (textMatch (image, "SAVED", { 1260, 372, 516, 38 }, tapeFont (38, true), cream, juce::Justification::centredRight), 0.97f);
    EXPECT_GT (textMatch (image, "it is in RECENT - REC makes a new take", { 1260, 414, 520, 34 }, tapeFont (28, false), dim, juce::Justification::centredLeft, true), 0.97f);
    EXPECT_EQ (view->recentVisibleRows(), 4);

    // PLAY TAKE: the song steps aside with its settings; the take plays at full speed.
    p.seek (6.5);
    const double songPlace = p.position.load();
    pressPanelButton (0);
    ASSERT_TRUE (pumpUntil ([this] { return view->deck.takeSong != nullptr; }));
    EXPECT_TRUE (view->isTakePlaybackLoaded());
    EXPECT_TRUE (p.playing.load());
    EXPECT_EQ (p.speed.load(), 1.0f);
    EXPECT_EQ (p.ramp.load(), 0.0f);
    EXPECT_EQ (view->tapeTitle (*p.currentSong()), "TAKE 1");
    view->tickTapeDeck(); // the take in the player does not end its playback
    EXPECT_NE (view->deck.takeSong, nullptr);
    image = view->renderTapeScreen();
    EXPECT_GT (textMatch (image, "STOP TAKE or REC brings your song back", { 1260, 414, 520, 34 }, tapeFont (28, false), dim, juce::Justification::centredLeft, true), 0.97f);

    // STOP TAKE: the song is back with its section and settings, not playing.
    pressPanelButton (0);
    const auto back = p.currentSong();
    ASSERT_NE (back, nullptr);
    EXPECT_EQ (back->path, song.getFullPathName());
    EXPECT_FALSE (p.playing.load());
    expectSongSettings();
    EXPECT_NEAR (p.position.load(), 5.0, 1e-6); // installSong puts it at A
    (void) songPlace;
    EXPECT_EQ (view->deck.takeSong, nullptr);

    // A take whose file is gone: the message, and its entry leaves the list.
    juce::File (listedTake.file).moveFileTo (home.path().getChildFile ("moved.wav"));
    view->openTakeFile (juce::File (listedTake.file));
    EXPECT_EQ (view->deck.takeMessage, "that take is not in the folder any more");
    view->deck.recentReadTime = 0;
    EXPECT_EQ (view->recentEntries().size(), 1u);
}

TEST_F (TakeFixture, DeleteMovesEveryFileToTheTrashWithInfoFiles)
{
    recordTake (0.8);
    const auto take = *core.recorder.lastTake;
    ASSERT_TRUE (take.saved);
    juce::Array<juce::File> files;
    for (const auto& f : { take.guitarFile, take.mixFile, take.diFile })
        if (f.existsAsFile())
            files.add (f);
    ASSERT_EQ (files.size(), 3);

    int asked = 0;
    view->onDeleteTake = [&] (int n) { asked = n; };
    pressPanelButton (2);
    EXPECT_EQ (asked, 1); // the confirmation carries the take's number
    EXPECT_TRUE (files[0].existsAsFile());

    view->deleteTake (1);
    for (const auto& f : files)
    {
        EXPECT_FALSE (f.existsAsFile()) << f.getFullPathName();
        EXPECT_TRUE (trashFiles().getChildFile (f.getFileName()).existsAsFile()) << f.getFileName();
        const auto info = trashInfo().getChildFile (f.getFileName() + ".trashinfo").loadFileAsString();
        EXPECT_TRUE (info.startsWith ("[Trash Info]\n")) << info;
        EXPECT_TRUE (info.contains ("\nPath=" + vant::platform::trashInfoPath (f.getFullPathName()) + "\n")) << info;
        EXPECT_TRUE (info.contains ("\nDeletionDate=" + juce::Time::getCurrentTime().formatted ("%Y-%m-%dT"))) << info;
    }
    EXPECT_EQ (core.recorder.lastTake, nullptr);
    EXPECT_EQ (view->deck.takeMessage, "take 1 deleted - it is in the Trash");
    view->deck.recentReadTime = 0;
    for (const auto& e : view->recentEntries())
        EXPECT_FALSE (e.take);
    auto image = view->renderTapeScreen();
    EXPECT_GT (textMatch (image, "take 1 deleted - it is in the Trash", { 1260, 372, 520, 38 }, tapeFont (30, false), amber, juce::Justification::centredLeft, true), 0.97f);

    // The message clears 6 s after it first showed, and the panel goes.
    view->tickTapeDeck();
    view->deck.takeMessageTime -= 6001;
    view->tickTapeDeck();
    EXPECT_TRUE (view->deck.takeMessage.isEmpty());
    EXPECT_FALSE (view->isTakePanelShown());
    EXPECT_EQ (view->recentVisibleRows(), 6);
}

TEST_F (TakeFixture, ConfirmedTakeReplacedMeanwhileIsNotDeleted)
{
    recordTake (0.7);
    recordTake (0.7); // take 2 replaces take 1 while "Delete take 1?" is open
    ASSERT_EQ (core.recorder.lastTake->number, 2);
    const auto files = core.recorder.lastTake->playbackFile();
    view->deleteTake (1);
    ASSERT_NE (core.recorder.lastTake, nullptr);
    EXPECT_EQ (core.recorder.lastTake->number, 2);
    EXPECT_TRUE (files.existsAsFile());
    EXPECT_FALSE (view->deck.takeMessage.contains ("deleted - it is"));
    EXPECT_FALSE (trashFiles().exists());
}

TEST_F (TakeFixture, FailingMoveKeepsTheTakeAndItsEntry)
{
    recordTake (0.7);
    const auto playback = core.recorder.lastTake->playbackFile();
    // A regular file where the data folder should be: no trash folder can be made in it.
    const auto blocker = home.path().getChildFile ("not-a-folder");
    blocker.replaceWithText ("x");
    xdgData.set (blocker.getFullPathName());
    view->deleteTake (1);
    EXPECT_TRUE (playback.existsAsFile());
    ASSERT_NE (core.recorder.lastTake, nullptr);
    EXPECT_TRUE (view->deck.takeMessage.startsWith ("take 1 was not deleted - ")) << view->deck.takeMessage;
    view->deck.recentReadTime = 0;
    const auto& entries = view->recentEntries();
    EXPECT_TRUE (std::any_of (entries.begin(), entries.end(), [&] (const auto& e) { return e.take && e.file == playback.getFullPathName(); }));
}

TEST_F (TakeFixture, RecordingPanelTextsAndRecRefusals)
{
    // The panel while recording, at 95.4 s.
    core.recorder.recording.store (true);
    core.recorder.samplesWritten.store ((std::int64_t) (95.4 * 48000.0));
    core.recorder.takeRate.store (48000.0);
    auto image = view->renderTapeScreen();
    EXPECT_GT (textMatch (image, "RECORDING   1:35", { 1294, 372, 486, 38 }, tapeFont (38, true), juce::Colour (TapeColours::recordRed)),
               0.97f);
    EXPECT_GT (textMatch (image, "your guitar", { 1260, 414, 520, 34 }, tapeFont (30, false), amber), 0.97f);
    const auto dot = pixelAt (image, 1272, 391);
    EXPECT_TRUE (dot == juce::Colour (TapeColours::recordRed) || dot == juce::Colour (TapeColours::dullRed));
    EXPECT_EQ (view->recentVisibleRows(), 4);
    core.recorder.recording.store (false);
    core.recorder.samplesWritten.store (0);

    // The blink: on for 450 ms, off for 450 ms.
    EXPECT_TRUE (takeBlinkPhaseOn (449));
    EXPECT_FALSE (takeBlinkPhaseOn (450));
    EXPECT_TRUE (takeBlinkPhaseOn (900));

    view->deck.recordingAllowed = false;
    pressKey ("rec");
    EXPECT_EQ (view->deck.takeMessage, "in a DAW, record on the track");
    EXPECT_FALSE (core.recorder.recording.load());
    view->deck.recordingAllowed = true;

    // A take too short to keep.
    pressKey ("rec");
    ASSERT_TRUE (core.recorder.recording.load());
    pressKey ("stop");
    EXPECT_EQ (view->deck.takeMessage, "too short - nothing was recorded");
    EXPECT_EQ (core.recorder.lastTake, nullptr);
}

TEST_F (TakeFixture, FailedTakeIsNeverListedAndItsButtonsAreInert)
{
    auto failed = std::make_unique<ZB::TapeRecorder::Take>();
    failed->number = 4;
    failed->length = 12.0;
    failed->message = "the disk is full";
    failed->guitarFile = home.path().getChildFile ("never-written.wav");
    core.recorder.lastTake = std::move (failed);
    view->tickTapeDeck();
    view->tickTapeDeck();
    EXPECT_EQ (view->deck.lastListedTake, 0);
    view->deck.recentReadTime = 0;
    EXPECT_TRUE (view->recentEntries().empty());

    const auto image = view->renderTapeScreen();
    const juce::Colour red (TapeColours::recordRed);
    EXPECT_GT (textMatch (image, "NOT SAVED", { 1260, 372, 516, 38 }, tapeFont (38, true), red, juce::Justification::centredRight), 0.97f);
    EXPECT_GT (textMatch (image, "the disk is full", { 1260, 414, 520, 34 }, tapeFont (28, false), red, juce::Justification::centredLeft, true),
               0.97f);
    EXPECT_GT (textMatch (image, "DELETE", { 1664, 458, 108, 52 }, tapeFont (30, false), juce::Colour (TapeColours::dark),
                          juce::Justification::centred, true),
               0.97f);
    int asked = 0;
    view->onDeleteTake = [&] (int) { ++asked; };
    pressPanelButton (2);
    pressPanelButton (0);
    EXPECT_EQ (asked, 0);
    EXPECT_EQ (view->deck.pendingFile, "");
    core.recorder.lastTake.reset();
}

TEST_F (TakeFixture, PressedPanelButtonStaysLitFor320Ms)
{
    recordTake (0.7);
    view->onDeleteTake = [] (int) {};
    // The view's clock stands still unless stepped, so a slow machine cannot age the light.
    ZB::UiClock::ManualClock clock;
    pressPanelButton (2);
    EXPECT_EQ (view->deck.takeButtonIndex, 2);
    auto image = view->renderTapeScreen();
    EXPECT_EQ (pixelAt (image, 1670, 462), cream); // lit: cream fill
    view->tickTapeDeck();
    EXPECT_EQ (view->deck.takeButtonIndex, 2);
    clock.advance (320.0);
    view->tickTapeDeck();
    EXPECT_EQ (view->deck.takeButtonIndex, 2);
    clock.advance (1.0);
    view->tickTapeDeck();
    EXPECT_EQ (view->deck.takeButtonIndex, -1);
    image = view->renderTapeScreen();
    EXPECT_NE (pixelAt (image, 1670, 462), cream);
}

// REC while a take plays back: the song the take displaced comes back with its section and settings,
// is written into the song list again, plays, and is what the new take records under the guitar.
TEST_F (TakeFixture, RecDuringTakePlaybackBringsTheSongBackAndRecordsOverIt)
{
    auto& p = core.tape;
    setSongSettings();
    recordTake (0.7);
    pressPanelButton (0); // PLAY TAKE
    ASSERT_TRUE (pumpUntil ([this] { return view->deck.takeSong != nullptr; }));
    ASSERT_TRUE (view->isTakePlaybackLoaded());
    ZB::Tape::forgetSong (song.getFullPathName()); // so the list shows whether REC writes it again

    pressKey ("rec");
    ASSERT_TRUE (core.recorder.recording.load()) << view->deck.takeMessage;
    ASSERT_NE (p.currentSong(), nullptr);
    EXPECT_EQ (p.currentSong()->path, song.getFullPathName());
    EXPECT_TRUE (p.playing.load());
    expectSongSettings();
    EXPECT_EQ (view->deck.takeSong, nullptr);
    EXPECT_EQ (view->deck.displacedSong, nullptr);
    const auto list = ZB::Tape::readSongList();
    const auto remembered = std::find_if (list.begin(), list.end(), [&] (const auto& e) { return e.file == song.getFullPathName(); });
    ASSERT_NE (remembered, list.end());
    EXPECT_NEAR (remembered->a, 5.0, 1e-6);
    EXPECT_NEAR (remembered->b, 9.0, 1e-6);
    EXPECT_NEAR (remembered->speed, 0.8f, 1e-6);

    // The silent guitar over the song: the new take's mix holds the song, its guitar export does not.
    process (1.0);
    pressKey ("stop");
    ASSERT_TRUE (pumpUntil ([this] { return ! core.recorder.saving.load(); }));
    ASSERT_NE (core.recorder.lastTake, nullptr);
    const auto& take = *core.recorder.lastTake;
    ASSERT_TRUE (take.saved) << take.message;
    EXPECT_EQ (take.number, 2);
    EXPECT_TRUE (take.hadSong);
    ASSERT_TRUE (take.mixFile.existsAsFile());
    EXPECT_EQ (take.playbackFile(), take.mixFile);
    EXPECT_GT (peakOf (take.mixFile), 0.1f);
    EXPECT_LT (peakOf (take.guitarFile), 0.001f);
}

// The recent list's take rows while the take and its song trade places in the player.
TEST_F (TakeFixture, TakeRowsPlayTheTakeAndTheSongsRowBringsTheSongBack)
{
    auto& p = core.tape;
    setSongSettings();
    recordTake (0.7);
    const auto takeFile = core.recorder.lastTake->playbackFile().getFullPathName();
    ASSERT_EQ (view->recentEntries().size(), 2u);

    // A click on the take's row loads the take in place of the song and plays it; its row is lit.
    clickRow (takeFile);
    EXPECT_EQ (view->deck.pendingFile, takeFile);
    ASSERT_TRUE (pumpUntil ([this] { return view->deck.takeSong != nullptr; }));
    EXPECT_EQ (p.currentSong()->path, takeFile);
    EXPECT_TRUE (p.playing.load());
    EXPECT_EQ (p.speed.load(), 1.0f);
    ASSERT_NE (view->deck.displacedSong, nullptr);
    EXPECT_EQ (view->deck.displacedSong->path, song.getFullPathName());
    auto image = view->renderTapeScreen();
    EXPECT_EQ (pixelAt (image, 1263, rowTop (takeFile) + 24.0f), amber);
    EXPECT_NE (pixelAt (image, 1263, rowTop (song.getFullPathName()) + 24.0f), amber);

    // A click on the song's row while its take plays: the song is back with its settings, playing.
    clickRow (song.getFullPathName());
    EXPECT_TRUE (view->deck.pendingFile.isEmpty());
    ASSERT_NE (p.currentSong(), nullptr);
    EXPECT_EQ (p.currentSong()->path, song.getFullPathName());
    EXPECT_TRUE (p.playing.load());
    expectSongSettings();
    EXPECT_EQ (view->deck.takeSong, nullptr);

    // Removing the song's row while its take plays: the take plays on, and STOP TAKE then leaves the
    // player empty (the song is no longer there to come back).
    clickRow (takeFile);
    ASSERT_TRUE (pumpUntil ([this] { return view->deck.takeSong != nullptr; }));
    clickCross (song.getFullPathName());
    EXPECT_EQ (p.currentSong()->path, takeFile);
    EXPECT_TRUE (p.playing.load());
    EXPECT_EQ (view->deck.displacedSong, nullptr);
    EXPECT_EQ (rowOf (song.getFullPathName()), -1);
    EXPECT_TRUE (song.existsAsFile()); // removing never touches the file
    pressPanelButton (0); // STOP TAKE
    EXPECT_EQ (p.currentSong(), nullptr);
    EXPECT_FALSE (p.playing.load());

    // Removing the take's own row while it plays brings the song it displaced back, paused.
    loadSong (song);
    pressPanelButton (0); // PLAY TAKE
    ASSERT_TRUE (pumpUntil ([this] { return view->deck.takeSong != nullptr; }));
    clickCross (takeFile);
    ASSERT_NE (p.currentSong(), nullptr);
    EXPECT_EQ (p.currentSong()->path, song.getFullPathName());
    EXPECT_FALSE (p.playing.load());
    EXPECT_EQ (rowOf (takeFile), -1);
    EXPECT_TRUE (juce::File (takeFile).existsAsFile());
}

TEST (Trash, InfoPathEscapesAndNamesStayUnique)
{
    EXPECT_EQ (vant::platform::trashInfoPath ("/home/me/My Take #1 %.wav"), "/home/me/My%20Take%20%231%20%25.wav");
    EXPECT_EQ (vant::platform::trashInfoPath (juce::String::fromUTF8 ("/t/caf\xc3\xa9")), "/t/caf%C3%A9");

    TempHome home;
    ScopedEnv data ("XDG_DATA_HOME", home.path().getChildFile ("data").getFullPathName());
    for (int i = 0; i < 2; ++i)
    {
        const auto f = home.path().getChildFile ("take.wav");
        f.replaceWithText ("audio " + juce::String (i));
        juce::String error;
        EXPECT_TRUE (vant::platform::moveToTrash (f, error)) << error;
        EXPECT_FALSE (f.exists());
    }
    const auto trash = home.path().getChildFile ("data/Trash");
    EXPECT_EQ (trash.getChildFile ("files/take.wav").loadFileAsString(), "audio 0");
    EXPECT_EQ (trash.getChildFile ("files/take 2.wav").loadFileAsString(), "audio 1");
    EXPECT_TRUE (trash.getChildFile ("info/take 2.wav.trashinfo").existsAsFile());

    juce::String error;
    EXPECT_FALSE (vant::platform::moveToTrash (home.path().getChildFile ("missing.wav"), error));
    EXPECT_FALSE (error.isEmpty());
}
} // namespace

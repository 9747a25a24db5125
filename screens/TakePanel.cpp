// Takes on the tape deck: the take panel in the screen's right column, REC and STOP, playing a take
// in place of the song and bringing the song back, listing a finished take and deleting one into the
// desktop's trash.
#include "room/VantView.h"

#include "core/TapePlayer.h"
#include "core/TapeRecorder.h"
#include "platform/Launch.h"
#include "platform/Trash.h"

namespace
{
using C = juce::Colour;

// One button of the row at the foot of the panel, in the coordinates of the 1840 by 520 screen
// picture. Only x and width vary: painting and hit test both put the row at y 456 to 512.
struct TakeButton
{
    float x, w;
    const char* label;
};
// The order is a contract: the index is what pressTakeButton branches on, what
// deck.takeButtonIndex stores and what the loops below count to 3 over. The buttons fill the
// panel's width with gaps of 10: 1260 + 168 = 1428, then 1438, and the last ends at 1656 + 124 =
// 1780.
constexpr TakeButton takeButtons[] = { { 1260, 168, "PLAY TAKE" }, { 1438, 208, "OPEN FOLDER" }, { 1656, 124, "DELETE" } };

// Squeezes text to as little as 70 percent of its width to keep it on one line, because messages
// and error texts vary in length.
void fitted (juce::Graphics& g, const juce::String& s, juce::Rectangle<float> r, juce::Justification j)
{
    g.drawFittedText (s, r.toNearestInt(), j, 1, 0.7f);
}
} // namespace

// A message alone is enough to show the panel, even without a recorder or a take, so a refused REC
// can explain itself. Such a panel goes away again when tickTapeDeck clears the message.
bool VantView::isTakePanelShown() const
{
    return (takeRecorder != nullptr && (takeRecorder->recording.load() || takeRecorder->lastTake != nullptr))
           || deck.takeMessage.isNotEmpty();
}

// The phase comes from the UI clock rather than from a counter, so the panel's dot and the glow on
// the machine's REC key blink in step. False whenever nothing is being recorded.
bool VantView::takeBlinkOn() const
{
    return takeRecorder != nullptr && takeRecorder->recording.load() && takeBlinkPhaseOn (ZB::UiClock::nowMs());
}

// Paints one of three states, and the first two return early: a running recording, a message with
// no take behind it, or the last take with its three buttons.
void VantView::paintTakePanel (juce::Graphics& g, juce::Colour amber, juce::Colour dim, juce::Colour dark)
{
    const C background (TapeColours::background), red (TapeColours::recordRed), dull (TapeColours::dullRed),
        cream (TapeColours::cream);
    const bool recording = takeRecorder != nullptr && takeRecorder->recording.load();
    g.setColour (background);
    g.fillRect (1260.0f, 362.0f, 520.0f, 154.0f);
    g.setColour (recording ? dull : dim);
    g.fillRect (1260.0f, 364.0f, 520.0f, 2.0f);
    const auto left = juce::Justification::centredLeft;

    if (recording)
    {
        g.setColour (takeBlinkOn() ? red : dull);
        g.fillEllipse (1262.0f, 381.0f, 20.0f, 20.0f);
        // Elapsed time is samples over rate, so 96000 samples at 48000 show as 2 seconds. The rate
        // can still be 0, which would divide by zero, so that case shows 0.
        const double rate = takeRecorder->takeRate.load();
        g.setColour (red);
        g.setFont (tapeFont (38, true));
        g.drawText ("RECORDING   " + formatTapeTime (rate > 0 ? (double) takeRecorder->samplesWritten.load() / rate : 0.0),
                    juce::Rectangle<float> (1294, 372, 486, 38), left, true);
        g.setColour (amber);
        g.setFont (tapeFont (30, false));
        g.drawText (tapePlayer != nullptr && tapePlayer->playing.load() ? "your guitar and the song" : "your guitar",
                    juce::Rectangle<float> (1260, 414, 520, 34), left, true);
        g.setColour (dim);
        g.setFont (tapeFont (28, false));
        g.drawText ("press STOP - it saves itself", juce::Rectangle<float> (1260, 452, 520, 30), left, true);
        g.setColour (dark);
        g.setFont (tapeFont (26, false));
        g.drawText ("the click is never recorded", juce::Rectangle<float> (1260, 484, 520, 28), left, true);
        return;
    }

    const auto* take = takeRecorder != nullptr ? takeRecorder->lastTake.get() : nullptr;
    // With no take to describe, the panel is up only for the sake of the message.
    if (take == nullptr)
    {
        g.setColour (amber);
        g.setFont (tapeFont (30, false));
        fitted (g, deck.takeMessage, { 1260, 372, 520, 38 }, left);
        return;
    }

    // A take that is not saved is either failed or still being written, and only its message tells
    // the two apart: with an empty message it counts as "SAVING...".
    const bool failed = take->message.isNotEmpty() && ! take->saved;
    const bool saved = take->saved;
    g.setColour (amber);
    g.setFont (tapeFont (38, true));
    g.drawText ("TAKE " + juce::String (take->number) + "   " + formatTapeTime (take->length),
                juce::Rectangle<float> (1260, 372, 520, 38), left, true);
    g.setColour (failed ? red : saved ? cream : dim);
    g.drawText (failed ? "NOT SAVED" : saved ? "SAVED" : "SAVING...", juce::Rectangle<float> (1260, 372, 516, 38),
                juce::Justification::centredRight, true);
    const bool inPlayer = isTakePlaybackLoaded();
    g.setColour (failed ? red : dim);
    g.setFont (tapeFont (28, false));
    // The first text that applies wins. The reason for a failed save outranks the deck's passing
    // message, and the hints about what to do next come last.
    fitted (g, failed                         ? take->message
               : deck.takeMessage.isNotEmpty() ? deck.takeMessage
               : inPlayer                      ? juce::String ("STOP TAKE or REC brings your song back")
               : saved                         ? juce::String ("it is in RECENT - REC makes a new take")
                                               : juce::String ("one moment..."),
            { 1260, 414, 520, 34 }, left);

    // Needs the take itself in the player, so a song that is playing does not turn PLAY TAKE into
    // STOP TAKE.
    const bool playing = inPlayer && tapePlayer != nullptr && tapePlayer->playing.load();
    for (int j = 0; j < 3; ++j)
    {
        const auto& b = takeButtons[j];
        const bool isDelete = j == 2;
        // Lit briefly after a click, and PLAY TAKE for as long as the take plays. Before the take
        // is saved no button lights up, matching pressTakeButton, which ignores them until then.
        const bool lit = saved && (j == deck.takeButtonIndex || (j == 0 && playing));
        g.setColour (lit ? cream : saved ? dark.withAlpha (isDelete ? 0.35f : 0.8f) : background);
        g.fillRoundedRectangle ({ b.x, 456, b.w, 56 }, 6.0f);
        g.setColour (lit ? cream : saved ? (isDelete ? dim : amber) : dark);
        g.drawRoundedRectangle ({ b.x + 1, 457, juce::jmax (b.w - 2, 0.0f), 54 }, 6.0f, 2.0f);
        g.setFont (tapeFont (30, ! (isDelete && ! lit)));
        g.setColour (lit ? background : saved ? (isDelete ? amber : cream) : dark);
        g.drawFittedText (j == 0 && playing ? "STOP TAKE" : b.label,
                          { juce::roundToInt (b.x + 8), 458, juce::roundToInt (juce::jmax (b.w - 16, 0.0f)), 52 },
                          juce::Justification::centred, 1, 0.7f);
    }
}

// Returns true for a click anywhere in the panel, on a button or not, so that clickTapeDeck does
// not hand it on to the recent column. p is in screen picture coordinates.
bool VantView::clickTakePanel (juce::Point<float> p)
{
    if (! isTakePanelShown() || ! (p.x >= 1260 && p.x < 1780 && p.y >= 364 && p.y < 516))
        return false;
    // While recording, the panel shows text where the buttons would be, so clicks are swallowed
    // without pressing anything.
    if (takeRecorder == nullptr || ! takeRecorder->recording.load())
        for (int j = 0; j < 3; ++j)
            if (p.x >= takeButtons[j].x && p.x < takeButtons[j].x + takeButtons[j].w && p.y >= 456 && p.y < 512)
            {
                // Index and time drive the highlight only; tickTapeDeck takes the index back to -1
                // once 320 ms have passed.
                deck.takeButtonIndex = j;
                deck.takeButtonTime = ZB::UiClock::nowMs();
                pressTakeButton (j);
                break;
            }
    repaint();
    return true;
}

// REC is a toggle: it ends a running take and pauses the tape, or else starts a new take along
// with the song, if there is one.
void VantView::pressRec()
{
    if (takeRecorder == nullptr)
        return;
    if (takeRecorder->recording.load())
    {
        stopTake();
        if (tapePlayer != nullptr)
            pauseTape();
        return;
    }
    if (! deck.recordingAllowed)
        deck.takeMessage = "in a DAW, record on the track";
    else if (tapePlayer != nullptr && tapePlayer->loading.load())
        deck.takeMessage = "one moment - still loading";
    else
    {
        // A take loaded for listening has to leave the player first, or the new take would be
        // recorded over the old one instead of the song. The result says whether a song is loaded
        // afterwards.
        const bool hasSong = tapePlayer != nullptr && restoreDisplacedSong();
        if (hasSong)
        {
            tapePlayer->rememberSong();
            // The read time is set to zero wherever this file changes the stored song list, so
            // that the recent column does not keep an outdated one.
            deck.recentReadTime = 0;
        }
        juce::String error;
        // Playback starts only once the recorder has accepted the take, so a refusal leaves the
        // song still. A song that was already playing just carries on.
        if (takeRecorder->startTake (hasSong, error))
        {
            deck.takeMessage.clear();
            if (hasSong && ! tapePlayer->playing.load())
                tapePlayer->play();
        }
        else
            deck.takeMessage = error;
    }
    repaint();
}

// Shared by REC and the STOP key. Any false from the recorder, and a missing recorder too, is
// reported as a take that was too short.
void VantView::stopTake()
{
    if (takeRecorder != nullptr && takeRecorder->stopTake())
        deck.takeMessage.clear();
    else
        deck.takeMessage = "too short - nothing was recorded";
    repaint();
}

void VantView::pressTakeButton (int index)
{
    if (takeRecorder == nullptr || takeRecorder->recording.load() || takeRecorder->lastTake == nullptr
        || ! takeRecorder->lastTake->saved)
        return;
    // This refers into lastTake, which deleteTake resets, so nothing may read it after the delete
    // branch has made its call.
    const auto& take = *takeRecorder->lastTake;
    const auto file = take.playbackFile();
    if (index == 0)
    {
        deck.takeMessage.clear();
        // One button both starts and stops. Stopping brings the displaced song back; a take that
        // is loaded but paused goes to openTakeFile, which finds the same path and resumes it.
        if (isTakePlaybackLoaded() && tapePlayer != nullptr && tapePlayer->playing.load())
            restoreDisplacedSong();
        else
            openTakeFile (file);
    }
    else if (index == 1)
    {
        if (! vant::platform::revealToUser (file))
            deck.takeMessage = "the folder could not be opened";
    }
    else if (index == 2)
    {
        // A handler, when set, takes over the whole deletion. It gets the number rather than the
        // take, since lastTake may have been replaced by the time deleteTake runs.
        if (onDeleteTake)
            onDeleteTake (take.number);
        else
            deleteTake (take.number);
    }
    repaint();
}

// Compares paths without regard to case, so the take counts as loaded however it got into the
// player. restoreDisplacedSong instead compares with deck.takeSong, which is set only after a load
// started by openTakeFile.
bool VantView::isTakePlaybackLoaded() const
{
    if (takeRecorder == nullptr || tapePlayer == nullptr || takeRecorder->recording.load() || takeRecorder->lastTake == nullptr
        || ! takeRecorder->lastTake->saved)
        return false;
    const auto song = tapePlayer->currentSong();
    return song != nullptr && song->path.equalsIgnoreCase (takeRecorder->lastTake->playbackFile().getFullPathName());
}

// Plays a take in place of the song. The load ends in a callback, so takeLoadFinished does the
// second half; until then the player's loading flag keeps a second call out.
void VantView::openTakeFile (const juce::File& file)
{
    if (tapePlayer == nullptr || tapePlayer->loading.load() || (takeRecorder != nullptr && takeRecorder->recording.load()))
        return;
    auto& p = *tapePlayer;
    // The file may have been moved or removed outside the program, so its list entry is dropped as
    // well.
    if (file.getFullPathName().isEmpty() || ! file.existsAsFile())
    {
        ZB::Tape::forgetSong (file.getFullPathName());
        deck.recentReadTime = 0;
        deck.takeMessage = "that take is not in the folder any more";
        repaint();
        return;
    }
    if (const auto song = p.currentSong())
    {
        // Already in the player: resume where it stands, without a reload and without touching the
        // displaced song.
        if (song->path.equalsIgnoreCase (file.getFullPathName()))
        {
            p.play();
            repaint();
            return;
        }
        // Going from one take to another must keep the song displaced by the first, so only
        // something other than the deck's own take is remembered. With an empty player there is
        // nothing to bring back and the slot is cleared.
        if (song != deck.takeSong)
        {
            deck.displacedSong = song;
            // Copied now because takeLoadFinished overwrites speed, ramp and cap for the take;
            // restoreDisplacedSong hands this copy back along with the song.
            ZB::Tape::SongEntry settings;
            settings.a = p.loopA.load();
            settings.b = p.loopB.load();
            settings.speed = p.speed.load();
            settings.ramp = p.ramp.load();
            settings.cap = p.cap.load();
            settings.loop = p.loop.load();
            deck.displacedSettings = settings;
        }
    }
    else
        deck.displacedSong.reset();
    p.playing.store (false);
    deck.pendingFile = file.getFullPathName();
    // The view may be gone before the load ends; the weak reference then gives null and the result
    // is dropped.
    juce::WeakReference<VantView> self (this);
    p.loadSong (file.getFullPathName(), [self] (const juce::String& error) {
        if (auto* view = self.get())
            view->takeLoadFinished (error);
    });
}

void VantView::takeLoadFinished (const juce::String& error)
{
    deck.pendingFile.clear();
    if (error.isEmpty() && tapePlayer != nullptr)
    {
        // From here on this object marks the player's content as a take: restoreDisplacedSong and
        // the tick compare the current song with it.
        deck.takeSong = tapePlayer->currentSong();
        // A take is heard as it was played, at full speed with no ramp, whatever practice tempo
        // the song had.
        tapePlayer->speed.store (1.0f);
        tapePlayer->ramp.store (0.0f);
        tapePlayer->cap.store (1.0f);
        tapePlayer->play();
    }
    repaint();
}

void VantView::unloadTape()
{
    if (tapePlayer != nullptr)
        tapePlayer->installSong (nullptr, {});
}

// Returns whether a song is loaded afterwards. If the player does not hold the deck's take,
// nothing changes and the answer only reports what is there.
bool VantView::restoreDisplacedSong()
{
    if (tapePlayer == nullptr)
        return false;
    if (deck.takeSong == nullptr || tapePlayer->currentSong() != deck.takeSong)
        return tapePlayer->currentSong() != nullptr;
    bool restored = false;
    if (deck.displacedSong != nullptr)
        restored = tapePlayer->installSong (deck.displacedSong, deck.displacedSettings);
    // No displaced song, or one that could not be installed: the take still has to go, so the
    // player is left empty.
    if (! restored)
        unloadTape();
    // The two belong together and are cleared together, as in tickTapeDeck, once the take is out
    // of the player.
    deck.takeSong.reset();
    deck.displacedSong.reset();
    return restored;
}

// Runs on every tick of the tape view; lastListedTake makes sure that a saved take is added once
// and not again 16 ms later.
void VantView::listFinishedTake()
{
    if (takeRecorder == nullptr || takeRecorder->recording.load() || tapePlayer == nullptr)
        return;
    const auto* take = takeRecorder->lastTake.get();
    if (take == nullptr || ! take->saved || take->number == deck.lastListedTake)
        return;
    deck.lastListedTake = take->number;
    deck.recentTopRow = 0;
    // The label gives the start of the take: its time less its length in milliseconds. With a time
    // of 14:31:30 and a length of 90 s, 90000 ms come off and it reads 14:30.
    const auto started = juce::Time (take->time - (juce::int64) (take->length * 1000.0));
    ZB::Tape::addTakeEntry (take->playbackFile().getFullPathName(),
                            "Take " + juce::String (take->number) + " - " + started.formatted ("%d %b %H:%M"), take->length);
    deck.recentReadTime = 0;
}

void VantView::deleteTake (int takeNumber)
{
    // Acts only on the take the user confirmed: a newer take that finished meanwhile is left alone,
    // and so is a take still being written.
    if (takeRecorder == nullptr || takeRecorder->recording.load())
        return;
    auto* take = takeRecorder->lastTake.get();
    if (take == nullptr || take->number != takeNumber)
    {
        deck.takeMessage = "take " + juce::String (takeNumber) + " was not deleted - a newer take replaced it";
        repaint();
        return;
    }
    if (takeRecorder->saving.load())
    {
        deck.takeMessage = "take " + juce::String (takeNumber) + " is still being saved - delete it in a moment";
        repaint();
        return;
    }
    const auto playback = take->playbackFile();
    // The take leaves the player before its files go. If it displaced a song, that song returns;
    // if it was loaded some other way, the player is emptied.
    if (tapePlayer != nullptr)
        if (const auto song = tapePlayer->currentSong(); song != nullptr && song->path.equalsIgnoreCase (playback.getFullPathName()))
        {
            if (song == deck.takeSong)
                restoreDisplacedSong();
            else
                unloadTape();
        }

    juce::StringArray failures;
    juce::String firstError;
    // A take need not have all three files. Empty paths and files already gone are skipped and are
    // not failures, so deleting again after a partial failure deals only with what is left.
    for (const auto* f : { &take->guitarFile, &take->mixFile, &take->diFile })
        if (f->getFullPathName().isNotEmpty() && f->existsAsFile())
        {
            juce::String error;
            // One failure does not stop the others from being moved; the message quotes the first
            // error.
            if (! vant::platform::moveToTrash (*f, error))
            {
                failures.add (f->getFileName());
                if (firstError.isEmpty())
                    firstError = error;
            }
        }
    if (! failures.isEmpty())
    {
        // Whatever could not be moved stays on disk and listed, so the take can still be found.
        deck.takeMessage = "take " + juce::String (takeNumber) + " was not deleted - " + firstError;
        deck.recentReadTime = 0;
        repaint();
        return;
    }
    ZB::Tape::forgetSong (playback.getFullPathName());
    deck.recentReadTime = 0;
    // This ends the life of the object behind take, so the message below uses takeNumber.
    takeRecorder->lastTake.reset();
    deck.takeMessage = "take " + juce::String (takeNumber) + " deleted - it is in " + vant::platform::trashName();
    repaint();
}

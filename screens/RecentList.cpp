// The recent list in the upper right of the tape deck's screen: the remembered songs and takes with
// their sections, one click to play one again, SELECT mode to remove several, a scroll bar and the
// wheel, and the check that drops a loaded song whose file was deleted.
#include "room/VantView.h"

#include "core/TapePlayer.h"
#include "core/TapeRecorder.h"

#include <algorithm>

namespace
{
using C = juce::Colour;

// Width kept free at the right for the scroll bar, 0 when the rows fit. Painting and click tests
// both take it off the row width (520 becomes 498) and shift the header pills left by it, so the
// two must keep using the same value.
int scrollRoom (int n, int v) { return n > v ? 22 : 0; }
} // namespace

void drawRecentPill (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& text, bool lit)
{
    g.setColour (lit ? C (TapeColours::amber) : C (TapeColours::dark).withAlpha (0.35f));
    g.fillRoundedRectangle (r, 5.0f);
    g.setColour (lit ? C (TapeColours::amber) : C (TapeColours::dim));
    g.drawRoundedRectangle (r, 5.0f, 2.0f);
    g.setColour (lit ? C (0xff120c04) : C (TapeColours::dim));
    g.setFont (tapeFont (27, true));
    g.drawText (text, r, juce::Justification::centred, true);
}

// In a 40 pixel box the tick runs from (9, 21) down to (17, 30) and up to (32, 10), measured from
// the box's top left corner.
void drawTickBox (juce::Graphics& g, juce::Rectangle<float> r, bool ticked, juce::Colour colour, juce::Colour tickColour)
{
    g.setColour (ticked ? tickColour : colour.withAlpha (0.85f));
    g.drawRoundedRectangle (r, 5.0f, 2.0f);
    if (! ticked)
        return;
    g.setColour (tickColour.withAlpha (0.22f));
    g.fillRoundedRectangle (r, 5.0f);
    juce::Path tick;
    tick.startNewSubPath (r.getX() + 9, r.getY() + r.getHeight() / 2 + 1);
    tick.lineTo (r.getX() + r.getWidth() / 2 - 3, r.getBottom() - 10);
    tick.lineTo (r.getRight() - 8, r.getY() + 10);
    g.setColour (tickColour);
    g.strokePath (tick, juce::PathStrokeType (4.2f, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded));
}

int VantView::recentVisibleRows() const
{
    return isTakePanelShown() ? 4 : 6;
}

// The stored top row is clamped on reading, not corrected in place, so it may lie past the end
// after the list shrinks: with 10 entries and 6 rows, a stored 9 reads as 4. A list shorter than
// the view gives 0.
int VantView::recentScrollOffset() const
{
    const int n = (int) deck.recentCache.size();
    return juce::jlimit (0, juce::jmax (n - recentVisibleRows(), 0), deck.recentTopRow);
}

// Stores the row unchecked; recentScrollOffset() brings it into range when it is read.
void VantView::setRecentScrollOffset (int firstRow)
{
    deck.recentTopRow = firstRow;
}

// Moves the list so that the thumb's centre follows y, the inverse of the thumb position in
// paintRecentList. With 12 entries and 6 rows the track is 440 high and the thumb 220, so y = 286
// gives t = 0.5 and top row 3. A y beyond either end is held at the first or last offset.
void VantView::scrollRecentTo (float y)
{
    const int n = (int) recentEntries().size(), v = recentVisibleRows();
    if (n <= v)
    {
        deck.recentTopRow = 0;
        return;
    }
    const float trackH = 74.0f * (float) v - 4.0f;
    // The thumb's share of the track equals the visible share of the list, but never under 36
    // pixels so it can still be grabbed: 100 entries at 6 rows would give only 26.4.
    const float thumbH = juce::jmax ((float) v * trackH / (float) n, 36.0f);
    const float t = (y - 66.0f - thumbH / 2.0f) / juce::jmax (trackH - thumbH, 1.0f);
    deck.recentTopRow = juce::jlimit (0, n - v, juce::roundToInt (t * (float) (n - v)));
}

// Besides drawing, this prunes the selection, so painting changes state. The positions here are
// repeated as hit areas in clickRecentColumn and clickRecentRow; move one and the other has to
// follow.
void VantView::paintRecentList (juce::Graphics& g, const ZB::Tape::Song* song)
{
    const C amber (TapeColours::amber), dim (TapeColours::dim), dark (TapeColours::dark), cream (TapeColours::cream);
    const auto& entries = recentEntries();
    const int n = (int) entries.size(), v = recentVisibleRows(), o = recentScrollOffset();
    const float s = (float) scrollRoom (n, v);

    g.setColour (dim);
    g.setFont (tapeFont (36, false));
    g.drawText ("RECENT", juce::Rectangle<float> (1260, 10, 300, 40), juce::Justification::centredLeft, true);

    // Ticks whose entry has left the list are dropped before the count is used, otherwise REMOVE
    // would show too many and ALL could light up wrongly. erase returns the next iterator, which
    // keeps the loop valid while it deletes.
    for (auto it = deck.recentSelection.begin(); it != deck.recentSelection.end();)
    {
        const bool listed = std::any_of (entries.begin(), entries.end(), [&] (const auto& e) { return e.file == *it; });
        it = listed ? std::next (it) : deck.recentSelection.erase (it);
    }

    if (n > 0)
    {
        const float w = deck.recentSelectMode ? 92.0f : 124.0f;
        drawRecentPill (g, { 1780 - w - s, 9, w, 40 }, deck.recentSelectMode ? "DONE" : "SELECT", deck.recentSelectMode);
        if (deck.recentSelectMode)
        {
            const auto count = (int) deck.recentSelection.size();
            drawRecentPill (g, { 1610 - s, 9, 70, 40 }, "ALL", count > 0 && count == n);
            if (count > 0)
                drawRecentPill (g, { 1410, 9, 192 - s, 40 }, "REMOVE " + juce::String (count), true);
        }
    }
    g.setColour (dark);
    g.fillRect (1260.0f, 54.0f, 520.0f, 2.0f);

    for (int j = 0; j < v && o + j < n; ++j)
    {
        const auto& e = entries[(size_t) (o + j)];
        const float x = 1260, y = 66.0f + 74.0f * (float) j, w = 520 - s, h = 72;
        const bool pending = deck.pendingFile.isNotEmpty() && deck.pendingFile == e.file;
        // A pending file takes the highlight away from the loaded song, so during a load the old
        // song's row is not lit as well.
        const bool lit = pending || (deck.pendingFile.isEmpty() && song != nullptr && song->path == e.file);
        if (lit)
        {
            g.setColour (dark.withAlpha (0.75f));
            g.fillRect (x, y, w, juce::jmax (h - 2, 0.0f));
            g.setColour (amber);
            g.fillRect (x, y, 7.0f, h - 2);
        }
        // 66 pixels at the right are kept for the box: in a 520 wide row the name gets 436 and
        // ends 12 pixels before it.
        const float nameX = x + 18, nameW = juce::jmax (juce::jmax (x + w - nameX, 0.0f) - 66.0f, 0.0f);
        const juce::Rectangle<float> b (x + w - 54, y + h / 2 - 21, 40, 40);
        if (deck.recentSelectMode)
            drawTickBox (g, b, deck.recentSelection.count (e.file) > 0, lit ? amber : dark, cream);
        else
        {
            g.setColour (lit ? amber.withAlpha (0.9f) : dark.withAlpha (0.8f));
            g.drawRoundedRectangle (b, 5.0f, 2.0f);
            g.setColour (lit ? cream : dim);
            g.drawLine (b.getX() + 11, b.getY() + 11, b.getX() + 29, b.getY() + 29, 3.4f);
            g.drawLine (b.getX() + 29, b.getY() + 11, b.getX() + 11, b.getY() + 29, 3.4f);
        }
        g.setColour (lit ? cream : dim);
        g.setFont (tapeFont (39, lit));
        g.drawText (e.name.toUpperCase(), juce::Rectangle<float> (nameX, y, nameW, juce::jmax (h - 34, 0.0f)),
                    juce::Justification::centredLeft, true);
        g.setFont (tapeFont (32, false));
        const juce::Rectangle<float> detail (nameX, y + 38, nameW, juce::jmax (h - 38, 0.0f));
        if (pending)
        {
            g.setColour (cream);
            g.drawText ("LOADING...", detail, juce::Justification::centredLeft, true);
            const float bx = nameX + 190, bw = nameW - 200, gLen = 0.3f * bw;
            g.setColour (dark);
            g.fillRect (bx, y + h - 22, bw, 8.0f);
            // The block travels from fully left of the bar to its right end in 1100 ms, then
            // starts over; the next line clips it to the bar. For a 236 wide bar the block is
            // 70.8, so at 550 ms it starts 82.6 pixels in.
            const float start = bx - gLen + (float) (ZB::UiClock::nowMs() % 1100u) * (gLen + bw) / 1100.0f;
            const float from = juce::jmax (start, bx), to = juce::jmin (start + gLen, bx + bw);
            if (to - from >= 0)
            {
                g.setColour (cream);
                g.fillRect (from, y + h - 22, to - from, 8.0f);
            }
        }
        else
        {
            g.setColour (lit ? amber : dark);
            // A section with a ramp runs a little wider than the row: narrowed to fit, its cap stays readable.
            g.drawFittedText (recentDetailText (e), detail.toNearestInt(), juce::Justification::centredLeft, 1, 0.7f);
        }
        g.setColour (dark);
        g.fillRect (x, y + h, w, 1.0f);
    }

    if (n > v)
    {
        const float trackH = 74.0f * (float) v - 4.0f;
        const float thumbH = juce::jmax ((float) v * trackH / (float) n, 36.0f);
        const float thumbY = 66.0f + (trackH - thumbH) * (float) o / (float) juce::jmax (n - v, 1);
        g.setColour (dark.withAlpha (0.55f));
        g.fillRoundedRectangle ({ 1768, 66, 12, trackH }, 4.0f);
        g.setColour (tapeDragMode == 4 ? cream : amber);
        g.fillRoundedRectangle ({ 1768, thumbY, 12, thumbH }, 4.0f);
    }
    if (n == 0)
    {
        g.setColour (dark);
        g.setFont (tapeFont (34, false));
        // Two lines in (1260, 70, 520, 80): drawText keeps to one line, so each line gets its half.
        g.drawText ("the songs you loop land here with their section,", juce::Rectangle<float> (1260, 70, 520, 40),
                    juce::Justification::topLeft, true);
        g.drawText ("and come back with one click", juce::Rectangle<float> (1260, 110, 520, 40), juce::Justification::topLeft, true);
    }
}

// For a take, b is shown as its length; for a song, a and b are the section's ends, and a b of 0
// or less reads as "end". Speed, ramp and cap are fractions: 0.75, 0.05 and 1.0 end the text with
// "75% +5% to 100%".
juce::String recentDetailText (const ZB::Tape::SongEntry& e)
{
    if (e.take)
        return "your take   " + formatTapeTime (e.b);
    auto t = formatTapeTime (e.a) + " - " + (e.b > 0 ? formatTapeTime (e.b) : juce::String ("end")) + "   "
             + juce::String (juce::roundToInt (e.speed * 100.0f)) + "%";
    if (e.ramp > 0.001f)
        t << " +" << juce::roundToInt (e.ramp * 100.0f) << "% to " << juce::roundToInt (e.cap * 100.0f) << "%";
    return t;
}

// Handles the scroll bar and the header pills and returns true when the click was used up. False
// means that none of them was hit, so the caller can still try something else.
bool VantView::clickRecentColumn (juce::Point<float> p)
{
    const auto& entries = recentEntries();
    const int n = (int) entries.size(), v = recentVisibleRows();
    const float s = (float) scrollRoom (n, v);
    auto inside = [&p] (float x, float y, float w, float h) { return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h; };
    // The hit area is 10 pixels wider than the bar on each side. Its left edge, 1758, is just
    // where the narrowed rows end, so it takes nothing from their boxes.
    if (n > v && inside (1758, 66, 32, juce::jmax (74.0f * (float) v - 4.0f, 0.0f)))
    {
        tapeDragMode = 4;
        scrollRecentTo (p.y);
        repaint();
        return true;
    }
    const float w = deck.recentSelectMode ? 92.0f : 124.0f;
    if (n > 0 && inside (1780 - w - s - 4, 5, w + 8, 48))
    {
        deck.recentSelectMode = ! deck.recentSelectMode;
        // Cleared on entering and on leaving, so no tick carries over from one round of selecting
        // to the next.
        deck.recentSelection.clear();
        repaint();
        return true;
    }
    if (! deck.recentSelectMode)
        return false;
    if (n > 0 && inside (1606 - s, 5, 78, 48))
    {
        // A full selection is emptied; a partial or empty one becomes the whole list, including
        // the rows scrolled out of view.
        const bool all = ! deck.recentSelection.empty() && (int) deck.recentSelection.size() == n;
        deck.recentSelection.clear();
        if (! all)
            for (const auto& e : entries)
                deck.recentSelection.insert (e.file);
        repaint();
        return true;
    }
    if (! deck.recentSelection.empty() && inside (1410, 9, 192 - s, 40))
    {
        juce::String name;
        if (deck.recentSelection.size() == 1)
            for (const auto& e : entries)
                if (e.file == *deck.recentSelection.begin())
                    name = e.name;
        // removeSelectedRecent() prefers this single path over the ticks, so one left from an
        // earlier click on a row's cross would make it remove that file instead of the selection.
        deck.pendingRemoveFile.clear();
        // With a handler set, nothing is removed here: it gets the count, and a name only when one
        // entry is ticked. Without one the removal happens at once.
        if (onRemoveRecent)
            onRemoveRecent ((int) deck.recentSelection.size(), name);
        else
            removeSelectedRecent();
        repaint();
        return true;
    }
    return false;
}

// row counts from 0 at the topmost visible row, and the scroll offset turns it into a list index.
// The box at the right is tested first and works even while a song loads; the rest of the row
// plays the entry.
void VantView::clickRecentRow (int row, juce::Point<float> p)
{
    const auto entries = recentEntries(); // a copy: the handlers below re-read the list
    const int n = (int) entries.size(), v = recentVisibleRows(), index = recentScrollOffset() + row;
    if (index >= n || row >= v || tapePlayer == nullptr)
        return;
    const auto& e = entries[(size_t) index];
    const float x = 1260, y = 66.0f + 74.0f * (float) row, w = 520.0f - (float) scrollRoom (n, v);
    // The 40 pixel box with 8 pixels of margin on each side.
    if (juce::Rectangle<float> (x + w - 62, y + 7, 56, 56).contains (p))
    {
        if (deck.recentSelectMode)
        {
            // erase returns 0 when the file was not ticked, so this pair of lines toggles the
            // tick.
            if (deck.recentSelection.erase (e.file) == 0)
                deck.recentSelection.insert (e.file);
        }
        else
        {
            deck.pendingRemoveFile = e.file;
            if (onRemoveRecent)
                onRemoveRecent (1, e.name);
            else
                removeSelectedRecent();
        }
        repaint();
        return;
    }
    auto& player = *tapePlayer;
    if (player.loading.load())
        return;
    const auto song = player.currentSong();
    // A path that is not absolute counts as missing; the test comes first because juce::File
    // expects an absolute path.
    if (juce::File::isAbsolutePath (e.file) && juce::File (e.file).existsAsFile())
    {
        if (e.take)
        {
            openTakeFile (juce::File (e.file));
            ZB::Tape::touchSongEntry (e.file);
            deck.recentReadTime = 0;
        }
        else if (deck.takeSong != nullptr && song == deck.takeSong && deck.displacedSong != nullptr && deck.displacedSong->path == e.file)
        {
            if (restoreDisplacedSong())
                player.play();
            ZB::Tape::touchSongEntry (e.file);
            deck.recentReadTime = 0;
        }
        else
        {
            // Only a change of song stops playback and shows LOADING; a click on the song already
            // loaded goes to openEntry without either.
            if (song == nullptr || song->path != e.file)
            {
                player.playing.store (false);
                deck.pendingFile = e.file;
            }
            // The callback may run after this view is gone, hence the weak reference. The path is
            // copied because e points into the local list, which ends with this method.
            juce::WeakReference<VantView> self (this);
            const auto file = e.file;
            player.openEntry (e, [self, file] (const juce::String& error) {
                if (auto* view = self.get())
                    view->recentLoadFinished (file, error);
            });
        }
    }
    else if (song != nullptr && song->path == e.file)
    {
        // Backdated by 1001 ms so that the once-a-second limit in dropDeletedSong() lets this
        // check through immediately.
        deck.deletedCheckTime = ZB::UiClock::nowMs() - 1001u;
        dropDeletedSong();
    }
    else
    {
        ZB::Tape::forgetSong (e.file);
        deck.recentReadTime = 0;
        player.loadMessage = "that file is not there any more - it is off the list";
    }
    repaint();
}

// An empty error means success. The pending mark is cleared either way, since the row would
// otherwise go on showing LOADING; after a failure nothing plays and the entry is not touched.
void VantView::recentLoadFinished (const juce::String& file, const juce::String& error)
{
    deck.pendingFile.clear();
    if (error.isEmpty() && tapePlayer != nullptr)
    {
        tapePlayer->play();
        ZB::Tape::touchSongEntry (file);
    }
    deck.recentReadTime = 0;
    repaint();
}

void VantView::rereadRecentList()
{
    deck.recentReadTime = 0;
}

// Removes either the one file in pendingRemoveFile or, when that is empty, all ticked ones. The
// deck lets go of the songs first, then their entries are forgotten.
void VantView::removeSelectedRecent()
{
    const bool single = deck.pendingRemoveFile.isNotEmpty();
    if (tapePlayer != nullptr)
    {
        std::set<juce::String> paths;
        if (single)
            paths.insert (deck.pendingRemoveFile);
        else
            paths = deck.recentSelection;
        // Done before the loop, so that taking the take off the deck cannot bring back a song that
        // is being removed too.
        if (deck.displacedSong != nullptr && paths.count (deck.displacedSong->path) > 0)
            deck.displacedSong.reset();
        // Restoring the displaced song changes what is loaded, so a second pass tests the new song
        // against the paths as well. A load in progress ends the loop.
        for (int i = 0; i < 2; ++i)
        {
            const auto song = tapePlayer->currentSong();
            if (song == nullptr || paths.count (song->path) == 0)
                break;
            tapePlayer->playing.store (false);
            if (song == deck.takeSong)
                restoreDisplacedSong();
            else
                unloadTape();
            tapePlayer->playing.store (false);
            if (tapePlayer->loading.load())
                break;
        }
        for (const auto& path : paths)
            ZB::Tape::forgetSong (path);
    }
    // Removing one entry by its cross leaves the ticks and the mode alone.
    if (! single)
    {
        deck.recentSelection.clear();
        deck.recentSelectMode = false;
    }
    deck.pendingRemoveFile.clear();
    deck.recentReadTime = 0;
    repaint();
}

// Made to be called often: it looks at the disk at most once every 1000 ms. The time is noted
// before the other tests, so a check skipped during loading or recording also waits for the next
// second.
void VantView::dropDeletedSong()
{
    const auto now = ZB::UiClock::nowMs();
    if (now - deck.deletedCheckTime < 1000u)
        return;
    deck.deletedCheckTime = now;
    if (tapePlayer == nullptr || tapePlayer->loading.load() || (takeRecorder != nullptr && takeRecorder->recording.load()))
        return;
    const auto song = tapePlayer->currentSong();
    // A song without a path has no file that could be missing, so it stays loaded.
    if (song == nullptr || song->path.isEmpty() || juce::File (song->path).existsAsFile())
        return;
    ZB::Tape::forgetSong (song->path);
    deck.recentReadTime = 0;
    // A deleted take gives way to the song it displaced; any other song leaves the deck empty.
    if (song == deck.takeSong)
        restoreDisplacedSong();
    else
        unloadTape();
    // Set after the restore or unload, so this text stands whatever they left in loadMessage.
    tapePlayer->loadMessage = "that file was deleted - it is off the list";
    repaint();
}

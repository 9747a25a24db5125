// The tape deck's screen: a 1840 x 520 panel (title, time, BROWSE AUDIO, the waveform strip with the
// A-B section and playhead, five setting boxes, the help line, and the right column's recent list
// and take panel), rendered only when its state key changes.
#include "room/EmbeddedResources.h"
#include "room/VantView.h"

#include "core/TapePlayer.h"
#include "core/TapeRecorder.h"

#include <cmath>

namespace
{
using C = juce::Colour;

// Draws in whatever colour and font the caller last set on g, so setColour and setFont must come
// first. Text wider than r ends in an ellipsis.
void text (juce::Graphics& g, const juce::String& s, juce::Rectangle<float> r, juce::Justification j)
{
    g.drawText (s, r, j, true);
}

// The help line runs the whole width of the screen: a line a little too wide (the loaded-song hint is
// about 1210 of 1140 pixels at 31 px) is narrowed to fit, so it is read to its end; far too wide
// still ends in an ellipsis.
void helpText (juce::Graphics& g, const juce::String& s, juce::Rectangle<float> r)
{
    // One line, squeezed horizontally to no less than 0.7 of its width: in a box 1140 wide, text
    // up to about 1628 pixels can still be read to its end.
    g.drawFittedText (s, r.toNearestInt(), juce::Justification::centredLeft, 1, 0.7f);
}
// Moves on the version of every cell whose pixels differ between two renders of the screen (all of
// them when there is no earlier render to compare).
void bumpChangedCells (std::vector<juce::uint32>& versions, const juce::Image& before, const juce::Image& after)
{
    using S = TapeDeckState;
    // Two Image objects can share one block of pixels, and comparing a block with itself would
    // find no change. That case therefore counts as not comparable, like a missing or resized
    // earlier render, and all cells move on.
    const bool comparable = before.isValid() && before.getBounds() == after.getBounds()
                         && before.getFormat() == after.getFormat() && before.getPixelData() != after.getPixelData();
    if (! comparable)
    {
        for (auto& v : versions)
            ++v;
        return;
    }
    const juce::Image::BitmapData a (before, juce::Image::BitmapData::readOnly), b (after, juce::Image::BitmapData::readOnly);
    // 8 x 230 by 4 x 130 is exactly 1840 x 520. The intersection keeps the comparison inside the
    // pixels if the image is ever smaller than the cell grid.
    const auto cells = juce::Rectangle<int> (S::cellColumns * S::cellWidth, S::cellRows * S::cellHeight).getIntersection (after.getBounds());
    forEachChangedCell (a, b, cells, S::cellWidth, S::cellHeight, [&] (juce::Rectangle<int>, int column, int row) {
        // Cells are numbered row by row: column 2 of row 1 is 1 * 8 + 2 = 10. The vector must hold
        // one version for each of the 32 cells, in the order tapeScreenCellBoxes uses for its
        // boxes.
        ++versions[(size_t) (row * S::cellColumns + column)];
    });
}
} // namespace

juce::String formatTapeTime (double seconds)
{
    // Clamped before the conversion: a double beyond int64's range converted to it is undefined.
    constexpr double longest = 1.0e12; // seconds; far beyond any song, take or loop point
    // NaN and infinity become 0 before the clamp, since NaN would pass through jlimit unchanged.
    // Rounding is down, so 75.9 seconds gives 75 and reads "1:15".
    const auto s = (juce::int64) std::floor (juce::jlimit (0.0, longest, std::isfinite (seconds) ? seconds : 0.0));
    return juce::String (s / 60) + ":" + juce::String (s % 60).paddedLeft ('0', 2);
}

juce::Font tapeFont (float height, bool bold)
{
    return ZB::Embedded::namedFont ("Consolas", height, bold ? juce::Font::bold : juce::Font::plain);
}

// The one source of the layout in panel pixels, built anew on each call. The setting boxes run
// from x 60 to 1200, the same span as the waveform strip, so a change here needs the strip's 60
// and 1140 checked too.
std::vector<TapeDeckBox> VantView::tapeDeckBoxes() const
{
    std::vector<TapeDeckBox> boxes;
    // Left edges fall at 60, 300, 540 and 780: boxes 220 wide with gaps of 20.
    for (int i = 0; i < 4; ++i)
        boxes.push_back ({ 60.0f + 240.0f * (float) i, 306.0f, 220.0f, 148.0f, i + 1 });
    boxes.push_back ({ 1020.0f, 306.0f, 180.0f, 148.0f, 5 });
    // Rows are 72 high at a pitch of 74. The last starts at 66 + 5 * 74 = 436 and ends at 508,
    // inside the panel's 520.
    for (int j = 0; j < 6; ++j)
        boxes.push_back ({ 1260.0f, 66.0f + 74.0f * (float) j, 520.0f, 72.0f, 10 + j });
    return boxes;
}

// Returns the cache itself, and a later call may refill it. Finish with the reference, or copy the
// entries, before calling this again.
const std::vector<ZB::Tape::SongEntry>& VantView::recentEntries()
{
    // Our own writes (a remembered section, a finished take) show at once; another program's within 2 s.
    const auto now = ZB::UiClock::nowMs();
    // The write count is taken before the list is read. A write that lands during the read then
    // leaves the stored count behind, and the next call reads again.
    const auto writes = ZB::Tape::songListWrites();
    // The unsigned subtraction stays right when the millisecond counter wraps past zero.
    if (deck.recentReadTime == 0 || now - deck.recentReadTime > 2000u || writes != deck.recentListWrites)
    {
        deck.recentCache = ZB::Tape::readSongList();
        // 0 is the mark that forces a read, so a clock standing at exactly 0 is stored as 1.
        deck.recentReadTime = now == 0 ? 1u : now;
        deck.recentListWrites = writes;
    }
    return deck.recentCache;
}

SceneQuad VantView::tapeScreenScenePoints() const
{
    // The deck's close view names its screen "tape_screen" when it gives no "screenquad" or "screen".
    auto q = objectQuad ("tape");
    // Opposite corners that coincide mean there is no usable quad, and the close view's own table
    // is tried next. If that has no entry either, the empty quad is returned and callers must test
    // for it the same way.
    if (q.p0 == q.p2)
        if (auto t = viewTapeScreens.find ("tape"); t != viewTapeScreens.end())
            q = t->second;
    return q;
}

// The same quad in view pixels, with the view's fit applied to each corner. Without a screen it
// returns a default QuadTransform.
QuadTransform VantView::tapeScreenQuad() const
{
    const auto q = tapeScreenScenePoints();
    if (q.p0 == q.p2)
        return {};
    return { q.p0.transformedBy (fitTransform), q.p1.transformedBy (fitTransform), q.p2.transformedBy (fitTransform),
             q.p3.transformedBy (fitTransform) };
}

// Looks in three places, in order: a take in the recent list with this song's path, the recorder's
// last take while a take is loaded for playback, then the song's own name. It goes through
// recentEntries, so it may read the song list again.
juce::String VantView::tapeTitle (const ZB::Tape::Song& song)
{
    for (const auto& e : recentEntries())
        if (e.take && e.file == song.path)
        {
            // A take's name is cut at the first " - ": "Take 3 - Blues" becomes "TAKE 3". A name
            // without that separator is used whole.
            const int dash = e.name.indexOf (" - ");
            return (dash >= 0 ? e.name.substring (0, dash) : e.name).toUpperCase();
        }
    if (isTakePlaybackLoaded() && takeRecorder != nullptr && takeRecorder->lastTake != nullptr)
        return "TAKE " + juce::String (takeRecorder->lastTake->number);
    return song.name.toUpperCase();
}

// Describes in one string what renderTapeScreen draws. Whatever a painter starts to show must be
// added here too, or the old image stays up after the value changes. The player is used without a
// null test, so callers need one first.
juce::String VantView::tapeScreenStateKey()
{
    auto& p = *tapePlayer;
    const auto song = p.currentSong();
    juce::String k;
    // The song by its file and length (two files of one name draw different strips), the section as
    // set (its markers move by the pixel on a short song), the time by the quarter second.
    k << (song != nullptr ? song->name + "," + song->path + "," + juce::String (song->numSamples()) : juce::String ("-"));
    // Rounded to quarter seconds, so playback changes the key about four times for each second of
    // song: 10.1 s gives 40 and 10.2 s gives 41. The playhead moves in the same steps.
    k << "|" << juce::roundToInt (p.position.load() * 4.0);
    k << "|" << p.loopA.load() << "," << p.loopB.load();
    // Speed, ramp, cap and level are rounded to whole percent as in their boxes, so a change too
    // small to alter the shown number causes no render.
    k << "|" << juce::roundToInt (p.speed.load() * 100.0f) << (p.loop.load() ? "L" : "") << p.loopCount.load();
    // The meter is rounded to eighths exactly as the lamps in the LEVEL box are. Change both
    // together, or lamps will lag behind the meter.
    k << "|" << juce::roundToInt (p.ramp.load() * 100.0f) << "|" << juce::roundToInt (p.cap.load() * 100.0f) << "|"
      << juce::roundToInt (p.meter.load() * 8.0f) << "|" << juce::roundToInt (p.level.load() * 100.0f) << "|"
      << (p.playing.load() ? 1 : 0);
    // While a song loads, the clock in steps of 60 ms is part of the key, so a call in a new step
    // renders again even if nothing else moved.
    if (p.loading.load())
        k << "ld" << (int) (ZB::UiClock::nowMs() / 60u);
    k << "|" << deck.pendingFile << "|" << deck.takeButtonIndex << "|" << deck.recentTopRow << "|" << tapeDragMode
      << "|" << p.loadMessage << "|" << deck.entryBox << ":" << deck.entryDigits;
    // Every field a row shows, separated, so a renamed or re-set entry redraws its row.
    for (const auto& e : recentEntries())
        k << "|e" << e.file.hashCode() << "," << e.name << "," << e.a << "," << e.b << "," << e.speed << ","
          << e.ramp << "," << e.cap << "," << (e.take ? 1 : 0);
    if (auto* r = takeRecorder)
    {
        // The recording's length enters in whole seconds, so its counter causes one render a
        // second. The rate is 0 or less until it is known, and the test avoids dividing by it.
        const double rate = r->takeRate.load();
        k << "|R" << (r->recording.load() ? 1 : 0) << (r->saving.load() ? "s" : "") << (takeBlinkOn() ? "b" : "")
          << (rate > 0 ? (juce::int64) ((double) r->samplesWritten.load() / rate) : 0) << "|" << deck.takeMessage;
        if (const auto* t = r->lastTake.get())
            k << "|T" << t->number << (t->saved ? 1 : 0) << t->message;
    }
    k << "|K" << (deck.recentSelectMode ? 1 : 0) << (int) deck.recentSelection.size();
    // The set iterates in sorted order, so the same selection gives the same key whatever order
    // the rows were ticked in.
    for (const auto& path : deck.recentSelection)
        k << "," << path.hashCode();
    return k;
}

// Returns the cached image while the state key is unchanged; otherwise it paints a new one, moves
// on the versions of the changed cells and replaces the cache. The reference is to
// deck.screenImage, so the next render changes what it shows.
const juce::Image& VantView::renderTapeScreen()
{
    const auto key = tapeScreenStateKey();
    if (key == deck.screenKey && deck.screenImage.isValid())
        return deck.screenImage;
    // Stored with the image it describes: paintTapeScreen hands this key on together with the
    // image to decide about warping again.
    deck.screenKey = key;

    auto& p = *tapePlayer;
    const auto song = p.currentSong(); // held until the render ends
    const C amber (TapeColours::amber), dim (TapeColours::dim), dark (TapeColours::dark), cream (TapeColours::cream);
    juce::Image image (juce::Image::ARGB, 1840, 520, false); // the opaque background below sets every pixel
    juce::Graphics g (image);
    g.fillAll (C (TapeColours::background));

    const double length = song != nullptr ? song->lengthSeconds() : 0.0;
    const bool loading = p.loading.load();

    g.setColour (amber);
    g.setFont (tapeFont (49, true));
    // Loading wins over the song: while one is being replaced, the title reads LOADING... although
    // the old song's times are still drawn.
    text (g, loading ? juce::String ("LOADING...") : song != nullptr ? tapeTitle (*song) : juce::String ("LOAD A SONG"),
          { 60, 8, 466, 52 }, juce::Justification::centredLeft);
    if (song != nullptr)
    {
        g.setColour (dim);
        g.setFont (tapeFont (42, false));
        text (g, formatTapeTime (p.position.load()) + "  /  " + formatTapeTime (length), { 860, 10, 340, 48 },
              juce::Justification::centredRight);
    }

    g.setColour (dark.withAlpha (0.8f));
    g.fillRoundedRectangle ({ 540, 8, 310, 48 }, 6.0f);
    g.setColour (amber);
    g.drawRoundedRectangle ({ 541, 9, 308, 46 }, 6.0f, 2.0f);
    g.setColour (cream);
    g.setFont (tapeFont (34, true));
    text (g, "BROWSE AUDIO", { 540, 8, 310, 48 }, juce::Justification::centred);

    // Both tests protect divisions below: by the number of overview values and by the song's
    // length.
    if (song != nullptr && ! song->overview.empty() && length > 0)
    {
        const double a = p.loopA.load(), b = p.loopB.load();
        // A B of 0 or less means no end was set, and the section then runs to the end of the song.
        const double bEff = b > 0 ? b : length;
        // Seconds to pixels: the song spans 1140 pixels from x 60. In a song of 200 s, A at 50 s
        // lands at 60 + 1140 * 50 / 200 = 345, and an unset B at 1200.
        const float ax = (float) (60.0 + 1140.0 * a / length), bx = (float) (60.0 + 1140.0 * bEff / length);
        const auto n = song->overview.size();
        // One pixel of each step is left as a gap while there is room: 285 values give steps of 4
        // and bars 3 wide. Above 570 values the bars stay 1 pixel wide and the gaps close.
        const float step = 1140.0f / (float) n, barW = juce::jmax (step - 1.0f, 1.0f);
        for (size_t i = 0; i < n; ++i)
        {
            const float x = 60.0f + (float) i * step;
            const float half = juce::jmax (75.0f * song->overview[i], 2.0f);
            // A bar is lit by its left edge alone, so the one that B cuts through is lit whole.
            g.setColour (ax <= x && x <= bx ? amber : dark);
            g.fillRect (x, 171.0f - half, barW, 2.0f * half);
        }
        g.setColour (dim);
        g.drawRect (juce::Rectangle<float> (ax, 92.0f, bx - ax, 158.0f), 2.0f);
        g.setFont (tapeFont (36, true));
        // The tabs sit centred over their markers, and B is painted second, so it covers A where
        // the two meet.
        for (auto [x, letter] : { std::pair<float, const char*> { ax, "A" }, { bx, "B" } })
        {
            g.setColour (amber);
            g.fillRect (x - 20.0f, 52.0f, 40.0f, 38.0f);
            g.setColour (C (TapeColours::background));
            text (g, letter, { x - 20.0f, 52.0f, 40.0f, 38.0f }, juce::Justification::centred);
        }
        g.setColour (cream);
        // Shifted left by half its width of 3, which puts the playhead's middle on the position.
        g.fillRect ((float) (60.0 + 1140.0 * p.position.load() / length - 1.5), 88.0f, 3.0f, 166.0f);
        g.setColour (dim);
        g.setFont (tapeFont (34, false));
        text (g, "0:00", { 60, 254, 110, 34 }, juce::Justification::centredLeft);
        text (g, formatTapeTime (length), { 1090, 254, 110, 34 }, juce::Justification::centredRight);
        g.setColour (amber);
        // With A at the very start its time would repeat the "0:00" printed below the strip, so
        // the label is left out.
        if (a > 0.05)
        {
            // The "0:00" label ends at x 170. From ax 310 on, the A label fits to the left of its
            // marker, starting at 310 - 140 = 170. Nearer the start it goes to the right of the
            // marker, and never begins before 176.
            if (ax >= 310.0f)
                text (g, "A " + formatTapeTime (a), { (float) (int) (ax - 140.0f), 254, 134, 34 }, juce::Justification::centredRight);
            else
                text (g, "A " + formatTapeTime (a), { (float) (int) juce::jmax (ax + 6.0f, 176.0f), 254, 134, 34 },
                      juce::Justification::centredLeft);
        }
        // As with A, a B at the end of the song gets no label, because the song's length already
        // stands there.
        if (bEff < length - 0.05)
        {
            // The length label starts at x 1090. With bx up to 950 the B label fits on the right,
            // ending at 950 + 6 + 134 = 1090. Beyond that it goes left of the marker and is held
            // at 950, so it ends at 1084.
            if (bx > 950.0f)
                text (g, "B " + formatTapeTime (bEff), { (float) (int) juce::jmin (bx - 140.0f, 950.0f), 254, 134, 34 },
                      juce::Justification::centredRight);
            else
                text (g, "B " + formatTapeTime (bEff), { (float) ((int) bx + 6), 254, 134, 34 }, juce::Justification::centredLeft);
        }
    }
    else
    {
        g.setColour (dark);
        g.drawRect (juce::Rectangle<float> (60, 96, 1140, 150), 1.0f);
        g.setFont (tapeFont (34, false));
        text (g, "CLICK HERE TO LOAD AUDIO  /  or drop a song", { 60, 96, 1140, 150 }, juce::Justification::centred);
    }

    // Indexed by box id. Ids start at 1, hence the blank first entry.
    static const char* const captions[] = { "", "SPEED", "LOOP", "RAMP", "UP TO", "LEVEL" };
    for (const auto& box : tapeDeckBoxes())
    {
        // The same list holds the recent rows, ids 10 to 15, which would index past the captions.
        // They are drawn by paintRecentList.
        if (box.id < 1 || box.id > 5)
            continue;
        const juce::Rectangle<float> b (box.x, box.y, box.w, box.h);
        const auto r = b.reduced (12.0f, 6.0f);
        g.setColour (dim);
        g.drawRect (b, 2.0f);
        g.setFont (tapeFont (30, false));
        text (g, captions[box.id], r, juce::Justification::topLeft);
        // LOOP is a switch: it has no minus and plus buttons and leaves the loop body here, so the
        // code below deals with boxes 1, 3, 4 and 5.
        if (box.id == 2)
        {
            g.setFont (tapeFont (34, false));
            text (g, p.loop.load() ? "x " + juce::String (p.loopCount.load()) : juce::String(), r, juce::Justification::topRight);
            g.setColour (amber);
            g.setFont (tapeFont (66, true));
            text (g, p.loop.load() ? "ON" : "OFF", { r.getX(), r.getY() + 34, r.getWidth(), juce::jmax (r.getHeight() - 34, 0.0f) },
                  juce::Justification::centred);
            continue;
        }
        // Each button is 40 wide and 8 in from its edge. That leaves the value the width between
        // them: 220 - 96 = 124 pixels in a setting box, 84 in LEVEL.
        for (auto [bx, sign] : { std::pair<float, const char*> { box.x + 8, "-" }, { box.x + box.w - 48, "+" } })
        {
            const juce::Rectangle<float> button (bx, box.y + box.h - 68, 40, 58);
            g.setColour (dark);
            g.fillRoundedRectangle (button, 6.0f);
            g.setColour (dim);
            g.drawRoundedRectangle (button, 6.0f, 2.0f);
            g.setColour (amber);
            g.setFont (tapeFont (40, true));
            text (g, sign, button, juce::Justification::centred);
        }
        juce::Rectangle<float> v (box.x + 48, box.y + box.h - 68, box.w - 96, 58);
        if (box.id == 5)
        {
            // A meter of 0.5 lights 4 of the 8 lamps. The last one, in the warning colour, needs a
            // value that rounds to 8, above about 0.94.
            const int lit = juce::roundToInt (p.meter.load() * 8.0f);
            for (int i = 0; i < 8; ++i)
            {
                g.setColour (i < lit ? (i == 7 ? C (TapeColours::warning) : amber) : dark);
                g.fillRect (box.x + 15.0f * (float) i + 12.0f, box.y + 40.0f, 10.0f, 18.0f);
            }
            v = { v.getX(), box.y + box.h - 50, v.getWidth(), 40 };
        }
        juce::String value;
        if (box.id == 1)
            value = juce::String (juce::roundToInt (p.speed.load() * 100.0f)) + "%";
        else if (box.id == 3)
            value = p.ramp.load() > 0.001f ? "+" + juce::String (juce::roundToInt (p.ramp.load() * 100.0f)) + "%" : juce::String ("off");
        else if (box.id == 4)
            value = juce::String (juce::roundToInt (p.cap.load() * 100.0f)) + "%";
        else
            value = juce::String (juce::roundToInt (p.level.load() * 100.0f));
        g.setFont (tapeFont (box.id == 5 ? 40.0f : 50.0f, true));
        // While a number is being typed, the digits and a "_" stand in for the value on a dark
        // patch. The setting itself is still the old one, as the help line says.
        if (deck.entryBox == box.id)
        {
            g.setColour (dark);
            g.fillRect (v.getX() + 4, v.getY() + 8, juce::jmax (v.getWidth() - 8, 0.0f), juce::jmax (v.getHeight() - 16, 0.0f));
            g.setColour (cream);
            text (g, deck.entryDigits + "_", v, juce::Justification::centred);
        }
        else
        {
            g.setColour (amber);
            text (g, value, v, juce::Justification::centred);
        }
    }

    g.setFont (tapeFont (31, false));
    const juce::Rectangle<float> help (60, 466, 1140, 30);
    // A load message takes the place of the help, except during typing, when the Enter and Esc
    // hint matters more.
    if (p.loadMessage.isNotEmpty() && deck.entryBox == 0)
    {
        g.setColour (C (TapeColours::warning));
        helpText (g, p.loadMessage, help);
    }
    else
    {
        g.setColour (dark);
        helpText (g, deck.entryBox != 0 ? "type the number, then Enter  .  Esc keeps the old one"
                     : song != nullptr  ? "drag on the strip for A-B  .  click a number to type it  .  Space plays and pauses"
                                        : "click a number to type it",
                  help);
    }

    // A plain pointer is enough because the local song keeps the object alive until this function
    // returns.
    paintRecentList (g, song.get());
    if (isTakePanelShown())
        paintTakePanel (g, amber, dim, dark);

    // Must run before the new image is stored, as it compares the old screen with the new one.
    // Swapped, the two would share their pixels, and each render would mark all 32 cells as
    // changed.
    bumpChangedCells (deck.cellVersions, deck.screenImage, image);
    deck.screenImage = image;
    return deck.screenImage;
}

// Renders first, so that the versions describe the present state and not the last painted one. The
// player must exist, as for renderTapeScreen.
const std::vector<juce::uint32>& VantView::tapeScreenCells()
{
    renderTapeScreen();
    return deck.cellVersions;
}

// Gives the view rectangle of each cell for one placement of the screen. The reference points into
// the cache, and a later call with new corners may move or drop the entry, so use it before asking
// for another quad.
const std::vector<juce::Rectangle<int>>& VantView::tapeScreenCellBoxes (const SceneQuad& quad)
{
    using S = TapeDeckState;
    const std::array<juce::Point<float>, 4> corners { quad.p0.transformedBy (fitTransform), quad.p1.transformedBy (fitTransform),
                                                      quad.p2.transformedBy (fitTransform), quad.p3.transformedBy (fitTransform) };
    // Corners are compared exactly, so the smallest move of the quad or the fit makes a new entry.
    for (const auto& cached : deck.cellBoxes)
        if (cached.corners == corners)
            return cached.boxes;
    // The entry made first goes, not the one used least recently. With more than four quads in
    // turn, boxes would be worked out again on each call.
    if (deck.cellBoxes.size() >= 4) // the room's, the close-up's and the close view's quads, and one moving
        deck.cellBoxes.erase (deck.cellBoxes.begin());
    auto& made = deck.cellBoxes.emplace_back();
    made.corners = corners;
    // Cell 10 is column 10 % 8 = 2, row 10 / 8 = 1, and starts at 460, 130. Box i therefore
    // belongs to version i.
    for (int i = 0; i < S::cellColumns * S::cellRows; ++i)
        made.boxes.push_back (screenAreaReading (quad, 1840, 520,
                                                 { (i % S::cellColumns) * S::cellWidth, (i / S::cellColumns) * S::cellHeight,
                                                   S::cellWidth, S::cellHeight }));
    return made.boxes;
}

void VantView::paintTapeScreen (juce::Graphics& g, const SceneQuad& quad, float opacity, ScreenImageSlot& warp)
{
    // The deck's screen in the room and in other close views: presence, opacity and visibility first,
    // then re-rendered only when its key changes and re-warped only when the warp key changes.
    if (tapePlayer == nullptr || opacity < 0.02f || ! isScreenQuadVisible (g, quad))
        return;
    // Rendering comes first because it may replace deck.screenKey. The key passed on below then
    // belongs to this image.
    const auto& image = renderTapeScreen();
    paintScreenQuad (g, quad, opacity, image, deck.screenKey, warp, screenSlots.tapeScaledPanel);
}

// The tape deck's screen image: its texts, strip, boxes and state key.
#include "DeckTestSupport.h"

#include "core/TapePlayer.h"

#include <limits>

namespace
{
using namespace vant::test;
const juce::Colour amber (TapeColours::amber), dim (TapeColours::dim), dark (TapeColours::dark), cream (TapeColours::cream);

TEST (TapeTime, FormatsWholeSecondsAsMinutesAndSeconds)
{
    const std::pair<double, const char*> cases[] = { { 59.99, "0:59" }, { -3.0, "0:00" }, { 3725.0, "62:05" }, { 0.0, "0:00" },
                                                     { 75.9, "1:15" },  { 3600.0, "60:00" },
                                                     // Out of int64's range or not a number: clamped first.
                                                     { 1e308, "16666666666:40" }, { -1e308, "0:00" },
                                                     { std::numeric_limits<double>::quiet_NaN(), "0:00" },
                                                     { std::numeric_limits<double>::infinity(), "0:00" } };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ (formatTapeTime (seconds), juce::String (text)) << seconds;
}

TEST (TapeFont, ConsolasResolvesToTheEmbeddedMonospace)
{
    const auto font = tapeFont (40, false);
    EXPECT_NE (font.getTypefacePtr(), nullptr);
    // A monospace face: every digit and letter has the same advance.
    EXPECT_FLOAT_EQ (font.getStringWidthFloat ("iiii"), font.getStringWidthFloat ("WWWW"));
    EXPECT_TRUE (font.getTypefaceName().containsIgnoreCase ("Inconsolata")) << font.getTypefaceName();
}

TEST_F (DeckFixture, EmptyDeckShowsItsTexts)
{
    const auto image = view->renderTapeScreen();
    ASSERT_EQ (image.getWidth(), 1840);
    ASSERT_EQ (image.getHeight(), 520);
    EXPECT_GT (textMatch (image, "LOAD A SONG", { 60, 8, 466, 52 }, tapeFont (49, true), amber), 0.97f);
    EXPECT_GT (textMatch (image, "BROWSE AUDIO", { 540, 8, 310, 48 }, tapeFont (34, true), cream, juce::Justification::centred), 0.97f);
    EXPECT_GT (textMatch (image, "CLICK HERE TO LOAD AUDIO  /  or drop a song", { 60, 96, 1140, 150 }, tapeFont (34, false), dark,
                          juce::Justification::centred),
               0.97f);
    EXPECT_GT (textMatch (image, "click a number to type it", { 60, 466, 1140, 30 }, tapeFont (31, false), dark), 0.97f);
    EXPECT_GT (textMatch (image, "RECENT", { 1260, 10, 300, 40 }, tapeFont (36, false), dim), 0.97f);
    EXPECT_GT (textMatch (image, "the songs you loop land here with their section,", { 1260, 70, 520, 40 }, tapeFont (34, false), dark,
                          juce::Justification::topLeft),
               0.97f);
    EXPECT_GT (textMatch (image, "and come back with one click", { 1260, 110, 520, 40 }, tapeFont (34, false), dark,
                          juce::Justification::topLeft),
               0.97f);
    // The setting boxes still show the player's values; a wrong text does not match.
    EXPECT_GT (textMatch (image, "100%", { 108, 386, 124, 58 }, tapeFont (50, true), amber, juce::Justification::centred), 0.97f);
    EXPECT_GT (textMatch (image, "OFF", { 312, 346, 196, 102 }, tapeFont (66, true), amber, juce::Justification::centred), 0.97f);
    EXPECT_LT (textMatch (image, "PICK A TRACK", { 60, 8, 466, 52 }, tapeFont (49, true), amber), 0.8f);
    // No time text without a song.
    EXPECT_EQ (pixelAt (image, 1190, 34), juce::Colour (TapeColours::background));
}

TEST_F (DeckFixture, LoadedSongDrawsStripSectionLabelsAndMeter)
{
    loadSong (songFile ("strip.wav", 100.0));
    auto& p = core.tape;
    p.setLoopPoints (30.0, 95.0);
    p.meter.store (0.94f);
    const auto image = view->renderTapeScreen();
    EXPECT_GT (textMatch (image, "STRIP", { 60, 8, 466, 52 }, tapeFont (49, true), amber), 0.97f);
    EXPECT_GT (textMatch (image, "0:00  /  1:40", { 860, 10, 340, 48 }, tapeFont (42, false), dim, juce::Justification::centredRight), 0.97f);
    // Ax = 402: the A label ends at 396 (right-centred from 262); Bx = 1143: right-centred at 950.
    EXPECT_GT (textMatch (image, "A 0:30", { 262, 254, 134, 34 }, tapeFont (34, false), amber, juce::Justification::centredRight), 0.97f);
    EXPECT_GT (textMatch (image, "B 1:35", { 950, 254, 134, 34 }, tapeFont (34, false), amber, juce::Justification::centredRight), 0.97f);
    // Bars inside the section are amber, outside dark amber; the playhead at 0 is cream.
    // (The bars are 0.9 px wide, so no pixel is fully covered: take the brightest red in a span.)
    auto reddest = [&image] (int x0, int x1) {
        int best = 0;
        for (int x = x0; x < x1; ++x)
            best = juce::jmax (best, (int) image.getPixelAt (x, 171).getRed());
        return best;
    };
    EXPECT_GT (reddest (690, 710), 200);
    EXPECT_LT (reddest (190, 210), 0x51);
    EXPECT_EQ (pixelAt (image, 60, 200), cream);
    // Eight meter segments lit, the last one warning red.
    EXPECT_EQ (pixelAt (image, 1020 + 12 + 5, 306 + 48), amber);
    EXPECT_EQ (pixelAt (image, 1020 + 105 + 12 + 5, 306 + 48), juce::Colour (TapeColours::warning));
    p.meter.store (0.06f);
    const auto quiet = view->renderTapeScreen();
    EXPECT_EQ (pixelAt (quiet, 1020 + 12 + 5, 306 + 48), dark);
    // The help line is wider than the screen at its size: it is narrowed to fit, so its end "Space plays
    // and pauses" is read whole instead of "Space plays an...".
    EXPECT_GT (textMatch (image, "drag on the strip for A-B  .  click a number to type it  .  Space plays and pauses", { 60, 466, 1140, 30 },
                          tapeFont (31, false), dark, juce::Justification::centredLeft, true),
               0.97f);
}

TEST_F (DeckFixture, ScreenRendersOnlyWhenItsKeyChanges)
{
    loadSong (songFile ("key.wav", 30.0));
    auto& p = core.tape;
    const auto* first = view->renderTapeScreen().getPixelData();
    EXPECT_EQ (view->renderTapeScreen().getPixelData(), first); // unchanged: the same image
    const auto key = view->deck.screenKey;
    p.position.store (0.1); // quarter seconds: 0.1 s rounds to the same step
    EXPECT_EQ (view->tapeScreenStateKey(), key);
    p.position.store (0.3);
    EXPECT_NE (view->tapeScreenStateKey(), key);
    EXPECT_NE (view->renderTapeScreen().getPixelData(), first);
}

// The key follows everything the screen draws: the song by its file (two files of one name), and the
// section as set (on a short song a marker moves by pixels within a tenth of a second).
TEST_F (DeckFixture, TheKeyChangesWithTheSongsFileAndTheSectionAsSet)
{
    loadSong (songFile ("same.wav", 3.0, 440.0));
    auto& p = core.tape;
    view->renderTapeScreen();
    const auto first = view->deck.screenKey;
    p.setLoopPoints (0.50, 1.5);
    EXPECT_NE (view->tapeScreenStateKey(), first);
    view->renderTapeScreen();
    const auto set = view->deck.screenKey;
    p.setLoopPoints (0.52, 1.5); // 11 strip pixels further on a 3 s song
    EXPECT_NE (view->tapeScreenStateKey(), set);

    // Another file of the same name and length, loaded over a rewound deck without a section.
    const auto other = writeSineSong (home.path().getChildFile ("Other").getChildFile ("same.wav"), 3.0, 220.0);
    p.setLoopPoints (0.0, 0.0);
    p.seek (0.0);
    view->renderTapeScreen();
    const auto before = view->deck.screenKey;
    loadSong (other);
    EXPECT_NE (view->tapeScreenStateKey(), before);
}

// A song played to its end and then an A-B drag on the strip: at once the LOOP box reads ON, the loop
// lamp lights and RECENT lists the new section (the song list the drag wrote is read again).
TEST_F (DeckFixture, ADragAfterTheSongsEndShowsTheNewLoopAtOnce)
{
    const auto file = songFile ("end.wav", 2.0);
    loadSong (file);
    auto& p = core.tape;
    view->lightLevel = 1.0f;
    // An earlier section, remembered, then switched off by stopping twice.
    dragScreen (200, 500);
    pressKey ("stop");
    pressKey ("stop");
    ASSERT_FALSE (p.loop.load());
    pressKey ("play");
    process (2.5);
    ASSERT_FALSE (p.playing.load());
    const auto before = paintToImage (*view);
    const auto keyBefore = view->deck.screenKey;

    dragScreen (700, 1100);
    ASSERT_TRUE (p.loop.load());
    const auto listed = ZB::Tape::readSongList();
    ASSERT_EQ (listed.size(), 1u);
    EXPECT_TRUE (listed[0].loop);
    EXPECT_DOUBLE_EQ (listed[0].a, p.loopA.load());

    const auto after = paintToImage (*view);
    EXPECT_NE (view->deck.screenKey, keyBefore);
    const auto& screen = view->deck.screenImage;
    EXPECT_GT (textMatch (screen, "ON", { 312, 346, 196, 102 }, tapeFont (66, true), amber, juce::Justification::centred), 0.97f);
    // The row of the song playing is lit: its detail in amber.
    EXPECT_GT (textMatch (screen, recentDetailText (listed[0]), { 1278, 104, 436, 34 }, tapeFont (32, false), amber), 0.97f);
    ASSERT_FALSE (view->viewLeds["tape"].empty());
    const auto lamp = viewPoint (*view, view->viewLeds["tape"].front()).toInt();
    EXPECT_GT (after.getPixelAt (lamp.x, lamp.y).getBrightness(), before.getPixelAt (lamp.x, lamp.y).getBrightness() + 0.1f);
}

// Space plays the tape only while the tone-name field is not being edited: on the paper Space types
// into the field; once another view shows (a click beside the paper, or the editor's switch) the
// field has lost the focus, its caret no longer blinks, and Space plays or pauses the tape.
TEST_F (DeckFixture, SpaceWithTheNameFieldFocusedAfterAViewChange)
{
    loadSong (songFile());
    auto& p = core.tape;
    ASSERT_TRUE (view->hasView ("paper"));
    const auto focusTheField = [this] {
        view->currentView = "paper";
        view->zoom = 1.0f;
        view->clickPaper ({ 200, 250 }, false);
        ASSERT_TRUE (view->paper.nameFieldFocused);
    };

    focusTheField();
    EXPECT_TRUE (view->keyPressed (juce::KeyPress (juce::KeyPress::spaceKey, {}, ' ')));
    EXPECT_EQ (view->nameField.text, " ");
    EXPECT_FALSE (p.playing.load());
    const bool caret = view->paper.caretVisible;
    for (int i = 0; i < 15; ++i)
        view->tick();
    EXPECT_NE (view->paper.caretVisible, caret); // it blinks on the paper

    click (*view, { 3.0f, 3.0f }); // beside the paper: back to the room
    ASSERT_TRUE (view->currentView.isEmpty());
    EXPECT_TRUE (view->keyPressed (juce::KeyPress (juce::KeyPress::spaceKey, {}, ' ')));
    EXPECT_TRUE (p.playing.load());
    EXPECT_FALSE (view->paper.nameFieldFocused);
    EXPECT_EQ (view->nameField.text, " "); // the text stays for the next visit
    EXPECT_TRUE (view->keyPressed (juce::KeyPress (juce::KeyPress::spaceKey, {}, ' ')));
    ASSERT_FALSE (p.playing.load());

    // The editor switching the view: the next tick ends the focus and the caret stands still.
    focusTheField();
    view->currentView = "tape";
    view->tick();
    EXPECT_FALSE (view->paper.nameFieldFocused);
    const int ticks = view->paper.caretBlinkTicks;
    const bool shown = view->paper.caretVisible;
    for (int i = 0; i < 30; ++i)
        view->tick();
    EXPECT_EQ (view->paper.caretBlinkTicks, ticks);
    EXPECT_EQ (view->paper.caretVisible, shown);
    EXPECT_TRUE (view->keyPressed (juce::KeyPress (juce::KeyPress::spaceKey, {}, ' ')));
    EXPECT_TRUE (p.playing.load());

    // And straight from a key: the field focused, the view changed, Space at once.
    EXPECT_TRUE (view->keyPressed (juce::KeyPress (juce::KeyPress::spaceKey, {}, ' ')));
    ASSERT_FALSE (p.playing.load());
    focusTheField();
    view->currentView = "tape";
    EXPECT_TRUE (view->keyPressed (juce::KeyPress (juce::KeyPress::spaceKey, {}, ' ')));
    EXPECT_TRUE (p.playing.load());
}

TEST_F (DeckFixture, OpenEntryShowsDigitsAndTheEntryHint)
{
    clickScreen (170, 420); // SPEED's value area
    ASSERT_EQ (view->deck.entryBox, 1);
    type ("8");
    const auto image = view->renderTapeScreen();
    EXPECT_EQ (pixelAt (image, 60 + 48 + 6, 306 + 148 - 68 + 12), dark); // the entry plate
    EXPECT_GT (textMatch (image, "8_", { 108, 386, 124, 58 }, tapeFont (50, true), cream, juce::Justification::centred), 0.97f);
    EXPECT_GT (textMatch (image, "type the number, then Enter  .  Esc keeps the old one", { 60, 466, 1140, 30 }, tapeFont (31, false), dark),
               0.97f);
}
} // namespace

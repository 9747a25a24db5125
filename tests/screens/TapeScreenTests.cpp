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

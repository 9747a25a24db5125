// The tape deck's input: number entry, setting boxes, the strip's A-B drags, the machine's keys,
// Space, and a loaded song actually playing slowed through the core.
#include "DeckTestSupport.h"

#include "core/TapePlayer.h"

namespace
{
using namespace vant::test;

// Centre of a box's value area, its "-" and its "+" (screen pixels).
juce::Point<float> valueArea (int box) { return { 60.0f + 240.0f * (float) (box - 1) + 110.0f, 420.0f }; }
juce::Point<float> minusOf (int box) { return { 60.0f + 240.0f * (float) (box - 1) + 28.0f, 420.0f }; }
juce::Point<float> plusOf (int box) { return { 60.0f + 240.0f * (float) (box - 1) + 192.0f, 420.0f }; }

TEST_F (DeckFixture, NumberEntryTable)
{
    struct Case
    {
        int box;
        const char* keys;
        float speed, ramp, cap;
    };
    // Start: speed 0.8, ramp 0.02, up-to 0.9 for every row.
    const Case cases[] = {
        { 1, "125\n", 1.0f, 0.02f, 1.0f },   // 1.25 limited to 1, up-to follows
        { 1, "30\n", 0.5f, 0.02f, 0.9f },    // below the range: 0.5
        { 1, "9999\n", 1.0f, 0.02f, 1.0f },  // a fourth digit is ignored: 999 -> 1
        { 3, "4\n", 0.8f, 0.04f, 0.9f },     // RAMP +4%
        { 3, "50\n", 0.8f, 0.1f, 0.9f },     // above 10%: 0.1
        { 4, "70\n", 0.7f, 0.02f, 0.7f },    // UP TO below the speed pulls the speed down
        { 1, "\n", 0.8f, 0.02f, 0.9f },      // Return with no digits changes nothing
        { 1, "8\x1b", 0.8f, 0.02f, 0.9f },   // Escape keeps the old value
    };
    auto& p = core.tape;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.box) + " " + juce::String (c.keys).replace ("\n", "<ret>"));
        p.speed.store (0.8f);
        p.ramp.store (0.02f);
        p.cap.store (0.9f);
        const auto at = valueArea (c.box);
        clickScreen (at.x, at.y);
        ASSERT_EQ (view->deck.entryBox, c.box);
        for (auto k : juce::String (c.keys))
        {
            if (k == '\x1b')
                EXPECT_TRUE (view->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
            else
                type (juce::String::charToString (k));
        }
        EXPECT_EQ (view->deck.entryBox, 0);
        EXPECT_NEAR (p.speed.load(), c.speed, 1e-6);
        EXPECT_NEAR (p.ramp.load(), c.ramp, 1e-6);
        EXPECT_NEAR (p.cap.load(), c.cap, 1e-6);
    }
    // Typing "4" into LEVEL gives 4 %; Backspace takes the last digit back.
    const auto level = juce::Point<float> (1110, 420);
    clickScreen (level.x, level.y);
    type ("45");
    view->keyPressed (juce::KeyPress (juce::KeyPress::backspaceKey));
    EXPECT_EQ (view->deck.entryDigits, "4");
    type ("\n");
    EXPECT_NEAR (p.level.load(), 0.04f, 1e-6);
    // With no entry open the digits go on to the room (not used here).
    EXPECT_FALSE (view->keyTapeNumberEntry (juce::KeyPress ('5', {}, '5')));
}

TEST_F (DeckFixture, SettingBoxClicks)
{
    auto& p = core.tape;
    struct Case
    {
        const char* what;
        float speed, ramp, cap;
        juce::Point<float> at;
        bool shift;
        float expectSpeed, expectRamp, expectCap;
    };
    const Case cases[] = {
        { "speed + raises up-to", 0.9f, 0, 0.8f, plusOf (1), false, 0.95f, 0, 0.95f },
        { "speed - at the floor", 0.5f, 0, 1.0f, minusOf (1), false, 0.5f, 0, 1.0f },
        { "speed + at the top", 1.0f, 0, 1.0f, plusOf (1), false, 1.0f, 0, 1.0f },
        { "shift + is fine", 0.95f, 0, 1.0f, plusOf (1), true, 0.96f, 0, 1.0f },
        { "caption band steps down", 0.9f, 0, 1.0f, { 150, 320 }, false, 0.85f, 0, 1.0f },
        { "ramp 0.03 +", 0.8f, 0.03f, 1.0f, plusOf (3), false, 0.8f, 0.05f, 1.0f },
        { "ramp 0.1 + stays", 0.8f, 0.1f, 1.0f, plusOf (3), false, 0.8f, 0.1f, 1.0f },
        { "ramp 0.04 + from off-step", 0.8f, 0.04f, 1.0f, plusOf (3), false, 0.8f, 0.01f, 1.0f },
        { "ramp 0.05 -", 0.8f, 0.05f, 1.0f, minusOf (3), false, 0.8f, 0.03f, 1.0f },
        { "up-to - pulls speed", 0.9f, 0, 0.9f, minusOf (4), false, 0.85f, 0, 0.85f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        p.speed.store (c.speed);
        p.ramp.store (c.ramp);
        p.cap.store (c.cap);
        clickScreen (c.at.x, c.at.y, juce::ModifierKeys (c.shift ? juce::ModifierKeys::shiftModifier : 0));
        EXPECT_EQ (view->deck.entryBox, 0);
        EXPECT_NEAR (p.speed.load(), c.expectSpeed, 1e-5);
        EXPECT_NEAR (p.ramp.load(), c.expectRamp, 1e-5);
        EXPECT_NEAR (p.cap.load(), c.expectCap, 1e-5);
    }
    // LEVEL: + and - by 0.05 within 0..1; LOOP toggles and resets the count.
    p.level.store (0.98f);
    clickScreen (1020 + 180 - 28, 420);
    EXPECT_NEAR (p.level.load(), 1.0f, 1e-6);
    p.loopCount.store (3);
    clickScreen (410, 420);
    EXPECT_TRUE (p.loop.load());
    EXPECT_EQ (p.loopCount.load(), 0);
    EXPECT_EQ (view->deck.entryBox, 0); // LOOP opens no entry
}

TEST_F (DeckFixture, StripKeysAndStopsOnALoadedSong)
{
    const auto file = songFile ("drive.wav", 100.0);
    loadSong (file);
    auto& p = core.tape;

    pressKey ("play");
    EXPECT_TRUE (p.playing.load());
    EXPECT_EQ (view->deck.pressedButton, "play");
    pressKey ("play");
    EXPECT_FALSE (p.playing.load());

    // A drag of 0.2 s leaves loop as it was; 0.3 s switches it on and remembers the song.
    const float perSecond = 1140.0f / 100.0f;
    dragScreen (600, 600 + 0.2f * perSecond);
    EXPECT_FALSE (p.loop.load());
    EXPECT_EQ (view->tapeDragMode, 0);
    p.speed.store (0.9f);
    p.cap.store (0.7f);
    dragScreen (400, 400 + 0.3f * perSecond);
    EXPECT_TRUE (p.loop.load());
    EXPECT_NEAR (p.loopA.load(), view->tapeTimeAtX (400), 1e-4); // through the float view point
    EXPECT_NEAR (p.loopB.load() - p.loopA.load(), 0.3, 0.02);
    EXPECT_NEAR (p.cap.load(), 0.9f, 1e-6);
    const auto listed = ZB::Tape::readSongList();
    ASSERT_EQ (listed.size(), 1u);
    EXPECT_EQ (listed[0].file, file.getFullPathName());

    // Dragging the A marker moves A.
    const float ax = 60.0f + 1140.0f * (float) p.loopA.load() / 100.0f;
    dragScreen (ax, 200);
    EXPECT_NEAR (p.loopA.load(), view->tapeTimeAtX (200), 1e-4);

    // tapeTimeAtX: clamped to the song.
    EXPECT_EQ (view->tapeTimeAtX (10), 0.0);
    EXPECT_EQ (view->tapeTimeAtX (1500), 100.0);
    EXPECT_NEAR (view->tapeTimeAtX (630), 50.0, 1e-9);

    // Keys: rew/ff by 5 s, a and b, rtz to A while looping.
    p.seek (20.0);
    pressKey ("ff");
    EXPECT_NEAR (p.position.load(), 25.0, 1e-9);
    pressKey ("rew");
    pressKey ("rew");
    EXPECT_NEAR (p.position.load(), 15.0, 1e-9);
    p.loopA.store (20.0);
    p.loopB.store (40.0);
    p.seek (10.0);
    pressKey ("b"); // B = 10 with A = 20: A goes to 0
    EXPECT_NEAR (p.loopB.load(), 10.0, 1e-9);
    EXPECT_EQ (p.loopA.load(), 0.0);
    p.seek (30.0);
    pressKey ("a");
    EXPECT_NEAR (p.loopA.load(), 30.0, 1e-9);
    EXPECT_EQ (p.loopB.load(), 0.0); // B not after A: the end
    p.loop.store (true);
    p.seek (70.0);
    pressKey ("rtz");
    EXPECT_NEAR (p.position.load(), 30.0, 1e-9);

    // Stop, stop: loop off. Stop, seek (rew), stop: loop stays.
    p.loop.store (true);
    pressKey ("stop");
    pressKey ("rew");
    pressKey ("stop");
    EXPECT_TRUE (p.loop.load());
    pressKey ("stop");
    EXPECT_FALSE (p.loop.load());

    // Space plays and pauses while no entry is open; not in the metronome.
    EXPECT_TRUE (view->keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_TRUE (p.playing.load());
    view->currentView = "metronome";
    EXPECT_FALSE (view->toggleTapePlayback());
    view->currentView = "tape";
    clickScreen (170, 420);
    EXPECT_FALSE (view->toggleTapePlayback());
    view->closeTapeEntry();
    EXPECT_TRUE (view->keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_FALSE (p.playing.load());

    // The deck's flash fades by 0.06 a tick once the mouse is up; the reels turn while playing.
    view->deck.pressFlash = 1.0f;
    view->tickTapeDeck();
    EXPECT_NEAR (view->deck.pressFlash, 0.94f, 1e-6);
    p.play();
    p.speed.store (0.5f);
    const float angle = view->deck.reelAngle;
    view->tickTapeDeck();
    EXPECT_NEAR (view->deck.reelAngle - angle, 0.055f, 1e-6);
}

TEST_F (DeckFixture, NoSongStripOpensTheChooserAndSpaceIsNotUsed)
{
    int asked = 0;
    view->onBrowseSong = [&] { ++asked; };
    clickScreen (600, 170);
    clickScreen (700, 30);
    EXPECT_EQ (asked, 2);
    EXPECT_EQ (view->tapeDragMode, 0);
    EXPECT_FALSE (view->toggleTapePlayback());
    // A click off the screen closes an entry.
    clickScreen (170, 420);
    ASSERT_EQ (view->deck.entryBox, 1);
    click (*view, { 5, 5 });
    EXPECT_EQ (view->deck.entryBox, 0);
}

// Pitch in cents of a block against a reference frequency.
double centsOff (const std::vector<float>& x, size_t from, size_t count, double hz)
{
    const double f = zeroCrossingFrequencyOf (x.data() + from, (int) count, 48000.0);
    return 1200.0 * std::log2 (f / hz);
}

TEST_F (DeckFixture, SongPlaysSlowedThroughTheCoreWithItsPitchAndRampsUp)
{
    loadSong (songFile ("slow.wav", 30.0, 440.0));
    auto& p = core.tape;
    clickScreen (170, 420);
    type ("80\n");
    ASSERT_NEAR (p.speed.load(), 0.8f, 1e-6);
    pressKey ("play");
    const auto out = process (2.0);
    // 0.8 of real time went by, and the pitch stayed at 440 Hz.
    EXPECT_NEAR (p.position.load(), 1.6, 0.1);
    const double cents = centsOff (out, 24000, 48000, 440.0);
    EXPECT_LT (std::abs (cents), 2.0) << cents;

    // A 0.5 s loop with a ramp of 10 % a pass reaches 100 % and stays there.
    p.setLoopPoints (2.0, 2.5);
    p.loop.store (true);
    p.ramp.store (0.1f);
    p.cap.store (1.0f);
    p.seek (2.0);
    process (3.0);
    EXPECT_GE (p.loopCount.load(), 2);
    EXPECT_NEAR (p.speed.load(), 1.0f, 1e-6);
}
} // namespace

// The practice clock: its time keeping, its seven-segment display and its close-up buttons.
#include "RoomTestSupport.h"

#include "room/PracticeClock.h"

namespace
{
using namespace vant::test;

const juce::Colour lit (0xffff3a20), unlit (0xff1e0b0a);

// Counts pixels whose red, green and blue each differ from colour by less than 12, ignoring alpha.
// Blended edge pixels can fall outside that tolerance, so the tests compare with 0 or a rough
// minimum.
int countColour (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    int n = 0;
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            if (std::abs (c.getRed() - colour.getRed()) < 12 && std::abs (c.getGreen() - colour.getGreen()) < 12
                && std::abs (c.getBlue() - colour.getBlue()) < 12)
                ++n;
        }
    return n;
}

TEST (PracticeClock, FormatsDurationsWithoutWrappingHours)
{
    // Part seconds are dropped: 5399999 ms is 89 min 59.999 s and reads 01:29:59. The last case,
    // 3600000000 ms, exceeds a signed 32-bit int, hence the LL.
    const std::pair<juce::int64, const char*> cases[] = {
        { 0, "00:00:00" },           { -5, "00:00:00" },         { 999, "00:00:00" },
        { 61000, "00:01:01" },       { 5399999, "01:29:59" },    { 86400000, "24:00:00" },
        { 360000000, "100:00:00" },  { 360000000LL * 10, "1000:00:00" },
    };
    for (const auto& [ms, text] : cases)
        EXPECT_EQ (formatClockTime (ms), text) << ms;
}

TEST (PracticeClock, ButtonsSetModesAddMinutesAndReset)
{
    PracticeClock clock (1000.0);
    // Id 20 clears the countdown, then each press of id 12 adds 45 minutes and selects COUNTDOWN.
    // No tick has run yet, so the full 90 minutes still show.
    clock.press (20, 2000.0);
    clock.press (12, 2000.0);
    clock.press (12, 2000.0);
    EXPECT_EQ (clock.mode, PracticeClock::countdown);
    EXPECT_EQ (clock.text (2000.0, {}), "01:30:00");

    // The countdown runs only in its mode (the first tick takes the 2 s since construction); CLOCK
    // for ten minutes pauses it.
    clock.tick (3000.0);
    EXPECT_EQ (clock.countdownLeft, 90 * 60000 - 2000);
    clock.press (1, 3000.0);
    // This tick in CLOCK mode takes nothing off but still moves the last-tick time forward.
    // Otherwise the tick after id 2 returns to COUNTDOWN would take the 600 s off.
    clock.tick (3000.0 + 600000.0);
    clock.press (2, 3000.0 + 600000.0);
    clock.tick (3000.0 + 600000.0);
    EXPECT_EQ (clock.countdownLeft, 90 * 60000 - 2000);

    // Hidden for ten minutes in COUNTDOWN: the first tick afterwards takes the whole gap off.
    clock.tick (3000.0 + 1200000.0);
    // 5398000 ms were left and 600000 ms have gone: 4798000 ms is 1 h 19 min 58 s. The time passed
    // can be 0 because the countdown text comes from countdownLeft.
    EXPECT_EQ (clock.text (0, {}), "01:19:58");

    // RESET keeps the mode and restarts the timer; the timer counts whatever the mode.
    clock.press (20, 50000.0);
    EXPECT_EQ (clock.mode, PracticeClock::countdown);
    EXPECT_EQ (clock.countdownTotal, 0);
    EXPECT_EQ (clock.text (60000.0, {}), "00:00:00");
    // Id 0 shows the timer without restarting it, so it still counts from the RESET at 50000. A
    // restart at 60000 would make the next line read 99:59:50.
    clock.press (0, 60000.0);
    EXPECT_EQ (clock.text (50000.0 + 360000000.0, {}), "100:00:00");
    clock.press (1, 0);
    // CLOCK mode shows the juce::Time argument, not the ms one. Months count from 0 there, so 11
    // is December.
    EXPECT_EQ (clock.text (0, juce::Time (2026, 11, 26, 7, 5, 9)), "07:05:09");
}

TEST (PracticeClock, RunOutCountdownFlashesInTheFirstHalfOfEachSecond)
{
    PracticeClock clock (0.0);
    // Id 10 adds 15 minutes, 900000 ms. The end falls on a whole second, so the offsets added
    // below are also positions within a second: under 500 the display is on, from 500 it is off,
    // and 1100 is 100 ms into the next second.
    clock.press (10, 0.0);
    clock.tick (900000.0 - 10.0);
    EXPECT_FALSE (clock.runOut());
    clock.tick (900000.0 + 200.0);
    ASSERT_TRUE (clock.runOut());
    EXPECT_TRUE (clock.displayOn());
    clock.tick (900000.0 + 499.0);
    EXPECT_TRUE (clock.displayOn());
    clock.tick (900000.0 + 500.0);
    EXPECT_FALSE (clock.displayOn());
    clock.tick (900000.0 + 1100.0);
    EXPECT_TRUE (clock.displayOn());
    EXPECT_EQ (clock.text (0, {}), "00:00:00");

    // After RESET (total 0) the digits stay on; only the colons blink.
    clock.press (20, 0.0);
    // 901700 is 700 ms into its second, where a run-out countdown would be dark. With
    // countdownTotal 0 the flash does not apply.
    clock.tick (901700.0);
    EXPECT_FALSE (clock.halfSecondBlink);
    EXPECT_TRUE (clock.displayOn());
}

TEST (PracticeClock, SevenSegmentsLightTheCharactersBars)
{
    // Bar centres of a 40 x 80 digit at (10, 10): a top, g middle, d bottom, f upper left, c lower right.
    struct Bar { char name; int x, y; };
    // The digit covers x 10 to 50 and y 10 to 90. The check below wants exact colours, so each
    // point must hit the solid part of a bar, not a blended edge.
    const Bar bars[] = { { 'a', 30, 14 }, { 'g', 30, 50 }, { 'd', 30, 86 }, { 'f', 14, 30 }, { 'c', 46, 70 } };
    const std::pair<juce::juce_wchar, const char*> chars[] = { { '8', "agdfc" }, { '1', "c" }, { '7', "ac" }, { 'x', "" } };
    for (const auto& [character, on] : chars)
    {
        juce::Image image (juce::Image::RGB, 60, 100, true, juce::SoftwareImageType());
        {
            juce::Graphics g (image);
            paintSevenSegmentDigit (g, 10, 10, 40, 80, character, lit, unlit);
        }
        for (const auto& b : bars)
        {
            const bool shouldLight = juce::String (on).containsChar ((juce::juce_wchar) b.name);
            EXPECT_EQ (image.getPixelAt (b.x, b.y), shouldLight ? lit : unlit) << (char) character << " bar " << b.name;
        }
    }

    // A text without digits draws nothing; 100 hours still fit inside the area.
    juce::Image image (juce::Image::RGB, 300, 60, true, juce::SoftwareImageType());
    {
        juce::Graphics g (image);
        paintSevenSegmentText (g, { 0, 0, 300, 60 }, ":", lit, true);
    }
    EXPECT_EQ (countColour (image, image.getBounds(), lit), 0);
    {
        juce::Graphics g (image);
        paintSevenSegmentText (g, { 50, 10, 200, 40 }, "100:00:00", lit, true);
    }
    EXPECT_GT (countColour (image, { 50, 10, 200, 40 }, lit), 100);
    // The four strips make up the whole margin around the area. Their corners are counted twice,
    // which is harmless because the sum must be 0.
    EXPECT_EQ (countColour (image, { 0, 0, 50, 60 }, lit) + countColour (image, { 250, 0, 50, 60 }, lit)
                   + countColour (image, { 0, 0, 300, 10 }, lit) + countColour (image, { 0, 50, 300, 10 }, lit),
               0);
}

TEST (PracticeClock, ButtonLayoutAndEdges)
{
    const auto buttons = layoutClockButtons ({ 100, 100, 800, 200 });
    ASSERT_EQ (buttons.size(), 8u);
    const int ids[] = { 0, 1, 2, 10, 11, 12, 13, 20 };
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ (buttons[i].id, ids[i]);
    // H = clamp(24, 32, 0.12 x 200) = 24, E = min(640, 520), L = 500 - 260.
    EXPECT_EQ (buttons[0].area, juce::Rectangle<float> (240, 310.8f, 506.0f / 3.0f, 24));
    // The second row starts one height (24) and one gap (7) lower. Three buttons share the width
    // of 520 less two gaps, 506 / 3 each; five share it less four gaps, (520 - 28) / 5 = 98.4.
    EXPECT_FLOAT_EQ (buttons[3].area.getY(), 310.8f + 24 + 7);
    EXPECT_FLOAT_EQ (buttons[3].area.getWidth(), 98.4f);
    EXPECT_FLOAT_EQ (buttons[7].area.getX(), 240 + 4 * 98.4f + 28);
    EXPECT_FLOAT_EQ (buttons[7].area.getRight(), 760);

    const auto b = buttons[1].area;
    // A button includes its left and top edges but not its right and bottom ones. A miss is -1,
    // since 0 is the id of TIMER.
    EXPECT_EQ (clockButtonAt (buttons, { b.getX(), b.getY() }), 1);
    EXPECT_EQ (clockButtonAt (buttons, { b.getRight() - 0.01f, b.getCentreY() }), 1);
    EXPECT_EQ (clockButtonAt (buttons, { b.getRight(), b.getCentreY() }), -1);
    EXPECT_EQ (clockButtonAt (buttons, { b.getCentreX(), b.getBottom() }), -1);
}

class ClockView : public ::testing::Test
{
protected:
    void SetUp() override
    {
        view = makeRoom();
        view->currentView = "clock";
        view->zoom = 1.0f;
    }
    std::unique_ptr<VantView> view;
};

TEST_F (ClockView, FortyFiveTwiceFromResetShowsNinetyMinutes)
{
    const auto buttons = view->clockButtons();
    ASSERT_EQ (buttons.size(), 8u);
    auto centre = [&] (int id) {
        for (const auto& b : buttons)
            if (b.id == id)
                return b.area.getCentre();
        return juce::Point<float>();
    };
    click (*view, centre (20));
    click (*view, centre (12));
    click (*view, centre (12));
    EXPECT_EQ (view->clock.mode, PracticeClock::countdown);
    EXPECT_EQ (view->clockText(), "01:30:00");
    EXPECT_EQ (view->currentView, "clock");

    // Exactly on the right edge of TIMER: no button, so the click walks nowhere near a mode change.
    const auto timer = buttons[0].area;
    view->mouseDown (mouseAt (*view, { timer.getRight(), timer.getCentreY() }, juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ (view->clock.mode, PracticeClock::countdown);
    click (*view, timer.getCentre());
    EXPECT_EQ (view->clock.mode, PracticeClock::timer);
}

TEST_F (ClockView, DarkHalfOfTheFlashDrawsNoDigitsButTheScreen)
{
    const auto screen = view->viewScreens.at ("clock").transformedBy (view->fitTransform).getSmallestIntegerContainer();
    // The press selects COUNTDOWN and makes the total 15 minutes; zeroing countdownLeft then gives
    // a run-out countdown at once. Without the press the total would be 0 and the digits would
    // never flash.
    view->clock.press (10, 0.0);
    view->clock.countdownLeft = 0;

    view->clock.tick (7200.0);
    auto image = paintToImage (*view);
    const int litOn = countColour (image, screen, lit);
    EXPECT_GT (litOn, 500);
    // The labels of the buttons: COUNTDOWN is the selected one.
    EXPECT_EQ (view->clock.mode, PracticeClock::countdown);

    // 700 ms into the second is the dark half; 7200 was 200 ms into the lit one. The unlit colour
    // must be missing too: the digits are left out, not drawn dim.
    view->clock.tick (7700.0);
    image = paintToImage (*view);
    EXPECT_EQ (countColour (image, screen, lit), 0);
    EXPECT_EQ (countColour (image, screen.reduced (screen.getWidth() / 3, screen.getHeight() / 3), unlit), 0);
    // The dark screen is still filled.
    const auto inside = image.getPixelAt (screen.getX() + 4, screen.getY() + 4);
    EXPECT_LT (inside.getBrightness(), 0.08f);
}

TEST (PracticeClockView, RoomClockShowsTheTimeOnThePlateAndNoScreenMeansNoButtons)
{
    ZB::UiClock::ManualClock now; // the clock reads the user interface's clock: it stands still here
    auto view = makeRoom();
    // A new clock is in timer mode, so moving timerStart back 3723 s (3600 + 120 + 3) sets the
    // reading.
    view->clock.timerStart = now.now() - 3723000.0; // 01:02:03
    auto image = paintToImage (*view);
    const auto screen = view->clockScreen.transformedBy (view->fitTransform).getSmallestIntegerContainer();
    EXPECT_GT (countColour (image, screen, lit), 50);
    EXPECT_EQ (view->clockText(), "01:02:03");

    juce::TemporaryFile empty;
    // TemporaryFile only picks an unused name, so the folder is created here. It stays empty,
    // which leaves the view without a clock screen and so without buttons.
    empty.getFile().createDirectory();
    VantView bare (empty.getFile());
    EXPECT_TRUE (bare.clockButtons().empty());
    bare.currentView = "clock";
    bare.zoom = 1.0f;
    bare.mouseDown (mouseAt (bare, { 100, 100 }, juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ (bare.clock.mode, PracticeClock::timer);
}
} // namespace

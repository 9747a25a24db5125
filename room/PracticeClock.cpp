// The practice clock: its timekeeping, the seven-segment display and its close-up buttons.
#include "room/PracticeClock.h"

#include "room/VantView.h"

#include <cmath>

namespace
{
// Elapsed time is kept in two ways: the timer is the counter's distance from its last reset,
// worked out when the text is made, while the countdown shrinks only as ticks arrive. Ticks and
// button presses change the clock's state, and painting only reads it. Each paint turns the
// current mode into text, fits that text to a screen rectangle and draws it as bars and dots. The
// room view and the close-up share this path and hand over at zoom 0.5. Button ids link layout,
// labels, hit testing and presses.
const juce::Colour segmentLit (0xffff3a20), segmentUnlit (0xff1e0b0a);

// Returns the names of the bars to light, matched against the bar table in paintSevenSegmentDigit.
// A character that is not a digit lights none, so it appears as a fully unlit cell.
const char* litSegments (juce::juce_wchar c)
{
    switch (c)
    {
        case '0': return "abcdef";
        case '1': return "bc";
        case '2': return "abdeg";
        case '3': return "abcdg";
        case '4': return "bcfg";
        case '5': return "acdfg";
        case '6': return "acdefg";
        case '7': return "abc";
        case '8': return "abcdefg";
        case '9': return "abcdfg";
        default: return "";
    }
}
} // namespace

void PracticeClock::tick (double now)
{
    halfSecondBlink = std::fmod (now, 1000.0) < 500.0;
    // The countdown stands still while another mode is selected. The clamp keeps a counter that
    // steps back from adding time. The last step may go slightly below zero, which runOut and
    // formatClockTime both accept.
    if (mode == countdown && countdownLeft > 0)
        countdownLeft -= (juce::int64) juce::jmax (now - lastTick, 0.0);
    // Updated in every mode, otherwise returning to the countdown would subtract the time spent in
    // the other modes.
    lastTick = now;
}

void PracticeClock::press (int id, double now)
{
    if (id >= 0 && id <= 2)
    {
        mode = id;
        return;
    }
    if (id >= 10 && id <= 13)
    {
        // Id 10 gives 15 * 1 = 15 minutes (900000 ms) and id 13 gives 15 * 4 = 60. Repeated
        // presses add up.
        const juce::int64 added = (juce::int64) (15 * (id - 9)) * 60000;
        countdownTotal += added;
        countdownLeft += added;
        mode = countdown;
        return;
    }
    // The mode stays as it was. Zeroing the total also ends the run-out flash, since runOut needs
    // a total of at least 1.
    countdownTotal = 0;
    countdownLeft = 0;
    timerStart = now;
}

juce::String PracticeClock::text (double now, const juce::Time& local) const
{
    if (mode == timeOfDay)
        return juce::String::formatted ("%02d:%02d:%02d", local.getHours(), local.getMinutes(), local.getSeconds());
    if (mode == countdown)
        return formatClockTime (countdownLeft);
    return formatClockTime ((juce::int64) (now - timerStart));
}

juce::String formatClockTime (juce::int64 ms)
{
    ms = juce::jmax ((juce::int64) 0, ms);
    // Parts of a second are dropped: 3723999 ms reads 01:02:03, and a countdown with 999 ms left
    // already reads 00:00:00.
    return juce::String::formatted ("%02lld:%02d:%02d", (long long) (ms / 3600000), (int) ((ms / 60000) % 60),
                                    (int) ((ms / 1000) % 60));
}

void paintSevenSegmentDigit (juce::Graphics& g, float x, float y, float W, float H, juce::juce_wchar character,
                             juce::Colour lit, juce::Colour unlit)
{
    // t is the bar thickness and s the inset that keeps bars apart at the corners. With W = 10, t
    // is 2 and s is 1.1, so the top bar is 7.8 wide.
    const float t = juce::jmax (0.2f * W, 1.2f), s = 0.55f * t;
    const struct
    {
        char name;
        juce::Rectangle<float> bar;
    } bars[] = {
        { 'a', { x + s, y, W - 2 * s, t } },
        { 'b', { x + W - t, y + s, t, H / 2 - s } },
        { 'c', { x + W - t, y + H / 2 + 0.4f * s, t, H / 2 - s } },
        { 'd', { x + s, y + H - t, W - 2 * s, t } },
        { 'e', { x, y + H / 2 + 0.4f * s, t, H / 2 - s } },
        { 'f', { x, y + s, t, H / 2 - s } },
        { 'g', { x + s, y + H / 2 - t / 2, W - 2 * s, t } },
    };
    const juce::String on (litSegments (character));
    for (const auto& b : bars)
    {
        g.setColour (on.containsChar ((juce::juce_wchar) b.name) ? lit : unlit);
        g.fillRoundedRectangle (b.bar, 0.3f * t);
    }
}

void paintSevenSegmentText (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text, juce::Colour lit,
                            bool colonsLit)
{
    int digits = 0, colons = 0;
    for (auto c : text)
        (c == ':' ? colons : digits)++;
    if (digits == 0)
        return;
    // The cell height f is the largest that fits both ways, a digit taking 0.73 f with its gap and
    // a colon 0.28 f. "12:34:56" needs 6 * 0.73 + 2 * 0.28 = 4.94 f, so an area 494 wide and 120
    // high gives f = 100. A third hour digit shrinks all cells.
    const float f = juce::jmin (area.getWidth() / juce::jmax (0.73f * (float) digits + 0.28f * (float) colons, 0.001f),
                                area.getHeight());
    const float digitW = 0.58f * f;
    const float total = (float) colons * 0.28f * f + (float) digits * (digitW + 0.15f * f);
    float x = area.getCentreX() - total / 2;
    const float y = area.getCentreY() - f / 2;
    for (auto c : text)
    {
        if (c == ':')
        {
            const float r = juce::jmax (0.06f * f, 1.0f);
            g.setColour (colonsLit ? lit : segmentUnlit);
            g.fillEllipse (x + r, y + 0.32f * f - r, 2 * r, 2 * r);
            g.fillEllipse (x + r, y + 0.66f * f - r, 2 * r, 2 * r);
            x += 0.28f * f;
        }
        else
        {
            paintSevenSegmentDigit (g, x, y, digitW, f, c, lit, segmentUnlit);
            x += digitW + 0.15f * f;
        }
    }
}

juce::String clockButtonLabel (int id)
{
    switch (id)
    {
        case 0: return "TIMER";
        case 1: return "CLOCK";
        case 2: return "COUNTDOWN";
        case 10: return "15";
        case 11: return "30";
        case 12: return "45";
        case 13: return "60";
        default: return "RESET";
    }
}

// Both rows span the same width E with gaps of 7: three buttons share E - 14, five share E - 28.
// For a screen 600 wide, E is 480, and the last button starts at 4 * 90.4 + 28 = 389.6 and ends at
// 480.
std::vector<ClockButton> layoutClockButtons (juce::Rectangle<float> S)
{
    const float H = juce::jlimit (24.0f, 32.0f, 0.12f * S.getHeight());
    const float E = juce::jmin (0.8f * S.getWidth(), 520.0f);
    const float L = S.getCentreX() - E / 2;
    const float y1 = S.getBottom() + 0.45f * H, y2 = y1 + H + 7;
    const float w1 = (E - 14) / 3, w2 = (E - 28) * 0.2f;
    std::vector<ClockButton> buttons;
    for (int k = 0; k < 3; ++k)
        buttons.push_back ({ k, { L + (float) k * (w1 + 7), y1, w1, H } });
    for (int k = 0; k < 4; ++k)
        buttons.push_back ({ 10 + k, { L + (float) k * (w2 + 7), y2, w2, H } });
    buttons.push_back ({ 20, { L + 4 * w2 + 28, y2, w2, H } });
    return buttons;
}

int clockButtonAt (const std::vector<ClockButton>& buttons, juce::Point<float> p)
{
    for (const auto& b : buttons)
        if (b.area.contains (p)) // x <= px < x + w, y <= py < y + h
            return b.id;
    // Callers must test for -1 before pressing, because PracticeClock::press takes an unknown id
    // as a reset.
    return -1;
}

// ---- the clock in the room view --------------------------------------------------------------------

juce::String VantView::clockText() const
{
    // The counter must be the one given to tick and press, as the timer is a difference between
    // its readings.
    return clock.text (ZB::UiClock::nowHiResMs(), ZB::UiClock::wallTime());
}

void VantView::tickClock()
{
    clock.tick (ZB::UiClock::nowHiResMs());
}

void VantView::applyClockButton (int id)
{
    clock.press (id, ZB::UiClock::nowHiResMs());
}

std::vector<ClockButton> VantView::clockButtons() const
{
    auto screen = viewScreens.find ("clock");
    // Without a close-up screen there are no buttons to paint or hit.
    if (screen == viewScreens.end())
        return {};
    return layoutClockButtons (screen->second.transformedBy (fitTransform));
}

void VantView::paintRoomClock (juce::Graphics& g)
{
    if (clockScreen.getWidth() <= 0 || clockScreen.getHeight() <= 0 || zoom > 0.5f)
        return;
    if (! clock.displayOn())
        return;
    // The box is in view pixels, so it is made before fitTransform is added to the graphics
    // context. Below, the digits are laid out in the untransformed coordinates of clockScreen.
    const ClipToBox local (g, clockScreen.transformedBy (fitTransform).getSmallestIntegerContainer().expanded (2));
    if (! local.visible)
        return;
    g.addTransform (fitTransform);
    const auto& s = clockScreen;
    paintSevenSegmentText (g, { s.getX() + 0.04f * s.getWidth(), s.getY() + 0.16f * s.getHeight(), 0.92f * s.getWidth(), 0.68f * s.getHeight() },
                           clockText(), segmentLit, clock.halfSecondBlink);
}

void VantView::paintClockView (juce::Graphics& g)
{
    if (currentView != "clock" || zoom < 0.5f)
        return;
    if (auto screen = viewScreens.find ("clock"); screen != viewScreens.end())
    {
        const auto S = screen->second.transformedBy (fitTransform);
        g.setColour (juce::Colour (0xe008070a));
        g.fillRect (S);
        const ClipToBox local (g, S.getSmallestIntegerContainer().expanded (2));
        // In the dark half of the run-out flash even the unlit bars are left out, leaving just the
        // backdrop.
        if (clock.displayOn() && local.visible)
            paintSevenSegmentText (g, { S.getX() + 0.04f * S.getWidth(), S.getY() + 0.16f * S.getHeight(), 0.92f * S.getWidth(), 0.68f * S.getHeight() },
                                   clockText(), segmentLit, clock.halfSecondBlink);
    }
    g.setFont (juce::Font (10.5f, juce::Font::plain));
    // The buttons lie below S, outside the box the digits are clipped to, so they are drawn after
    // that block.
    for (const auto& b : clockButtons())
    {
        // Ids 0 to 2 equal the mode values. A minutes button is never highlighted itself; pressing
        // one highlights COUNTDOWN.
        const bool selected = b.id < 3 && b.id == clock.mode;
        const bool reset = b.id == 20;
        g.setColour (juce::Colour (selected ? 0xf01a1614 : 0xf0101012));
        g.fillRoundedRectangle (b.area, 5.0f);
        g.setColour (juce::Colour (reset ? 0xffbe4630 : selected ? 0xffc8a06a : 0xff3c3a38));
        g.drawRoundedRectangle (b.area, 5.0f, 1.2f);
        g.setColour (juce::Colour (reset ? 0xfff09678 : selected ? 0xffe8c896 : 0xff827c74));
        g.drawText (clockButtonLabel (b.id), b.area, juce::Justification::centred, true);
    }
}

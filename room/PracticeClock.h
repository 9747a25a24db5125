#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

// The room's practice clock: a practice timer, the time of day and a countdown with minutes added by
// buttons. Times are milliseconds on the high-resolution counter (juce::Time::getMillisecondCounterHiRes).
// Message thread only; nothing of it is saved.
struct PracticeClock
{
    enum Mode
    {
        timer = 0,
        timeOfDay = 1,
        countdown = 2
    };

    int mode = timer;
    double timerStart = 0.0;    // counter at the last reset
    double lastTick = 0.0;      // counter at the previous tick
    juce::int64 countdownTotal = 0, countdownLeft = 0; // ms
    bool halfSecondBlink = true; // first half of every second of the counter

    explicit PracticeClock (double now) : timerStart (now), lastTick (now) {}

    // One tick of the view's timer: the blink, and in countdown mode the time since the last tick
    // (the whole gap after the view was hidden) comes off the countdown.
    void tick (double now);
    // Button ids: 0..2 select the mode, 10..13 add 15, 30, 45 or 60 minutes and select the countdown,
    // any other id resets the timer and the countdown.
    void press (int id, double now);
    bool runOut() const { return mode == countdown && countdownTotal >= 1 && countdownLeft <= 0; }
    // The digits show unless a run-out countdown is in the dark half of its flash.
    bool displayOn() const { return ! (runOut() && ! halfSecondBlink); }
    // "%02d:%02d:%02d" for the mode; `local` is the time of day to show in that mode.
    juce::String text (double now, const juce::Time& local) const;
};

// "%02d:%02d:%02d" of a duration; below zero reads 0; hours are not wrapped (100 hours: "100:00:00").
juce::String formatClockTime (juce::int64 ms);

// One seven-segment digit in the box (x, y, w, h); unlit bars are drawn too.
void paintSevenSegmentDigit (juce::Graphics& g, float x, float y, float w, float h, juce::juce_wchar character,
                             juce::Colour lit, juce::Colour unlit);
// Digits and colons centred in the area, cells scaled to fit; a text without digits draws nothing.
void paintSevenSegmentText (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text, juce::Colour lit,
                            bool colonsLit);

// One button of the clock close-up (view pixels); labels "TIMER", "CLOCK", "COUNTDOWN", "15", "30",
// "45", "60", "RESET" for ids 0, 1, 2, 10, 11, 12, 13, 20.
struct ClockButton
{
    int id = 0;
    juce::Rectangle<float> area;
};
juce::String clockButtonLabel (int id);
// The eight buttons under the close-up's digit screen S (view pixels), in id order 0, 1, 2, 10..13, 20.
std::vector<ClockButton> layoutClockButtons (juce::Rectangle<float> screen);
// The first button whose area holds the point (right and bottom edges excluded), or -1.
int clockButtonAt (const std::vector<ClockButton>& buttons, juce::Point<float> p);

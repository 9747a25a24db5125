#pragma once

#include "room/VisualActivity.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

// A slowly flickering ember glow: a cellular heat simulation on a 128 x 72 grid (row 0 at the top),
// coloured through a 256-entry palette and drawn stretched over the lower part of the component. It
// steps every 33 ms only while it can be seen and takes no mouse clicks. Message thread only.
class FireCanvas : public juce::Component, private juce::Timer
{
public:
    static constexpr int columns = 128, rows = 72;

    FireCanvas();
    ~FireCanvas() override;

    // Hidden: stop stepping. Showing with the timer stopped: start it at 33 ms and repaint.
    void updateAnimationTimer();
    // One simulation step: seed the bottom row, let the heat rise, write the image.
    void step();
    void paint (juce::Graphics& g) override;

    // One row from the row below it: a quarter from each side neighbour (the columns wrap), a half
    // from the cell below, minus up to 0.11 of cooling; never below 0. One random draw per cell.
    static void riseRow (const float* below, float* row, juce::Random& random);
    static juce::Colour paletteColour (int index);

    bool isAnimating() const { return isTimerRunning(); }

    std::array<float, columns * rows> heat {};
    std::array<juce::Colour, 256> palette;
    juce::Image image;

private:
    void timerCallback() override;

    juce::Random random;
    std::unique_ptr<ZB::VisualActivity> activity;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FireCanvas)
};

#pragma once

#include <juce_graphics/juce_graphics.h>

// One element of the metronome's 1000 x 583 panel, in panel pixels: a row (caption, arrows, value
// box), a button, a tab, a header or a step cell. Rebuilt from the metronome's settings on every use.
struct MetronomeControl
{
    juce::Rectangle<float> bounds, leftBox, rightBox, valueBox;
    juce::String label, valueText;
    int id = 0;             // 0 none, -1 the step caption; see VantView::metronomeControls
    juce::uint8 kind = 0;   // 0 number (13 is the volume slider), 1 choice, toggle or button
    juce::uint8 labelOnly = 0;
    juce::uint8 enabled = 1; // a disabled control is drawn but a click only ends the number entry

    // The volume slider's value 0..1 for a panel x: the track runs from the left box to 52 px short
    // of the right box's end.
    float sliderFraction (float panelX) const;
};

// Limits and arrow step of a ranged control id (the numbers, the subdivision and the volume in
// percent); false for every other id.
bool metronomeValueRange (int id, double& low, double& high, double& step);

// The panel's own state, held by the room view. Message thread only.
struct MetronomePanelState
{
    juce::Image panel;          // ARGB 1000 x 583, the last rendering
    juce::String panelKey;      // the state it was rendered for
    int lastTouchedId = 0;
    float touchLevel = 0.0f;    // 1 on a touch, x 0.86 per 16 ms tick
    MetronomeControl draggedControl; // the volume slider while it is dragged (VantView::metronomeSliderDrag)
    bool saveArmed = false;     // SAVE pressed: the next preset button stores
    bool saveBlink = false;
    int blinkTicks = 0;
    int pendingSlot = -1;       // 0..2 waiting for YES or NO, 99 a reset, -1 none
    int pendingAction = 0;      // 0 load, 1 overwrite, 2 reset
    int entryId = 0;            // the row whose value is being typed, 0 none
    juce::String entryText;     // digits typed so far (at most 4)
};

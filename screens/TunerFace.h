#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

// One entry of the tuner face's button table, in plate pixels of the "guitar" view.
struct PanelButton
{
    float x = 0, y = 0, w = 0, h = 0;
    int id = 0;
    juce::String label;
};

// The face panel, the buttons, the reference display and the six string cells, in drawing order.
std::vector<PanelButton> tunerFaceButtons();

// The tuner's caption style: capitals, letter spacing 0.12, in (x, y, width, 1.4 x height).
void drawTunerCaption (juce::Graphics& g, const juce::String& text, float x, float y, float height, juce::Colour colour,
                       juce::Justification justification, float width = 540.0f);

namespace vant
{
class PitchDetector;
struct TunerReading;
} // namespace vant

// The face's texts as drawn (captions in capitals), from the tuner settings, the latest reading and
// the smoothed status (0 none, 1 flat, 2 in tune, 3 sharp).
juce::String tunerHeaderText (const vant::PitchDetector& tuner);
juce::String tunerStatusText (const vant::TunerReading& reading, int status);
juce::String tunerTargetText (const vant::PitchDetector& tuner, const vant::TunerReading& reading);
// "6th string" .. "1st string" for a string index 0..5; empty otherwise.
juce::String tunerStringText (int stringIndex);

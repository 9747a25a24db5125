#pragma once

#include "Layout.h"

#include <map>

// Drawing of each piece of gear in its local units; the caller sets the placement's transform.
namespace artgen
{
enum class KnobStyle { pedal, amp, meter, cream };

struct Look
{
    bool pointers = true;   // bake knob pointers (false for close-ups, whose pointers are drawn live)
    bool lit = false;       // LEDs, lamps and jewel glowing (the lit render that patches are cut from)
    bool dark = false;      // the gear powered off
    std::map<juce::String, float> values; // knob value per param (0.5 when absent)
    float value (const juce::String& param) const
    {
        auto it = values.find (param);
        return it == values.end() ? 0.5f : it->second;
    }
};

// The pointer angle of a knob value: -140 degrees at 0 through straight up at 0.5 to +140 at 1.
float knobAngle (float value);

// A knob face of radius r at c; without a value, no pointer.
void drawKnob (juce::Graphics& g, P c, float r, KnobStyle style, const float* value);
void drawKnobShadow (juce::Graphics& g, P c, float r);
void drawLed (juce::Graphics& g, P c, float r, juce::Colour colour, bool lit);

// How far each lamp's lit part reaches from its centre, scaled from local units to plate pixels: an
// LED of radius r out to its bezel, the amp's jewel out to its chrome ring, a meter step's bar.
inline Lens ledLens (float r, float sx, float sy) { return { 1.5f * r * sx, 1.5f * r * sy, 2.0f }; }
inline Lens jewelLens (float scale) { return Lens::round (10.0f * scale); }
inline Lens meterStepLens (float scale)
{
    const float r = meterLedRadius() * scale;
    return { r, 1.4f * r, 4.0f };
}

void drawPedal (juce::Graphics& g, const PedalDef& p, const Look& look);
void drawBoard (juce::Graphics& g, const Look& look);
void drawAmpHead (juce::Graphics& g, const Look& look);
void drawCab (juce::Graphics& g);
void drawMeter (juce::Graphics& g, const Look& look);
void drawMetronome (juce::Graphics& g, const Look& look, bool runPressed = false, bool tapPressed = false);
void drawTapeDeck (juce::Graphics& g, const Look& look, bool withLevelKnob);
void drawTapeKey (juce::Graphics& g, const TapeKeyDef& key, bool pressed, bool lit);
void drawClock (juce::Graphics& g);
void drawMagazines (juce::Graphics& g);
void drawMeterButton (juce::Graphics& g, R b, const char* text, bool pressed);

// Room-space pieces (drawn in plate pixels of the room).
void drawFrame (juce::Graphics& g, const FrameDef& f);
void drawNotePaper (juce::Graphics& g, R box, float degrees, juce::Colour paper, int seed);
void drawSign (juce::Graphics& g, R box, bool lit);
void drawGuitar (juce::Graphics& g, R box);
void drawCable (juce::Graphics& g, const std::vector<P>& points, float width);
void drawPaperSheet (juce::Graphics& g, const std::vector<P>& quad, int seed);
} // namespace artgen

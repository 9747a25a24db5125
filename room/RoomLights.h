#pragma once

#include <juce_graphics/juce_graphics.h>

// Pieces of the room's lights that need no view: which meter step an LED is, its colour, and the
// feathered variant of a lamp patch.

// LED `index` of a meter with `count` LEDs: the first half (count / 2) are the input ladder, the rest
// the output ladder; `position` is the step's place on its ladder, 0 .. 1 (above 1 for the spare LED of
// an odd count). A step lights while position <= the square root of the ladder's peak.
struct MeterStep
{
    bool output = false;
    int step = 0;
    float position = 0.0f;
};
MeterStep meterStepOf (int index, int count);
// The lamp patch of a ladder's step: "meter_IN3", "meter_OUT0".
juce::String meterStepName (bool output, int step);
// The shown level of a linear peak: its square root, clamped to 0 .. 1. No smoothing or hold.
float meterLevel (float peak);
// Green below 0.66 of the ladder, amber from 0.66, red from 0.84.
juce::Colour meterStepColour (float position);
// The twelve-step ladders of the close-ups: step k lights when k / 11 <= level.
bool twelveStepLit (int step, float level);

// A feathered copy (ARGB, premultiplied): every channel scaled by clamp((1 - d) x 2.94, 0, 1), d the
// distance from the centre in half-sizes, so the inner 0.66 of the ellipse stays and the rim vanishes.
// A single-channel image is read as (v, v, v, v); the source is never changed.
juce::Image featherLightPatch (const juce::Image& source);

// A close-up's lamp patch: the plain art image, or its feathered copy cached under a key of its own
// (never the plain image's entry). A null image when the file does not load; nothing is then cached.
juce::Image loadLightPatchImage (const juce::File& file, bool feathered);

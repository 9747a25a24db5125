// Entry points of room features that come later (notes, frames, clock, lights and meters). Each does
// nothing yet, so the room's paint, input and tick already call them in their final places; whoever
// builds a feature replaces its lines here.
#include "room/VantView.h"


bool VantView::paintLampPatch (juce::Graphics&, const juce::String&, const juce::String&, float) { return false; }
void VantView::paintLedGlow (juce::Graphics&, juce::Point<float>, float, juce::Colour, float) {}
void VantView::paintRoomClock (juce::Graphics&) {}
void VantView::paintClockView (juce::Graphics&) {}
void VantView::paintRoomMeter (juce::Graphics&) {}
void VantView::paintMeterView (juce::Graphics&) {}
void VantView::paintAboveLights (juce::Graphics&) {}
void VantView::paintCloseUpLights (juce::Graphics&) {}
std::vector<std::pair<int, juce::Rectangle<float>>> VantView::clockButtons() const { return {}; }
void VantView::applyClockButton (int) {}
void VantView::tickClock() {}

// Entry points of room features that come later (notes, frames, clock, lights and meters). Each does
// nothing yet, so the room's paint, input and tick already call them in their final places; whoever
// builds a feature replaces its lines here.
#include "room/VantView.h"

void VantView::showNote (int, const juce::String&, const juce::String&, const juce::String&, const juce::String&, bool) {}
void VantView::showMessageNote (const juce::String&) {}
juce::String VantView::noteViewName() const { return "note_blue"; }

void VantView::paintRoomNote (juce::Graphics&) {}
void VantView::paintNoteView (juce::Graphics&) {}
void VantView::paintRoomFrames (juce::Graphics&) {}
void VantView::paintCloseUpFrames (juce::Graphics&) {}
void VantView::roomLightMap() {}
void VantView::setupFrameSlots() {}
void VantView::chooseFramePicture (int) {}
void VantView::clearFramePicture (int) {}

// Hooks of the screens drawn inside the room (tape deck, metronome panel, tuner face, paper). They
// do nothing until the screens exist; the screens' own files then take these definitions over and
// this file loses the matching lines.
#include "room/VantView.h"

void VantView::paintMetronomeScreen (juce::Graphics&, const SceneQuad&, float, juce::Image&, juce::String&) {}
void VantView::paintTunerFace (juce::Graphics&) {}
void VantView::paintMetronomeView (juce::Graphics&) {}
void VantView::paintPaper (juce::Graphics&) {}
bool VantView::clickTunerFace (juce::Point<float>) { return false; }
bool VantView::hitMetronomePanel (juce::Point<float>, int&, juce::Point<float>&) { return false; }
void VantView::clickMetronomePanel (int, juce::Point<float>) {}
void VantView::rescanTones() {}
bool VantView::toPaperPoint (juce::Point<float>, juce::Point<float>&) const { return false; }
void VantView::clickPaper (juce::Point<float>, bool) {}
void VantView::updatePaperHover (const juce::MouseEvent&) {}

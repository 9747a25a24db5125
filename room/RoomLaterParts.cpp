// Entry points of room features that come later (notes, frames, clock, lights and meters) and of the
// room screens (tape deck, metronome panel, tuner face, paper). Each does nothing yet, so the room's
// paint, input and tick already call them in their final places.
#include "room/VantView.h"

void VantView::showNote (int, const juce::String&, const juce::String&, const juce::String&, const juce::String&, bool) {}
void VantView::showMessageNote (const juce::String&) {}
juce::String VantView::noteViewName() const { return "note_blue"; }

bool VantView::paintLampPatch (juce::Graphics&, const juce::String&, const juce::String&, float) { return false; }
void VantView::paintLedGlow (juce::Graphics&, juce::Point<float>, float, juce::Colour, float) {}
void VantView::paintRoomNote (juce::Graphics&) {}
void VantView::paintNoteView (juce::Graphics&) {}
void VantView::paintRoomFrames (juce::Graphics&) {}
void VantView::paintCloseUpFrames (juce::Graphics&) {}
void VantView::paintRoomClock (juce::Graphics&) {}
void VantView::paintClockView (juce::Graphics&) {}
void VantView::paintRoomMeter (juce::Graphics&) {}
void VantView::paintMeterView (juce::Graphics&) {}
void VantView::paintAboveLights (juce::Graphics&) {}
void VantView::paintCloseUpLights (juce::Graphics&) {}
void VantView::roomLightMap() {}
void VantView::setupFrameSlots() {}
void VantView::chooseFramePicture (int) {}
void VantView::clearFramePicture (int) {}
std::vector<std::pair<int, juce::Rectangle<float>>> VantView::clockButtons() const { return {}; }
void VantView::applyClockButton (int) {}
void VantView::tickClock() {}

void VantView::paintMetronomeScreen (juce::Graphics&, const SceneQuad&, float, juce::Image&, juce::String&) {}
void VantView::paintTapeScreen (juce::Graphics&, const SceneQuad&, float, juce::Image&, juce::String&) {}
void VantView::paintTunerFace (juce::Graphics&) {}
void VantView::paintMetronomeView (juce::Graphics&) {}
void VantView::paintTapeView (juce::Graphics&) {}
void VantView::paintPaper (juce::Graphics&) {}
bool VantView::clickTunerFace (juce::Point<float>) { return false; }
bool VantView::clickTapeDeck (const juce::MouseEvent&) { return false; }
bool VantView::keyTapeNumberEntry (const juce::KeyPress&) { return false; }
bool VantView::hitMetronomePanel (juce::Point<float>, int&, juce::Point<float>&) { return false; }
void VantView::clickMetronomePanel (int, juce::Point<float>) {}
void VantView::rescanTones() {}
bool VantView::toPaperPoint (juce::Point<float>, juce::Point<float>&) const { return false; }
void VantView::clickPaper (juce::Point<float>, bool) {}
void VantView::updatePaperHover (const juce::MouseEvent&) {}
void VantView::listFinishedTake() {}
void VantView::dropDeletedSong() {}
bool VantView::toTapeScreenPoint (juce::Point<float>, juce::Point<float>&) const { return false; }
const std::vector<ZB::Tape::SongEntry>& VantView::recentEntries()
{
    static const std::vector<ZB::Tape::SongEntry> none;
    return none;
}
int VantView::recentVisibleRows() const { return 6; }
int VantView::recentScrollOffset() const { return 0; }
void VantView::setRecentScrollOffset (int) {}

// Hooks of the screens drawn inside the room (tape deck, metronome panel, tuner face, paper). They
// do nothing until the screens exist; the screens' own files then take these definitions over and
// this file loses the matching lines.
#include "room/VantView.h"

void VantView::paintTapeScreen (juce::Graphics&, const SceneQuad&, float, juce::Image&, juce::String&) {}
void VantView::paintTapeView (juce::Graphics&) {}
bool VantView::clickTapeDeck (const juce::MouseEvent&) { return false; }
bool VantView::keyTapeNumberEntry (const juce::KeyPress&) { return false; }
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

// The room's drag, release, double-click and tick handlers hand their events to the screens here:
// the metronome's volume drag and panel timers, the paper's name-field drag, scan, caret and messages.
#include "core/MetronomeEngine.h"
#include "room/VantView.h"

bool VantView::dragScreens (const juce::MouseEvent& e)
{
    if (paper.selectingName && paper.nameFieldFocused && currentView == "paper")
    {
        juce::Point<float> pt;
        if (toPaperPoint (e.position, pt))
        {
            nameField.moveCaret (paperCaretAt (pt.x), true);
            paper.caretVisible = true;
            repaint();
        }
        return true;
    }
    if (metronomeSliderDrag && metronome != nullptr)
    {
        dragMetronomeVolume (e.position);
        return true;
    }
    return false;
}

void VantView::releaseScreens()
{
    paper.selectingName = false;
}

void VantView::tickScreens()
{
    tickMetronomePanel();
    tickPaper();
}

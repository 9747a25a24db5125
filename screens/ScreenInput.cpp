// The room's drag, release, double-click, key and tick handlers hand their events to the screens
// here: the metronome's volume drag and number entry, the paper's name field and messages.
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

bool VantView::keyScreens (const juce::KeyPress& key)
{
    return keyMetronomeEntry (key) || keyPaper (key);
}

void VantView::tickScreens()
{
    tickMetronomePanel();
    tickPaper();
}

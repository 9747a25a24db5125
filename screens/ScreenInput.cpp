// The room's drag, release, double-click, key and tick handlers hand their events to the screens
// here: the metronome's volume drag and number entry, the paper's name field and messages.
#include "core/MetronomeEngine.h"
#include "room/VantView.h"

bool VantView::dragScreens (const juce::MouseEvent& e)
{
    if (metronomeSliderDrag && metronome != nullptr)
    {
        dragMetronomeVolume (e.position);
        return true;
    }
    return false;
}

void VantView::releaseScreens()
{
}

void VantView::doubleClickScreens (const juce::MouseEvent&)
{
}

bool VantView::keyScreens (const juce::KeyPress& key)
{
    return keyMetronomeEntry (key);
}

void VantView::tickScreens()
{
    tickMetronomePanel();
}

// Pausing the room editor while the plug-in's window is closed, and resuming it in the next window.
#include "editor/VantUi.h"

void VantUi::setSuspended (bool suspend)
{
    if (suspend && view != nullptr)
    {
        // As if the keyboard focus had moved away, then whatever the mouse still held is let go.
        view->focusLost (juce::Component::focusChangedDirectly);
        view->pressedButton.clear();
        view->pressFlash = 0.0f;
        view->mouseIsDown = false;
        view->activeSlider = nullptr;
        view->activeTrack = nullptr;
        view->activeKnobStrip = nullptr;
        view->trackStart = 0.0f;
        view->tapeDragMode = 0;
        view->metronomeSliderDrag = false;
    }

    setVisible (! suspend);

    // While a dialogue step is on the card its clock stands still while suspended (it carries the card
    // time over and runs its 33 ms timer only when resuming with the card visible).
    if (guide.dialogueMode)
        guide.dialogueCard.setClockRunning (! suspend);

    if (suspend)
    {
        stopTimer();
        cancelPendingUpdate();
        catchUpPending = false;
        engine->params.delayHold.exchange (false);
        core->tuner.active.store (false);
    }
    else
    {
        startTimer (tickMs); // the first tick takes the slow rate if the new window is not on screen
    }
}

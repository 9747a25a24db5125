// Switching between the room and the office, and the two delayed steps of the start-up switches.
#include "editor/VantUi.h"

#include "room/ArtImage.h"

#include <cstdlib>

void VantUi::setOfficeShown (bool showOffice)
{
    // Without an office officeShown keeps its value, so callers cannot assume the switch took
    // place.
    if (office == nullptr)
        return;
    officeShown = showOffice;
    if (showOffice)
    {
        if (guide.dialogueMode && guide.dialogueCard.isVisible())
            guide.dialogueCard.reset();
        // A guide in state -2 is hidden and put back to -1, the value restartGuide also begins
        // with.
        if (guideState == -2)
        {
            guide.setVisible (false);
            guideState = -1;
        }
    }
    if (view != nullptr)
        view->setRoomActive (! showOffice);
    office->setVisible (showOffice);
    if (showOffice)
    {
        // The scene is built on the first visit only; later visits just restart the fade.
        if (! officeBuilt)
        {
            reportLoadingProgress (0.79f, "the office");
            office->buildScene (view != nullptr ? view->artFolder : uiFolder());
            officeBuilt = true;
        }
        office->fadeIn = 0.0f;
        office->repaint();
        office->toFront (true);
    }
    else if (view != nullptr)
    {
        view->toFront (true);
    }
    if (isHelpMapShown())
        hideHelpMap();
    // Needed after a first build, because resized() leaves the office out until officeBuilt is
    // set.
    resized();
    repaint();
}

void VantUi::applyStartView (const juce::String& viewName, const juce::String& metronomeMode)
{
    if (metronomeMode.isNotEmpty())
        metronome->setMode (metronomeMode);
    const bool noteWanted = std::getenv ("ZB_NOTE") != nullptr;
    if (viewName == "office")
    {
        setOfficeShown (true);
        if (noteWanted && office != nullptr)
        {
            office->noteOpen = true;
            office->repaint();
        }
        return;
    }
    if (view == nullptr)
        return;
    view->showViewWhenReady (viewName, 40);
    // Goes straight to the note, fully zoomed in, but only if there is text to show and the room
    // has that view.
    if (noteWanted && (noteShown.headline.isNotEmpty() || noteShown.body.isNotEmpty())
        && view->hasView (view->noteViewName()))
    {
        view->currentView = view->noteViewName();
        view->zoom = 1.0f;
        view->repaint();
    }
    if (std::getenv ("ZB_CARD") != nullptr)
    {
        UpdateCheck::Info made;
        made.version = "0.5.1";
        updateCard.showReady (made);
    }
}

void VantUi::setUpStartSong (const juce::String& error)
{
    if (error.isNotEmpty())
        return;
    auto& tape = core->tape;
    const double length = tape.lengthSeconds();
    // Fractions of the length suit a song of any duration: for 100 s the loop runs from 22 s to 48
    // s, and the seek below starts inside it at 30 s.
    tape.setLoopPoints (0.22 * length, 0.48 * length);
    tape.speed = 0.8f;
    tape.cap = 1.0f;
    tape.ramp = 0.02f;
    tape.loop = true;
    tape.loopCount = 0;
    // Keeps the speed cap from lying below the speed. With 0.8 and 1.0 it does nothing; it matters
    // once those values are changed.
    if (tape.speed.load() > tape.cap.load())
        tape.cap = tape.speed.load();
    tape.seek (0.3 * length);
    tape.rememberSong();
    tape.play();
}

/*
 * Turns the editor's situation and the clock into what the guide shows. Outside a preview, tick
 * first settles the lights pill, which goes before any dialogue; then it lets the flow move on,
 * saves a changed step and shows or hides the card. The other calls change the flow from keys,
 * presses and answers, and a following tick brings the card into line. Code here that sets the
 * step directly must also raise flow.serial, since tick finds changes by that number.
 */
#include "editor/GuideDriver.h"

void GuideDriver::begin (bool isPlugin, double nowMs)
{
    flow.isPlugin = isPlugin;
    lastGuideTick = nowMs;
    if (readOnboardedCount (onboardedFile) == 0)
        flow.start (onboardedFile, isPlugin);
}

void GuideDriver::preview (const juce::String& value, bool isPlugin)
{
    guidePreview = juce::jlimit (1, 4, value.trim().getIntValue());
    flow.isPlugin = isPlugin;
    flow.step = guidePreview >= 2 ? 8 : (isPlugin ? 4 : 1);
    flow.shownTime = flow.delay = 0.0;
    ++flow.serial;
}

void GuideDriver::tick (const GuideSituation& s, double nowMs)
{
    if (! s.roomExists)
        return;
    // A late tick counts for at most a quarter of a second, so a stalled editor does not run a
    // step's time out unseen, and a clock that steps back counts as 0.
    const double dt = juce::jlimit (0.0, 0.25, (nowMs - lastGuideTick) / 1000.0);
    lastGuideTick = nowMs;
    auto& card = guide.dialogueCard;

    const bool lightsHint = s.firstLightPending && ! s.officeShown && ! s.audioSetupOpen && s.currentView.isEmpty() && ! s.powered;
    if (guideState == -2 && ! lightsHint)
    {
        guide.setVisible (false);
        guideState = -1;
    }
    if (guidePreview == 0 && lightsHint)
    {
        // The pill is already up, so only its target follows the layout.
        if (guideState == -2 && guide.isVisible())
        {
            guide.setTarget (s.powerButton);
            return;
        }
        guide.showPill (s.powerButton);
        guideState = -2;
        return;
    }

    const bool showAllowed = s.roomIdle()
                          || (guidePreview != 0 && ! s.officeShown && ! s.audioSetupOpen && s.currentView.isEmpty());
    const bool meterAllowed = ! s.isPlugin && s.currentView == "meter" && s.powered && ! s.officeShown && ! s.audioSetupOpen
                           && ! s.firstLightPending;
    const bool insideStation = flow.step == 9 || flow.step == 10;
    if (insideStation && s.currentView != "meter" && ! s.audioSetupOpen)
    {
        if (guide.dialogueMode && card.isVisible())
            card.reset();
        flow.advance (0.7);
    }

    const int previous = flow.step;
    // advance above may have changed the step, so it is read again here instead of using
    // insideStation.
    const bool allowed = (flow.step == 9 || flow.step == 10) ? meterAllowed : showAllowed;
    if (guidePreview == 0)
        flow.tick (dt, allowed);
    else if (allowed)
        flow.shownTime += dt; // a preview keeps its step, but its card still types and settles

    if (flow.serial != lastDialogueCounter)
    {
        lastDialogueCounter = flow.serial;
        if (guidePreview == 0 && flow.step != 0)
            flow.saveProgress (onboardedFile);
    }

    if (flow.step == 0)
    {
        if (previous != 0 && guidePreview == 0)
            DialogueFlow::markOnboarded (onboardedFile);
        if (guide.dialogueMode)
            card.hide (! showAllowed);
        if (guideState == -2)
        {
            guide.setVisible (false);
            guideState = -1;
        }
        return;
    }
    if (! allowed || flow.delay > 0.0)
    {
        // Hidden at once when the room is not there to talk about; faded while only the delay waits.
        if (guide.dialogueMode)
            card.hide (! allowed);
        return;
    }

    // Only steps 3 and 9 point at something; the others pass an empty rectangle.
    const auto target = (flow.step == 3 || flow.step == 9) ? s.audioTarget : juce::Rectangle<float>();
    guide.showDialogue();
    card.setBounds (0, 0, guide.getWidth(), guide.getHeight());
    card.show (DialogueFlow::stepContent (flow.step), target, flow.serial, flow.shownTime);
    guideState = flow.serial;
}

void GuideDriver::restart (const GuideSituation& s, double nowMs)
{
    // Leaving the preview first lets the tick below move and save the dialogue again.
    guidePreview = 0;
    guideState = -1;
    flow.shownTime = flow.delay = 0.0;
    ++flow.serial;
    flow.step = flow.isPlugin ? 4 : 1;
    lastGuideTick = nowMs;
    tick (s, nowMs);
}

void GuideDriver::endDialogue (const GuideSituation& s)
{
    flow.end();
    guideState = -1;
    if (guide.dialogueMode)
        guide.dialogueCard.hide (! s.roomIdle());
    if (guidePreview == 0)
        DialogueFlow::markOnboarded (onboardedFile);
}

void GuideDriver::roomPress (juce::Point<float> p, const GuideSituation& s)
{
    auto& card = guide.dialogueCard;
    if (s.firstLightPending || flow.step == 0 || ! guide.dialogueMode || ! card.isVisible())
        return;
    flow.onRoomClick (card.target.contains (p));
    if (guide.dialogueMode && card.isVisible())
        card.reset();
    // A press that took the flow to step 0 ended the dialogue, so endDialogue writes the marker
    // now; the next tick would see step 0 before and after and write nothing.
    if (flow.step == 0)
        endDialogue (s);
    else if (guidePreview == 0)
        flow.saveProgress (onboardedFile);
}

void GuideDriver::answer (int choice, const GuideSituation& s, double nowMs)
{
    flow.answer (choice);
    tick (s, nowMs);
}

void GuideDriver::audioSetupOpened (bool firstLightPending)
{
    auto& card = guide.dialogueCard;
    if (guide.dialogueMode && card.isVisible())
        card.hide (true);
    if (flow.isPlugin || firstLightPending || flow.step == 0)
        return;
    // The step is set without the flow's own methods, so the time and delay are cleared and the
    // serial raised here too.
    flow.step = 10;
    flow.shownTime = flow.delay = 0.0;
    ++flow.serial;
    if (guidePreview == 0)
        flow.saveProgress (onboardedFile);
}

bool GuideDriver::dialogueKey (const juce::KeyPress& key, const GuideSituation& s)
{
    if (flow.step == 0)
        return false;
    const auto mods = key.getModifiers();
    if (key.getKeyCode() == juce::KeyPress::escapeKey && ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown())
    {
        endDialogue (s);
        return true;
    }
    // While the room is not idle the key is reported as unused, so the card cannot take keys meant
    // for what is in front.
    return s.roomIdle() && guide.dialogueCard.keyPressed (key);
}

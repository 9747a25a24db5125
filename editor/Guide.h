#pragma once

#include "editor/DialogueCard.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The first-run layer over the whole editor. Either the light pill ("Turn the lights on" beside the
// room's power button, with an arrow; every click passes through to the room) or dialogue mode, where
// it hosts the onboarding card and only the card takes clicks. The owner decides on each tick which
// of the two shows, or hides the guide. Message thread only.
class Guide : public juce::Component
{
public:
    Guide();

    DialogueCard dialogueCard;
    bool dialogueMode = false;
    juce::Rectangle<float> target; // what the pill points at, in the guide's coordinates
    juce::Rectangle<float> pillArea;
    bool pillShown = false;

    void showPill (juce::Rectangle<float> targetArea);
    void setTarget (juce::Rectangle<float> targetArea);
    void showDialogue();

    // Where the pill goes for a target in a guide of w x h: above, right, left or below the padded
    // target, whichever first clears it, else (24, 48).
    static juce::Rectangle<float> placePill (juce::Rectangle<float> targetArea, float w, float h);

    bool hitTest (int x, int y) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Guide)
};

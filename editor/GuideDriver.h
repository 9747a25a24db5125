#pragma once

#include "editor/DialogueFlow.h"
#include "editor/Guide.h"

#include <functional>

// What the editor knows of itself and the room when the guide driver runs (read fresh on every call).
struct GuideSituation
{
    bool roomExists = true;
    juce::String currentView;        // the room's current view; empty for the room itself
    bool powered = true;
    bool officeShown = false, audioSetupOpen = false, firstLightPending = false, popupVisible = false;
    bool isPlugin = false;
    juce::Rectangle<float> powerButton; // the control strip's POWER button, editor pixels
    // What steps 3 and 9 point at, editor pixels: the Audio Station in the room, its "audio" spot in the
    // "meter" close view, empty anywhere else.
    juce::Rectangle<float> audioTarget;

    // The room itself, lit, with nothing in front of it.
    bool roomIdle() const
    {
        return roomExists && currentView.isEmpty() && powered && ! officeShown && ! audioSetupOpen && ! firstLightPending
            && ! popupVisible;
    }
};

// The editor's first-run driver: on each 100 ms tick it decides whether the guide shows the "Turn the
// lights on" pill, a dialogue step on its card, or nothing, moves the dialogue on, and keeps its
// progress files. The editor holds one and calls it from its timer, keys and room presses.
// Message thread only.
struct GuideDriver
{
    DialogueFlow flow;
    int guideState = -1;          // -1 nothing, -2 the lights pill, otherwise the serial last shown
    int guidePreview = 0;         // non-zero for a preview: the dialogue neither moves on nor saves
    double lastGuideTick = 0.0;   // ms on the clock below
    int lastDialogueCounter = -1;
    juce::File onboardedFile;     // the "onboarded" marker beside "last.xml"
    std::function<double()> clock; // high-resolution ms unless a test sets it

    double nowMs() const { return clock ? clock() : juce::Time::getMillisecondCounterHiRes(); }

    // At the editor's construction: starts the dialogue unless the marker says it was done.
    void begin (const juce::File& marker, bool isPlugin);
    // A preview from the start-up switch's value (a whole number; others count as 0, clamped to 1..4):
    // 1 shows the first step, 2 to 4 the last word, and the dialogue neither moves on nor saves.
    void preview (const juce::String& value, bool isPlugin);
    void tick (Guide& guide, const GuideSituation& s);
    // F1: the dialogue again from its first step. The editor shows the room itself first.
    void restart (Guide& guide, const GuideSituation& s);
    // Escape and the dialogue's own end.
    void endDialogue (Guide& guide, const GuideSituation& s);
    // A press in the room while the card is shown, with whether it hit the card's target.
    void roomPress (bool insideTarget, Guide& guide, const GuideSituation& s);
    // The card's YES (0) or NO (1).
    void answer (int choice, Guide& guide, const GuideSituation& s);
    // The editor's keys once F1 is handled: Escape ends a running dialogue; other keys go to the card
    // while the room is idle. Returns whether the key was used.
    bool dialogueKey (const juce::KeyPress& key, Guide& guide, const GuideSituation& s);
};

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
// progress files. The state lives in the editor's own members; the editor makes a driver over them
// for each call (from its timer, keys, room presses and the card's answers). Message thread only.
struct GuideDriver
{
    DialogueFlow& flow;
    int& guideState;          // -1 nothing, -2 the lights pill, otherwise the serial last shown
    int& guidePreview;        // non-zero for a preview: the dialogue neither moves on nor saves
    int& lastDialogueCounter; // the flow's serial as last seen
    double& lastGuideTick;    // high-resolution ms of the last tick
    const juce::File& onboardedFile; // the "onboarded" marker beside "last.xml"
    Guide& guide;

    // At the editor's construction: starts the dialogue unless the marker says it was done.
    void begin (bool isPlugin, double nowMs);
    // A preview from the start-up switch's value (a whole number; others count as 0, clamped to 1..4):
    // 1 shows the first step, 2 to 4 the last word, and the dialogue neither moves on nor saves.
    void preview (const juce::String& value, bool isPlugin);
    void tick (const GuideSituation& s, double nowMs);
    // F1: the dialogue again from its first step. The editor shows the room itself first.
    void restart (const GuideSituation& s, double nowMs);
    // Escape and the dialogue's own end.
    void endDialogue (const GuideSituation& s);
    // A press in the room's main view (editor pixels): while a step is on the card, a press on the
    // card's target or beside it moves the dialogue on.
    void roomPress (juce::Point<float> p, const GuideSituation& s);
    // The card's YES (0) or NO (1), then a tick at once.
    void answer (int choice, const GuideSituation& s, double nowMs);
    // The standalone program's audio setup opens: the card goes at once, and a running dialogue waits on
    // the step that stands for the open setup (it shows nothing; leaving the Audio Station ends it).
    void audioSetupOpened (bool firstLightPending);
    // The editor's keys once F1 is handled: Escape ends a running dialogue; other keys go to the card
    // while the room is idle. Returns whether the key was used.
    bool dialogueKey (const juce::KeyPress& key, const GuideSituation& s);
};

#pragma once

#include <juce_core/juce_core.h>

// One step of the onboarding dialogue as the card shows it.
struct DialogueStep
{
    juce::String title, body, yesText, noText;
    double autoAdvance = 0.0; // seconds after the title is typed; 0 = waits for the user
    bool compact = false;     // a small card pointing at a target in the room
    bool banner = false;      // with compact: stands at the top of the editor and points at nothing
};

// The first-run dialogue's state machine: which step is current, how long it has been attended to,
// when it moves on, and how far the user got (kept in three small files beside "last.xml").
//
// Step numbers are stored in the progress file and keep their meaning: 1 "can you hear", 2 yes, 3 no
// (points at the Audio Station), 4 the plug-in's replacement for 1..3, 8 the last word, 9 "click
// AUDIO", 10 the audio setup is open. 5, 6 and 7 are not steps.
//
// Message thread only: the editor's timer and input callbacks drive it.
struct DialogueFlow
{
    int step = 0;           // 0 = no dialogue
    double shownTime = 0.0; // seconds the current step has been attended to
    double delay = 0.0;     // seconds still to wait before the current step shows
    bool isPlugin = false;
    int serial = 0;         // grows on every change of step, restarts included

    static DialogueStep stepContent (int step);
    // Seconds the card needs to move in and type the step's title.
    static double typingTime (const DialogueStep& content);

    void start (const juce::File& marker, bool plugin);
    void tick (double dt, bool attentive);
    void advance (double delaySeconds);
    void onRoomClick (bool insideTarget);
    void answer (int choice);
    void end();
    void saveProgress (const juce::File& marker) const;
    static void markOnboarded (const juce::File& marker);

private:
    void setStep (int newStep, double newDelay = 0.0);
};

// The count in the "onboarded" marker: 0 when it is missing (a folder counts as missing), otherwise
// the integer its text starts with, at least 1.
int readOnboardedCount (const juce::File& marker);

// The marker's "-progress" sibling: "1:" + stage (1 before the last word, 3 once step 8 was reached).
juce::File progressStageFile (const juce::File& marker);
int readProgressStage (const juce::File& marker);
void writeProgressStage (const juce::File& marker, int stage);

// The marker's "-dialogue-progress" sibling: "1:" + step.
juce::File dialogueProgressFile (const juce::File& marker);

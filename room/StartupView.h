#pragma once

#include "room/ArtLoader.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The start-up screen both deliverables show while the room is being built: the boot picture, the
// splash (or the product name), a progress bar and the line "loading " + the current step. It queues
// the room's pictures on its own art loader; the owner raises targetProgress for its own steps and
// swaps the view for the room once shownProgress reaches 0.995. Message thread only.
class StartupView : public juce::Component, public juce::Timer
{
public:
    StartupView();
    ~StartupView() override;

    // Creates the loader and queues the boot picture, the splash and every PNG below the ui folder.
    // Does nothing when a loader exists.
    void queueArtwork (const juce::File& uiFolder);

    void paint (juce::Graphics& g) override;
    void timerCallback() override;

    // One tick with dt seconds since the last one (clamped to 0.001..0.05); the timer passes real time.
    void advance (double dtSeconds);

    juce::Image bootImage, splashImage;
    float targetProgress = 0.0f;
    float shownProgress = 0.0f;
    float glowPhase = 0.0f;
    double lastTick = 0.0;
    std::unique_ptr<ZB::ArtLoader> artLoader;
    juce::StringArray artFiles;
    juce::String bootPath, splashPath;
    int loadedCount = 0;
    juce::String stepText, messageText;
};

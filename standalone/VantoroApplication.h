#pragma once

#include "platform/SingleInstance.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// The desktop program: its name and version, one running instance per user, the main window, and a
// quit request turned into a short visible "closing" state before the message loop ends.
class VantoroApplication : public juce::JUCEApplication
{
public:
    class MainWindow;

    VantoroApplication();
    ~VantoroApplication() override;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    // JUCE's own check takes one machine-wide lock shared by every user and never tells the running
    // program on Linux, so the program makes its own check in initialise instead.
    bool moreThanOneInstanceAllowed() override { return true; }
    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted (const juce::String& commandLine) override;
    void systemRequestedQuit() override;

    bool quitRequested = false;
    std::unique_ptr<MainWindow> mainWindow;
    std::unique_ptr<vant::platform::SingleInstance> instance;

    // What ends the message loop and what builds the window; tests replace them.
    std::function<void()> quitAction = [] { juce::JUCEApplicationBase::quit(); };
    std::function<std::unique_ptr<MainWindow>()> makeWindow;
    // Called when another start knocked (after the window was raised), for tests.
    std::function<void()> onAnotherInstance;

private:
    // Turns a quit signal from the desktop into the same quit as the close button.
    struct QuitSignalWatch : juce::Timer
    {
        explicit QuitSignalWatch (VantoroApplication& a) : app (a) {}
        void timerCallback() override;
        VantoroApplication& app;
    };
    QuitSignalWatch quitSignalWatch { *this };
};

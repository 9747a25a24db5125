#include "standalone/VantoroApplication.h"

#include "core/ToneState.h"
#include "engine/Version.h"
#include "platform/QuitSignal.h"
#include "standalone/MainWindow.h"

#include <iostream>

VantoroApplication::VantoroApplication()
{
    makeWindow = [] { return std::make_unique<MainWindow>(); };
}

VantoroApplication::~VantoroApplication()
{
    mainWindow.reset();
}

const juce::String VantoroApplication::getApplicationName()
{
    return vant::productName();
}

const juce::String VantoroApplication::getApplicationVersion()
{
    return vant::versionText();
}

void VantoroApplication::initialise (const juce::String&)
{
    vant::platform::catchQuitSignals();
    quitSignalWatch.startTimer (100);

    // One program per user: a second start tells the first and leaves before any window exists.
    instance = vant::platform::SingleInstance::claim (vant::userDataFolder(),
                                                      [this] { anotherInstanceStarted ({}); });
    if (instance == nullptr)
    {
        const bool told = vant::platform::SingleInstance::knockOnRunningInstance (vant::userDataFolder());
        std::cout << getApplicationName() << (told ? " is already running; it was brought to the front."
                                                   : " is already running.")
                  << std::endl;
        quit();
        return;
    }
    auto window = makeWindow();
    mainWindow.swap (window);
}

void VantoroApplication::QuitSignalWatch::timerCallback()
{
    if (vant::platform::quitSignalArrived())
    {
        stopTimer();
        app.systemRequestedQuit();
    }
}

void VantoroApplication::shutdown()
{
    quitSignalWatch.stopTimer();
    auto window = std::move (mainWindow);
    window.reset();
    instance.reset();
}

void VantoroApplication::anotherInstanceStarted (const juce::String&)
{
    if (mainWindow != nullptr)
    {
        mainWindow->setMinimised (false);
        mainWindow->toFront (true);
    }
    if (onAnotherInstance)
        onAnotherInstance();
}

void VantoroApplication::systemRequestedQuit()
{
    if (quitRequested)
        return;
    quitRequested = true;
    if (mainWindow != nullptr)
    {
        mainWindow->setName (getApplicationName() + " - Closing...");
        mainWindow->setEnabled (false); // this also freezes the start-up stages
        mainWindow->repaint();
    }
    juce::Timer::callAfterDelay (80, [quit = quitAction]
                                 {
                                     if (juce::JUCEApplication::getInstance() != nullptr && quit)
                                         quit();
                                 });
}

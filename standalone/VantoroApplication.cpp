#include "standalone/VantoroApplication.h"

#include "core/ToneState.h"
#include "engine/Version.h"
#include "platform/QuitSignal.h"
#include "room/UiClock.h"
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

    // Without a display there is nowhere to show the room (and centring a window would fail): say so
    // and stop.
    if (juce::Desktop::getInstance().isHeadless())
    {
        std::cerr << getApplicationName() << ": cannot open the display \""
                  << juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}) << "\"; it stops." << std::endl;
        setApplicationReturnValue (1);
        quitAction();
        return;
    }

    // One program per user: a second start tells the first and leaves before any window exists. Only
    // another program holding the lock stops this one; any other reason the lock cannot be had (a
    // read-only folder, something else where the lock file should be) is told and the program runs.
    const auto folder = vant::userDataFolder();
    auto claim = vant::platform::SingleInstance::claim (folder, [this] { anotherInstanceStarted ({}); });
    if (claim.heldElsewhere)
    {
        if (vant::platform::SingleInstance::knockOnRunningInstance (folder))
            std::cout << getApplicationName() << " is already running; it was brought to the front." << std::endl;
        else
        {
            std::cerr << getApplicationName() << ": another program holds the lock in "
                      << folder.getFullPathName() << " but did not answer; this one stops." << std::endl;
            setApplicationReturnValue (1);
        }
        quitAction();
        return;
    }
    instance = std::move (claim.instance);
    if (instance == nullptr)
        std::cerr << getApplicationName() << ": " << claim.problem << "; starting without the one-copy check."
                  << std::endl;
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

// JUCE's timers may fire a little early, so the deadline is checked and the wait resumed when short.
// The deadline is on the user interface's clock (a test's stepped clock moves it).
static void quitAfter (juce::uint32 deadline, std::function<void()> quit)
{
    const auto now = ZB::UiClock::nowMs();
    const int remaining = (int) (deadline - now);
    juce::Timer::callAfterDelay (juce::jlimit (1, 100, remaining), [deadline, quit]
                                 {
                                     if ((int) (deadline - ZB::UiClock::nowMs()) > 0)
                                     {
                                         quitAfter (deadline, quit);
                                         return;
                                     }
                                     if (juce::JUCEApplication::getInstance() != nullptr && quit)
                                         quit();
                                 });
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
    quitAfter (ZB::UiClock::nowMs() + 80, quitAction);
}

#pragma once

#include "online/BackgroundRequest.h"
#include "online/Updater.h"
#include "standalone/FittedDocumentWindow.h"
#include "standalone/MainComponent.h"
#include "standalone/VantoroApplication.h"

class StartupView;

// The standalone program's one window. It opens at once with the start-up view and builds the program
// behind it in stages on a 40 ms timer: a scheduled update (its installer starts instead of the
// program), the splash artwork, the core and editor ("the controls"), the room's views rendered off
// screen ("the views"), the audio interface ("the audio"), then the room in place of the start-up
// view once the progress bar has visibly reached its end.
class VantoroApplication::MainWindow : public ZB::StandaloneWindow::FittedDocumentWindow, private juce::MultiTimer
{
public:
    // launchHooks start the scheduled installer; tests pass a recording double.
    explicit MainWindow (ZB::Updater::LaunchHooks launchHooks = ZB::Updater::defaultLaunchHooks());
    ~MainWindow() override;

    void closeButtonPressed() override;
    void bringToFront();

    // One start-up step (the timer runs it every 40 ms until the room is shown).
    void advanceStartup();
    StartupView* startupView() const;
    bool roomShown() const { return mainComponent == nullptr && getContentComponent() != nullptr && startupView() == nullptr; }
    MainComponent* content() const;

    std::unique_ptr<MainComponent> mainComponent;
    bool updateCheckStarted = false, viewsReady = false, audioStarted = false;
    std::unique_ptr<ZB::BackgroundRequest<ZB::Updater::Pending>> pendingRequest;
    ZB::Updater::Pending pending;
    bool pendingChecked = false, pendingHandled = false, installerNoticeShown = false;

private:
    void timerCallback (int timerId) override;
    void showRoom();

    ZB::Updater::LaunchHooks launch;
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
};

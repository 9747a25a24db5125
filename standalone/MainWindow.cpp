/*
 * Runs the window's start-up as a chain of short steps on one timer: a tick does at most one step
 * and returns, so the message loop can paint in between. Flags and the state of mainComponent
 * record how far it got, and the next tick resumes from there. The main component is built and
 * warmed up while the start-up view is still the window's content, then ownership passes to the
 * window and the timer stops. Disabling the window holds the chain where it is.
 */
#include "standalone/MainWindow.h"

#include "core/ToneState.h"
#include "engine/Version.h"
#include "platform/WindowManager.h"
#include "room/ArtImage.h"
#include "room/StartupView.h"

namespace
{
constexpr int startupTimer = 1;
}

VantoroApplication::MainWindow::MainWindow (ZB::Updater::LaunchHooks launchHooks)
    : ZB::StandaloneWindow::FittedDocumentWindow (vant::productName(),
                                                  vant::ToneState::presetFolder().getChildFile ("standalone-window.xml")),
      launch (std::move (launchHooks))
{
    // The window owns and deletes its content; false keeps the window's size instead of fitting it
    // to the content.
    setContentOwned (new StartupView(), false);
    setVisible (true);
    refitToDisplay();
    vant::platform::useDarkTitleBar (getWindowHandle());
    bringToFront();
    juce::MultiTimer::startTimer (startupTimer, 40);
}

VantoroApplication::MainWindow::~MainWindow()
{
    // Stopped first because the request's result callback writes pending and pendingChecked
    // through this.
    if (pendingRequest != nullptr)
        pendingRequest->stop();
    juce::MultiTimer::stopTimer (startupTimer);
    pendingRequest.reset();
    mainComponent.reset();
}

void VantoroApplication::MainWindow::closeButtonPressed()
{
    // Nothing is destroyed here: the application disables this window, waits about 80 ms and then
    // runs its quit action.
    if (auto* app = juce::JUCEApplication::getInstance())
        app->systemRequestedQuit();
}

void VantoroApplication::MainWindow::bringToFront()
{
    toFront (true);
    vant::platform::raiseAboveOtherPrograms (getWindowHandle());
}

StartupView* VantoroApplication::MainWindow::startupView() const
{
    return dynamic_cast<StartupView*> (getContentComponent());
}

// Finds the main component on either side of the hand-over: held by mainComponent during start-up,
// the window's content afterwards. Null until it has been built.
MainComponent* VantoroApplication::MainWindow::content() const
{
    if (mainComponent != nullptr)
        return mainComponent.get();
    return dynamic_cast<MainComponent*> (getContentComponent());
}

void VantoroApplication::MainWindow::timerCallback (int)
{
    advanceStartup();
}

void VantoroApplication::MainWindow::advanceStartup()
{
    auto* view = startupView();
    // Without a start-up view the room is already in place; a disabled window means a quit was
    // requested, so no further stage may begin.
    if (view == nullptr || ! isEnabled())
        return;

    // Where no installer is ever started (Linux), there is no scheduled update to look for.
    if (! updateCheckStarted && ! launch.startsInstallers)
    {
        // Setting both flags sends the next tick straight to the pending step, with pending still
        // as it was constructed.
        updateCheckStarted = pendingChecked = true;
        return;
    }
    if (! updateCheckStarted)
    {
        updateCheckStarted = true;
        view->messageText = "Checking for a scheduled update...";
        view->repaint();
        pendingRequest = std::make_unique<ZB::BackgroundRequest<ZB::Updater::Pending>> (
            [] (ZB::BackgroundRequest<ZB::Updater::Pending>& request)
            { ZB::Updater::checkPending (request, vant::versionText()); },
            [this] (ZB::Updater::Pending result)
            {
                pending = std::move (result);
                pendingChecked = true;
            });
        pendingRequest->startThread();
        return;
    }
    if (! pendingChecked)
        return;

    if (! pendingHandled)
    {
        if (pending.launch && ! installerNoticeShown)
        {
            // Shown for one tick, so the text is on screen before the installer starts.
            installerNoticeShown = true;
            view->messageText = "Opening installer for " + pending.info.version + "...";
            view->repaint();
            return;
        }
        // Set before the launch, so the installer is tried only once whether or not it starts.
        pendingHandled = true;
        if (pending.launch && ZB::Updater::launchInstaller (pending.info, launch))
        {
            // With the timer stopped no room is built, and the start-up view keeps showing the
            // installer notice.
            juce::MultiTimer::stopTimer (startupTimer);
            return;
        }
        // A failed launch does not end start-up: the message travels in pending to the editor once
        // the controls are built.
        if (pending.launch)
            pending.message = "Could not start the scheduled update. Choose try again.";
        view->messageText = {};
        view->queueArtwork (findResourceFolderFrom (juce::File::getSpecialLocation (juce::File::currentExecutableFile),
                                                        "render/ui"));
        return;
    }

    if (view->artLoader == nullptr || view->artLoader->finishedCount() != view->artFiles.size())
        return;

    if (mainComponent == nullptr)
    {
        view->stepText = "the controls";
        view->targetProgress = juce::jmax (view->targetProgress, 0.82f);
        mainComponent = std::make_unique<MainComponent>();
        mainComponent->editor.enterSavedUpdate (pending); // a download waiting (3) or its problem (5)
        mainComponent->setBounds (view->getBounds());
        return;
    }

    auto* room = mainComponent->editor.view.get();
    if (! viewsReady)
    {
        // Repeated on each warm-up tick so the component, not yet in the window, follows a resize
        // made in between.
        mainComponent->setBounds (view->getBounds());
        // With no room there is nothing to warm up, so that counts as finished.
        const float p = room != nullptr ? room->prewarmNextView() : 1.0f;
        view->stepText = "the views";
        // Warm-up covers the span from 0.82 to 0.97: p = 0.5 gives 0.82 + 0.075 = 0.895. jmax
        // keeps the target from moving backwards.
        view->targetProgress = juce::jmax (view->targetProgress, juce::jlimit (0.0f, 1.0f, 0.82f + 0.15f * p));
        if (p >= 1.0f)
        {
            viewsReady = true;
            view->stepText = "the audio";
            view->targetProgress = juce::jmax (view->targetProgress, 0.97f);
        }
        return;
    }

    if (! audioStarted)
    {
        if (room != nullptr)
        {
            room->prewarmImage = {};
            room->fadeIn = 1.0f;
            room->zoom = room->currentView.isNotEmpty() ? 1.0f : 0.0f;
            room->repaint();
        }
        mainComponent->openAudio();
        mainComponent->startSupervision();
        audioStarted = true;
        return;
    }

    // Opening the audio can outlast the openAudio call, so later ticks poll this flag.
    if (mainComponent->openingAudio)
        return;
    view->stepText = "ready";
    view->targetProgress = juce::jmax (view->targetProgress, 1.0f);
    if (view->targetProgress < 1.0f || view->shownProgress < 0.995f)
        return;
    showRoom();
}

// Has to be the last thing advanceStartup does, because replacing the content deletes the start-up
// view that its local pointer refers to.
void VantoroApplication::MainWindow::showRoom()
{
    juce::MultiTimer::stopTimer (startupTimer);
    // Released so the window becomes the sole owner; a second owner would delete the component
    // twice. roomShown also relies on mainComponent being null from here on.
    auto* component = mainComponent.release();
    setContentOwned (component, false); // the start-up view goes
    refitToDisplay();
    setMinimised (false);
    bringToFront();
    component->shown = true;
    // An audio problem noted before the room was visible is reported only now; clearing the flag
    // first means it is reported once.
    if (component->audioPopupPending)
    {
        component->audioPopupPending = false;
        component->showAudioProblem();
    }
}

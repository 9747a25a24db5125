// The application object and the main window's staged start-up, in this process under a private HOME.
#include "core/ToneState.h"
#include "online/Updater.h"
#include "room/StartupView.h"
#include "room/UiClock.h"
#include "standalone/MainWindow.h"
#include "tests/common/MessageLoop.h"
#include "tests/common/TempHome.h"

#include <gtest/gtest.h>
#include <juce_cryptography/juce_cryptography.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using vant::test::pumpFor;
using vant::test::pumpUntil;

namespace
{
// A scheduled update: the installer in the updates folder and the record saying "scheduled".
UpdateCheck::Info scheduleUpdate()
{
    UpdateCheck::Info info;
    info.version = "9.9.9";
    info.released = 20260101;
    info.download = "https://127.0.0.1/Vantoro-9.9.9-setup.exe";
    info.page = "https://127.0.0.1/";
    const auto installer = ZB::Updater::installerPathInUpdates (info.version);
    installer.getParentDirectory().createDirectory();
    installer.replaceWithText ("#!/bin/sh\nexit 0\n");
    juce::FileInputStream in (installer);
    info.sha256 = juce::SHA256 (in).toHexString();
    ZB::Updater::writePending (info, "scheduled", ZB::Updater::pendingFile());
    return info;
}

struct RecordingLaunch
{
    bool result = true;
    juce::File program;
    juce::StringArray arguments;
    int quits = 0;

    ZB::Updater::LaunchHooks hooks()
    {
        ZB::Updater::LaunchHooks h;
        h.startsInstallers = true; // stands in for a system that starts installers
        h.isStandalone = [] { return true; };
        h.startProgram = [this] (const juce::File& f, const juce::StringArray& a)
        {
            program = f;
            arguments = a;
            return result;
        };
        h.requestQuit = [this] { ++quits; };
        return h;
    }
};

// The start-up view's message texts in the order they appeared.
juce::StringArray messagesUntil (VantoroApplication::MainWindow& window, std::function<bool()> done, int ms)
{
    juce::StringArray seen;
    pumpUntil ([&]
               {
                   if (auto* view = window.startupView())
                       if (seen.isEmpty() || seen[seen.size() - 1] != view->messageText)
                           seen.add (view->messageText);
                   return done();
               },
               ms);
    return seen;
}
} // namespace

TEST (Startup, AScheduledInstallerStartsInsteadOfTheProgram)
{
    vant::test::TempHome home;
    const auto info = scheduleUpdate();
    RecordingLaunch launch;
    VantoroApplication::MainWindow window (launch.hooks());
    auto seen = messagesUntil (window, [&] { return launch.program != juce::File(); }, 20000);
    seen.removeEmptyStrings();
    EXPECT_EQ (seen.indexOf ("Checking for a scheduled update..."), 0) << seen.joinIntoString (" | ");
    EXPECT_GT (seen.indexOf ("Opening installer for 9.9.9..."), 0) << seen.joinIntoString (" | ");
    EXPECT_EQ (launch.program, ZB::Updater::installerPathInUpdates ("9.9.9"));
    EXPECT_EQ (launch.arguments.joinIntoString (" "), ZB::Updater::installerArguments);
    pumpFor (300);
    EXPECT_EQ (window.mainComponent, nullptr) << "no editor is built";
    EXPECT_NE (window.startupView(), nullptr);
}

TEST (Startup, AFailedLaunchGoesOnToTheRoomWithTheRetryText)
{
    vant::test::TempHome home;
    scheduleUpdate();
    RecordingLaunch launch;
    launch.result = false;
    VantoroApplication::MainWindow window (launch.hooks());
    ASSERT_TRUE (pumpUntil ([&] { return window.mainComponent != nullptr || window.content() != nullptr; }, 20000));
    auto* main = window.content();
    ASSERT_NE (main, nullptr);
    EXPECT_EQ (main->editor.updateState, 5);
    EXPECT_EQ (main->editor.updateStatus, "Could not start the scheduled update. Choose try again.");
}

// Here (Linux) the program starts no installer: even a scheduled one with a matching file is left
// alone, and the start-up goes on to the room without looking for it.
TEST (Startup, HereAScheduledInstallerIsNeverStarted)
{
    vant::test::TempHome home;
    scheduleUpdate();
    const auto saved = ZB::Updater::pendingFile().loadFileAsString();
    auto hooks = ZB::Updater::defaultLaunchHooks();
    ASSERT_FALSE (hooks.startsInstallers);
    bool started = false;
    hooks.startProgram = [&started] (const juce::File&, const juce::StringArray&) { return started = true; };
    VantoroApplication::MainWindow window (hooks);
    auto seen = messagesUntil (window, [&] { return window.mainComponent != nullptr || window.content() != nullptr; }, 20000);
    seen.removeEmptyStrings();
    auto* main = window.content();
    ASSERT_NE (main, nullptr);
    EXPECT_FALSE (started);
    EXPECT_FALSE (seen.contains ("Checking for a scheduled update...")) << seen.joinIntoString (" | ");
    EXPECT_EQ (main->editor.updateState, 0);
    EXPECT_EQ (ZB::Updater::pendingFile().loadFileAsString(), saved);
}

TEST (Startup, TheRoomIsSwappedInOnlyWhenTheBarHasReachedItsEnd)
{
    vant::test::TempHome home;
    RecordingLaunch launch;
    VantoroApplication::MainWindow window (launch.hooks());
    // The window's own 40 ms timer runs the stages too, and a loaded machine has JUCE run several late
    // timer callbacks in one go, so a stage could come and go between two looks. The test holds the
    // window disabled (which freezes the stages, as a quit does) and runs each stage itself, looking
    // after every one; what the stages wait for (the art, the device) goes on meanwhile.
    window.setEnabled (false);
    juce::StringArray steps;
    bool swappedEarly = false;
    pumpUntil ([&]
               {
                   window.setEnabled (true);
                   window.advanceStartup();
                   if (window.startupView() != nullptr)
                       window.setEnabled (false);
                   if (auto* view = window.startupView())
                   {
                       if (steps.isEmpty() || steps[steps.size() - 1] != view->stepText)
                           steps.add (view->stepText);
                       juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
                       return false;
                   }
                   // Swapped: the last view showed its bar at (nearly) the end.
                   swappedEarly = window.mainComponent != nullptr;
                   return true;
               },
               60000);
    window.setEnabled (true);
    EXPECT_EQ (window.startupView(), nullptr) << "the room was never shown; steps " << steps.joinIntoString (" | ");
    EXPECT_FALSE (swappedEarly);
    steps.removeEmptyStrings();
    EXPECT_EQ (steps.joinIntoString (" | "), "the artwork | the controls | the views | the audio | ready");
    auto* main = window.content();
    ASSERT_NE (main, nullptr);
    EXPECT_TRUE (main->shown);
    EXPECT_FALSE (main->openingAudio);
    EXPECT_EQ (launch.program, juce::File()) << "nothing was scheduled";
}

// The application object without JUCE's program entry: a quit request, a second start's knock.
TEST (Application, QuitShowsClosingOnceAndQuitsEightyMillisecondsLater)
{
    vant::test::TempHome home;
    ZB::UiClock::ManualClock clock; // the quit waits on the user interface's clock
    VantoroApplication app;
    std::vector<double> quitTimes;
    app.quitAction = [&] { quitTimes.push_back (clock.now()); };
    RecordingLaunch launch;
    app.makeWindow = [&] { return std::make_unique<VantoroApplication::MainWindow> (launch.hooks()); };
    app.initialise ({});
    ASSERT_NE (app.mainWindow, nullptr);

    const auto first = clock.now();
    app.systemRequestedQuit();
    EXPECT_EQ (app.mainWindow->getName(), "Vantoro - Closing...");
    EXPECT_FALSE (app.mainWindow->isEnabled()) << "the start-up stages stop";
    app.systemRequestedQuit();
    EXPECT_EQ (app.mainWindow->getName(), "Vantoro - Closing...");
    // Not before 80 ms; then at once.
    clock.advance (79.0);
    pumpFor (300);
    EXPECT_TRUE (quitTimes.empty());
    clock.advance (1.0);
    ASSERT_TRUE (pumpUntil ([&] { return ! quitTimes.empty(); }, 20000));
    pumpFor (300);
    ASSERT_EQ (quitTimes.size(), 1u) << "one quit for two requests";
    EXPECT_EQ (quitTimes[0] - first, 80.0);
    EXPECT_NE (app.mainWindow->startupView(), nullptr) << "still on the start-up view: the stages froze";
    app.shutdown();
    EXPECT_EQ (app.mainWindow, nullptr);
}

TEST (Application, ASecondStartRaisesTheFirst)
{
    vant::test::TempHome home;
    VantoroApplication app;
    int raised = 0;
    app.onAnotherInstance = [&] { ++raised; };
    app.makeWindow = [] { return std::unique_ptr<VantoroApplication::MainWindow>(); };
    app.initialise ({});
    ASSERT_NE (app.instance, nullptr);
    EXPECT_TRUE (vant::platform::SingleInstance::claim (vant::userDataFolder(), [] {}).heldElsewhere);
    EXPECT_TRUE (vant::platform::SingleInstance::knockOnRunningInstance (vant::userDataFolder()));
    EXPECT_TRUE (pumpUntil ([&] { return raised == 1; }, 20000));

    app.shutdown();
}

namespace
{
// One start of the application object: whether it made its window, how often it quit and with what.
struct StartOutcome
{
    int windows = 0, quits = 0, returnValue = -1;
    bool holdsTheLock = false;
};

StartOutcome startApplication()
{
    VantoroApplication app;
    StartOutcome outcome;
    app.quitAction = [&] { ++outcome.quits; };
    app.makeWindow = [&] { ++outcome.windows; return std::unique_ptr<VantoroApplication::MainWindow>(); };
    app.initialise ({});
    outcome.returnValue = app.getApplicationReturnValue();
    outcome.holdsTheLock = app.instance != nullptr;
    app.shutdown();
    return outcome;
}
} // namespace

// A lock that cannot be had for any reason but another program holding it does not stop the start;
// a lock held by a program that never answers stops it without calling it "already running".
TEST (Application, OnlyAnotherProgramHoldingTheLockStopsTheStart)
{
    vant::test::TempHome home;
    const auto lock = vant::userDataFolder().getChildFile (".instance.lock");
    lock.createDirectory(); // where the lock file should be
    auto outcome = startApplication();
    EXPECT_EQ (outcome.windows, 1) << "the program starts";
    EXPECT_EQ (outcome.quits, 0);
    EXPECT_FALSE (outcome.holdsTheLock);

    lock.deleteRecursively();
    const int held = ::open (lock.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE (held, 0);
    ASSERT_EQ (::flock (held, LOCK_EX | LOCK_NB), 0); // a program holding the lock with no socket
    outcome = startApplication();
    EXPECT_EQ (outcome.windows, 0);
    EXPECT_EQ (outcome.quits, 1);
    EXPECT_EQ (outcome.returnValue, 1);
    ::close (held);

    // Held by a program that answers: it is told, and this one quits cleanly without a window.
    int raised = 0;
    auto first = vant::platform::SingleInstance::claim (vant::userDataFolder(), [&] { ++raised; });
    ASSERT_NE (first.instance, nullptr);
    outcome = startApplication();
    EXPECT_EQ (outcome.windows, 0);
    EXPECT_EQ (outcome.quits, 1);
    EXPECT_EQ (outcome.returnValue, 0);
    EXPECT_TRUE (pumpUntil ([&] { return raised == 1; }, 20000));
}

// The plug-in's editor window in this process: its size rules, its window file, the splash that
// builds the room, the hand-back of the room on close and the tick that follows the host.
#include "editor/VantUi.h"
#include "plugin/ZbEditor.h"
#include "room/FittedArtCache.h"
#include "room/StartupView.h"
#include "tests/plugin/ProcessorFixture.h"

#include <chrono>
#include <thread>

using namespace vant;
using namespace vant::test;

namespace
{
juce::Rectangle<int> area (int w, int h) { return { 0, 0, w, h }; }

// Ticks the editor (and eases its splash) until the room shows; false after 30 s.
bool runUntilRoomShows (ZbEditor& editor)
{
    for (int i = 0; i < 3000; ++i)
    {
        editor.timerCallback();
        if (editor.splash == nullptr && editor.roomEditor != nullptr && editor.roomEditor->isVisible()
            && editor.roomEditor->getParentComponent() == &editor)
            return true;
        if (editor.splash != nullptr)
            editor.splash->advance (0.05);
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }
    return false;
}

// How many distinct colours a picture of the component holds (sampled on a 16 px grid).
int coloursIn (juce::Component& c)
{
    const auto image = c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
    std::set<juce::uint32> colours;
    for (int y = 0; y < image.getHeight(); y += 16)
        for (int x = 0; x < image.getWidth(); x += 16)
            colours.insert (image.getPixelAt (x, y).getARGB());
    return (int) colours.size();
}

struct HostNotices final : juce::AudioProcessorListener
{
    int stateNotices = 0;
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (details.nonParameterStateChanged)
            ++stateNotices;
    }
};
} // namespace

class Editor : public ProcessorFixture
{
protected:
    Editor() { ZbEditor::userAreaForTests = [this] { return userArea; }; }
    ~Editor() override { ZbEditor::userAreaForTests = nullptr; }

    juce::File windowFile() const { return ZbEditor::windowFile(); }
    std::unique_ptr<ZbEditor> open() { return std::make_unique<ZbEditor> (p()); }
    std::unique_ptr<ZbEditor> openRoom()
    {
        auto editor = open();
        EXPECT_TRUE (runUntilRoomShows (*editor));
        return editor;
    }

    juce::Rectangle<int> userArea = area (1920, 1080);
};

TEST (EditorSize, UsableSizesAndTheDisplayBox)
{
    const struct
    {
        int w, h;
        bool usable;
    } sizes[] = { { 1064, 588, true },  { 1520, 840, true },   { 3040, 1680, true }, { 38, 21, true },
                  { 2000, 1105, true }, { 2000, 1000, false }, { 3041, 1680, false }, { 32, 18, false },
                  { 0, 0, false },      { 1520, 0, false },    { 1520, 820, false } };
    for (const auto& s : sizes)
        EXPECT_EQ (ZbEditor::isUsableEditorSize (s.w, s.h), s.usable) << s.w << " x " << s.h;

    const auto box = ZbEditor::displayBox (area (1280, 720));
    EXPECT_EQ (box.width, 1024);
    EXPECT_EQ (box.height, 576);
    const auto none = ZbEditor::displayBox ({});
    EXPECT_EQ (none.width, 0);
    EXPECT_EQ (none.height, 0);
}

TEST_F (Editor, OnA1280x720DisplayTheLargestIs1022x565AndTheStartOpensAt1022x564)
{
    userArea = area (1280, 720);
    auto editor = open();
    EXPECT_EQ (editor->maxEditorSize (userArea), juce::Rectangle<int> (0, 0, 1022, 565));
    EXPECT_EQ (editor->getWidth(), 1022);
    EXPECT_EQ (editor->getHeight(), 564);
    auto* limits = editor->getConstrainer();
    EXPECT_EQ (limits->getMinimumWidth(), 570);
    EXPECT_EQ (limits->getMinimumHeight(), 315);
    EXPECT_EQ (limits->getMaximumWidth(), 1022);
    EXPECT_EQ (limits->getMaximumHeight(), 565);
    EXPECT_EQ (p().getEditorSize(), juce::Rectangle<int> (0, 0, 1022, 564));

    // A host scale of 2 halves the largest size in the editor's own pixels.
    editor->setScaleFactor (2.0f);
    EXPECT_EQ (editor->maxEditorSize (userArea), juce::Rectangle<int> (0, 0, 510, 282));
    EXPECT_EQ (editor->getWidth(), 510);
}

TEST_F (Editor, WithoutADisplayTheLimitsStayAsTheyAre)
{
    userArea = {};
    auto editor = open();
    EXPECT_EQ (editor->getWidth(), 1064); // the default fits the fallback largest size
    editor->applyDisplayLimits();
    EXPECT_EQ (editor->getWidth(), 1064);
}

TEST_F (Editor, TheWindowFileIsWrittenOnTheFirstTick)
{
    ASSERT_FALSE (windowFile().exists());
    auto editor = open();
    EXPECT_FALSE (windowFile().exists());
    editor->timerCallback();
    ASSERT_TRUE (windowFile().existsAsFile());
    const auto text = windowFile().loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml")) << text;
    EXPECT_TRUE (text.contains ("\r\n"));
    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "PluginWindow");
    EXPECT_EQ (xml->getIntAttribute ("width"), 1064);
    EXPECT_EQ (xml->getIntAttribute ("height"), 588);
    EXPECT_FALSE (editor->sizeSavePending);
}

TEST_F (Editor, AUsableWindowFileBeatsTheHostsSizeAndAnythingElseIsIgnored)
{
    const struct
    {
        const char* content;
        int w, h;
    } cases[] = {
        { "<PluginWindow width=\"1520\" height=\"840\"/>", 1520, 840 },
        { "<PluginWindow width=\"2000\" height=\"1000\"/>", 1200, 663 },   // aspect 2.0
        { "<PluginWindow width=\"1520\"/>", 1200, 663 },                    // no height
        { "<Vantoro width=\"1520\" height=\"840\"/>", 1200, 663 },          // foreign root
        { "<PluginWindow width=\"1520\" height=\"840\"", 1200, 663 },       // broken
        { "<!DOCTYPE x [<!ENTITY a \"1\">]><PluginWindow width=\"1520\" height=\"840\"/>", 1200, 663 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.content);
        ASSERT_TRUE (windowFile().replaceWithText (c.content));
        ASSERT_TRUE (p().setEditorSize (1200, 663) || p().getEditorSize().getWidth() == 1200);
        auto editor = open();
        EXPECT_EQ (editor->getWidth(), c.w);
        EXPECT_EQ (editor->getHeight(), c.h);
    }
}

TEST_F (Editor, AResizeTellsTheHostAtOnceAndSavesTheFileAfterAQuietSpell)
{
    ZB::UiClock::ManualClock clock; // the quiet spell is timed on the user interface's clock
    auto editor = open();
    editor->timerCallback(); // the first tick writes 1064 x 588
    HostNotices notices;
    p().addListener (&notices);
    clock.advance (ZbEditor::openingMs); // the opening has settled: a resize now is the user's

    editor->setSize (1140, 630);
    EXPECT_EQ (notices.stateNotices, 1);
    EXPECT_EQ (p().getEditorSize(), juce::Rectangle<int> (0, 0, 1140, 630));
    editor->timerCallback();
    EXPECT_EQ (juce::parseXML (windowFile())->getIntAttribute ("width"), 1064); // still dragging
    clock.advance (ZbEditor::saveDelayMs - 1);
    editor->timerCallback();
    EXPECT_EQ (juce::parseXML (windowFile())->getIntAttribute ("width"), 1064);

    clock.advance (1.0);
    editor->timerCallback();
    EXPECT_EQ (juce::parseXML (windowFile())->getIntAttribute ("width"), 1140);

    editor->setSize (1140, 630); // no change, no notice
    EXPECT_EQ (notices.stateNotices, 1);
    p().removeListener (&notices);
}

TEST_F (Editor, OpeningKeepsItsSizeWithoutTellingTheHostAndAUserResizeTellsIt)
{
    // The project holds 1200 x 663, the window file 1520 x 840: the window opens at the file's size,
    // the host fits its window and the editor fits a smaller display, and none of it is the user's.
    ZB::UiClock::ManualClock clock;
    ASSERT_TRUE (windowFile().replaceWithText ("<PluginWindow width=\"1520\" height=\"840\"/>"));
    ASSERT_TRUE (p().setEditorSize (1200, 663) || p().getEditorSize().getWidth() == 1200);
    HostNotices notices;
    p().addListener (&notices);
    auto editor = open();
    EXPECT_EQ (p().getEditorSize(), juce::Rectangle<int> (0, 0, 1520, 840)); // kept for the next save
    editor->timerCallback();
    clock.advance (100.0);
    editor->setSize (1330, 735); // the host's window, fitted
    userArea = area (1280, 720);
    editor->applyDisplayLimits(); // a display that holds less
    EXPECT_LE (editor->getWidth(), 1022);
    clock.advance (ZbEditor::openingMs - 101.0);
    editor->setSize (1000, 553);
    EXPECT_EQ (notices.stateNotices, 0);
    EXPECT_EQ (p().getEditorSize(), juce::Rectangle<int> (0, 0, 1000, 553));

    clock.advance (1.0);
    editor->setSize (900, 497); // the user's
    EXPECT_EQ (notices.stateNotices, 1);
    EXPECT_EQ (p().getEditorSize(), juce::Rectangle<int> (0, 0, 900, 497));
    userArea = area (1920, 1080);
    editor->applyDisplayLimits(); // a fit that changes nothing tells nothing
    EXPECT_EQ (notices.stateNotices, 1);
    p().removeListener (&notices);
}

TEST_F (Editor, OffScreenTheTickStopsAndAPaintCatchesUpAtOnce)
{
    auto editor = openRoom(); // in no window: the room is off screen
    // A window-file write still waiting keeps a slow tick until the file is written.
    editor->sizeSavePending = true;
    editor->lastResizeMs = ZB::UiClock::nowMs();
    editor->timerCallback();
    EXPECT_EQ (editor->tickInterval(), ZbEditor::offScreenTickMs);
    editor->lastResizeMs -= ZbEditor::saveDelayMs;
    editor->timerCallback();
    EXPECT_FALSE (editor->sizeSavePending);
    EXPECT_EQ (editor->tickInterval(), 0) << "nothing left to do off screen: no tick";
    editor->setSize (900, 497); // the host resizes the hidden window: the file is written all the same
    EXPECT_EQ (editor->tickInterval(), ZbEditor::offScreenTickMs);
    editor->lastResizeMs -= ZbEditor::saveDelayMs;
    editor->timerCallback();
    EXPECT_FALSE (editor->sizeSavePending);
    EXPECT_EQ (editor->tickInterval(), 0);

    // The host sets a state while the window is hidden, then the window is painted again: the tick
    // follows the paint at once, not a quarter of a second later.
    params().dist = 0.7f;
    p().stateChanged = true;
    editor->createComponentSnapshot (editor->getLocalBounds());
    EXPECT_TRUE (editor->catchUpPending);
    editor->handleAsyncUpdate();
    EXPECT_FALSE (editor->catchUpPending);
    EXPECT_FALSE (p().stateChanged.load());
    EXPECT_NEAR (editor->roomEditor->driveKnob.getValue(), 0.7, 1e-6);
    EXPECT_EQ (editor->tickInterval(), 0); // still off screen

    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "no display";
    juce::Component window; // on screen: the tick runs at its frame rate again
    window.setSize (editor->getWidth(), editor->getHeight());
    window.addToDesktop (0);
    window.setVisible (true);
    window.addAndMakeVisible (*editor);
    editor->timerCallback();
    EXPECT_EQ (editor->tickInterval(), ZbEditor::tickMs);
    editor->createComponentSnapshot (editor->getLocalBounds());
    EXPECT_FALSE (editor->catchUpPending); // painted at the frame rate: nothing to catch up
    window.removeChildComponent (editor.get());
}

TEST_F (Editor, TheSplashBuildsTheRoomAndEveryLaterWindowTakesItOver)
{
    auto editor = open();
    ASSERT_NE (editor->splash, nullptr);
    ASSERT_TRUE (runUntilRoomShows (*editor));
    EXPECT_GT (coloursIn (*editor), 8);
    auto* ui = editor->roomEditor.get();
    auto* view = ui->view.get();
    EXPECT_FALSE (view->deck.recordingAllowed);

    // Some state of the room: a knob turned and a close view open.
    ui->driveKnob.setValue (0.3, juce::sendNotificationSync);
    view->currentView = "tape";
    view->zoom = 1.0f;

    for (int round = 0; round < 10; ++round)
    {
        SCOPED_TRACE (round);
        editor.reset();
        ASSERT_EQ (p().roomEditor.get(), ui);
        EXPECT_FALSE (ui->isVisible());
        EXPECT_FALSE (ui->isTimerRunning());
        EXPECT_EQ (ui->getParentComponent(), nullptr);

        editor = open();
        EXPECT_EQ (editor->splash, nullptr);
        EXPECT_TRUE (editor->roomReady);
        EXPECT_EQ (p().roomEditor, nullptr);
        ASSERT_EQ (editor->roomEditor.get(), ui);
        EXPECT_EQ (ui->view.get(), view);
        EXPECT_EQ (ui->getParentComponent(), editor.get());
        EXPECT_TRUE (ui->isVisible());
        EXPECT_TRUE (ui->isTimerRunning());
        EXPECT_EQ (ui->getBounds(), editor->getLocalBounds());
    }
    EXPECT_NEAR (ui->driveKnob.getValue(), 0.3, 1e-6);
    EXPECT_NEAR (params().dist.load(), 0.3f, 1e-6f);
    EXPECT_EQ (view->currentView, "tape");
    EXPECT_GT (coloursIn (*editor), 8);
}

// Two windows on one processor, each with its own room: closing one (its room waits in the processor,
// or goes when a later one replaces it) never leaves the other deaf to a version check.
TEST_F (Editor, TwoWindowsOnOneProcessorKeepHearingOfNewVersions)
{
    auto deliver = [this] (const juce::String& version) {
        UpdateCheck::Info info;
        info.version = version;
        info.page = "https://example.invalid/releases";
        p().core.latestUpdate = info; // as the version check delivers it
        if (p().core.onUpdateInfo)
            p().core.onUpdateInfo (info);
    };
    auto first = openRoom();
    auto second = openRoom();
    ASSERT_NE (first->roomEditor.get(), second->roomEditor.get());

    first.reset();
    deliver ("0.7.0");
    EXPECT_EQ (second->roomEditor->view->note.headline, "0.7.0 is out");

    second.reset(); // its room replaces the first's in the processor, and the first's goes
    auto third = openRoom();
    deliver ("0.8.0");
    EXPECT_EQ (third->roomEditor->view->note.headline, "0.8.0 is out");
    third.reset();
    EXPECT_TRUE (p().core.onUpdateInfo) << "the room waiting in the processor still listens";
}

TEST_F (Editor, ClosingReleasesTheDelayHoldTheTunerAndWhateverTheMouseHeld)
{
    auto editor = openRoom();
    auto* view = editor->roomEditor->view.get();
    params().delayHold = true;
    p().core.tuner.active = true;
    view->pressedButton = "run";
    view->mouseIsDown = true;
    view->activeSlider = &editor->roomEditor->driveKnob;
    editor.reset();
    EXPECT_FALSE (params().delayHold.load());
    EXPECT_FALSE (p().core.tuner.active.load());
    EXPECT_TRUE (view->pressedButton.isEmpty());
    EXPECT_FALSE (view->mouseIsDown);
    EXPECT_EQ (view->activeSlider, nullptr);
}

TEST_F (Editor, ClosingDuringTheSplashDropsTheHalfBuiltRoom)
{
    auto editor = open();
    for (int i = 0; i < 3000 && editor->roomEditor == nullptr; ++i)
    {
        editor->timerCallback();
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }
    ASSERT_NE (editor->roomEditor, nullptr);
    ASSERT_FALSE (editor->roomReady);
    editor.reset();
    EXPECT_EQ (p().roomEditor, nullptr);
    editor = open();
    EXPECT_NE (editor->splash, nullptr);
}

TEST_F (Editor, TheRoomFollowsTheHostWithinATick)
{
    prepare (48000.0, 256);
    auto editor = openRoom();
    auto& view = *editor->roomEditor->view;
    auto tick = [&] { editor->timerCallback(); };

    tick();
    EXPECT_TRUE (view.powered);
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    p().processBlockBypassed (buffer, midi); // a host's bypass by call
    tick();
    EXPECT_FALSE (view.powered);
    runSilentBlock();
    tick();
    EXPECT_TRUE (view.powered);
    hostSets ("bypass", 1.0f); // the host's bypass button: the "bypass" parameter
    tick();
    EXPECT_FALSE (view.powered);
    hostSets ("bypass", 0.0f);
    tick();
    EXPECT_TRUE (view.powered);
    p().releaseResources();
    tick();
    EXPECT_FALSE (view.powered);
    prepare (48000.0, 256);
    hostSets ("power", 0.0f);
    runSilentBlock();
    tick();
    EXPECT_FALSE (view.powered);

    // A host change of engine state (automation, a preset) moves the room's controls.
    params().dist = 0.15f;
    tick();
    EXPECT_NE (editor->roomEditor->driveKnob.getValue(), 0.15); // no flag, no resync
    p().stateChanged = true;
    tick();
    EXPECT_NEAR (editor->roomEditor->driveKnob.getValue(), 0.15, 1e-6);
    EXPECT_FALSE (p().stateChanged.load());
}

// Two instances in one host: a room each, one fitted art cache between them.
TEST (EditorInstances, EachHasItsOwnRoomAndTheyShareTheFittedArt)
{
    ZbEditor::userAreaForTests = [] { return area (1920, 1080); };
    const struct Reset
    {
        ~Reset() { ZbEditor::userAreaForTests = nullptr; }
    } reset;
    TempHome home;
    ZbProcessor first, second;
    first.stopTimer();
    second.stopTimer();
    const int before = ZB::FittedArtCache::instance().buildCount();
    auto a = std::make_unique<ZbEditor> (first);
    ASSERT_TRUE (runUntilRoomShows (*a));
    EXPECT_GT (coloursIn (*a), 8);
    const int builds = ZB::FittedArtCache::instance().buildCount();
    EXPECT_GT (builds, before); // the first room fitted its art

    auto b = std::make_unique<ZbEditor> (second);
    ASSERT_TRUE (runUntilRoomShows (*b));
    EXPECT_NE (a->roomEditor.get(), b->roomEditor.get());
    EXPECT_NE (a->roomEditor->view.get(), b->roomEditor->view.get());
    EXPECT_GT (coloursIn (*b), 8);
    EXPECT_EQ (ZB::FittedArtCache::instance().buildCount(), builds); // the second room drew from the first's

    b.reset();
    a.reset();
    EXPECT_NE (first.roomEditor, nullptr);
    EXPECT_NE (second.roomEditor, nullptr);
}

// Two windows on one processor: the second builds its own room; whichever closes last leaves its room.
TEST_F (Editor, TwoWindowsOnOneProcessorLeaveTheLastClosedRoom)
{
    auto first = openRoom();
    auto second = openRoom();
    ASSERT_NE (first->roomEditor, nullptr);
    ASSERT_NE (second->roomEditor, nullptr);
    EXPECT_NE (first->roomEditor.get(), second->roomEditor.get());
    auto* lastRoom = first->roomEditor.get();
    second.reset();
    EXPECT_NE (p().roomEditor, nullptr);
    first.reset(); // replaces (and deletes) the room the second window left
    EXPECT_EQ (p().roomEditor.get(), lastRoom);
    auto third = open();
    EXPECT_EQ (third->roomEditor.get(), lastRoom);
    EXPECT_EQ (third->splash, nullptr);
}

// The office, the guide, the help map and the dialogue inside the editor: switching places, the help
// map's table and follow-up, the dialogue's files, and screenshots through the start-up switches.
#include "VantUiFixture.h"

#include "room/ArtImage.h"
#include "tests/common/MessageLoop.h"

#include <cstdlib>

namespace
{
using namespace vant::test;

// Sets an environment variable for the life of the object.
struct ScopedEnv
{
    // Holds the pointer, not a copy, so the name must outlive the object; the tests pass string
    // literals.
    const char* name;
    ScopedEnv (const char* n, const char* value) : name (n) { ::setenv (n, value, 1); }
    // Removes the variable altogether, so the next editor built starts without the switch.
    ~ScopedEnv() { ::unsetenv (name); }
};

// The marker file has to exist before the editor is built. LightsPillOnTheFirstRun goes round
// makeLit and so gets the dark room.
struct Wiring : EditorFixture
{
    // The standalone program past its first light, so the room is lit and idle.
    VantUi& makeLit()
    {
        vant::ToneState::lastStateFile().getParentDirectory().createDirectory();
        vant::ToneState::lastStateFile().getSiblingFile ("first-light-on").create();
        return makeStandalone();
    }
};

TEST_F (Wiring, OfficeIsBuiltOnceAndTakesTheRoomsPlace)
{
    auto& editor = makeLit();
    int officeSteps = 0;
    // The listener holds officeSteps by reference, so it is taken off again at the end of the
    // test, before that local goes out of scope.
    setLoadingProgressListener ([&] (float fraction, const juce::String& step) {
        if (step == "the office")
        {
            EXPECT_FLOAT_EQ (fraction, 0.79f);
            ++officeSteps;
        }
    });
    ASSERT_NE (editor.office, nullptr);
    // The office component exists from the start, but its build waits for the first setOfficeShown
    // (true).
    EXPECT_FALSE (editor.officeBuilt);
    editor.setOfficeShown (true);
    EXPECT_TRUE (editor.officeShown);
    EXPECT_TRUE (editor.officeBuilt);
    EXPECT_TRUE (editor.office->isVisible());
    EXPECT_EQ (editor.office->getBounds(), juce::Rectangle<int> (0, 0, 1520, 840));
    EXPECT_EQ (editor.office->phoneKeys.size(), 5u);
    editor.office->onBack();
    EXPECT_FALSE (editor.officeShown);
    EXPECT_FALSE (editor.office->isVisible());
    editor.setOfficeShown (true);
    // The count covers both entries: the first one reports the step, the second finds officeBuilt
    // set and reports nothing.
    EXPECT_EQ (officeSteps, 1) << "later entries read no files";
    EXPECT_FLOAT_EQ (editor.office->fadeIn, 0.0f) << "every entry fades the single-picture office in again";
    setLoadingProgressListener ({});
}

TEST_F (Wiring, HelpMapFollowsThePlaceItExplains)
{
    auto& editor = makeLit();
    editor.showHelpMap();
    ASSERT_TRUE (editor.isHelpMapShown());
    // Mode 0 explains the room and mode 1 the office; the hint is anchored to the help button of
    // whichever place is shown.
    EXPECT_EQ (editor.helpMap.mode, 0);
    EXPECT_EQ (editor.helpMap.hintAnchor(), editor.view->helpButtonArea);
    // A non-empty currentView means a close view. Setting it directly closes nothing by itself;
    // the next tick notices the change.
    editor.view->currentView = "amp";
    editor.timerCallback();
    EXPECT_FALSE (editor.isHelpMapShown()) << "a close view closes it";
    editor.view->currentView.clear();

    editor.setOfficeShown (true);
    paintComponent (*editor.office); // places the office's help button
    editor.office->onHelpButton();
    ASSERT_TRUE (editor.isHelpMapShown());
    EXPECT_EQ (editor.helpMap.mode, 1);
    // The office keeps its own flag for the map, which has to rise and fall with the editor's
    // state, also when the tick is what closes the map.
    EXPECT_TRUE (editor.office->helpMapShown);
    EXPECT_EQ (editor.helpMap.hintAnchor(), editor.office->helpButtonBounds);
    editor.office->phoneOpen = true;
    editor.timerCallback();
    EXPECT_FALSE (editor.isHelpMapShown()) << "opening the phone closes it";
    EXPECT_FALSE (editor.office->helpMapShown);
    editor.office->phoneOpen = false;
    editor.showHelpMap();
    // Unlike the phone, a click away and Escape close the map at once, with no tick in between.
    editor.office->onClickAway();
    EXPECT_FALSE (editor.isHelpMapShown());
    editor.showHelpMap();
    EXPECT_TRUE (editor.helpMap.keyPressed (key (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (editor.isHelpMapShown());
}

TEST_F (Wiring, DialogueRunsInTheRoomAndWritesItsFiles)
{
    auto& editor = makeLit();
    ASSERT_EQ (editor.dialogue.step, 1);
    // The step is already set when the editor is built, but it takes a tick to put the card on
    // screen and write the progress file.
    editor.timerCallback();
    EXPECT_TRUE (editor.guide.isVisible());
    EXPECT_TRUE (editor.guide.dialogueCard.isVisible());
    EXPECT_EQ (dialogueProgressFile (editor.onboardedFile).loadFileAsString(), "1:1");

    // The office hides the card; back in the room the next tick shows it again.
    editor.setOfficeShown (true);
    // Hidden by the switch itself, before any tick. The tick that follows checks that the running
    // dialogue does not bring the card back over the office.
    EXPECT_FALSE (editor.guide.dialogueCard.isVisible());
    editor.timerCallback();
    EXPECT_FALSE (editor.guide.dialogueCard.isVisible());
    editor.setOfficeShown (false);
    editor.timerCallback();
    EXPECT_TRUE (editor.guide.dialogueCard.isVisible());

    // A press in the room ends the first step's dialogue and marks it done.
    editor.view->onRoomClick ({ 700, 300 });
    // Step 0 means no dialogue is running. The onboarded file is written by the same press,
    // without waiting for a tick.
    EXPECT_EQ (editor.dialogue.step, 0);
    EXPECT_EQ (editor.onboardedFile.loadFileAsString(), "1");

    // The office's F1 starts it again, its Escape ends it.
    editor.setOfficeShown (true);
    // The key goes to the office, which hands it on to the editor: the dialogue restarts at step 1
    // and the office closes.
    editor.office->keyPressed (key (juce::KeyPress::F1Key));
    EXPECT_EQ (editor.dialogue.step, 1);
    EXPECT_FALSE (editor.officeShown) << "F1 shows the room";
    editor.setOfficeShown (true);
    editor.office->keyPressed (key (juce::KeyPress::escapeKey));
    EXPECT_EQ (editor.dialogue.step, 0);
}

TEST_F (Wiring, GuidePreviewNeverWritesOnboarded)
{
    // Set before makeLit, because the switch is taken up while the editor starts. The value is not
    // the step number: 2 gives step 8.
    ScopedEnv guide ("ZB_GUIDE", "2");
    auto& editor = makeLit();
    EXPECT_EQ (editor.guidePreview, 2);
    EXPECT_EQ (editor.dialogue.step, 8);
    // A hundred ticks back to back, so a step that moved on by counting ticks would show up here.
    for (int i = 0; i < 100; ++i)
        editor.timerCallback();
    EXPECT_EQ (editor.dialogue.step, 8) << "a preview waits";
    editor.view->onRoomClick ({ 700, 300 });
    EXPECT_EQ (editor.dialogue.step, 0);
    // One more tick after the end, so that a write left to the tick would also have happened
    // before the files are looked for. In a normal run the same press writes the onboarded file.
    editor.timerCallback();
    EXPECT_FALSE (editor.onboardedFile.exists());
    EXPECT_FALSE (dialogueProgressFile (editor.onboardedFile).exists());
}

TEST_F (Wiring, OfficeNoteSwitchOpensTheNoteOnlyWithText)
{
    ScopedEnv note ("ZB_NOTE", "1");
    auto& editor = makeLit();
    // Called directly, so the test need not wait for the start-up steps.
    editor.applyStartView ("office", {});
    ASSERT_TRUE (editor.officeShown);
    // noteOpen only asks for the note. shownView stays wide while there is no text and turns to
    // the note once setNote supplies some, without opening it again.
    EXPECT_TRUE (editor.office->noteOpen);
    EXPECT_EQ (editor.office->shownView(), OfficeView::Shown::wide) << "no update known: no note text";
    editor.office->setNote ("Update 0.7 is out", "A new version is ready.", "download", "not now");
    EXPECT_EQ (editor.office->shownView(), OfficeView::Shown::noteClose);
}

// ---- screenshots through the start-up switches, in a real window -----------------------------------

juce::File renders()
{
    auto folder = juce::File (VANT_BINARY_DIR).getChildFile ("office-renders");
    folder.createDirectory();
    return folder;
}

// Returns void because the ASSERT macros need it. A failed one leaves only this helper, and the
// calling test carries on.
void writePng (const juce::Image& image, const juce::String& name)
{
    const auto file = renders().getChildFile (name);
    // JUCE opens an existing file for appending, so without this the new picture would land behind
    // the old one.
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk());
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
}

struct WiringWindow : Wiring
{
    void SetUp() override
    {
        Wiring::SetUp();
        // Skipping in SetUp keeps the test body from running at all.
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
            GTEST_SKIP() << "no display";
    }
    // Shows the editor, lets it settle, then (a slow or sanitized build takes longer over its start-up
    // steps) waits up to 20 s more for ready before the snapshot.
    juce::Image showAndShoot (VantUi& editor, int settleMs, const std::function<bool()>& ready = {})
    {
        editor.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
        editor.setTopLeftPosition (20, 20);
        editor.setVisible (true);
        runLoop (settleMs);
        // The settle time is always spent in full; ready only adds to it. A timeout does not stop
        // the snapshot, so the callers check their condition again afterwards.
        if (ready)
            pumpUntil (ready, 20000);
        // Scale 1 makes image pixels equal editor coordinates, which the pixel checks at fixed
        // points and inside pillArea depend on.
        return editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
    }
};

TEST_F (WiringWindow, DialogueStepsThroughTheGuideSwitch)
{
    {
        // Each block has its own scope, so the variable is gone before the next editor is built.
        // The lambda captures the fixture and reads ui when called, so it sees the editor just
        // made.
        ScopedEnv guide ("ZB_GUIDE", "1");
        auto image = showAndShoot (makeLit(), 2500, [this] { return ui->guide.dialogueCard.isVisible(); });
        writePng (image, "editor-dialogue-step1.png");
        EXPECT_TRUE (ui->guide.dialogueCard.isVisible());
        EXPECT_EQ (ui->guide.dialogueCard.current.title, "Can you hear your guitar?");
        EXPECT_LT (image.getPixelAt (600, 380).getBrightness(), 0.15f) << "the dark card over the lit room";
    }
    {
        ScopedEnv guide ("ZB_GUIDE", "3");
        auto image = showAndShoot (makeLit(), 2500, [this] { return ui->guide.dialogueCard.current.title == "Make yourself at home."; });
        writePng (image, "editor-dialogue-step8.png");
        EXPECT_EQ (ui->guide.dialogueCard.current.title, "Make yourself at home.");
    }
}

TEST_F (WiringWindow, LightsPillOnTheFirstRun)
{
    auto& editor = makeStandalone(); // no first-light marker: the dark room
    auto image = showAndShoot (editor, 600);
    writePng (image, "editor-pill.png");
    // Stops here if there is no pill, since pillArea would then say nothing useful.
    ASSERT_TRUE (editor.guide.pillShown);
    const auto pill = editor.guide.pillArea;
    int ink = 0;
    // Stays 4 px inside the top and bottom and 12 px inside the sides, so a bright rim is not
    // counted as lettering.
    for (int y = (int) pill.getY() + 4; y < (int) pill.getBottom() - 4; ++y)
        for (int x = (int) pill.getX() + 12; x < (int) pill.getRight() - 12; ++x)
            ink += image.getPixelAt (x, y).getRed() > 150 ? 1 : 0;
    EXPECT_GT (ink, 60) << "the pill's words in the dark room";
}

TEST_F (WiringWindow, OfficeAndHelpMapsThroughTheSwitches)
{
    {
        ScopedEnv view ("ZB_VIEW", "office");
        auto image = showAndShoot (makeLit(), 1500, [this] { return ui->officeShown; });
        writePng (image, "editor-office.png");
        EXPECT_TRUE (ui->officeShown);
    }
    {
        // The value picks the place: "office" ends in mode 1, "room" in mode 0.
        ScopedEnv help ("ZB_HELPMAP", "office");
        auto image = showAndShoot (makeLit(), 1600, [this] { return ui->isHelpMapShown(); });
        writePng (image, "editor-helpmap-office.png");
        EXPECT_TRUE (ui->isHelpMapShown());
        EXPECT_EQ (ui->helpMap.mode, 1);
    }
    {
        ScopedEnv help ("ZB_HELPMAP", "room");
        auto image = showAndShoot (makeLit(), 1600, [this] { return ui->isHelpMapShown(); });
        writePng (image, "editor-helpmap-room.png");
        EXPECT_TRUE (ui->isHelpMapShown());
        EXPECT_EQ (ui->helpMap.mode, 0);
    }
}
} // namespace

/*
 * Plays the first-run guide's conversation from start to end with no window and no real waiting.
 * Each test sets the room's situation, sends the driver an event (an answer, a press on the room,
 * a key, the audio dialog opening) and then lets time pass in ticks. The results are read from the
 * step number, the card and the small progress files in a scratch folder. A dialogue has to be
 * begun, restarted or previewed before answers and presses mean anything, and step 0 is the state
 * with no dialogue.
 */
#include "editor/GuideDriver.h"

#include "tests/common/UniqueTemp.h"
#include "tests/editor/OverlayTestSupport.h"

#include <gtest/gtest.h>

using namespace vant::overlaytest;

namespace
{
// A guide at the editor's size driven by a clock the test moves, its files in a scratch folder.
struct DriverFixture : ::testing::Test
{
    juce::File folder = vant::test::uniqueTempFolder ("vant-guide");
    Guide guide;
    ManualClock clock;
    GuideSituation room;
    // The editor's members the driver works on.
    DialogueFlow flow;
    int guideState = -1, guidePreview = 0, lastDialogueCounter = -1;
    double lastGuideTick = 0.0;
    // Built from folder, so it has to stay declared after it: members are initialised in
    // declaration order.
    juce::File onboarded = folder.getChildFile ("onboarded");

    // Makes a new driver for each call. It works on the fixture's own members, so the step, the
    // counters and the last tick's time carry over from one short-lived driver to the next.
    GuideDriver driver() { return { flow, guideState, guidePreview, lastDialogueCounter, lastGuideTick, onboarded, guide }; }

    void SetUp() override
    {
        folder.createDirectory();
        guide.setSize (1520, 840);
        guide.dialogueCard.clock = clock.source();
        // The guide is never put on a desktop here, so the visible flags of the guide and its card
        // decide whether the card counts as showing.
        guide.dialogueCard.showingCheck = [this] { return guide.isVisible() && guide.dialogueCard.isVisible(); };
        room.powerButton = { 16, 804, 112, 31 };
        room.audioTarget = { 1500, 700, 200, 120 };
    }
    void TearDown() override { folder.deleteRecursively(); }
    const juce::File& marker() const { return onboarded; }

    // Ticks of 100 ms for the given seconds.
    void run (double seconds)
    {
        // Rounding keeps a product that lands just under a whole number from losing a tick: 2.4 s
        // is 24 ticks.
        for (int i = 0; i < (int) std::lround (seconds * 10.0); ++i)
        {
            // The clock moves first, so each tick finds 0.1 s gone since the one before.
            clock.advanceSeconds (0.1);
            driver().tick (room, clock.ms);
        }
    }
};
} // namespace

TEST_F (DriverFixture, FirstRunWalksToTheEndAndMarksOnboarded)
{
    driver().begin (false, clock.ms);
    ASSERT_EQ (flow.step, 1);
    run (0.1);
    EXPECT_TRUE (guide.isVisible());
    EXPECT_TRUE (guide.dialogueMode);
    EXPECT_EQ (guide.dialogueCard.current.title, "Can you hear your guitar?");
    // The number after the colon is the step, as in "1:10" for step 10 further down.
    EXPECT_EQ (dialogueProgressFile (marker()).loadFileAsString(), "1:1");

    driver().answer (0, room, clock.ms); // YES
    EXPECT_EQ (flow.step, 2);
    EXPECT_EQ (guide.dialogueCard.current.title, "Sounds great.") << "the answer is shown at once";
    run (2.4);
    EXPECT_EQ (flow.step, 8);
    EXPECT_EQ (progressStageFile (marker()).loadFileAsString(), "1:3");
    run (5.0);
    EXPECT_EQ (flow.step, 0);
    EXPECT_EQ (marker().loadFileAsString(), "1");
    // By now the card may be fading or already gone; both are a proper end.
    EXPECT_TRUE (guide.dialogueCard.fadeStart >= 0.0 || ! guide.dialogueCard.isVisible());
}

TEST_F (DriverFixture, AttentionStopsTheClockAndHidesTheCard)
{
    driver().begin (false, clock.ms);
    driver().answer (0, room, clock.ms);
    run (1.0);
    // Compared after 50 ticks in the close view: not one of them may add to the step's time.
    const double shown = flow.shownTime;
    room.currentView = "amp";
    run (5.0);
    EXPECT_DOUBLE_EQ (flow.shownTime, shown) << "a close view is not the room: the step waits";
    EXPECT_FALSE (guide.dialogueCard.isVisible()) << "hidden at once";
    room.currentView.clear();
    run (0.1);
    EXPECT_TRUE (guide.dialogueCard.isVisible());
    EXPECT_EQ (flow.step, 2);
}

TEST_F (DriverFixture, PointingStepFollowsTheAudioStation)
{
    driver().begin (false, clock.ms);
    driver().answer (1, room, clock.ms); // NO: step 3 points at the Audio Station
    EXPECT_EQ (flow.step, 3);
    // Checked without a tick in between: the answer itself has to aim the card.
    EXPECT_EQ (guide.dialogueCard.target, room.audioTarget);
    room.firstLightPending = true;
    driver().roomPress (room.audioTarget.getCentre(), room);
    EXPECT_EQ (flow.step, 3) << "the dark first-run room does not react";
    room.firstLightPending = false;
    // The same press as before; only the pending first light has changed.
    driver().roomPress (room.audioTarget.getCentre(), room);
    EXPECT_EQ (flow.step, 9);
    EXPECT_FALSE (guide.dialogueCard.isVisible());
    room.currentView = "meter";
    room.audioTarget = { 300, 500, 80, 30 };
    run (0.5);
    EXPECT_TRUE (guide.dialogueCard.isVisible()) << "step 9 speaks inside the Audio Station";
    EXPECT_EQ (guide.dialogueCard.target, room.audioTarget);
    room.currentView.clear();
    run (0.1);
    EXPECT_EQ (flow.step, 8) << "leaving the station moves on";
    EXPECT_NEAR (flow.delay, 0.6, 1e-9) << "0.7 s, of which this tick took its 0.1";
}

TEST_F (DriverFixture, LightsPillWhileTheFirstRunRoomIsDark)
{
    driver().begin (false, clock.ms);
    room.firstLightPending = true;
    room.powered = false;
    run (0.1);
    EXPECT_EQ (guideState, -2);
    EXPECT_TRUE (guide.pillShown);
    // The pill takes the button's left edge and ends 48 px above it: 718 + 38 = 756, and the
    // button's top is 804.
    EXPECT_EQ (guide.pillArea, juce::Rectangle<float> (16, 718, 190, 38));
    room.powerButton = { 16, 700, 112, 31 };
    run (0.1);
    EXPECT_EQ (guide.target, room.powerButton) << "the pill follows the button";
    room.firstLightPending = false;
    room.powered = true;
    run (0.1);
    EXPECT_NE (guideState, -2);
    EXPECT_TRUE (guide.dialogueMode) << "lit: the dialogue begins";
}

TEST_F (DriverFixture, PreviewNeverMovesOnOrWritesFiles)
{
    struct Case { const char* value; int preview, step; };
    // Values are held to 1 to 4: "0" and "x" become 1 and "9" becomes 4. Preview 1 shows the
    // opening question, while 2 and 4 both land on step 8.
    const Case cases[] = { { "0", 1, 1 }, { "x", 1, 1 }, { "9", 4, 8 }, { "2", 2, 8 } };
    for (const auto& c : cases)
    {
        driver().preview (c.value, false);
        EXPECT_EQ (guidePreview, c.preview) << c.value;
        EXPECT_EQ (flow.step, c.step) << c.value;
    }
    driver().preview ("2", false);
    run (30.0);
    EXPECT_EQ (flow.step, 8) << "a preview stays on its step";
    EXPECT_TRUE (guide.dialogueCard.isVisible());
    EXPECT_TRUE (guide.dialogueCard.isTyped()) << "while its card's clock runs, so the card types and settles";
    // A press on a bare spot of the room, away from the power button and the audio target, ends
    // the preview.
    driver().roomPress ({ 5, 5 }, room);
    EXPECT_EQ (flow.step, 0);
    run (1.0);
    EXPECT_FALSE (marker().exists()) << "a preview never writes onboarded";
    EXPECT_FALSE (progressStageFile (marker()).exists());
    EXPECT_FALSE (dialogueProgressFile (marker()).exists());
}

TEST_F (DriverFixture, KeysRestartAndEscape)
{
    driver().begin (false, clock.ms);
    run (0.2);
    const auto esc = juce::KeyPress (juce::KeyPress::escapeKey);
    // Escape with a modifier is left for others to handle; the plain key ends the dialogue and
    // marks it as done.
    EXPECT_FALSE (driver().dialogueKey (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::ctrlModifier, 0), room));
    EXPECT_TRUE (driver().dialogueKey (esc, room));
    EXPECT_EQ (flow.step, 0);
    EXPECT_EQ (marker().loadFileAsString(), "1");
    EXPECT_FALSE (driver().dialogueKey (esc, room)) << "no dialogue: Escape is not used";

    driver().restart (room, clock.ms);
    EXPECT_EQ (flow.step, 1);
    EXPECT_TRUE (guide.dialogueCard.isVisible());
    // Return answers only once the title is typed.
    EXPECT_FALSE (driver().dialogueKey (juce::KeyPress (juce::KeyPress::returnKey), room));
    // Puts the step well past its typing time without running 30 ticks; the next tick works from
    // this value.
    flow.shownTime = 3.0;
    run (0.1);
    paintComponent (guide.dialogueCard);
    // The callback asks for a driver of its own when it runs, because the one handling the key is
    // a temporary that must not be captured.
    guide.dialogueCard.onAnswer = [this] (int a) { driver().answer (a, room, clock.ms); };
    EXPECT_TRUE (driver().dialogueKey (juce::KeyPress (juce::KeyPress::returnKey), room));
    EXPECT_EQ (flow.step, 2);
}

TEST_F (DriverFixture, AudioSetupStepWaitsWhileTheDialogIsOpen)
{
    driver().begin (false, clock.ms);
    run (0.2);
    ASSERT_TRUE (guide.dialogueCard.isVisible());
    room.audioSetupOpen = true;
    // Moves the dialogue from step 1 to step 10 and hides the card at once, before any tick.
    driver().audioSetupOpened (false);
    EXPECT_FALSE (guide.dialogueCard.isVisible());
    EXPECT_EQ (flow.step, 10);
    EXPECT_EQ (dialogueProgressFile (marker()).loadFileAsString(), "1:10");
    run (1.0);
    EXPECT_EQ (flow.step, 10) << "nothing moves while the dialog is open";
    // Closed, and the user is in the Audio Station: the banner asks them back to the room.
    room.audioSetupOpen = false;
    room.currentView = "meter";
    run (0.1);
    EXPECT_TRUE (guide.dialogueCard.isVisible());
    EXPECT_TRUE (guide.dialogueCard.current.banner);
    room.currentView.clear();
    run (0.1);
    EXPECT_EQ (flow.step, 8);

    // The plug-in and the dark first run keep their step.
    flow.isPlugin = true;
    // Step 4 is set by hand to have something to keep. Each guard is then tried alone: first the
    // plug-in with a lit room, then the standalone with a dark one.
    flow.step = 4;
    driver().audioSetupOpened (false);
    EXPECT_EQ (flow.step, 4);
    flow.isPlugin = false;
    driver().audioSetupOpened (true);
    EXPECT_EQ (flow.step, 4);
}

#include "editor/GuideDriver.h"

#include "tests/common/UniqueTemp.h"
#include "tests/editor/OverlayTestSupport.h"

#include <gtest/gtest.h>

using namespace vant::test;

namespace
{
// A guide at the editor's size driven by a clock the test moves, its files in a scratch folder.
struct DriverFixture : ::testing::Test
{
    juce::File folder = uniqueTempFolder ("vant-guide");
    Guide guide;
    GuideDriver driver;
    ManualClock clock;
    GuideSituation room;

    void SetUp() override
    {
        folder.createDirectory();
        guide.setSize (1520, 840);
        guide.dialogueCard.clock = clock.source();
        guide.dialogueCard.showingCheck = [this] { return guide.isVisible() && guide.dialogueCard.isVisible(); };
        driver.clock = clock.source();
        room.powerButton = { 16, 804, 112, 31 };
        room.audioTarget = { 1500, 700, 200, 120 };
    }
    void TearDown() override { folder.deleteRecursively(); }
    juce::File marker() const { return folder.getChildFile ("onboarded"); }

    // Ticks of 100 ms for the given seconds.
    void run (double seconds)
    {
        for (int i = 0; i < (int) std::lround (seconds * 10.0); ++i)
        {
            clock.advanceSeconds (0.1);
            driver.tick (guide, room);
        }
    }
};
} // namespace

TEST_F (DriverFixture, FirstRunWalksToTheEndAndMarksOnboarded)
{
    driver.begin (marker(), false);
    ASSERT_EQ (driver.flow.step, 1);
    run (0.1);
    EXPECT_TRUE (guide.isVisible());
    EXPECT_TRUE (guide.dialogueMode);
    EXPECT_EQ (guide.dialogueCard.current.title, "Can you hear your guitar?");
    EXPECT_EQ (dialogueProgressFile (marker()).loadFileAsString(), "1:1");

    driver.answer (0, guide, room); // YES
    EXPECT_EQ (driver.flow.step, 2);
    EXPECT_EQ (guide.dialogueCard.current.title, "Sounds great.") << "the answer is shown at once";
    run (2.4);
    EXPECT_EQ (driver.flow.step, 8);
    EXPECT_EQ (progressStageFile (marker()).loadFileAsString(), "1:3");
    run (5.0);
    EXPECT_EQ (driver.flow.step, 0);
    EXPECT_EQ (marker().loadFileAsString(), "1");
    EXPECT_TRUE (guide.dialogueCard.fadeStart >= 0.0 || ! guide.dialogueCard.isVisible());
}

TEST_F (DriverFixture, AttentionStopsTheClockAndHidesTheCard)
{
    driver.begin (marker(), false);
    driver.answer (0, guide, room);
    run (1.0);
    const double shown = driver.flow.shownTime;
    room.currentView = "amp";
    run (5.0);
    EXPECT_DOUBLE_EQ (driver.flow.shownTime, shown) << "a close view is not the room: the step waits";
    EXPECT_FALSE (guide.dialogueCard.isVisible()) << "hidden at once";
    room.currentView.clear();
    run (0.1);
    EXPECT_TRUE (guide.dialogueCard.isVisible());
    EXPECT_EQ (driver.flow.step, 2);
}

TEST_F (DriverFixture, PointingStepFollowsTheAudioStation)
{
    driver.begin (marker(), false);
    driver.answer (1, guide, room); // NO: step 3 points at the Audio Station
    EXPECT_EQ (driver.flow.step, 3);
    EXPECT_EQ (guide.dialogueCard.target, room.audioTarget);
    driver.roomPress (true, guide, room);
    EXPECT_EQ (driver.flow.step, 9);
    EXPECT_FALSE (guide.dialogueCard.isVisible());
    room.currentView = "meter";
    room.audioTarget = { 300, 500, 80, 30 };
    run (0.5);
    EXPECT_TRUE (guide.dialogueCard.isVisible()) << "step 9 speaks inside the Audio Station";
    EXPECT_EQ (guide.dialogueCard.target, room.audioTarget);
    room.currentView.clear();
    run (0.1);
    EXPECT_EQ (driver.flow.step, 8) << "leaving the station moves on";
    EXPECT_NEAR (driver.flow.delay, 0.6, 1e-9) << "0.7 s, of which this tick took its 0.1";
}

TEST_F (DriverFixture, LightsPillWhileTheFirstRunRoomIsDark)
{
    driver.begin (marker(), false);
    room.firstLightPending = true;
    room.powered = false;
    run (0.1);
    EXPECT_EQ (driver.guideState, -2);
    EXPECT_TRUE (guide.pillShown);
    EXPECT_EQ (guide.pillArea, juce::Rectangle<float> (16, 718, 190, 38));
    room.powerButton = { 16, 700, 112, 31 };
    run (0.1);
    EXPECT_EQ (guide.target, room.powerButton) << "the pill follows the button";
    room.firstLightPending = false;
    room.powered = true;
    run (0.1);
    EXPECT_NE (driver.guideState, -2);
    EXPECT_TRUE (guide.dialogueMode) << "lit: the dialogue begins";
}

TEST_F (DriverFixture, PreviewNeverMovesOnOrWritesFiles)
{
    struct Case { const char* value; int preview, step; };
    const Case cases[] = { { "0", 1, 1 }, { "x", 1, 1 }, { "9", 4, 8 }, { "2", 2, 8 } };
    for (const auto& c : cases)
    {
        GuideDriver d;
        d.preview (c.value, false);
        EXPECT_EQ (d.guidePreview, c.preview) << c.value;
        EXPECT_EQ (d.flow.step, c.step) << c.value;
    }
    driver.onboardedFile = marker();
    driver.preview ("2", false);
    run (30.0);
    EXPECT_EQ (driver.flow.step, 8) << "a preview stays on its step";
    EXPECT_TRUE (guide.dialogueCard.isVisible());
    driver.roomPress (false, guide, room);
    EXPECT_EQ (driver.flow.step, 0);
    run (1.0);
    EXPECT_FALSE (marker().exists()) << "a preview never writes onboarded";
    EXPECT_FALSE (progressStageFile (marker()).exists());
    EXPECT_FALSE (dialogueProgressFile (marker()).exists());
}

TEST_F (DriverFixture, KeysRestartAndEscape)
{
    driver.begin (marker(), false);
    run (0.2);
    const auto esc = juce::KeyPress (juce::KeyPress::escapeKey);
    EXPECT_FALSE (driver.dialogueKey (juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::ctrlModifier, 0), guide, room));
    EXPECT_TRUE (driver.dialogueKey (esc, guide, room));
    EXPECT_EQ (driver.flow.step, 0);
    EXPECT_EQ (marker().loadFileAsString(), "1");
    EXPECT_FALSE (driver.dialogueKey (esc, guide, room)) << "no dialogue: Escape is not used";

    driver.restart (guide, room);
    EXPECT_EQ (driver.flow.step, 1);
    EXPECT_TRUE (guide.dialogueCard.isVisible());
    // Return answers only once the title is typed.
    EXPECT_FALSE (driver.dialogueKey (juce::KeyPress (juce::KeyPress::returnKey), guide, room));
    driver.flow.shownTime = 3.0;
    run (0.1);
    paintComponent (guide.dialogueCard);
    guide.dialogueCard.onAnswer = [this] (int a) { driver.answer (a, guide, room); };
    EXPECT_TRUE (driver.dialogueKey (juce::KeyPress (juce::KeyPress::returnKey), guide, room));
    EXPECT_EQ (driver.flow.step, 2);
}

/*
 * Checks the dialogue's step logic and its saved files without any window. The file tests write
 * the marker and the two progress files into a temporary folder, then read them back or start a
 * flow from them. The other tests set a flow's step directly and push it on with ticks, clicks,
 * answers or advance, then look at the step, the delay and the serial. Step 0 means that no
 * dialogue is showing.
 */
#include "editor/DialogueFlow.h"

#include "tests/common/UniqueTemp.h"

#include <gtest/gtest.h>

namespace
{
// A folder of its own for each use, removed at the end. The parent of the marker is made but not
// the marker itself, so a fresh one stands for a user who is not onboarded.
struct MarkerFolder
{
    // Must stay above marker, whose initial value is built from it.
    juce::File folder = vant::test::uniqueTempFolder ("vant-dialogue");
    juce::File marker = folder.getChildFile ("presets").getChildFile ("onboarded");
    MarkerFolder() { marker.getParentDirectory().createDirectory(); }
    ~MarkerFolder() { folder.deleteRecursively(); }
};

// What the flow starts at with the given files (nullptr: that file is absent).
struct StartCase
{
    // Printed when a row fails, to tell which one it was.
    const char* name;
    const char* progress;
    const char* dialogue;
    bool plugin;
    // What readProgressStage returns, which is not always the stage the flow acts on: a saved 2 is
    // returned as 2, yet starts the same step as 3.
    int stage;
    int step;
};
} // namespace

// A marker file that exists counts as at least 1, whatever it holds, and leading digits above that
// are used ("7 and more" gives 7). Zero is kept for no marker file at all.
TEST (DialogueFiles, OnboardedCountTable)
{
    struct Case { const char* text; int count; };
    const Case cases[] = { { "0", 1 }, { "-5", 1 }, { "", 1 }, { "1", 1 }, { "7 and more", 7 }, { "x", 1 } };
    for (const auto& c : cases)
    {
        MarkerFolder f;
        f.marker.replaceWithText (c.text);
        EXPECT_EQ (readOnboardedCount (f.marker), c.count) << "\"" << c.text << "\"";
    }
    MarkerFolder missing;
    EXPECT_EQ (readOnboardedCount (missing.marker), 0);
    MarkerFolder folder;
    folder.marker.createDirectory();
    EXPECT_EQ (readOnboardedCount (folder.marker), 0) << "a folder named onboarded is not the marker";
    EXPECT_EQ (readOnboardedCount (juce::File()), 0);
}

// Both files hold "version:value", and a wrong version or malformed text counts as nothing saved.
// A usable saved step decides the start; otherwise the stage does, with 1 giving the opening step
// (1 standalone, 4 as a plug-in) and 2 or 3 giving step 8. Saved steps 9 and 10 go back to 3, and
// an opening step saved by the other kind of host is swapped for this one's.
TEST (DialogueFiles, StartFromSavedProgressTable)
{
    const StartCase cases[] = {
        { "nothing saved", nullptr, nullptr, false, 1, 1 },
        { "nothing saved, plug-in", nullptr, nullptr, true, 1, 4 },
        { "stage 1:7 clamps to 3", "1:7", nullptr, false, 3, 8 },
        { "stage 2 counts as 3", "1:2", nullptr, false, 2, 8 },
        { "wrong version", "2:3", nullptr, false, 1, 1 },
        { "stage not a number", "1:x", nullptr, false, 1, 1 },
        { "three fields", "1:3:1", nullptr, false, 1, 1 },
        { "step 10 reopens at 3", nullptr, "1:10", false, 1, 3 },
        { "step 9 reopens at 3", nullptr, "1:9", false, 1, 3 },
        { "step 11 ignored, stage decides", "1:3", "1:11", false, 3, 8 },
        { "step 11 ignored", nullptr, "1:11", false, 1, 1 },
        { "step 6 is not a step", nullptr, "1:6", false, 1, 8 },
        { "step 0 ignored", nullptr, "1:0", false, 1, 1 },
        { "plug-in: saved 2 becomes 4", nullptr, "1:2", true, 1, 4 },
        { "standalone: saved 4 becomes 1", nullptr, "1:4", false, 1, 1 },
        { "wrong dialogue version", nullptr, "3:2", false, 1, 1 },
    };
    for (const auto& c : cases)
    {
        // Made anew for each row, so a file written for one case cannot reach the next.
        MarkerFolder f;
        if (c.progress != nullptr)
            progressStageFile (f.marker).replaceWithText (c.progress);
        if (c.dialogue != nullptr)
            dialogueProgressFile (f.marker).replaceWithText (c.dialogue);
        EXPECT_EQ (readProgressStage (f.marker), c.stage) << c.name;
        DialogueFlow flow;
        flow.start (f.marker, c.plugin);
        EXPECT_EQ (flow.step, c.step) << c.name;
        EXPECT_EQ (flow.shownTime, 0.0);
        EXPECT_EQ (flow.delay, 0.0);
        // Starting must hand out a serial, as the card tells a new step from a repeated one by it.
        EXPECT_GT (flow.serial, 0) << c.name;
    }
}

// One save writes the stage and the step together: step 3 belongs to stage 1, step 8 to stage 3.
// Once the marker exists, saving leaves both files as they were.
TEST (DialogueFiles, SaveWritesBothFilesOnlyWhileNotOnboarded)
{
    MarkerFolder f;
    f.folder.deleteRecursively(); // the save makes the folder
    DialogueFlow flow;
    flow.step = 3;
    flow.saveProgress (f.marker);
    EXPECT_EQ (progressStageFile (f.marker).loadFileAsString(), "1:1");
    EXPECT_EQ (dialogueProgressFile (f.marker).loadFileAsString(), "1:3");
    flow.step = 8;
    flow.saveProgress (f.marker);
    EXPECT_EQ (progressStageFile (f.marker).loadFileAsString(), "1:3");
    EXPECT_EQ (dialogueProgressFile (f.marker).loadFileAsString(), "1:8");

    DialogueFlow::markOnboarded (f.marker);
    EXPECT_EQ (f.marker.loadFileAsString(), "1");
    // Differs from the saved 8, so an unwanted write would show up as "1:2".
    flow.step = 2;
    flow.saveProgress (f.marker);
    EXPECT_EQ (dialogueProgressFile (f.marker).loadFileAsString(), "1:8") << "nothing written once onboarded";

    f.marker.replaceWithText ("5");
    DialogueFlow::markOnboarded (f.marker);
    EXPECT_EQ (f.marker.loadFileAsString(), "5") << "a higher count stays";

    flow.step = 0;
    // A fresh folder without a marker, so step 0 alone is what holds the write back.
    MarkerFolder g;
    flow.saveProgress (g.marker);
    EXPECT_FALSE (progressStageFile (g.marker).exists()) << "no dialogue, no progress";
}

TEST (DialogueFlowTiming, AutomaticStepsAdvanceAfterTyping)
{
    // A 0.004 s step size drives the clock finely enough to see the exact moment.
    auto advanceTime = [] (int fromStep) {
        DialogueFlow flow;
        flow.step = fromStep;
        double t = 0.0;
        // The 60 s limit ends the loop if a step never advances, so the test fails instead of
        // hanging.
        while (flow.step == fromStep && t < 60.0)
        {
            flow.tick (0.004, true);
            t += 0.004;
        }
        return std::pair { t, flow };
    };
    const auto [t2, after2] = advanceTime (2);
    // The change is seen only at the end of a tick, up to 0.004 s late, so the tolerance is just
    // over one tick.
    EXPECT_NEAR (t2, 2.276, 0.0041);
    EXPECT_EQ (after2.step, 8);
    EXPECT_EQ (after2.delay, 0.0);
    const auto [t3, after3] = advanceTime (3);
    EXPECT_NEAR (t3, 10.096, 0.0041);
    EXPECT_EQ (after3.step, 8);
    EXPECT_DOUBLE_EQ (after3.delay, 0.9);
    const auto [t8, after8] = advanceTime (8);
    EXPECT_NEAR (t8, 4.2 + 22 * 0.032 + 0.06, 0.0041);
    EXPECT_EQ (after8.step, 0);

    DialogueFlow waiting;
    waiting.step = 9;
    // 250 s in all, far longer than the automatic steps take.
    for (int i = 0; i < 1000; ++i)
        waiting.tick (0.25, true);
    EXPECT_EQ (waiting.step, 9) << "step 9 has no automatic end";
}

// With false as its second argument a tick changes nothing. Otherwise the delay runs out first,
// and only then does the step's own time count.
TEST (DialogueFlowTiming, DelayAndAttention)
{
    DialogueFlow flow;
    flow.step = 8;
    flow.delay = 0.5;
    flow.tick (0.2, false);
    EXPECT_DOUBLE_EQ (flow.delay, 0.5);
    EXPECT_DOUBLE_EQ (flow.shownTime, 0.0);
    flow.tick (0.2, true);
    EXPECT_NEAR (flow.delay, 0.3, 1e-12);
    EXPECT_DOUBLE_EQ (flow.shownTime, 0.0) << "the step's clock waits for the delay";
    flow.tick (0.25, true);
    // The delay has 0.05 s left here. The other 0.2 s of this tick is dropped, not added to
    // shownTime, which is why the next tick brings it to 0.1 exactly.
    flow.tick (0.25, true);
    EXPECT_EQ (flow.delay, 0.0);
    flow.tick (0.1, true);
    EXPECT_NEAR (flow.shownTime, 0.1, 1e-12);
}

// A click on step 3 depends on where it lands and on the host; steps 1 and 8 end on a click, while
// step 2 ignores it. The delay given to advance is used when another step follows (9 and 10 go to
// 8) and is 0 when the dialogue ends.
TEST (DialogueFlowEvents, ClicksAnswersAndAdvances)
{
    struct Case { const char* name; int step; bool plugin; int action; bool inside; int toStep; double toDelay; };
    // action: 0 room click, 1 answer YES, 2 answer NO, 3 advance(0.7)
    const Case cases[] = {
        { "3 inside, standalone", 3, false, 0, true, 9, 0.35 },
        { "3 inside, plug-in", 3, true, 0, true, 8, 0.6 },
        { "3 outside", 3, false, 0, false, 8, 0.9 },
        { "1 click ends", 1, false, 0, false, 0, 0.0 },
        { "8 click ends", 8, false, 0, true, 0, 0.0 },
        { "2 click nothing", 2, false, 0, true, 2, 0.0 },
        { "1 YES", 1, false, 1, false, 2, 0.0 },
        { "1 NO", 1, false, 2, false, 3, 0.0 },
        { "8 answer nothing", 8, false, 1, false, 8, 0.0 },
        { "9 leaves the station", 9, false, 3, false, 8, 0.7 },
        { "10 leaves the station", 10, false, 3, false, 8, 0.7 },
        { "1 advance ends", 1, false, 3, false, 0, 0.0 },
    };
    for (const auto& c : cases)
    {
        DialogueFlow flow;
        flow.step = c.step;
        flow.isPlugin = c.plugin;
        // Not zero, so that the reset on a step change can be seen.
        flow.shownTime = 1.0;
        const int serial = flow.serial;
        if (c.action == 0)
            flow.onRoomClick (c.inside);
        else if (c.action == 3)
            flow.advance (0.7);
        else
            flow.answer (c.action == 1 ? 0 : 1);
        EXPECT_EQ (flow.step, c.toStep) << c.name;
        EXPECT_DOUBLE_EQ (flow.delay, c.toDelay) << c.name;
        if (c.toStep != c.step)
        {
            // The serial rises even when the new step is 0, so ending the dialogue counts as a
            // change too.
            EXPECT_GT (flow.serial, serial) << c.name;
            EXPECT_EQ (flow.shownTime, 0.0) << c.name;
        }
        else
        {
            EXPECT_EQ (flow.serial, serial) << c.name << ": no change, no new serial";
        }
    }
}

// Numbers without a step give empty content, not a failure, so callers can ask for any of them.
TEST (DialogueFlowEvents, StepTableAndTyping)
{
    EXPECT_EQ (DialogueFlow::stepContent (1).title, "Can you hear your guitar?");
    EXPECT_EQ (DialogueFlow::stepContent (1).yesText, "YES");
    EXPECT_TRUE (DialogueFlow::stepContent (10).banner);
    EXPECT_TRUE (DialogueFlow::stepContent (9).compact);
    for (int s : { 0, 5, 6, 7, 11 })
        EXPECT_TRUE (DialogueFlow::stepContent (s).title.isEmpty()) << s;
    // Fits 13 letters at 0.032 s plus a closing 0.06 s: 0.416 + 0.06 = 0.476.
    EXPECT_NEAR (DialogueFlow::typingTime (DialogueFlow::stepContent (2)), 0.476, 1e-12);
}

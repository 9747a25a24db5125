// The start-up switches read from the environment at the end of construction, and their delayed steps.
#include "VantUiFixture.h"

#include "tests/common/MessageLoop.h"

#include <cstdlib>

namespace
{
using namespace vant;
using namespace vant::test;

// Sets an environment variable for one scope.
struct EnvVar
{
    const char* name;
    EnvVar (const char* n, const juce::String& value) : name (n) { ::setenv (n, value.toRawUTF8(), 1); }
    ~EnvVar() { ::unsetenv (name); }
};

// The start-up switches hand their view to a step 900 ms later (the help map's to one a second
// later), on the user interface's clock; the editor owns the steps, so none outlives it.
using Environment = EditorFixture;

// Steps the clock by ms and runs the message loop long enough for the editor's delayed steps to look
// at it again (they look every 100 ms at most).
void stepClock (ZB::UiClock::ManualClock& clock, double ms)
{
    clock.advance (ms);
    vant::test::pumpFor (250);
}

// Spins the message loop until the condition holds or the time is up.
juce::File writeSine (const juce::File& file, double seconds)
{
    juce::AudioBuffer<float> buffer (2, (int) (seconds * 48000.0));
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        buffer.setSample (0, i, 0.3f * std::sin ((float) i * 0.05f)), buffer.setSample (1, i, buffer.getSample (0, i));
    file.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), 48000.0, 2, 16, {}, 0));
    writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
    return file;
}

TEST_F (Environment, ViewSwitchOpensTheViewAfterADelay)
{
    EnvVar view ("ZB_VIEW", "amp");
    EnvVar metro ("ZB_METRO", "learn");
    ZB::UiClock::ManualClock clock;
    auto& editor = makePlugin();
    ASSERT_TRUE (editor.view->hasView ("amp"));
    stepClock (clock, 899.0);
    EXPECT_TRUE (editor.view->currentView.isEmpty()); // not before 900 ms
    clock.advance (1.0);
    EXPECT_TRUE (vant::test::pumpUntil ([&] { return editor.view->currentView == "amp"; }, 20000));
    EXPECT_FLOAT_EQ (editor.view->zoom, 1.0f);
    EXPECT_EQ (core->metronome.uiMode, "learn");
}

TEST_F (Environment, EveryViewNameOpensThroughTheDelayedStep)
{
    auto& editor = makePlugin();
    int opened = 0;
    for (const auto& [name, file] : editor.view->plateFiles)
    {
        editor.view->currentView.clear();
        editor.applyStartView (name, {});
        EXPECT_EQ (editor.view->currentView, name);
        ++opened;
    }
    EXPECT_GT (opened, 8);
    // "office" goes to the office side of the switch: the room stays as it is.
    editor.view->currentView.clear();
    editor.applyStartView ("office", {});
    EXPECT_TRUE (editor.view->currentView.isEmpty());
    // An unknown view is retried, never shown.
    editor.applyStartView ("no-such-view", {});
    EXPECT_TRUE (editor.view->currentView.isEmpty());
}

TEST_F (Environment, TapeSwitchLoadsAndSetsUpTheSong)
{
    const auto wav = writeSine (home.path().getChildFile ("start.wav"), 4.0);
    EnvVar view ("ZB_VIEW", "tape");
    EnvVar tape ("ZB_TAPE", wav.getFullPathName());
    auto& editor = makePlugin();
    auto& player = core->tape;
    ASSERT_TRUE (vant::test::pumpUntil ([&] { return player.playing.load(); }, 20000));
    const double length = player.lengthSeconds();
    EXPECT_NEAR (length, 4.0, 0.01);
    EXPECT_NEAR (player.loopA.load(), 0.22 * length, 1.0e-6);
    EXPECT_NEAR (player.loopB.load(), 0.48 * length, 1.0e-6);
    EXPECT_FLOAT_EQ (player.speed.load(), 0.8f);
    EXPECT_FLOAT_EQ (player.cap.load(), 1.0f);
    EXPECT_FLOAT_EQ (player.ramp.load(), 0.02f);
    EXPECT_TRUE (player.loop.load());
    EXPECT_NEAR (player.position.load(), 0.3 * length, 1.0e-6);
    juce::ignoreUnused (editor);
}

TEST_F (Environment, TapeSwitchWithABadFileChangesNothing)
{
    const auto bad = home.path().getChildFile ("bad.wav");
    bad.replaceWithText ("not audio");
    EnvVar view ("ZB_VIEW", "tape");
    EnvVar tape ("ZB_TAPE", bad.getFullPathName());
    makePlugin();
    auto& player = core->tape;
    vant::test::pumpUntil ([&] { return ! player.loading.load(); }, 20000);
    ASSERT_TRUE (vant::test::drainMessages()); // the load's completion
    EXPECT_FALSE (player.playing.load());
    EXPECT_FLOAT_EQ (player.speed.load(), 1.0f);
    EXPECT_FALSE (player.loop.load());
}

TEST_F (Environment, DroppedSongLoadsThroughTheTapeAndReportsAFailure)
{
    auto& editor = makePlugin();
    const auto good = writeSine (home.path().getChildFile ("good.wav"), 1.0);
    editor.view->onSongFile (good);
    ASSERT_TRUE (vant::test::pumpUntil ([&] { return core->tape.currentSong() != nullptr && ! core->tape.loading.load(); }, 20000));
    EXPECT_FALSE (editor.popup.isVisible());
    EXPECT_EQ (ZB::Tape::readSongList().size(), 1u); // the song is recorded in the song list

    const auto bad = home.path().getChildFile ("bad.mp3");
    bad.replaceWithText ("not audio at all");
    editor.view->onSongFile (bad);
    ASSERT_TRUE (vant::test::pumpUntil ([&] { return editor.popup.isVisible(); }, 20000));
    EXPECT_EQ (editor.popup.title, "That song didn't load");
    EXPECT_EQ (editor.noteShown.colour, 2);
}

TEST_F (Environment, GuideSwitchIsClamped)
{
    const std::pair<const char*, int> cases[] = { { "0", 1 }, { "x", 1 }, { "9", 4 }, { "2", 2 }, { "1", 1 }, { "-5", 1 } };
    for (auto [value, expected] : cases)
    {
        EnvVar guide ("ZB_GUIDE", value);
        EXPECT_EQ (makePlugin().guidePreview, expected) << value;
    }
    EXPECT_EQ (makePlugin().guidePreview, 0); // unset
}

TEST_F (Environment, CardSwitchOnlyWithTheViewSwitch)
{
    ZB::UiClock::ManualClock clock;
    {
        EnvVar card ("ZB_CARD", "1");
        auto& alone = makePlugin();
        stepClock (clock, 1100.0);
        EXPECT_FALSE (alone.updateCard.isVisible());
    }
    EnvVar view ("ZB_VIEW", "amp");
    EnvVar card ("ZB_CARD", "1");
    auto& editor = makePlugin();
    clock.advance (900.0);
    EXPECT_TRUE (vant::test::pumpUntil ([&] { return editor.updateCard.isVisible(); }, 20000));
    EXPECT_TRUE (editor.updateCard.isReady());
    EXPECT_TRUE (editor.updateCard.titleText().contains ("0.5.1"));
}

TEST_F (Environment, HelpMapSwitchOpensItAfterASecond)
{
    EnvVar help ("ZB_HELPMAP", "1");
    ZB::UiClock::ManualClock clock;
    auto& editor = makePlugin();
    stepClock (clock, 999.0);
    EXPECT_FALSE (editor.isHelpMapShown());
    // Then a step of 10 ms after the office would have opened.
    clock.advance (1.0);
    EXPECT_TRUE (vant::test::pumpUntil ([&] {
        clock.advance (1.0);
        return editor.isHelpMapShown();
    }, 20000));
}

TEST_F (Environment, DelayedStepsDoNothingOnceTheEditorIsGone)
{
    const auto wav = writeSine (home.path().getChildFile ("start.wav"), 2.0);
    EnvVar view ("ZB_VIEW", "amp");
    EnvVar metro ("ZB_METRO", "learn");
    EnvVar tape ("ZB_TAPE", wav.getFullPathName());
    EnvVar help ("ZB_HELPMAP", "office");
    const auto modeBefore = core->metronome.uiMode;
    ASSERT_NE (modeBefore, "learn");
    makePlugin();
    ui.reset(); // before the message loop has run any of its steps or the song's completion

    // A step of our own, due after the editor's 900 ms and 1000 ms steps: once it has run, theirs
    // would have too.
    bool after = false;
    juce::Timer::callAfterDelay (1200, [&after] { after = true; });
    auto& player = core->tape;
    ASSERT_TRUE (vant::test::pumpUntil ([&] { return after && ! player.loading.load(); }, 20000));
    runLoop (50); // the help map's own 10 ms step after its 1000 ms one

    // The view step would have set the metronome's mode, the song's completion its section and speed.
    EXPECT_EQ (core->metronome.uiMode, modeBefore);
    ASSERT_NE (player.currentSong(), nullptr); // the song itself loaded: the core does that, not the editor
    EXPECT_FLOAT_EQ (player.speed.load(), 1.0f);
    EXPECT_FALSE (player.loop.load());
    EXPECT_FALSE (player.playing.load());
    EXPECT_EQ (player.loopA.load(), 0.0);
}
} // namespace

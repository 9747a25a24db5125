// The status note, the message cards with their action ids, the cabinet check and the commands.
#include "VantUiFixture.h"

#include "engine/SoundFileReader.h"
#include "engine/Version.h"

namespace
{
using namespace vant;
using namespace vant::test;

using Notices = EditorFixture;

TEST (StatusHeadline, CutAtTheFirstDashThenAtTheFirstSentenceEnd)
{
    const std::pair<const char*, const char*> cases[] = {
        { "No input - check the cable. Then retry", "No input" },
        { "Sound missing. Reinstall - now", "Sound missing" },
        { "Two. Sentences. Here", "Two" },
        { "Plain words", "Plain words" },
        { "Still loading the last one.", "Still loading the last one." }, // a final "." without a space stays
        { "a - b - c", "a" },
        { "", "" },
    };
    for (auto [message, headline] : cases)
        EXPECT_EQ (VantUi::statusHeadline (message), juce::String (headline)) << message;
}

TEST_F (Notices, StatusNoteAndTheNotesThatOverrideIt)
{
    auto& editor = makePlugin();
    editor.setStatus ("Input too hot - turn the gain down. It clips");
    EXPECT_EQ (editor.noteShown.colour, 2);
    EXPECT_EQ (editor.noteShown.headline, "Input too hot");
    EXPECT_EQ (editor.noteShown.body, "Input too hot - turn the gain down. It clips");
    EXPECT_EQ (editor.noteShown.secondAction, "ok");
    EXPECT_TRUE (editor.noteShown.firstAction.isEmpty());

    // An empty status clears the note and leaves a note view.
    editor.view->currentView = "note_pink";
    editor.setStatus ({});
    EXPECT_TRUE (editor.noteShown.headline.isEmpty() && editor.noteShown.body.isEmpty());
    EXPECT_TRUE (editor.view->currentView.isEmpty());

    // With the cabinet missing every status shows the cabinet note.
    editor.cabinetProblem = true;
    editor.setStatus ("Something else");
    EXPECT_EQ (editor.noteShown.headline, "the sound is wrong");
    editor.setStatus ({});
    EXPECT_EQ (editor.noteShown.headline, "the sound is wrong");
}

TEST_F (Notices, UpdatedSwitchShowsTheBlueNoteThatSurvivesTheEmptyStatus)
{
    auto& editor = makeStandalone ("--updated");
    EXPECT_EQ (editor.noteShown.colour, 1);
    EXPECT_EQ (editor.noteShown.headline, "updated");
    EXPECT_EQ (editor.noteShown.body, juce::String ("You are on Vantoro ") + versionText() + " now. Everything is where you left it.");
    EXPECT_EQ (editor.noteShown.secondAction, "ok");
    ASSERT_TRUE (editor.popup.isVisible());
    EXPECT_EQ (editor.popup.title, juce::String ("Updated to ") + versionText());
    EXPECT_EQ (editor.popup.kind, NoticePopup::done);

    // The standalone status line sends an empty status every 100 ms: the note stays.
    for (int i = 0; i < 5; ++i)
        editor.setStatus ({});
    EXPECT_EQ (editor.noteShown.headline, "updated");
    // A real message replaces it, and from then on an empty status clears as usual.
    editor.setStatus ("No audio device");
    editor.setStatus ({});
    EXPECT_TRUE (editor.noteShown.headline.isEmpty());

    // What's new keeps the card; Start playing closes it.
    editor.handlePopupAction (44);
    EXPECT_TRUE (editor.popup.isVisible());
    editor.handlePopupAction (6);
    EXPECT_FALSE (editor.popup.isVisible());
}

TEST_F (Notices, UpdatedSwitchIgnoredWhileANewerVersionIsKnown)
{
    core->latestUpdate.version = "9.9.9";
    auto& editor = makeStandalone ("--updated");
    EXPECT_NE (editor.noteShown.headline, "updated");
    EXPECT_FALSE (editor.popup.isVisible());
}

TEST_F (Notices, CabinetCheckReportsOncePerEditor)
{
    auto& editor = makePlugin();
    auto& engine = core->engine;
    ASSERT_TRUE (engine.soundsLoaded.load());
    editor.checkCabinet();
    EXPECT_TRUE (editor.cabinetChecked);
    EXPECT_FALSE (editor.cabinetProblem);

    // A sound load that leaves a cabinet convolution empty: reported after 2000 processed blocks.
    ++engine.soundsGeneration;
    engine.convolutionHasResponse[(size_t) IrTarget::twinCabinetLeft] = false;
    engine.modelChainCalls = 2000;
    editor.checkCabinet();
    EXPECT_FALSE (editor.cabinetProblem);
    engine.modelChainCalls = 2001;
    editor.checkCabinet();
    EXPECT_TRUE (editor.cabinetProblem);
    EXPECT_EQ (editor.noteShown.headline, "the sound is wrong");
    ASSERT_TRUE (editor.popup.isVisible());
    EXPECT_EQ (editor.popup.title, "The sound isn't right");
    ASSERT_EQ (editor.popup.buttons.size(), 2u);
    EXPECT_EQ (editor.popup.buttons[0].actionId, 2u);
    editor.handlePopupAction (2); // contact support: the card stays
    EXPECT_TRUE (editor.popup.isVisible());
    editor.handlePopupAction (6);

    // A new sound load that brings the cabinet clears the problem on the next check.
    engine.convolutionHasResponse[(size_t) IrTarget::twinCabinetLeft] = true;
    ++engine.soundsGeneration;
    editor.checkCabinet();
    EXPECT_FALSE (editor.cabinetProblem);
    EXPECT_TRUE (editor.cabinetChecked);

    // A later load without it shows the note again but not the card: once per editor.
    engine.convolutionHasResponse[(size_t) IrTarget::twinCabinetLeft] = false;
    ++engine.soundsGeneration;
    editor.checkCabinet();
    EXPECT_TRUE (editor.cabinetProblem);
    EXPECT_FALSE (editor.popup.isVisible());
    engine.convolutionHasResponse[(size_t) IrTarget::twinCabinetLeft] = true;
}

TEST_F (Notices, CabinetCardSkippedWhileAnotherCardIsUp)
{
    auto& editor = makePlugin();
    auto& engine = core->engine;
    editor.confirmDeleteTake (3);
    ++engine.soundsGeneration;
    engine.convolutionHasResponse[(size_t) IrTarget::twinCabinetRight] = false;
    engine.modelChainCalls = 5000;
    editor.checkCabinet();
    EXPECT_TRUE (editor.cabinetProblem);
    EXPECT_EQ (editor.popup.title, "Delete take 3?");
    EXPECT_FALSE (editor.cabinetPopupShown);
    engine.convolutionHasResponse[(size_t) IrTarget::twinCabinetRight] = true;
}

TEST_F (Notices, SongLoadProblems)
{
    auto& editor = makePlugin();
    editor.songLoadFinished ("Still loading the last one.");
    EXPECT_EQ (editor.noteShown.headline, "Still loading the last one.");
    EXPECT_FALSE (editor.popup.isVisible());

    editor.songLoadFinished ("Could not read song.mp3");
    ASSERT_TRUE (editor.popup.isVisible());
    EXPECT_EQ (editor.popup.title, "That song didn't load");
    EXPECT_EQ (editor.popup.message, "Vantoro couldn't open that file.\nTry an MP3, WAV, AIFF, FLAC, OGG, Opus, M4A or WMA file.");
    for (const char* extension : vant::songFileExtensions) // the advice names every format that loads
        EXPECT_TRUE (editor.popup.message.containsIgnoreCase (juce::String (extension).substring (1))) << extension;
    EXPECT_EQ (editor.popup.kind, NoticePopup::problem);

    // A card already up is not replaced.
    editor.showSongLoadProblem ("That file is empty or longer than an hour.");
    EXPECT_EQ (editor.popup.title, "That song didn't load");
    EXPECT_EQ (editor.noteShown.body, "That file is empty or longer than an hour.");
    editor.handlePopupAction (6);
    editor.showSongLoadProblem ("That file is empty or longer than an hour.");
    EXPECT_EQ (editor.popup.message, "That file is empty or longer than an hour.");
}

TEST_F (Notices, ConfirmationCardsAndTheirActions)
{
    auto& editor = makePlugin();
    editor.confirmDeleteTake (7);
    EXPECT_EQ (editor.popup.title, "Delete take 7?");
    EXPECT_EQ (editor.popup.message, "It goes to the Trash, so you can still get it back.");
    ASSERT_EQ (editor.popup.buttons.size(), 2u);
    EXPECT_EQ (editor.popup.buttons[1].actionId, 40u);
    EXPECT_TRUE (editor.popup.buttons[1].primary);
    EXPECT_EQ (editor.pendingDeleteTake, 7);
    editor.popup.keyPressed (key (juce::KeyPress::escapeKey)); // Keep it
    EXPECT_FALSE (editor.popup.isVisible());

    editor.confirmRemoveFromList (1, "Song A");
    EXPECT_EQ (editor.popup.title, "Remove from the list?");
    EXPECT_EQ (editor.popup.message, "Song A\r\nThe file stays on your disk.");
    editor.confirmRemoveFromList (3, {});
    EXPECT_EQ (editor.popup.title, "Remove 3 from the list?");
    EXPECT_EQ (editor.popup.message, "The files stay on your disk.");
    editor.popup.keyPressed (key (juce::KeyPress::returnKey)); // Remove (43)
    EXPECT_FALSE (editor.popup.isVisible());

    int audioSetups = 0;
    editor.onAudioSetup = [&] { ++audioSetups; };
    editor.popup.show (NoticePopup::problem, "Audio problem", "x", { { "OK", 6, false }, { "Audio settings", 45, true } });
    editor.handlePopupAction (45);
    EXPECT_EQ (audioSetups, 1);
    EXPECT_FALSE (editor.popup.isVisible());
}

TEST_F (Notices, AudioSettingsInThePluginAndTheStandalone)
{
    auto& plugin = makePlugin();
    plugin.openAudioSetup();
    EXPECT_EQ (plugin.noteShown.headline, "Audio is handled by your DAW");
    ASSERT_TRUE (plugin.popup.isVisible());
    EXPECT_EQ (plugin.popup.title, "Audio settings are in your DAW");

    auto& standalone = makeStandalone();
    int calls = 0;
    standalone.onAudioSetup = [&] { ++calls; };
    standalone.openAudioSetup();
    EXPECT_EQ (calls, 1);
    EXPECT_FALSE (standalone.popup.isVisible());
}

TEST_F (Notices, PowerSwitch)
{
    auto& editor = makeStandalone();
    // First run: the standalone program starts dark with the power off.
    EXPECT_TRUE (editor.firstLightPending);
    EXPECT_TRUE (params().powerOff);
    EXPECT_FALSE (editor.view->powered);
    EXPECT_FLOAT_EQ (editor.view->lightLevel, 0.0f);

    // While no interface is confirmed the room stays dark and the audio set-up opens.
    bool blocked = true;
    int setups = 0;
    editor.isAudioBlocked = [&] { return blocked; };
    editor.onAudioSetup = [&] { ++setups; };
    editor.setPower (true);
    EXPECT_TRUE (params().powerOff);
    EXPECT_EQ (setups, 1);

    blocked = false;
    editor.setPower (true);
    EXPECT_FALSE (params().powerOff);
    EXPECT_FALSE (editor.firstLightPending);
    EXPECT_TRUE (editor.firstLightFile.existsAsFile());

    // Off: every lamp slot goes dark, the hold is released and the click stops.
    editor.view->pedalLights.fill (0.7f);
    params().delayHold = true;
    core->metronome.running = true;
    core->metronome.pulseCount = 12;
    editor.setPower (false);
    EXPECT_TRUE (params().powerOff);
    for (float lamp : editor.view->pedalLights)
        EXPECT_EQ (lamp, 0.0f);
    EXPECT_FALSE (params().delayHold);
    EXPECT_FALSE (core->metronome.running);
    EXPECT_EQ (core->metronome.pulseCount.load(), 0);

    // With the marker present the next start is lit; the plug-in never starts dark.
    auto& next = makeStandalone();
    EXPECT_FALSE (next.firstLightPending);
    next.firstLightFile.deleteFile();
    auto& plugin = makePlugin();
    EXPECT_FALSE (plugin.firstLightPending);
}

TEST_F (Notices, MonoButtonAndItsMarker)
{
    auto& editor = makeStandalone();
    editor.view->onMono();
    EXPECT_TRUE (params().mono);
    EXPECT_TRUE (editor.monoSoundFile.existsAsFile());
    EXPECT_TRUE (editor.view->monoShown);
    auto& again = makeStandalone(); // the marker starts the next run in mono
    EXPECT_TRUE (params().mono);
    again.view->onMono();
    EXPECT_FALSE (params().mono);
    EXPECT_FALSE (again.monoSoundFile.existsAsFile());

    // On a one-channel output only the notice comes; nothing changes.
    core->monoOutput = true;
    again.view->onMono();
    EXPECT_FALSE (params().mono);
    EXPECT_EQ (again.popup.title, "This track is mono");

    // The plug-in touches no file.
    core->monoOutput = false;
    auto& plugin = makePlugin();
    plugin.view->onMono();
    EXPECT_TRUE (params().mono);
    EXPECT_FALSE (plugin.monoSoundFile.existsAsFile());
}

TEST_F (Notices, ChosenSongGoesTheDroppedFileWayOnlyWhenItIsAFile)
{
    auto& editor = makePlugin();
    std::vector<juce::File> loads;
    editor.view->onSongFile = [&] (const juce::File& f) { loads.push_back (f); };
    const auto song = home.path().getChildFile ("song.wav");
    song.replaceWithText ("x");
    editor.songChosen ({});
    editor.songChosen (home.path());
    editor.songChosen (home.path().getChildFile ("gone.wav"));
    EXPECT_TRUE (loads.empty());
    editor.songChosen (song);
    EXPECT_EQ (loads, std::vector<juce::File> { song });
}

TEST_F (Notices, EqCharacterChoice)
{
    auto& editor = makePlugin();
    editor.applyEqCharacterChoice (2);
    EXPECT_TRUE (params().eqWarm);
    editor.applyEqCharacterChoice (0); // dismissed
    EXPECT_TRUE (params().eqWarm);
    editor.applyEqCharacterChoice (1);
    EXPECT_FALSE (params().eqWarm);
}
} // namespace

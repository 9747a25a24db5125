// The handlers the editor installs on the room, the cards, the popup, the core and the take recorder,
// and the ones it gives the office, the help map and the dialogue card: each source's callback fired
// does what its row says. Late completions after the editor is gone do nothing.
#include "VantUiFixture.h"
#include "tests/common/MessageLoop.h"

namespace
{
using namespace vant::test;
using Callbacks = EditorFixture;

juce::File writeSine (const juce::File& file, double seconds)
{
    juce::AudioBuffer<float> buffer (2, (int) (seconds * 48000.0));
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        buffer.setSample (0, i, 0.3f * std::sin ((float) i * 0.05f)), buffer.setSample (1, i, buffer.getSample (0, i));
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), 48000.0, 2, 16, {}, 0));
    writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
    return file;
}
} // namespace

TEST_F (Callbacks, RoomViewRows)
{
    auto& editor = makeStandalone();
    auto& room = *editor.view;
    editor.firstLightPending = false;

    // POWER: the power switch.
    room.onPower (false);
    EXPECT_TRUE (params().powerOff.load());
    room.onPower (true);
    EXPECT_FALSE (params().powerOff.load());
    room.powered = true; // as the strip's switch leaves it

    // AUDIO and the meter's "audio" spot: the owner's audio set-up in the standalone program.
    int setups = 0;
    editor.onAudioSetup = [&] { ++setups; };
    room.onAudio();
    EXPECT_EQ (setups, 1);

    // The meter's "reset" spot: the default tone, controls following.
    auto* drive = editor.sliderForField (vant::ToneField::dist);
    params().dist = 0.9f;
    drive->setValue (0.123456, juce::dontSendNotification);
    room.onReset();
    EXPECT_NE (params().dist.load(), 0.9f);
    EXPECT_NE (drive->getValue(), 0.123456); // the controls were synchronised

    // The help button toggles the help map; any other press closes it.
    room.onHelp();
    EXPECT_TRUE (editor.isHelpMapShown());
    room.onHelp();
    EXPECT_FALSE (editor.isHelpMapShown());
    room.onHelp();
    room.onAnyMouseDown (mouseOn (room, { 10.0f, 10.0f }));
    EXPECT_FALSE (editor.isHelpMapShown());

    // Keys go to the editor first; F1 restarts the onboarding.
    room.currentView = "tape";
    EXPECT_TRUE (room.onKey (key (juce::KeyPress::F1Key)));
    EXPECT_TRUE (room.currentView.isEmpty());
    EXPECT_FALSE (room.onKey (key ('x')));
    room.currentView = "tape";
    room.onHelpKey();
    EXPECT_TRUE (room.currentView.isEmpty());

    // The delay hold: on first, then the hold; its end leaves the delay on.
    editor.delayToggle.setToggleState (false, juce::sendNotificationSync);
    params().delayOn = false;
    room.onDelayHold (true);
    EXPECT_TRUE (editor.delayToggle.getToggleState());
    EXPECT_TRUE (params().delayOn.load());
    EXPECT_TRUE (params().delayHold.load());
    room.onDelayHold (false);
    EXPECT_FALSE (params().delayHold.load());
    EXPECT_TRUE (params().delayOn.load());

    // The take panel's delete and the recent list's remove ask first.
    room.onDeleteTake (3);
    EXPECT_EQ (editor.popup.title, "Delete take 3?");
    EXPECT_EQ (editor.pendingDeleteTake, 3);
    editor.handlePopupAction (40); // "Delete": the deck deletes take 3 (here it has none and says so)
    EXPECT_FALSE (editor.popup.isVisible());
    EXPECT_EQ (room.deck.takeMessage, "take 3 was not deleted - a newer take replaced it");
    room.onRemoveRecent (2, "a.wav");
    EXPECT_EQ (editor.popup.title, "Remove 2 from the list?");
    editor.popup.onAction (6);
    EXPECT_FALSE (editor.popup.isVisible());

    // Tones from the paper: save returns its result, load resyncs, delete reports whether it went.
    EXPECT_TRUE (room.onSaveTone ("Crunch"));
    const auto tone = vant::ToneState::presetFolder().getChildFile ("Crunch.xml");
    ASSERT_TRUE (tone.existsAsFile());
    params().dist = 0.05f;
    drive->setValue (0.123456, juce::dontSendNotification);
    room.onLoadTone (tone);
    EXPECT_NE (params().dist.load(), 0.05f);
    EXPECT_NE (drive->getValue(), 0.123456);
    room.onLoadTone (home.path().getChildFile ("missing.xml")); // leaves the tone as it was
    EXPECT_NE (params().dist.load(), 0.05f);
    EXPECT_TRUE (room.onDeleteFile (tone));
    EXPECT_FALSE (tone.exists());
    const auto stuck = vant::ToneState::presetFolder().getChildFile ("Stuck.xml");
    stuck.createDirectory();
    stuck.getChildFile ("inside").create(); // a non-empty folder cannot go: the paper is told
    EXPECT_FALSE (room.onDeleteFile (stuck));

    // The note's actions drive the update flow (here: nothing known, nothing to do).
    std::vector<juce::String> opened;
    editor.openPage = [&] (const juce::String& url) { opened.push_back (url); return true; };
    room.onNoteAction (false);
    EXPECT_EQ (editor.updateState, 0);
    room.onNoteAction (true); // no record: the site's download page
    ASSERT_EQ (opened.size(), 1u);
    EXPECT_TRUE (opened[0].endsWith ("/download"));

    // MONO/STEREO: the mono toggle.
    room.onMono();
    EXPECT_TRUE (params().mono.load());
    EXPECT_TRUE (room.monoShown);
    room.onMono();
    EXPECT_FALSE (params().mono.load());
}

TEST_F (Callbacks, MonoMarkerBelongsToTheStandaloneProgramAlone)
{
    // A plug-in in a host that is itself a JUCE application sees isStandaloneApp true: still no file.
    ui = std::make_unique<VantUi> (*core, true, environment (true));
    ui->view->onMono();
    EXPECT_TRUE (params().mono.load());
    EXPECT_FALSE (ui->monoSoundFile.exists());
    ui->monoSoundFile.create();
    params().mono = false;
    ui = std::make_unique<VantUi> (*core, true, environment (true));
    EXPECT_FALSE (params().mono.load()); // nor does it read the marker
}

TEST_F (Callbacks, CardPopupCoreAndRecorderRows)
{
    auto& editor = makeStandalone();

    // Support card: made when first opened (its text fields poll the desktop's mouse), its close
    // hides it, opening it again resets the form and keeps what was typed.
    EXPECT_EQ (editor.supportCard, nullptr);
    editor.office->onSupport();
    ASSERT_NE (editor.supportCard, nullptr);
    auto& support = *editor.supportCard;
    EXPECT_TRUE (support.isVisible());
    EXPECT_EQ (support.getBounds(), editor.getLocalBounds());
    support.statusText = "Sent";
    support.ticket = 12;
    support.subjectField.setText ("No sound");
    support.onClose();
    EXPECT_FALSE (support.isVisible());
    editor.office->onSupport();
    EXPECT_EQ (editor.supportCard.get(), &support);
    EXPECT_TRUE (support.isVisible());
    EXPECT_TRUE (support.statusText.isEmpty());
    EXPECT_EQ (support.ticket, 0);
    EXPECT_EQ (support.subjectField.getText(), "No sound");
    support.onClose();

    // Update card: the three buttons (where the system starts installers).
    editor.installerHooks.startsInstallers = true;
    editor.updateInfo.version = "0.7.0";
    editor.updateInfo.sha256 = juce::String::repeatedString ("0", 64);
    editor.updateCard.showReady (editor.updateInfo);
    editor.updateCard.onInstallNextTime();
    EXPECT_EQ (editor.updateState, 4);
    EXPECT_FALSE (editor.updateCard.isVisible());
    editor.updateCard.showReady (editor.updateInfo);
    editor.updateCard.onInstallNow();
    EXPECT_TRUE (editor.updateRunning);
    EXPECT_TRUE (editor.installPending);
    editor.updateCard.onNotYet();
    EXPECT_FALSE (editor.installPending);
    EXPECT_FALSE (editor.updateCard.isVisible());
    ASSERT_TRUE (vant::test::pumpUntil ([&] { return ! editor.updateRunning; }, 20000));
    EXPECT_EQ (editor.updateState, 4); // the dropped check changed nothing

    // The message card's buttons reach the editor's action handler.
    editor.showMonoTrackNotice();
    editor.popup.onAction (6);
    EXPECT_FALSE (editor.popup.isVisible());

    // The core's update listener: the note refreshes, then the card is announced.
    auto& fresh = makePlugin();
    UpdateCheck::Info info;
    info.version = "0.8.0";
    core->latestUpdate = info;
    core->onUpdateInfo (info);
    EXPECT_EQ (fresh.view->note.headline, "0.8.0 is out");
    EXPECT_EQ (fresh.view->note.firstAction, "get it");
    EXPECT_EQ (fresh.popup.title, "Update available");

    // The take recorder's finished take: listed in the room's recent list.
    ASSERT_TRUE (core->recorder.onTakeChanged != nullptr);
    core->recorder.onTakeChanged(); // no take yet: nothing
    EXPECT_TRUE (ZB::Tape::readSongList().empty());
    auto take = std::make_unique<ZB::TapeRecorder::Take>();
    take->number = 1;
    take->length = 2.5;
    take->saved = true;
    take->guitarFile = home.path().getChildFile ("Take 1.wav");
    take->time = juce::Time::currentTimeMillis();
    core->recorder.lastTake = std::move (take);
    core->recorder.onTakeChanged();
    const auto list = ZB::Tape::readSongList();
    ASSERT_EQ (list.size(), 1u);
    EXPECT_TRUE (list[0].take);
    EXPECT_TRUE (list[0].name.startsWith ("Take 1 - "));
}

TEST_F (Callbacks, OfficeHelpMapAndDialogueCardRows)
{
    auto& editor = makeStandalone();
    editor.firstLightPending = false;
    editor.view->powered = true;
    auto& office = *editor.office;

    // Back shows the room.
    editor.setOfficeShown (true);
    ASSERT_TRUE (editor.officeShown);
    office.onBack();
    EXPECT_FALSE (editor.officeShown);

    // The office note's actions are the room's.
    std::vector<juce::String> opened;
    editor.openPage = [&] (const juce::String& url) { opened.push_back (url); return true; };
    office.onNoteAction (true);
    EXPECT_EQ (opened.size(), 1u);
    office.onNoteAction (false);
    EXPECT_EQ (editor.updateState, 0);

    // F1 without modifiers restarts the onboarding; with Shift nothing happens.
    editor.view->currentView = "tape";
    office.onKey (key (juce::KeyPress::F1Key, juce::ModifierKeys::shiftModifier));
    EXPECT_EQ (editor.view->currentView, "tape");
    office.onKey (key (juce::KeyPress::F1Key));
    EXPECT_TRUE (editor.view->currentView.isEmpty());

    // The help button and the click-away are the room's handlers; the map's Escape closes it.
    office.onHelpButton();
    EXPECT_TRUE (editor.isHelpMapShown());
    office.onClickAway();
    EXPECT_FALSE (editor.isHelpMapShown());
    office.onHelpButton();
    editor.helpMap.onClose();
    EXPECT_FALSE (editor.isHelpMapShown());

    // The update note lies in the office too, footnote and all.
    core->latestUpdate.version = "0.7.0";
    editor.updateStatus = "Paused. Choose try again to continue the download.";
    editor.updateState = 5;
    editor.refreshUpdateStatus();
    EXPECT_EQ (office.note.colour, 0);
    EXPECT_EQ (office.note.headline, "Update paused");
    EXPECT_EQ (office.note.body, editor.updateStatus);
    EXPECT_EQ (office.note.firstAction, "try again");
    EXPECT_EQ (office.note.secondAction, "later");
    EXPECT_EQ (office.note.footnote, editor.updateStatus);

    // The hint sits beside the help button of the place shown.
    office.helpButtonBounds = { 900.0f, 20.0f, 31.0f, 31.0f };
    EXPECT_EQ (editor.helpMap.hintAnchor(), editor.view->helpButtonArea);
    editor.officeShown = true;
    EXPECT_EQ (editor.helpMap.hintAnchor(), office.helpButtonBounds);
    editor.officeShown = false;

    // Dialogue card: F1 restarts, Escape ends.
    auto& card = editor.guide.dialogueCard;
    editor.view->currentView = "tape";
    card.onRestart();
    EXPECT_TRUE (editor.view->currentView.isEmpty());
    EXPECT_NE (editor.dialogue.step, 0);
    card.onClose();
    EXPECT_EQ (editor.dialogue.step, 0);
}

TEST_F (Callbacks, LateSongLoadAndTakeAfterTheEditorIsGone)
{
    auto& editor = makePlugin();
    const auto song = writeSine (home.path().getChildFile ("late.wav"), 2.0);
    editor.view->onSongFile (song);
    ASSERT_TRUE (core->tape.loading.load());
    ui.reset(); // gone while the song decodes
    ASSERT_TRUE (vant::test::pumpUntil ([&] { return ! core->tape.loading.load(); }, 20000));
    ASSERT_TRUE (vant::test::drainMessages()); // the load's completion, posted before it ended
    EXPECT_NE (core->tape.currentSong(), nullptr);
    EXPECT_TRUE (ZB::Tape::readSongList().empty()); // the editor's completion (which lists it) never ran

    // The recorder outlives the room: its callback finds no room and lists nothing.
    auto take = std::make_unique<ZB::TapeRecorder::Take>();
    take->number = 1;
    take->length = 1.0;
    take->saved = true;
    take->guitarFile = home.path().getChildFile ("Take 1.wav");
    core->recorder.lastTake = std::move (take);
    ASSERT_TRUE (core->recorder.onTakeChanged != nullptr);
    core->recorder.onTakeChanged();
    ASSERT_TRUE (vant::test::drainMessages());
    EXPECT_TRUE (ZB::Tape::readSongList().empty());
}

TEST_F (Callbacks, FireIsAHiddenChildThatRunsNoTimer)
{
    auto& editor = makeStandalone();
    EXPECT_EQ (editor.fire.getParentComponent(), &editor);
    EXPECT_FALSE (editor.fire.isVisible());
    editor.fire.updateAnimationTimer();
    EXPECT_FALSE (editor.fire.isAnimating());
}

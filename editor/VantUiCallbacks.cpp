// The callbacks of the room, the office, the cards, the dialogue card, the help map, the core and the
// take recorder that lead to the editor's own commands. Each handler forwards to one operation.
#include "editor/VantUi.h"

#include "core/ToneState.h"

void VantUi::installCallbacks()
{
    auto& room = *view;
    room.onKey = [this] (const juce::KeyPress& key) { return keyPressed (key); };
    room.onHelpKey = [this] { restartGuide(); };
    room.onPower = [this] (bool on) { setPower (on); };
    room.onRepaintDecision = [this] { guide.dialogueCard.roomTick(); };
    room.onAudio = [this] { openAudioSetup(); };
    room.onReset = [this] { resetToDefaults(); };
    room.onEqMenu = [this] { showEqCharacterMenu(); };
    room.onBrowseSong = [this] { chooseSong(); };
    room.onDeleteTake = [this] (int take) { confirmDeleteTake (take); };
    room.onRemoveRecent = [this] (int count, const juce::String& name) { confirmRemoveFromList (count, name); };
    room.onSaveTone = [this] (const juce::String& name) { return saveToneAs (name); };
    room.onLoadTone = [this] (const juce::File& file) {
        vant::ToneState::loadPreset (engine->params, *metronome, file);
        syncControlsFromEngine();
    };
    room.onDeleteFile = [this] (const juce::File& file) { return deleteToneFile (file); };
    room.onSongFile = [this] (const juce::File& file) {
        juce::WeakReference<VantUi> weak (this);
        core->tape.loadSong (file.getFullPathName(), [weak] (const juce::String& error) {
            if (auto* ui = weak.get())
                ui->songLoadFinished (error);
        });
    };
    room.onOffice = [this] { setOfficeShown (true); };
    room.onHelp = [this] { toggleHelpMap(); };
    room.onAnyMouseDown = [this] (const juce::MouseEvent&) { clickAway(); };
    room.onNoteAction = [this] (bool first) { noteAction (first); };
    updateCard.onInstallNow = [this] { verifyThenInstall(); };
    updateCard.onInstallNextTime = [this] { scheduleInstallOnNextStart(); };
    updateCard.onNotYet = [this] {
        installPending = false; // an installer check still running then installs nothing
        updateCard.setVisible (false);
    };
    room.onMono = [this] { toggleMono(); };
    // The recorder outlives the editor: its callback finds the room through a weak reference.
    juce::WeakReference<VantView> weakRoom (view.get());
    core->recorder.onTakeChanged = [weakRoom] {
        if (auto* r = weakRoom.get())
        {
            r->listFinishedTake();
            r->repaint();
        }
    };
    room.onDelayHold = [this] (bool held) {
        if (held)
        {
            delayToggle.setToggleState (true, juce::sendNotificationSync);
            engine->params.delayOn = true;
        }
        engine->params.delayHold = held;
    };
}

void VantUi::toggleMono()
{
    if (core->monoOutput.load())
    {
        showMonoTrackNotice();
        return;
    }
    auto& params = engine->params;
    const bool mono = ! params.mono;
    params.mono = mono;
    // The standalone program remembers the choice as a marker file; a failure to write it is silent.
    if (isStandaloneProgram() && monoSoundFile != juce::File())
    {
        if (mono)
        {
            monoSoundFile.getParentDirectory().createDirectory();
            monoSoundFile.create();
        }
        else
        {
            monoSoundFile.deleteFile();
        }
    }
    if (view != nullptr && view->monoShown != mono)
    {
        view->monoShown = mono;
        view->repaint();
    }
}

void VantUi::noteAction (bool first)
{
    if (first)
        startUpdateDownload();
    else
        pauseOrCancelUpdate();
}

void VantUi::toggleHelpMap()
{
    if (isHelpMapShown())
        hideHelpMap();
    else
        showHelpMap();
}

void VantUi::clickAway()
{
    if (isHelpMapShown())
        hideHelpMap();
}

// The office's, the dialogue card's and the help map's handlers, and the room's press that moves the
// dialogue on.
void VantUi::installOverlayCallbacks()
{
    view->onRoomClick = [this] (juce::Point<float> p) { guideDriver().roomPress (p, guideSituation()); };

    office->onKey = [this] (const juce::KeyPress& key) {
        const auto m = key.getModifiers();
        if (m.isShiftDown() || m.isCtrlDown() || m.isAltDown())
            return;
        if (key.getKeyCode() == juce::KeyPress::F1Key)
            restartGuide();
        else if (key.getKeyCode() == juce::KeyPress::escapeKey && dialogue.step != 0)
            endDialogue();
    };
    office->onHelpButton = view->onHelp;
    office->onClickAway = [this] {
        if (isHelpMapShown())
            hideHelpMap();
    };
    office->onNoteAction = view->onNoteAction;

    auto& card = guide.dialogueCard;
    card.onAnswer = [this] (int choice) {
        guideDriver().answer (choice, guideSituation(), ZB::UiClock::nowHiResMs());
    };
    card.onClose = [this] { endDialogue(); };
    card.onRestart = [this] { restartGuide(); };

    helpMap.onClose = [this] { hideHelpMap(); };
    helpMap.hintAnchor = [this] {
        if (officeShown && office != nullptr)
            return office->helpButtonBounds;
        return view != nullptr ? view->helpButtonArea : juce::Rectangle<float>();
    };
}

void VantUi::openSupportCard()
{
    if (supportCard == nullptr)
    {
        supportCard = std::make_unique<SupportCard>();
        supportCard->onClose = [this] { supportCard->setVisible (false); };
        addChildComponent (*supportCard);
        supportCard->setBounds (getLocalBounds());
    }
    auto& card = *supportCard;
    card.statusText = {};
    card.ticket = 0;
    // A ticket still on its way keeps the card busy: a second send would wait for the first's thread.
    card.setVisible (true);
    card.resized();
    card.subjectField.grabKeyboardFocus();
    card.repaint();
    card.toFront (true);
}

bool VantUi::deleteToneFile (const juce::File& file)
{
    return file.deleteFile() && ! file.exists();
}

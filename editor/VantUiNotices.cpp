// The editor's status note and message cards, the cabinet check, and the commands the room hands
// over: power, audio settings, choosing a song, the EQ character menu and the confirmed deletions.
#include "editor/VantUi.h"

#include "editor/EditorSizing.h"
#include "engine/Version.h"
#include "online/SiteSettings.h"
#include "platform/Launch.h"
#include "platform/Trash.h"

namespace
{
using B = NoticePopup::Button;

bool hasResponse (const vant::VantEngine& engine, vant::IrTarget target)
{
    return engine.convolutionHasResponse[(size_t) target].load();
}
} // namespace

// Cuts first at " - ", then at ". ", and returns a text with neither whole. "Audio is handled by
// your DAW - buffer size and..." gives "Audio is handled by your DAW". The space in ". " keeps a
// number such as 1.5 in one piece.
juce::String VantUi::statusHeadline (const juce::String& message)
{
    auto headline = message.contains (" - ") ? message.upToFirstOccurrenceOf (" - ", false, false) : message;
    if (headline.contains (". "))
        headline = headline.upToFirstOccurrenceOf (". ", false, false);
    return headline;
}

void VantUi::showRoomNote (int colour, const juce::String& headline, const juce::String& body,
                           const juce::String& firstAction, const juce::String& secondAction, bool held)
{
    // The note is recorded even when there is no view to draw it.
    noteShown = { colour, headline, body, firstAction, secondAction, held };
    // Each note shown here lowers the flag, so code that wants the "--updated" note to survive
    // empty statuses has to raise it after this call.
    updatedNoteShown = false;
    if (view != nullptr)
    {
        view->showNote (colour, headline, body, firstAction, secondAction, held);
        view->note.footnote = {}; // only the update note carries one, and it sets it after this
    }
}

void VantUi::clearRoomNote()
{
    // A cleared note: blue, every text empty, not held.
    showRoomNote (1, {}, {}, {}, {}, false);
}

// Order of precedence: a cabinet problem, then a known update, then the message itself. While
// either of the first two holds, the given message is not shown.
void VantUi::setStatus (const juce::String& message)
{
    if (view == nullptr)
        return;
    if (cabinetProblem)
    {
        showRoomNote (2, "the sound is wrong",
                      "No speaker cabinet loaded - the sound is not correct. The impulse responses did not reach "
                      "the engine. Reinstall the app.",
                      {}, "ok", false);
        return;
    }
    // Either source of a version is enough: the editor's own updateInfo or the one kept in the
    // core.
    if (updateInfo.version.isNotEmpty() || core->latestUpdate.version.isNotEmpty())
    {
        refreshUpdateStatus();
        return;
    }
    if (message.isEmpty())
    {
        // The standalone status line sends an empty status every tick; the "--updated" note stays.
        if (updatedNoteShown)
            return;
        clearRoomNote(); // repaints the room when the note changed
        // With the note gone, a current view whose id starts with "note_" is closed too.
        if (view->currentView.startsWith ("note_"))
        {
            view->currentView.clear();
            view->repaint();
        }
        return;
    }
    showRoomNote (2, statusHeadline (message), message, {}, "ok", false);
}

void VantUi::checkCabinet()
{
    // A new generation of sounds reopens the check and withdraws the earlier verdict.
    // cabinetPopupShown is not reset here, so a second failure brings back the note but not the
    // card.
    const int generation = engine->soundsGeneration.load();
    if (generation != checkedSoundGeneration)
    {
        checkedSoundGeneration = generation;
        cabinetChecked = cabinetProblem = false;
    }
    // Once a verdict is reached, later calls stop here until the generation changes. Before the
    // sounds are loaded there is nothing to judge.
    if (cabinetChecked || ! engine->soundsLoaded.load())
        return;

    using T = vant::IrTarget;
    // Four responses must be present. The twin cabinet pair is needed either way; the other pair
    // is fullChainA and B when the full chain is in use, and the left and right cabinet otherwise.
    const bool wholeRig = engine->fullChain.load();
    const bool loaded = hasResponse (*engine, T::twinCabinetLeft) && hasResponse (*engine, T::twinCabinetRight)
                        && hasResponse (*engine, wholeRig ? T::fullChainA : T::cabinetLeft)
                        && hasResponse (*engine, wholeRig ? T::fullChainB : T::cabinetRight);
    if (loaded)
    {
        cabinetChecked = true;
        return;
    }
    // A missing response is not yet a failure. Up to and including 2000 calls the method leaves
    // without a verdict, so a later call looks again and a response that arrives in the meantime
    // counts as loaded. From 2001 on it is a problem.
    if (engine->modelChainCalls.load() <= 2000)
        return;
    // The flag has to be set before setStatus, which picks the cabinet note because of it. The
    // empty text passed there is not used.
    cabinetChecked = cabinetProblem = true;
    setStatus ({});
    // The card does not push aside another one that is already open.
    if (! cabinetPopupShown && ! popup.isVisible())
    {
        cabinetPopupShown = true;
        popup.show (NoticePopup::problem, "The sound isn't right",
                    "The speaker cabinet didn't load, so the rig won't sound as it should.\nPlease reinstall "
                        + juce::String (vant::productName()) + ". If it keeps happening, contact support.",
                    { B { "Contact support", 2, false }, B { "OK", 6, true } });
    }
}

// The ids are the second value of each B in the popup.show calls. An id without a case, such as
// the 6 on the OK and cancel buttons, only closes the card, so a new button that should do more
// needs its own case.
void VantUi::handlePopupAction (int id)
{
    switch (id)
    {
        case 2:
            vant::platform::openUrl (siteBaseUrl() + "/support.php");
            return; // the card stays
        case 44:
            vant::platform::openUrl (siteBaseUrl() + "/whats-new");
            return;
        case 8:
            popup.setVisible (false);
            startUpdateDownload();
            return;
        case 40:
            popup.setVisible (false);
            if (view != nullptr)
                view->deleteTake (pendingDeleteTake);
            return;
        case 43:
            // No name or count is passed on: the room removes what is selected in it.
            popup.setVisible (false);
            if (view != nullptr)
                view->removeSelectedRecent();
            return;
        case 45:
            popup.setVisible (false);
            if (onAudioSetup)
                onAudioSetup();
            return;
        default:
            popup.setVisible (false);
            return;
    }
}

void VantUi::showSongLoadProblem (const juce::String& error)
{
    // The status note is set in every case; the card below is an addition that "Still loading" and
    // an already open card suppress.
    setStatus (error);
    if (error.startsWith ("Still loading") || popup.isVisible())
        return;
    // The tests match the start of the error text, case included, so rewording those errors where
    // they are made changes what appears here. Other errors are shown word for word.
    const auto text = error.startsWith ("Could not read")
                          ? juce::String (vant::productName())
                                + " couldn't open that file.\nTry an MP3, WAV, AIFF, FLAC, OGG, Opus, M4A or WMA file."
                          : error;
    popup.show (NoticePopup::problem, "That song didn't load", text, { B { "OK", 6, true } });
}

// An empty error means the song loaded.
void VantUi::songLoadFinished (const juce::String& error)
{
    if (error.isNotEmpty())
        showSongLoadProblem (error);
    else
    {
        // The song is noted as played before the room rereads its recent list, so the new reading
        // can include it.
        core->tape.noteSongPlayed();
        if (view != nullptr)
            view->rereadRecentList();
    }
    if (view != nullptr)
        view->repaint();
}

void VantUi::chooseSong()
{
    auto start = juce::File::getSpecialLocation (juce::File::userMusicDirectory);
    if (! start.isDirectory())
        start = juce::File();
    // An earlier chooser is destroyed before the next is made. The member keeps the new one alive,
    // as launchAsync returns at once and the dialog needs its chooser until it closes.
    songChooser.reset();
    songChooser = vant::makeSongChooser (start);
    // The editor can be closed while the dialog is open; the safe pointer is then null and the
    // result is dropped. A cancelled dialog gives an empty file, which songChosen ignores.
    juce::Component::SafePointer<VantUi> safe (this);
    songChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                              [safe] (const juce::FileChooser& chooser) {
                                  if (auto* ui = safe.getComponent())
                                      ui->songChosen (chooser.getResult());
                              });
}

void VantUi::songChosen (const juce::File& file)
{
    // Nothing chosen, a folder, or a file that is not there: nothing happens.
    if (file == juce::File() || file.isDirectory() || ! file.existsAsFile())
        return;
    // This takes the same route as a song file picked in the room, so loading and its error
    // handling stay in one place.
    if (view != nullptr && view->onSongFile)
        view->onSongFile (file);
}

void VantUi::showEqCharacterMenu()
{
    // The ticked item shows the current state. The item ids 1 and 2 are what
    // applyEqCharacterChoice receives.
    const bool warm = engine->params.eqWarm;
    juce::PopupMenu menu;
    menu.addSectionHeader ("EQ character");
    menu.addItem (1, "Clean", true, ! warm);
    menu.addItem (2, "Warm - subtle harmonics", true, warm);
    // The menu takes the editor's look (a menu window is a desktop window of its own) and opens at the
    // mouse over the pedal; targeting the whole view would put it below the editor's window.
    menu.setLookAndFeel (&lookAndFeel);
    const auto viewArea = view->getScreenBounds();
    const auto mouse = juce::Desktop::getMousePosition();
    // If the mouse is outside the view, the menu opens at the view's centre instead.
    const auto at = viewArea.contains (mouse) ? mouse : viewArea.getCentre();
    // The order matters: withTargetComponent sets the target area to the whole component, and
    // withTargetScreenArea then narrows it to one pixel.
    const auto options = juce::PopupMenu::Options().withTargetComponent (view.get()).withTargetScreenArea ({ at.x, at.y, 1, 1 });
    juce::Component::SafePointer<VantUi> safe (this);
    menu.showMenuAsync (options, [safe] (int result) {
        if (auto* ui = safe.getComponent())
            ui->applyEqCharacterChoice (result);
    });
}

void VantUi::applyEqCharacterChoice (int result)
{
    // A menu closed without a choice returns 0 and leaves the character as it was.
    if (result > 0)
        engine->params.eqWarm = result == 2;
}

void VantUi::setPower (bool on)
{
    // While audio is blocked, the room is put back to unpowered and the engine's power flag is not
    // touched. The audio setup opens only for an attempt to switch on.
    if (isAudioBlocked && isAudioBlocked())
    {
        if (view != nullptr)
            view->setPowered (false);
        if (on && onAudioSetup)
            onAudioSetup();
        return;
    }
    auto& params = engine->params;
    params.powerOff = ! on;
    if (! on)
    {
        // Switching off also releases a held delay and stops the metronome with its count at zero.
        // Switching on does not bring these back.
        params.delayHold = false;
        metronome->running = false;
        metronome->pulseCount = 0;
        if (view != nullptr)
            view->pedalLights.fill (0.0f); // every lamp slot, not just the first few
    }
    else if (firstLightPending)
    {
        // This runs for the first switch-on that is not blocked. The file is created as a lasting
        // marker, if a path is set, and the guide is hidden.
        firstLightPending = false;
        if (firstLightFile != juce::File())
        {
            firstLightFile.getParentDirectory().createDirectory();
            firstLightFile.create();
        }
        guide.setVisible (false);
        guideState = -1;
    }
}

void VantUi::openAudioSetup()
{
    if (! isPlugin)
    {
        if (onAudioSetup)
            onAudioSetup();
        return;
    }
    // In the plugin the note is set even when another card is open; only the card waits for a free
    // place.
    setStatus ("Audio is handled by your DAW - buffer size and sample rate live in its audio settings. The rig "
               "follows whatever it is given.");
    if (! popup.isVisible())
        popup.show (NoticePopup::info, "Audio settings are in your DAW",
                    "In the plugin, buffer size and sample rate are set in your DAW's audio settings.\nThe rig "
                    "follows whatever it is given.",
                    { B { "OK", 6, true } });
}

void VantUi::confirmDeleteTake (int takeNumber)
{
    // Kept for button 40, whose action deletes this take. "Keep it" closes the card and the number
    // goes unused.
    pendingDeleteTake = takeNumber;
    popup.show (NoticePopup::info, "Delete take " + juce::String (takeNumber) + "?",
                "It goes to " + vant::platform::trashName() + ", so you can still get it back.",
                { B { "Keep it", 6, false }, B { "Delete", 40, true } });
}

void VantUi::confirmRemoveFromList (int count, const juce::String& name)
{
    // One entry is named in the text; for more, the title gives the count and the name is ignored.
    // A count of 3 reads "Remove 3 from the list?".
    const auto title = count == 1 ? juce::String ("Remove from the list?")
                                  : "Remove " + juce::String (count) + " from the list?";
    const auto text = count == 1 ? name + "\r\nThe file stays on your disk." : juce::String ("The files stay on your disk.");
    popup.show (NoticePopup::info, title, text, { B { "Cancel", 6, false }, B { "Remove", 43, true } });
}

// toggleMono shows this in place of switching when the core's output is already mono.
void VantUi::showMonoTrackNotice()
{
    popup.show (NoticePopup::info, "This track is mono",
                "For the best sound, put " + juce::String (vant::productName())
                    + " on a stereo track.\r\nOn this track the rig plays its mono sound.",
                { B { "OK", 6, true } });
}

void VantUi::showUpdatedNotice()
{
    // An open card makes this return before the flag is set, so a later call can still show the
    // notice. Once shown, it does not come again in this editor.
    if (updatedNoticeShown || popup.isVisible())
        return;
    updatedNoticeShown = true;
    const juce::String version = vant::versionText();
    popup.show (NoticePopup::done, "Updated to " + version,
                "You're on " + juce::String (vant::productName()) + " " + version
                    + " now.\nEverything is where you left it.",
                { B { "What's new", 44, false }, B { "Start playing", 6, true } });
}

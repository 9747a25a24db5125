// The update flow on screen: the yellow update note in the room and the office, the once-per-version
// "Update available" card, and, in the standalone program, the download, the installer checks, the
// scheduled install and the installer start. The requests run on their own threads; every completion
// below arrives on the message thread, and the editor's destructor stops a running request first.
#include "editor/VantUi.h"

#include "core/SafeText.h"
#include "core/ToneState.h"
#include "engine/Version.h"
#include "online/SiteSettings.h"

namespace
{
using B = NoticePopup::Button;

const char* const pluginCannotInstall = "Could not schedule the installer. Choose try again.";

// A page address the desktop's opener may be given: https, and nothing a command line or a quoted
// argument could be made to read differently (no whitespace, quotes or control characters).
bool isPlainHttpsAddress (const juce::String& address)
{
    if (! address.startsWithIgnoreCase ("https://"))
        return false;
    for (auto p = address.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (c <= 0x20 || c == 0x7f || c == '"' || c == '\'' || c == '`' || juce::CharacterFunctions::isWhitespace (c))
            return false;
    }
    return true;
}
} // namespace

// All three must hold: a program that installs updates, an https download and a checksum of the
// right form. If one is missing, the offer leads to the web page instead. Only the checksum's form
// is tested here, not the file.
bool VantUi::canInstallHere (const UpdateCheck::Info& info, bool installs)
{
    return installs && info.download.startsWithIgnoreCase ("https://") && ZB::Updater::isSha256Text (info.sha256);
}

bool VantUi::canInstallHere (const UpdateCheck::Info& info) const { return canInstallHere (info, installsUpdates()); }

juce::String VantUi::updateOfferText (const UpdateCheck::Info& info, bool installable, bool inPlugin)
{
    auto text = juce::String (vant::productName()) + " " + info.version + " is out";
    // Trailing dots and spaces go because a full stop is added below: notes of "Faster start. "
    // end as "Faster start." and not with two stops.
    if (info.notes.isNotEmpty())
        text << " - " << info.notes.trimCharactersAtEnd (". ");
    text << ".";
    if (installable)
        text << "\n\nSay the word: it downloads while you play, then asks when to install.";
    else
        text << (inPlugin ? "\n\nGet it from the site - the plugin is the host's to restart." : "\n\nGet it from the site.");
    return text;
}

juce::String VantUi::updateOfferText (const UpdateCheck::Info& info) const
{
    return updateOfferText (info, canInstallHere (info), ! isStandaloneProgram());
}

juce::String VantUi::updatePageAddress (const UpdateCheck::Info& info)
{
    // An address that fails the test is replaced by the site's own download page, so the caller
    // always has a page to open.
    return isPlainHttpsAddress (info.page) ? info.page : siteBaseUrl() + "/download";
}

UpdateCheck::Info VantUi::offeredUpdate() const
{
    // Once an update has been taken up in updateInfo it wins over what the core found since, so
    // the note keeps naming the version being downloaded or installed.
    return updateInfo.version.isNotEmpty() ? updateInfo : core->latestUpdate;
}

juce::File VantUi::updatePopupMarker()
{
    const auto folder = vant::ToneState::presetFolder();
    return folder == juce::File() ? juce::File() : folder.getChildFile ("update-popup-shown");
}

void VantUi::postNote (const juce::String& title, const juce::String& text, const juce::String& firstAction,
                       const juce::String& secondAction)
{
    // The standalone status line leads here every 100 ms: an unchanged note is not redrawn, in the room
    // or in the office (both always get the same note).
    if (view != nullptr)
    {
        const auto& n = view->note;
        // The footnote is part of the comparison, so a new updateStatus alone, such as download
        // progress, still gets through. noteShown is compared too, since the view's own note is
        // not the only record of what is on show.
        const bool unchanged = n.colour == 0 && view->noteHeld && n.headline == title && n.body == text
                               && n.firstAction == firstAction && n.secondAction == secondAction
                               && n.footnote == updateStatus && noteShown.colour == 0 && noteShown.headline == title;
        if (unchanged)
            return;
        showRoomNote (0, title, text, firstAction, secondAction, true);
        // showRoomNote takes no footnote, so it is filled in afterwards.
        view->note.footnote = updateStatus;
        view->repaint();
    }
    if (office != nullptr)
    {
        office->setNote (title, text, firstAction, secondAction);
        office->note.footnote = updateStatus;
        office->repaint();
    }
}

void VantUi::refreshUpdateStatus()
{
    const auto info = offeredUpdate();
    const auto& v = info.version;
    const auto product = juce::String (vant::productName());
    // The key to updateState: 1 downloading, 2 checking the download, 3 downloaded and waiting for
    // a choice, 4 scheduled for the next start, 5 paused or failed. Any other value is the plain
    // offer.
    switch (updateState)
    {
        case 1: postNote ("Downloading update", updateOfferText (info), {}, "pause"); break;
        case 2: postNote ("Checking update", updateOfferText (info), {}, "later"); break;
        case 3: postNote ("Ready to install", product + " " + v + " is downloaded. Choose when to install.", "install", "later"); break;
        case 4: postNote ("Update scheduled", product + " " + v + " will install next time you open the app.", "change", "cancel"); break;
        case 5: postNote ("Update paused", updateStatus, "try again", "later"); break;
        default:
            // The label matches what startUpdateDownload will do: download where the update can be
            // installed, otherwise open the page.
            postNote (v + " is out", updateOfferText (info), canInstallHere (info) ? "download" : "get it", "later");
            break;
    }
}

// Does not touch updateRunning. Callers clear it first, because startUpdateDownload and
// verifyThenInstall return at once while it is set.
void VantUi::updateFailed (const juce::String& message)
{
    updateState = 5;
    updateStatus = message;
    refreshUpdateStatus();
}

// Does one of two jobs. In states 3 and 4 the installer is already saved, so it is checked again
// and the card reopened; in any other state, including paused, a download starts or the page
// opens.
void VantUi::startUpdateDownload()
{
    if (updateRunning)
        return;
    // Fixes the version at the first press; a newer one found later does not replace it halfway
    // through.
    if (updateInfo.version.isEmpty())
        updateInfo = core->latestUpdate;
    const auto info = updateInfo;

    if (updateState != 3 && updateState != 4)
    {
        // Neither updateRunning nor updateState changes on this path, so the page can be opened
        // again with another press.
        if (! canInstallHere (info))
        {
            if (openPage)
                openPage (updatePageAddress (info));
            return;
        }
        // State and note are set before the thread starts, so its first report finds them in place
        // and a second press returns above.
        updateRunning = true;
        updateState = 1;
        updateStatus = "Starting download...";
        refreshUpdateStatus();
        const ZB::Updater::Download download { info.download, info.sha256, info.version, info.released };
        // The request belongs to the editor, which stops it before it goes: `this` outlives every report.
        updateRequest = ZB::Updater::startDownload (download, [this, info] (ZB::Updater::Progress report) {
            updateDownloadReport (info, report);
        });
        updateRequest->startThread();
        return;
    }

    updateRunning = true;
    updateCard.showReady (info);
    // Covers the ready text just set until savedInstallerChecked puts the result on the card.
    updateCard.showBusy ("Checking the saved installer...");
    updateRequest = ZB::Updater::startVerify (info, [this] (ZB::Updater::Progress report) {
        savedInstallerChecked (report);
    });
}

void VantUi::updateDownloadReport (const UpdateCheck::Info& info, const ZB::Updater::Progress& report)
{
    // Taken first because it becomes the note's footnote in the failed, ready and progress cases
    // alike.
    updateStatus = report.message;
    if (report.failed)
    {
        updateRunning = false;
        updateState = 5;
    }
    else if (report.ready)
    {
        updateRunning = false;
        if (! installsUpdates())
        {
            updateFailed (pluginCannotInstall);
            // updateFailed has already set state 5 and redrawn the note, so the refresh at the end
            // is skipped.
            return;
        }
        updateState = 3;
        ZB::Updater::writePending (info, "ready", ZB::Updater::pendingFile());
        updateCard.showReady (info);
        updateCard.setStatus (true, report.message);
    }
    else
    {
        // Stage 1 is the check of the downloaded file, shown as state 2; other stages show as
        // downloading.
        updateState = report.stage == 1 ? 2 : 1;
    }
    refreshUpdateStatus();
}

// A passed check leaves updateState at 3 or 4, so the note still offers the same choices. A failed
// one moves it to 5, from which the next startUpdateDownload fetches the file again.
void VantUi::savedInstallerChecked (const ZB::Updater::Progress& report)
{
    updateRunning = false;
    if (! installsUpdates())
    {
        updateCard.setStatus (false, pluginCannotInstall);
        updateFailed (pluginCannotInstall);
        return;
    }
    updateCard.setStatus (! report.failed, report.message);
    if (report.failed)
        updateFailed (report.message);
}

void VantUi::pauseOrCancelUpdate()
{
    juce::String message;
    // Only the download itself can be paused. During the check (state 2) this falls through to the
    // last branch and changes nothing.
    if (updateRunning && updateState == 1)
    {
        if (updateRequest != nullptr)
            updateRequest->stop();
        updateRunning = false;
        updateState = 5;
        message = "Paused. Choose try again to continue the download.";
    }
    else if (updateState == 4)
    {
        // Cancelling rewrites the saved record from "scheduled" to "ready", so the choice of when
        // to install comes back. The state follows only once the write succeeds; otherwise the
        // note still says scheduled, as the record does.
        if (ZB::Updater::writePending (updateInfo, "ready", ZB::Updater::pendingFile()))
        {
            updateState = 3;
            message = "Scheduled installation cancelled.";
        }
        else
        {
            message = "Could not cancel the schedule. Please try again.";
        }
    }
    else
    {
        return; // "later" and "ok": the note view closes itself
    }
    updateStatus = message;
    refreshUpdateStatus();
}

void VantUi::verifyThenInstall()
{
    if (updateRunning)
        return;
    updateRunning = true;
    // Kept apart from updateRunning because the user can withdraw the install while the check is
    // still running; installCheckFinished looks at it when the result arrives.
    installPending = true;
    updateCard.showBusy ("Checking before installation...");
    updateCard.repaint();
    updateRequest = ZB::Updater::startVerify (updateInfo, [this] (ZB::Updater::Progress report) {
        installCheckFinished (report);
    });
}

void VantUi::installCheckFinished (const ZB::Updater::Progress& report)
{
    // Cleared before the installPending test, so a withdrawn install does not block later
    // downloads or checks.
    updateRunning = false;
    if (! installPending)
        return; // "Not yet" came first: nothing starts
    installPending = false;
    // A failure has to reach both places that show the update, the note and the card.
    const auto fail = [this] (const juce::String& message) {
        updateFailed (message);
        updateCard.setStatus (false, message);
    };
    if (report.failed)
    {
        fail (report.message);
        return;
    }
    // Asked again just before the start, even after a passed check: a program that does not
    // install updates must not launch the installer.
    if (! installsUpdates())
    {
        fail (pluginCannotInstall);
        return;
    }
    updateCard.showBusy ("Opening the installer...");
    if (! ZB::Updater::launchInstaller (updateInfo, installerHooks))
        fail ("Could not start the installer. Choose try again.");
}

void VantUi::scheduleInstallOnNextStart()
{
    if (! installsUpdates())
    {
        updateCard.setStatus (false, pluginCannotInstall);
        return;
    }
    // The card closes and the state becomes 4 only after the record is written, so a failed write
    // leaves the card open for another try.
    if (! ZB::Updater::writePending (updateInfo, "scheduled", ZB::Updater::pendingFile()))
    {
        // True, as after a passed check: only the choice could not be saved, and the installer
        // itself is not in doubt.
        updateCard.setStatus (true, "Could not save your choice. Please try again.");
        return;
    }
    updateCard.setVisible (false);
    updateState = 4;
    updateStatus = "Saved. You can change or cancel this choice here.";
    refreshUpdateStatus();
}

void VantUi::announceUpdate (const UpdateCheck::Info& info)
{
    // Leaves before the marker is written, so a version met while a popup or the office is up has
    // not used its one showing.
    if (info.version.isEmpty() || popup.isVisible() || officeShown)
        return;
    const auto marker = updatePopupMarker();
    // The marker holds a single version, so a different one shows the card again. The trim removes
    // the line ending written below.
    if (vant::readSafeTextFile (marker).trim() == info.version)
        return;
    // Both deliverables read this marker: the card shows once per version, whichever shows it.
    marker.getParentDirectory().createDirectory();
    marker.replaceWithText (info.version + "\n", false, false, "\r\n");
    const auto product = juce::String (vant::productName());
    popup.show (NoticePopup::info, "Update available",
                product + " " + info.version + " is ready to download.\nYour presets and settings stay as they are.",
                { B { "Later", 7, false }, B { "Update now", 8, true } });
}

// Restores the note from a record kept by an earlier run: an offer resumes at state 3, a message
// alone is shown as state 5, and with neither the editor stays as it was.
void VantUi::enterSavedUpdate (const ZB::Updater::Pending& pending)
{
    if (pending.offer)
    {
        updateInfo = pending.info;
        updateState = 3;
        updateStatus = "Downloaded. Choose when to install.";
        refreshUpdateStatus();
    }
    else if (pending.message.isNotEmpty())
    {
        updateInfo = pending.info;
        updateState = 5;
        updateStatus = pending.message;
        refreshUpdateStatus();
    }
}

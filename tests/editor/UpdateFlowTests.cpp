// The update flow on screen: the offer text, the note of each state, the "Update available" card once
// per version, the page the plug-in opens, pausing and cancelling, the saved update at start-up, and
// a real download from the loopback HTTPS server through to the scheduled install.
// Before the editor's headers: its explicit jmin must not meet the DSP module's SIMD overloads.
#include "tests/online/FakeStream.h"

#include "VantUiFixture.h"

#include "online/CoreUpdateCheck.h"
#include "online/SiteSettings.h"
#include "tests/online/HttpsServer.h"

#include <algorithm>

#include <juce_cryptography/juce_cryptography.h>
#include "tests/common/MessageLoop.h"

namespace
{
using namespace vant::test;

// Sixteen repeats of four hex digits give 64 characters, the length of a SHA-256 written in hex.
// It passes the format check but belongs to no file served here, so tests that need a download to
// pass compute their own hash.
const juce::String goodSha = juce::String::repeatedString ("ab12", 16);

// Builds the version record the tests vary. The defaults make it installable: an https address and
// a well-formed hash. The page stays empty, so a test that expects a page to be opened sets it
// afterwards. Passing {} for the download means an empty address, not the default one.
UpdateCheck::Info record (const juce::String& download = "https://example.invalid/setup.exe",
                          const juce::String& sha = goodSha, const juce::String& notes = {})
{
    UpdateCheck::Info info;
    info.version = "0.7.0";
    info.download = download;
    info.sha256 = sha;
    info.notes = notes;
    return info;
}

// A stream that hands out 1000 bytes per read, 20 ms apart, until it is cancelled.
class SlowStream final : public ZB::Net::HttpStream
{
public:
    explicit SlowStream (const juce::MemoryBlock& b) : body (b) {}
    bool connect() override { return true; }
    int statusCode() override { return 200; }
    juce::int64 totalLength() override { return (juce::int64) body.getSize(); }
    juce::StringPairArray responseHeaders() override { return {}; }
    int read (void* dest, int bytes) override
    {
        // The 20 ms wait is cut into four sleeps of 5 ms, so a cancel during a read is noticed at
        // the next slice instead of after the whole wait.
        for (int i = 0; i < 4 && ! cancelled.load(); ++i)
            juce::Thread::sleep (5);
        // The smallest of what was asked for, 1000, and what is left. With a 100000 byte body and
        // position 99500, a request for 8192 bytes gives 500; at the end it gives 0.
        const auto n = (int) std::min<juce::int64> (std::min (bytes, 1000), (juce::int64) body.getSize() - position);
        // Checked again after the wait, because the loop also ends on a cancel. Returning 0 leaves
        // dest and position untouched, so a cancelled read delivers nothing.
        if (cancelled.load() || n <= 0)
            return 0;
        std::memcpy (dest, (const char*) body.getData() + position, (size_t) n);
        position += n;
        return n;
    }
    // Stays false after a cancel in mid-body, since it depends on the position alone: a stopped
    // stream is not reported as a complete one.
    bool isExhausted() override { return position >= (juce::int64) body.getSize(); }
    bool isError() const override { return false; }
    void cancel() override { cancelled = true; }

private:
    juce::MemoryBlock body;
    juce::int64 position = 0;
    // Atomic so that cancel() may come from one thread while read() sleeps on another.
    std::atomic<bool> cancelled { false };
};

// Reads the state back from the file on disk and not from the editor, so a test sees what a
// restart would find. A missing or unreadable file parses to an empty value and gives an empty
// string, which equals none of the expected states.
juce::String pendingState()
{
    return juce::JSON::parse (ZB::Updater::pendingFile().loadFileAsString())["state"].toString();
}

struct UpdateFlow : EditorFixture
{
    // Belongs to the fixture, not to an editor, so it goes on collecting when a test replaces its
    // editor. Loops that compare the whole list clear it at the start of each round.
    juce::StringArray opened; // what the editor would have opened in the browser

    // Turns installer starts on by hand, so the download and install routes can be reached where
    // the built program has them off. startProgram is not replaced here: a test that goes as far
    // as "Install now" must put in its own double first.
    VantUi& standalone()
    {
        auto& ui = makeStandalone();
        ui.openPage = [this] (const juce::String& url) { opened.add (url); return true; };
        ui.installerHooks.startsInstallers = true; // the standalone where installers are started
        return ui;
    }
    VantUi& plugin (bool hostIsJuceApp = false)
    {
        // The old editor is destroyed before the new one is built; a plain assignment would
        // construct the second while the first still lived on the same core. References to the
        // earlier editor are invalid from here on, while core and its latestUpdate carry over.
        ui.reset();
        ui = std::make_unique<VantUi> (*core, true, environment (hostIsJuceApp));
        ui->openPage = [this] (const juce::String& url) { opened.add (url); return true; };
        return *ui;
    }
    // Looks the note up through ui on each call, so it follows the current editor after plugin()
    // has replaced it.
    const NoteSurface& note() const { return ui->view->note; }
};
} // namespace

// Checks the text as a pure function of the record and two flags, with no editor. Spaces and full
// stops at the end of the notes are cut before one full stop is added: "Faster amps. " and "Faster
// amps..." both become "Faster amps.". The dot inside "v1.2 tuner" stays, and empty notes leave
// out the dash as well.
TEST (UpdateText, OfferTextTrimsTheNotesAndNamesWhatHappensNext)
{
    const juce::String install = "\n\nSay the word: it downloads while you play, then asks when to install.";
    const juce::String site = "\n\nGet it from the site - the plugin is the host's to restart.";
    const std::pair<const char*, const char*> cases[] = {
        { "", "Vantoro 0.7.0 is out." },
        { "Faster amps", "Vantoro 0.7.0 is out - Faster amps." },
        { "Faster amps. ", "Vantoro 0.7.0 is out - Faster amps." },
        { "Faster amps...", "Vantoro 0.7.0 is out - Faster amps." },
        { "v1.2 tuner", "Vantoro 0.7.0 is out - v1.2 tuner." },
    };
    for (auto& [notes, start] : cases)
    {
        // Address and hash are left empty on purpose: the flag passed in chooses the ending, not
        // whether this record could be installed.
        const auto info = record ({}, {}, notes);
        EXPECT_EQ (VantUi::updateOfferText (info, true), juce::String (start) + install) << notes;
        EXPECT_EQ (VantUi::updateOfferText (info, false), juce::String (start) + site) << notes;
        // The third argument set to false drops the words about the host, which make no sense in
        // the standalone program.
        EXPECT_EQ (VantUi::updateOfferText (info, false, false), juce::String (start) + "\n\nGet it from the site.") << notes;
    }
}

TEST (UpdateText, InstallableNeedsTheStandaloneAnHttpsAddressAndAHash)
{
    struct Case
    {
        const char* download;
        juce::String sha;
        bool installs, expected;
    };
    // Each refused row breaks one condition. The scheme may be in any letter case and the hash in
    // upper case. Dropping the last character leaves 63 digits, and adding "g" restores the length
    // of 64 but with a character that is not hex. The last row has a good record and is refused
    // because installers are not started.
    const Case cases[] = {
        { "https://example.invalid/a.exe", goodSha, true, true },
        { "HTTPS://example.invalid/a.exe", goodSha, true, true },
        { "HtTpS://example.invalid/a.exe", goodSha.toUpperCase(), true, true },
        { "http://example.invalid/a.exe", goodSha, true, false },
        { "ftp://example.invalid/a.exe", goodSha, true, false },
        { "https://example.invalid/a.exe", goodSha.dropLastCharacters (1), true, false },
        { "https://example.invalid/a.exe", goodSha.dropLastCharacters (1) + "g", true, false },
        { "https://example.invalid/a.exe", goodSha, false, false },
    };
    for (auto& c : cases)
        EXPECT_EQ (VantUi::canInstallHere (record (c.download, c.sha), c.installs), c.expected) << c.download << " " << c.sha;
}

TEST_F (UpdateFlow, TheNoteOfEveryState)
{
    core->latestUpdate = record ({}, goodSha, "Faster amps. ");
    // Set separately because the {} above made the address empty. Without an https address the
    // standalone would offer the site, and the "download" rows below would not hold.
    core->latestUpdate.download = "https://example.invalid/setup.exe";
    auto& editor = standalone();
    const auto offer = editor.updateOfferText (core->latestUpdate);
    // Stops the test early if the record does not count as installable, since several rows compare
    // against this offer text.
    ASSERT_TRUE (offer.endsWith ("then asks when to install."));
    editor.updateStatus = "Downloading 45% - 12 MB";

    struct Row
    {
        int state;
        juce::String title, text, first, second;
    };
    // States 0, 1 and 2 keep the offer as the body, while 3 and 4 have their own sentence and 5
    // shows the status text. State 9 is not one the flow uses here; it must fall back to the note
    // of state 0.
    const Row rows[] = {
        { 0, "0.7.0 is out", offer, "download", "later" },
        { 1, "Downloading update", offer, "", "pause" },
        { 2, "Checking update", offer, "", "later" },
        { 3, "Ready to install", "Vantoro 0.7.0 is downloaded. Choose when to install.", "install", "later" },
        { 4, "Update scheduled", "Vantoro 0.7.0 will install next time you open the app.", "change", "cancel" },
        { 5, "Update paused", "Downloading 45% - 12 MB", "try again", "later" },
        { 9, "0.7.0 is out", offer, "download", "later" },
    };
    for (auto& r : rows)
    {
        // The state is set directly and the note redrawn, so each row depends on the state alone
        // and not on how the flow got there.
        editor.updateState = r.state;
        editor.refreshUpdateStatus();
        EXPECT_EQ (note().headline, r.title) << r.state;
        EXPECT_EQ (note().body, r.text) << r.state;
        EXPECT_EQ (note().firstAction, r.first) << r.state;
        EXPECT_EQ (note().secondAction, r.second) << r.state;
        // The status goes into the footnote in each state, and in state 5 it is the body too.
        EXPECT_EQ (note().footnote, "Downloading 45% - 12 MB") << r.state;
        EXPECT_EQ (note().colour, 0) << r.state;
        EXPECT_TRUE (editor.view->noteHeld) << r.state;
    }

    // A status message no longer replaces the note while an update is known.
    editor.updateState = 0;
    editor.setStatus ("Something else - entirely");
    EXPECT_EQ (note().headline, "0.7.0 is out");
}

TEST_F (UpdateFlow, ThePluginOffersTheSiteAndNeverLeavesTheOffer)
{
    core->latestUpdate = record();
    core->latestUpdate.page = "https://example.invalid/releases/0.7.0";
    // Both kinds of host must give the same result: a plug-in inside a JUCE program must not be
    // taken for the standalone.
    for (bool hostIsJuceApp : { false, true })
    {
        opened.clearQuick();
        auto& editor = plugin (hostIsJuceApp);
        // An empty status makes the new editor draw its note, which it fills from
        // core->latestUpdate.
        editor.setStatus ({});
        EXPECT_EQ (note().firstAction, "get it");
        EXPECT_TRUE (note().body.endsWith ("\n\nGet it from the site - the plugin is the host's to restart."));
        editor.view->onNoteAction (true);
        editor.handlePopupAction (8); // "Update now" on the card does the same
        // One entry for the note's button and one for the card's action: each press opens the page
        // once.
        juce::StringArray twice;
        twice.add (core->latestUpdate.page);
        twice.add (core->latestUpdate.page);
        EXPECT_EQ (opened, twice);
        EXPECT_EQ (editor.updateState, 0);
        EXPECT_FALSE (editor.updateRunning);
        EXPECT_EQ (editor.updateRequest, nullptr);

        // Even an offered card's buttons install and schedule nothing.
        editor.updateInfo = core->latestUpdate;
        // Called directly, without the card, to show that the refusal sits in the scheduling
        // itself and not just in which buttons are offered.
        editor.scheduleInstallOnNextStart();
        EXPECT_FALSE (ZB::Updater::pendingFile().exists());
        EXPECT_EQ (editor.updateCard.statusText(), "Could not schedule the installer. Choose try again.");
    }
}

// The standalone program as it is built here (Linux): it never downloads or starts an installer and
// offers the new version as the plug-in does; "get it" and "Update now" open the page through the
// launcher, and even the update card's buttons start and schedule nothing.
TEST_F (UpdateFlow, HereTheStandaloneOffersTheSiteAndNeverStartsAnInstaller)
{
    core->latestUpdate = record ("https://example.invalid/setup.exe", goodSha, "Faster amps");
    core->latestUpdate.page = "https://example.invalid/releases/0.7.0";
    // Made without the fixture's standalone(), which would switch installer starts on and defeat
    // the test.
    auto& editor = makeStandalone(); // with the program's own installer hooks
    editor.openPage = [this] (const juce::String& url) { opened.add (url); return true; };
    int starts = 0;
    // Counts a start and reports success, so a start made by mistake shows up in the count and is
    // not hidden behind a failed launch.
    editor.installerHooks.startProgram = [&starts] (const juce::File&, const juce::StringArray&) { return ++starts > 0; };
    ASSERT_FALSE (editor.installerHooks.startsInstallers);
    // The address and hash are both good, so it is the hooks that make this false.
    EXPECT_FALSE (editor.canInstallHere (core->latestUpdate));

    editor.setStatus ({});
    EXPECT_EQ (note().headline, "0.7.0 is out");
    EXPECT_EQ (note().body, "Vantoro 0.7.0 is out - Faster amps.\n\nGet it from the site.");
    EXPECT_EQ (note().firstAction, "get it");
    editor.view->onNoteAction (true);
    editor.handlePopupAction (8); // "Update now" on the card
    EXPECT_EQ (opened.size(), 2);
    EXPECT_EQ (opened.joinIntoString (" "), core->latestUpdate.page + " " + core->latestUpdate.page);
    EXPECT_EQ (editor.updateState, 0);
    EXPECT_FALSE (editor.updateRunning);
    EXPECT_EQ (editor.updateRequest, nullptr) << "no download";

    editor.updateInfo = core->latestUpdate;
    editor.scheduleInstallOnNextStart();
    EXPECT_FALSE (ZB::Updater::pendingFile().exists());
    editor.updateCard.showReady (editor.updateInfo);
    // Calls the handler itself, so the route is tried whether or not the button is enabled. The
    // wait that follows lets a check still running finish before the starts are counted.
    editor.updateCard.onInstallNow();
    ASSERT_TRUE (vant::test::pumpUntil ([&] { return ! editor.updateRunning; }, 5000));
    EXPECT_EQ (starts, 0);
    EXPECT_FALSE (ZB::Updater::pendingFile().exists());
    EXPECT_FALSE (ZB::Updater::updatesFolder().exists()) << "nothing downloaded";
}

TEST_F (UpdateFlow, ThePluginsSavedInstallerCheckEndsInItsFailureText)
{
    core->latestUpdate = record();
    auto& editor = plugin (true);
    // The state is forced to 3 with no installer saved, so the check started by "install" has
    // nothing to find.
    editor.updateState = 3;
    editor.view->onNoteAction (true); // "install"
    EXPECT_TRUE (editor.updateCard.isVisible());
    // Read before any messages are pumped: the card and this text appear with the press, ahead of
    // the check's result.
    EXPECT_EQ (editor.updateCard.statusText(), "Checking the saved installer...");
    ASSERT_TRUE (vant::test::pumpUntil ([&] { return ! editor.updateRunning; }, 20000));
    EXPECT_EQ (editor.updateState, 5);
    EXPECT_EQ (editor.updateStatus, "Could not schedule the installer. Choose try again.");
    EXPECT_EQ (note().body, "Could not schedule the installer. Choose try again.");
}

// A page that passes is opened exactly as written, with the case of its scheme and its query kept.
// Anything else is replaced by the site's own download page: an empty text, another scheme, no
// scheme, or an address holding a space, a quote, a backtick or a control character. The last case
// is 0x7f, the control character just above the printable ASCII range.
TEST_F (UpdateFlow, OnlyAPlainHttpsPageIsOpened)
{
    const auto download = siteBaseUrl() + "/download";
    const std::pair<juce::String, juce::String> cases[] = {
        { "https://example.invalid/releases/0.7.0", "https://example.invalid/releases/0.7.0" },
        { "HTTPS://example.invalid/r?v=0.7.0&x=1", "HTTPS://example.invalid/r?v=0.7.0&x=1" },
        { "", download },
        { "http://example.invalid/releases", download },
        { "file:///etc/passwd", download },
        { "--help", download },
        { "https://example.invalid/a b", download },
        { " https://example.invalid/a", download },
        { "https://example.invalid/a\tb", download },
        { "https://example.invalid/a\nb", download },
        { "https://example.invalid/\"x", download },
        { "https://example.invalid/'x", download },
        { "https://example.invalid/`x`", download },
        { juce::String ("https://example.invalid/") + juce::String::charToString (0x7f), download },
    };
    core->latestUpdate = record ("http://example.invalid/setup.exe");
    auto& editor = standalone(); // an http download address is not installable: the page opens
    for (auto& [page, expected] : cases)
    {
        opened.clearQuick();
        // The page is read from the editor's own record, not from core->latestUpdate, whose page
        // is empty here.
        editor.updateInfo.page = page;
        editor.updateInfo.version = "0.7.0";
        editor.startUpdateDownload();
        EXPECT_EQ (opened, juce::StringArray (expected)) << page;
    }
    // No case moved the flow out of state 0, so opening a page does not count as a download.
    EXPECT_EQ (editor.updateState, 0);
}

TEST_F (UpdateFlow, LaterPauseAndCancel)
{
    core->latestUpdate = record();
    auto& editor = standalone();
    editor.updateInfo = core->latestUpdate;
    // "later" (and "pause" once nothing runs) changes nothing.
    for (int state : { 0, 1, 2, 3, 5 })
    {
        // State 4 is left out of this loop because the same button means "cancel" there and does
        // change things.
        editor.updateState = state;
        editor.updateStatus = "before";
        editor.view->onNoteAction (false);
        EXPECT_EQ (editor.updateState, state);
        EXPECT_EQ (editor.updateStatus, "before");
    }
    EXPECT_FALSE (ZB::Updater::pendingFile().exists());

    // "cancel" of a scheduled install keeps the download ready.
    editor.updateState = 4;
    editor.view->onNoteAction (false);
    EXPECT_EQ (editor.updateState, 3);
    EXPECT_EQ (editor.updateStatus, "Scheduled installation cancelled.");
    // Cancelling also rewrites the file, from which the next start takes its state. Changing the
    // editor alone would leave a saved schedule in force.
    EXPECT_EQ (pendingState(), "ready");
    EXPECT_EQ (note().headline, "Ready to install");

    // A record the state file cannot hold: the schedule stays.
    ZB::Updater::pendingFile().deleteFile();
    // A hash that is not hex makes the save fail. The state may go back to 3 only after a
    // successful save, so here it stays at 4 and the status reports the failure.
    editor.updateInfo.sha256 = "nothex";
    editor.updateState = 4;
    editor.view->onNoteAction (false);
    EXPECT_EQ (editor.updateState, 4);
    EXPECT_EQ (editor.updateStatus, "Could not cancel the schedule. Please try again.");
    EXPECT_EQ (note().footnote, "Could not cancel the schedule. Please try again.");
}

TEST_F (UpdateFlow, UpdateAvailableCardOncePerVersionAcrossEditors)
{
    auto& editor = standalone();
    const auto info = record();
    // Reaches the editor made above through the core's callback, so the connection between the two
    // is tested along with the card.
    core->onUpdateInfo (info); // as the version check reports it
    EXPECT_TRUE (editor.popup.isVisible());
    EXPECT_EQ (editor.popup.title, "Update available");
    EXPECT_EQ (editor.popup.message, "Vantoro 0.7.0 is ready to download.\nYour presets and settings stay as they are.");
    // An assertion, not an expectation, because the lines below index into the buttons.
    ASSERT_EQ (editor.popup.buttons.size(), 2u);
    EXPECT_EQ (editor.popup.buttons[0].label, "Later");
    EXPECT_EQ (editor.popup.buttons[0].actionId, 7u);
    EXPECT_EQ (editor.popup.buttons[1].label, "Update now");
    EXPECT_EQ (editor.popup.buttons[1].actionId, 8u);
    EXPECT_TRUE (editor.popup.buttons[1].primary);
    const auto marker = VantUi::updatePopupMarker();
    EXPECT_EQ (marker.getFileName(), "update-popup-shown");
    // The marker lies beside the saved tone state, in the folder both deliverables use, and that
    // is how one learns what the other has already announced.
    EXPECT_EQ (marker.getParentDirectory(), vant::ToneState::lastStateFile().getParentDirectory());
    EXPECT_EQ (marker.loadFileAsString(), "0.7.0\r\n");
    editor.handlePopupAction (7);
    EXPECT_FALSE (editor.popup.isVisible());

    // Another editor (the other deliverable shares the folder) does not show it again, even with
    // spaces or line ends around the marker's version.
    auto& pluginEditor = plugin();
    // The version must be trimmed before it is compared. Compared as it stands, "  0.7.0 \n\n"
    // would differ from "0.7.0" and the card would come up again.
    marker.replaceWithText ("  0.7.0 \n\n");
    pluginEditor.announceUpdate (info);
    EXPECT_FALSE (pluginEditor.popup.isVisible());

    // A newer version is announced; never over another card or while the office is shown.
    auto newer = info;
    newer.version = "0.7.1";
    // An announcement held back here must not count as shown. If the marker were written anyway,
    // the user would never see the card for 0.7.1.
    pluginEditor.officeShown = true;
    pluginEditor.announceUpdate (newer);
    EXPECT_FALSE (pluginEditor.popup.isVisible());
    pluginEditor.officeShown = false;
    pluginEditor.showMonoTrackNotice();
    pluginEditor.announceUpdate (newer);
    EXPECT_EQ (pluginEditor.popup.title, "This track is mono");
    pluginEditor.handlePopupAction (6);
    // An empty record announces nothing and, like the two held-back attempts, leaves the marker at
    // 0.7.0. That is why the next call with 0.7.1 still shows the card.
    pluginEditor.announceUpdate ({});
    EXPECT_FALSE (pluginEditor.popup.isVisible());
    EXPECT_EQ (marker.loadFileAsString().trim(), "0.7.0");
    pluginEditor.announceUpdate (newer);
    EXPECT_TRUE (pluginEditor.popup.isVisible());
    EXPECT_EQ (marker.loadFileAsString(), "0.7.1\r\n");
}

// Three kinds of saved record: neither offer nor message changes nothing, an offer leads to state
// 3, and a message without an offer leads to state 5 with that message as the note's body.
TEST_F (UpdateFlow, TheSavedUpdateAtStartUp)
{
    auto& editor = standalone();
    ZB::Updater::Pending pending;
    pending.info = record();
    editor.enterSavedUpdate (pending); // nothing to tell
    EXPECT_EQ (editor.updateState, 0);
    // The record holds a version, yet the editor must not take it over when there is nothing to
    // tell. Otherwise it would treat that update as known.
    EXPECT_TRUE (editor.updateInfo.version.isEmpty());

    pending.offer = true;
    editor.enterSavedUpdate (pending);
    EXPECT_EQ (editor.updateState, 3);
    EXPECT_EQ (note().headline, "Ready to install");
    EXPECT_EQ (note().footnote, "Downloaded. Choose when to install.");

    pending.offer = false;
    pending.message = "The update did not finish. Choose try again when you are ready.";
    editor.enterSavedUpdate (pending);
    EXPECT_EQ (editor.updateState, 5);
    EXPECT_EQ (note().headline, "Update paused");
    EXPECT_EQ (note().body, pending.message);
    EXPECT_EQ (note().firstAction, "try again");
}

// The whole road against a real HTTPS server: the version check finds the record, the card is
// announced, "Update now" downloads and checks the installer, the card offers it, "Next time I open
// the app" schedules it, "change" checks it again, and "Install now" starts it.
TEST_F (UpdateFlow, ServedRecordLeadsToTheScheduledInstall)
{
    VANT_REQUIRE_HTTPS();
    HttpsServer server;
    ASSERT_TRUE (server.isRunning());
    // Must come before the check starts, so that the request for /version.json goes to the
    // loopback server.
    setSiteBase (server.base());
    juce::MemoryBlock bytes (150000);
    // A fixed seed gives the same bytes on each run, so a failure can be repeated.
    juce::Random (7).fillBitsRandomly (bytes.getData(), bytes.getSize());
    server.addFile ("setup.bin", bytes);
    // Computed from the very bytes being served, so the download passes its check; a changed body
    // would need a new hash.
    const auto sha = juce::SHA256 (bytes).toHexString().removeCharacters (" ");
    const auto versionJson = juce::JSON::toString (object ({ { "version", "0.7.0" },
                                                             { "download", server.base() + "/setup.bin" },
                                                             { "sha256", sha },
                                                             { "notes", "Faster amps." },
                                                             { "page", server.base() + "/releases" } }));
    server.setRoutes (object ({ { "/version.json", object ({ { "body", versionJson } }) },
                                { "/setup.bin", object ({ { "file", "setup.bin" }, { "ranges", true } }) } }));

    // Gives the core its version check, so it has to precede startUpdateCheck().
    UpdateCheck::installInto (*core);
    auto& editor = standalone();
    core->startUpdateCheck();
    ASSERT_TRUE (vant::test::pumpUntil ([&] { return editor.popup.isVisible(); }, 20000));
    EXPECT_EQ (editor.popup.title, "Update available");
    EXPECT_EQ (note().headline, "0.7.0 is out");
    EXPECT_EQ (note().firstAction, "download");

    editor.handlePopupAction (8);
    EXPECT_FALSE (editor.popup.isVisible());
    // Nothing is pumped between the press and these checks, so they see what the press itself
    // sets, before any progress report arrives.
    EXPECT_TRUE (editor.updateRunning);
    EXPECT_EQ (editor.updateState, 1);
    EXPECT_EQ (note().footnote, "Starting download...");
    ASSERT_TRUE (vant::test::pumpUntil ([&] { return ! editor.updateRunning; }, 20000));
    EXPECT_EQ (editor.updateState, 3);
    EXPECT_EQ (note().headline, "Ready to install");
    EXPECT_EQ (pendingState(), "ready");
    EXPECT_TRUE (editor.updateCard.isVisible());
    EXPECT_TRUE (editor.updateCard.installNowButton().isEnabled());
    // The address is installable, so the browser must not have been used anywhere on this route.
    EXPECT_TRUE (opened.isEmpty());

    editor.updateCard.nextTimeButton().triggerClick(); // a click is delivered as a message
    // Delivering the click is enough here: scheduling saves the choice at once and needs no new
    // check of the file, unlike "change" and "Install now" below.
    ASSERT_TRUE (vant::test::drainMessages());
    EXPECT_FALSE (editor.updateCard.isVisible());
    EXPECT_EQ (editor.updateState, 4);
    EXPECT_EQ (pendingState(), "scheduled");
    EXPECT_EQ (note().headline, "Update scheduled");
    EXPECT_EQ (note().footnote, "Saved. You can change or cancel this choice here.");

    // "change": the card comes back and the saved installer is checked again.
    editor.view->onNoteAction (true);
    EXPECT_EQ (editor.updateCard.statusText(), "Checking the saved installer...");
    ASSERT_TRUE (vant::test::pumpUntil ([&] { return ! editor.updateRunning; }, 20000));
    EXPECT_EQ (editor.updateCard.statusText(), "Ready to install");
    // Looking at the card again does not undo the schedule; it stays until the user makes another
    // choice.
    EXPECT_EQ (editor.updateState, 4);

    // "Install now": checked once more, then started with its arguments (recorded, not run).
    juce::File startedProgram;
    juce::StringArray startedArguments;
    // The test process is not the standalone application, so the hook has to say that it is before
    // "Install now" can go through.
    editor.installerHooks.isStandalone = [] { return true; };
    editor.installerHooks.startProgram = [&] (const juce::File& program, const juce::StringArray& args) {
        startedProgram = program;
        startedArguments = args;
        return true;
    };
    int quits = 0;
    editor.installerHooks.requestQuit = [&quits] { ++quits; };
    editor.updateCard.installNowButton().triggerClick();
    // The click is only queued, and updateRunning is still false until it is delivered. Without
    // this short run the wait below could end before the check has begun.
    runLoop (20);
    ASSERT_TRUE (vant::test::pumpUntil ([&] { return ! editor.updateRunning; }, 20000));
    EXPECT_EQ (startedProgram, ZB::Updater::installerPath (editor.updateInfo));
    EXPECT_TRUE (startedArguments.contains ("/SILENT"));
    // Written before the installer is started, so a start that never finishes can be recognised
    // next time the program opens.
    EXPECT_EQ (pendingState(), "launched");
    EXPECT_EQ (editor.updateCard.statusText(), "Opening the installer...");
    // The program is asked to quit 600 ms after the installer started.
    ASSERT_TRUE (vant::test::pumpUntil ([&] { return quits == 1; }, 20000));
}

TEST_F (UpdateFlow, AWrongHashNeverSchedulesAndNotYetDropsTheInstall)
{
    VANT_REQUIRE_HTTPS();
    HttpsServer server;
    ASSERT_TRUE (server.isRunning());
    juce::MemoryBlock bytes (80000);
    juce::Random (9).fillBitsRandomly (bytes.getData(), bytes.getSize());
    server.addFile ("setup.bin", bytes);
    server.setRoutes (object ({ { "/setup.bin", object ({ { "file", "setup.bin" } }) } }));

    core->latestUpdate = record (server.base() + "/setup.bin", goodSha); // not this file's hash
    auto& editor = standalone();
    editor.view->onNoteAction (true);
    EXPECT_EQ (editor.updateState, 1);
    editor.view->onNoteAction (true); // a second press while it runs starts nothing
    ASSERT_TRUE (vant::test::pumpUntil ([&] { return ! editor.updateRunning; }, 20000));
    EXPECT_EQ (editor.updateState, 5);
    EXPECT_EQ (note().headline, "Update paused");
    EXPECT_EQ (note().body, "The download did not pass its checks. Choose retry.");
    EXPECT_FALSE (ZB::Updater::pendingFile().exists());
    EXPECT_FALSE (editor.updateCard.isVisible());
    // One request covers two things: the second press started no other download, and the failed
    // check was not followed by a retry of its own.
    EXPECT_EQ (server.requests().size(), 1);

    // "Install now" on a card, then "Not yet" before its check ends: nothing starts.
    bool started = false;
    editor.installerHooks.isStandalone = [] { return true; };
    // The assignment sets the flag and returns true, so an unwanted start would be both recorded
    // and reported as successful.
    editor.installerHooks.startProgram = [&] (const juce::File&, const juce::StringArray&) { return started = true; };
    editor.updateCard.showReady (editor.updateInfo);
    editor.updateCard.onInstallNow();
    EXPECT_TRUE (editor.installPending);
    EXPECT_EQ (editor.updateCard.statusText(), "Checking before installation...");
    // Comes before any messages are pumped, so the result of the check cannot have been handled
    // yet. This is the moment when "Not yet" has to win.
    editor.updateCard.onNotYet();
    EXPECT_FALSE (editor.installPending);
    EXPECT_FALSE (editor.updateCard.isVisible());
    // The check itself still runs to its end. Pumping lets its result arrive, and that result must
    // find installPending cleared and start nothing.
    ASSERT_TRUE (vant::test::pumpUntil ([&] { return ! editor.updateRunning; }, 20000));
    EXPECT_FALSE (started);
    EXPECT_EQ (editor.updateState, 5);
}

// The first stream is slow enough to be paused part way: 100000 bytes at 1000 per read make 100
// reads of about 20 ms, some two seconds. The second hands over the body without that delay, so
// "try again" can finish.
TEST_F (UpdateFlow, PausingADownloadStopsItAndTryAgainResumes)
{
    juce::MemoryBlock bytes (100000);
    juce::Random (3).fillBitsRandomly (bytes.getData(), bytes.getSize());
    // Both are atomic because the factory may be called on the download's thread while the test
    // reads and changes them on its own.
    std::atomic<int> opens { 0 };
    std::atomic<bool> slow { true };
    // The return type is written out because the two branches return pointers to different stream
    // classes.
    ScopedStreamFactory factory ([&] (const ZB::Net::HttpRequest&) -> std::shared_ptr<ZB::Net::HttpStream> {
        ++opens;
        if (! slow.load())
        {
            auto s = std::make_shared<FakeStream>();
            s->body = bytes;
            return s;
        }
        return std::make_shared<SlowStream> (bytes);
    });
    const auto sha = juce::SHA256 (bytes).toHexString().removeCharacters (" ");
    core->latestUpdate = record ("https://example.invalid/setup.exe", sha);
    auto& editor = standalone();
    editor.view->onNoteAction (true);
    ASSERT_TRUE (editor.updateRunning);
    // Waits for a real progress report. State 1 alone is not enough, as it is set with the press,
    // before any bytes have come.
    ASSERT_TRUE (vant::test::pumpUntil ([&] { return editor.updateState == 1 && editor.updateStatus.startsWith ("Downloading"); }, 20000));
    EXPECT_EQ (note().headline, "Downloading update");
    EXPECT_EQ (note().secondAction, "pause");
    editor.view->onNoteAction (false); // "pause"
    // Pausing takes effect within the call, with no messages pumped. The drain below then gives a
    // report already queued the chance to arrive, and it must not change state 5.
    EXPECT_FALSE (editor.updateRunning);
    EXPECT_EQ (editor.updateState, 5);
    EXPECT_EQ (editor.updateStatus, "Paused. Choose try again to continue the download.");
    EXPECT_EQ (note().firstAction, "try again");
    ASSERT_TRUE (vant::test::drainMessages());
    EXPECT_EQ (editor.updateState, 5); // no late report of the stopped request

    // Has to change before "try again", because the factory reads it when the new stream is
    // opened.
    slow = false;
    editor.view->onNoteAction (true); // "try again"
    EXPECT_EQ (editor.updateState, 1);
    ASSERT_TRUE (vant::test::pumpUntil ([&] { return ! editor.updateRunning; }, 20000));
    // State 3 needs a file that matches the hash, so the paused first attempt has not spoiled the
    // finished download.
    EXPECT_EQ (editor.updateState, 3);
    // One stream for each attempt: the paused download did not reconnect by itself, and the second
    // needed no further try.
    EXPECT_EQ (opens.load(), 2);
}

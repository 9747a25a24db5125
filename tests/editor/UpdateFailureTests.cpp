// The update flow where it fails: the installer does not start, or the user's choice cannot be saved.
// Driven where users meet it: the real editor, its update card's buttons and the room's note, over a
// real, matching installer in the updates folder and the real state file; only the installer start is
// a launcher double. Root runs these tests in CI, so a file is made unwritable by what stands in its
// place, never by its mode.
#include "VantUiFixture.h"

#include "tests/common/MessageLoop.h"

#include <juce_cryptography/juce_cryptography.h>

namespace
{
using namespace vant::test;

const juce::String startFailed = "Could not start the installer. Choose try again.";
const juce::String saveFailed = "Could not save your choice. Please try again.";
const juce::String cancelFailed = "Could not cancel the schedule. Please try again.";
const juce::String notHere = "Could not schedule the installer. Choose try again.";

// How the state file is kept from being written. A folder in its place must hold a file: an empty
// folder is removed and replaced like a file.
enum class Block
{
    folderInItsPlace,
    parentIsAFile,
};

const char* nameOf (Block b) { return b == Block::folderInItsPlace ? "a folder in its place" : "its folder a file"; }

struct UpdateFailure : EditorFixture
{
    UpdateCheck::Info info; // with the hash of the installer written in SetUp
    juce::StringArray opened;
    int starts = 0, quits = 0;
    bool startSucceeds = true;

    void SetUp() override
    {
        EditorFixture::SetUp();
        info.version = "0.7.0";
        info.released = 1709251200;
        info.download = "https://example.invalid/Vantoro-0.7.0-setup.exe";
        info.page = "https://example.invalid/releases/0.7.0";
        const auto installer = ZB::Updater::installerPathInUpdates (info.version);
        ASSERT_TRUE (installer.getParentDirectory().createDirectory());
        ASSERT_TRUE (installer.replaceWithText ("a checked installer"));
        juce::FileInputStream in (installer);
        info.sha256 = juce::SHA256 (in).toHexString();
    }

    // The standalone program with a launcher double: it records every start and quit, and its start
    // succeeds or fails as the test says. startsInstallers false is the system as built here.
    VantUi& standalone (bool startsInstallers)
    {
        auto& editor = makeStandalone();
        editor.openPage = [this] (const juce::String& url) { opened.add (url); return true; };
        editor.installerHooks.startsInstallers = startsInstallers;
        editor.installerHooks.isStandalone = [] { return true; }; // as inside the application
        editor.installerHooks.startProgram = [this] (const juce::File& program, const juce::StringArray&) {
            ++starts;
            EXPECT_EQ (program, ZB::Updater::installerPath (info));
            return startSucceeds;
        };
        editor.installerHooks.requestQuit = [this] { ++quits; };
        return editor;
    }

    const NoteSurface& note() const { return ui->view->note; }

    // The saved download at start-up (state 3), then the note's "install": the card comes up and the
    // saved installer is checked again on its own thread.
    void openTheCard (VantUi& editor)
    {
        ZB::Updater::Pending pending;
        pending.info = info;
        pending.offer = true;
        editor.enterSavedUpdate (pending);
        ASSERT_EQ (note().firstAction, "install");
        editor.view->onNoteAction (true);
        ASSERT_TRUE (editor.updateCard.isVisible());
        ASSERT_TRUE (pumpUntil ([&] { return ! editor.updateRunning; }, 20000));
    }

    // Clicks a card button as a user does (the click arrives through the message loop) and waits until
    // the flow has answered it: the card's text has changed from `before`, or the card has gone.
    static void click (VantUi& editor, juce::Button& button, const juce::String& before)
    {
        button.triggerClick();
        ASSERT_TRUE (pumpUntil ([&] {
            return ! editor.updateRunning && (editor.updateCard.statusText() != before || ! editor.updateCard.isVisible());
        }, 20000));
    }

    static juce::File blockedPlace (Block how)
    {
        const auto file = ZB::Updater::pendingFile();
        return how == Block::folderInItsPlace ? file : file.getParentDirectory();
    }

    static void block (Block how)
    {
        const auto file = ZB::Updater::pendingFile();
        const auto data = file.getParentDirectory();
        if (how == Block::folderInItsPlace)
        {
            file.deleteFile();
            ASSERT_TRUE (file.createDirectory());
            ASSERT_TRUE (file.getChildFile ("keep").replaceWithText ("kept"));
        }
        else
        {
            ASSERT_TRUE (data.moveFileTo (data.getSiblingFile ("moved-aside")));
            ASSERT_TRUE (data.replaceWithText ("kept"));
        }
    }

    // What lies at the blocked place, and every state file or temporary one beside it, as one text:
    // equal before and after means nothing was written, nothing half written and nothing left behind.
    static juce::String whatLiesThere (Block how)
    {
        const auto place = blockedPlace (how);
        juce::String s;
        if (place.isDirectory())
            for (const auto& f : place.findChildFiles (juce::File::findFilesAndDirectories, false))
                s << f.getFileName() << "=" << f.loadFileAsString() << ";";
        else
            s << "file=" << place.loadFileAsString() << ";";
        for (const auto& f : place.getParentDirectory().findChildFiles (juce::File::findFilesAndDirectories, false))
            if (f.getFileName().startsWith ("update_pending")) // the temporary one is "update_pending_temp..."
                s << f.getFileName() << (f.isDirectory() ? "/" : "") << ";";
        return s;
    }

    // Every text the user could read about the update right now.
    static juce::StringArray textsShown (VantUi& editor)
    {
        const auto& n = editor.view->note;
        return juce::StringArray (editor.updateStatus, editor.updateCard.statusText(), n.headline, n.body, n.footnote);
    }
};
} // namespace

// "Install now" passes its check but the installer does not start: the flow pauses (state 5) with its
// text on the note and on the card, whose two action buttons stay disabled, and the program does not
// quit. A refused start leaves "recovery" (the next start says the update did not finish); a state file
// that cannot take "launched" starts nothing at all and is left as it was.
TEST_F (UpdateFailure, TheInstallerDoesNotStart)
{
    struct Row
    {
        const char* what;
        bool startSucceeds;
        bool blocked; // a folder with a file in it stands where the state file goes
        int starts;
    };
    const Row rows[] = {
        { "the installer refuses to start", false, false, 1 },
        { "\"launched\" cannot be written", true, true, 0 },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        starts = 0;
        startSucceeds = row.startSucceeds;
        auto& editor = standalone (true);
        ASSERT_NO_FATAL_FAILURE (openTheCard (editor));
        auto& card = editor.updateCard;
        ASSERT_EQ (card.statusText(), "Ready to install");
        ASSERT_TRUE (card.installNowButton().isEnabled());
        if (row.blocked)
        {
            ASSERT_NO_FATAL_FAILURE (block (Block::folderInItsPlace));
        }
        const auto before = row.blocked ? whatLiesThere (Block::folderInItsPlace) : juce::String();
        const auto installerBefore = ZB::Updater::installerPath (info).loadFileAsString();

        ASSERT_NO_FATAL_FAILURE (click (editor, card.installNowButton(), "Ready to install"));

        EXPECT_EQ (starts, row.starts);
        EXPECT_EQ (editor.updateState, 5);
        EXPECT_EQ (editor.updateStatus, startFailed);
        EXPECT_FALSE (editor.installPending);
        EXPECT_EQ (note().headline, "Update paused");
        EXPECT_EQ (note().body, startFailed);
        EXPECT_EQ (note().firstAction, "try again");
        EXPECT_EQ (note().secondAction, "later");
        EXPECT_TRUE (card.isVisible());
        EXPECT_EQ (card.statusText(), startFailed);
        EXPECT_EQ (card.titleText(), "Vantoro 0.7.0 update");
        EXPECT_FALSE (card.installNowButton().isEnabled());
        EXPECT_FALSE (card.nextTimeButton().isEnabled());
        EXPECT_TRUE (card.notYetButton().isEnabled());
        EXPECT_EQ (ZB::Updater::installerPath (info).loadFileAsString(), installerBefore);

        const auto file = ZB::Updater::pendingFile();
        if (row.blocked)
        {
            EXPECT_EQ (whatLiesThere (Block::folderInItsPlace), before);
        }
        else
        {
            const auto saved = juce::JSON::parse (file.loadFileAsString());
            EXPECT_EQ (saved["state"].toString(), "recovery");
            EXPECT_EQ (saved["version"].toString(), "0.7.0");
            EXPECT_EQ (saved["sha256"].toString(), info.sha256);
            const auto next = ZB::Updater::readPending ("0.6.5", file, [] (const UpdateCheck::Info&, const juce::String&) { return true; }, {});
            EXPECT_EQ (next.message, "The update did not finish. Choose try again when you are ready.");
            EXPECT_FALSE (next.launch);
        }

        // "Not yet" still closes the card; the note keeps the failure.
        card.notYetButton().triggerClick();
        ASSERT_TRUE (pumpUntil ([&] { return ! card.isVisible(); }, 20000));
        EXPECT_EQ (note().body, startFailed);
    }
    // The program is asked to quit 600 ms after a start; after none of these may it be asked.
    pumpFor (700);
    EXPECT_EQ (quits, 0);
}

// The choice cannot be saved: "Next time I open the app" keeps the card up with its text and its
// buttons enabled to try again, and "cancel" of a schedule keeps the schedule; neither changes the
// state, and nothing is written where the state file goes.
TEST_F (UpdateFailure, TheChoiceCannotBeSaved)
{
    struct Row
    {
        bool schedule; // "Next time I open the app"; else the note's "cancel" of a saved schedule
        Block how;
    };
    const Row rows[] = {
        { true, Block::folderInItsPlace },
        { true, Block::parentIsAFile },
        { false, Block::folderInItsPlace },
        { false, Block::parentIsAFile },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (juce::String (row.schedule ? "schedule, " : "cancel, ") + nameOf (row.how));
        auto& editor = standalone (true);
        ASSERT_NO_FATAL_FAILURE (openTheCard (editor));
        auto& card = editor.updateCard;
        ASSERT_TRUE (card.nextTimeButton().isEnabled());
        if (! row.schedule)
        {
            ASSERT_NO_FATAL_FAILURE (click (editor, card.nextTimeButton(), "Ready to install")); // saved: the card goes, state 4
            ASSERT_EQ (editor.updateState, 4);
            ASSERT_EQ (juce::JSON::parse (ZB::Updater::pendingFile().loadFileAsString())["state"].toString(), "scheduled");
        }
        ASSERT_NO_FATAL_FAILURE (block (row.how));
        const auto before = whatLiesThere (row.how);
        const auto statusBefore = editor.updateStatus;

        if (row.schedule)
        {
            ASSERT_NO_FATAL_FAILURE (click (editor, card.nextTimeButton(), "Ready to install"));
            EXPECT_EQ (card.statusText(), saveFailed);
            EXPECT_TRUE (card.isVisible());
            EXPECT_EQ (card.titleText(), "Vantoro 0.7.0 is ready");
            EXPECT_TRUE (card.installNowButton().isEnabled());
            EXPECT_TRUE (card.nextTimeButton().isEnabled());
            EXPECT_EQ (editor.updateState, 3);
            EXPECT_EQ (editor.updateStatus, statusBefore);
            EXPECT_EQ (note().headline, "Ready to install");
        }
        else
        {
            ASSERT_EQ (note().secondAction, "cancel");
            editor.view->onNoteAction (false);
            EXPECT_EQ (editor.updateState, 4);
            EXPECT_EQ (editor.updateStatus, cancelFailed);
            EXPECT_EQ (note().headline, "Update scheduled");
            EXPECT_EQ (note().footnote, cancelFailed);
            EXPECT_EQ (note().secondAction, "cancel");
        }
        EXPECT_EQ (whatLiesThere (row.how), before);
        EXPECT_EQ (starts, 0);
        EXPECT_FALSE (textsShown (editor).contains (startFailed));

        ui.reset(); // before the folder comes back, so nothing the editor writes on closing counts
        const auto data = ZB::Updater::pendingFile().getParentDirectory();
        if (row.how == Block::parentIsAFile)
            ASSERT_TRUE (data.deleteFile() && data.getSiblingFile ("moved-aside").moveFileTo (data));
        else
            ASSERT_TRUE (ZB::Updater::pendingFile().deleteRecursively());
    }
}

// Here (Linux) the program starts no installer: with a matching installer in place, a launcher whose
// start would fail and a state file that cannot be written, no route through the note or the card
// reaches an installer start or a write of the choice, so neither failure text can arise. Each route
// ends in the text that sends the user to the site.
TEST_F (UpdateFailure, HereNeitherTextCanArise)
{
    ASSERT_FALSE (ZB::Updater::defaultLaunchHooks().startsInstallers);
    for (bool blocked : { false, true })
    {
        SCOPED_TRACE (blocked ? "the state file cannot be written" : "the installer would refuse to start");
        startSucceeds = false;
        auto& editor = standalone (ZB::Updater::defaultLaunchHooks().startsInstallers);
        if (blocked)
        {
            ASSERT_NO_FATAL_FAILURE (block (Block::folderInItsPlace));
        }
        const auto before = blocked ? whatLiesThere (Block::folderInItsPlace) : juce::String();
        auto& card = editor.updateCard;
        juce::StringArray seen;

        // The note's "install": the saved installer is checked, then nothing can install it.
        ASSERT_NO_FATAL_FAILURE (openTheCard (editor));
        seen.addArray (textsShown (editor));
        EXPECT_EQ (card.statusText(), notHere);
        EXPECT_FALSE (card.installNowButton().isEnabled());
        EXPECT_EQ (editor.updateState, 5);

        // The card's two actions, as if it were up and ready.
        card.showReady (info);
        ASSERT_NO_FATAL_FAILURE (click (editor, card.installNowButton(), "Downloaded and checked."));
        seen.addArray (textsShown (editor));
        EXPECT_EQ (card.statusText(), notHere);
        card.showReady (info);
        ASSERT_NO_FATAL_FAILURE (click (editor, card.nextTimeButton(), "Downloaded and checked."));
        seen.addArray (textsShown (editor));
        EXPECT_EQ (card.statusText(), notHere);

        // The note's "try again" sends the user to the site's page.
        editor.view->onNoteAction (true);
        seen.addArray (textsShown (editor));
        EXPECT_EQ (opened.joinIntoString (" "), info.page);
        opened.clearQuick();

        EXPECT_FALSE (seen.contains (startFailed)) << seen.joinIntoString (" | ");
        EXPECT_FALSE (seen.contains (saveFailed)) << seen.joinIntoString (" | ");
        EXPECT_EQ (starts, 0);
        EXPECT_EQ (quits, 0);
        if (blocked)
            EXPECT_EQ (whatLiesThere (Block::folderInItsPlace), before);
        else
            EXPECT_FALSE (ZB::Updater::pendingFile().exists());
        ui.reset();
        ZB::Updater::pendingFile().deleteRecursively();
    }
}

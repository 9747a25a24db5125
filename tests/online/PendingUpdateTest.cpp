/*
 * Checks the saved record of an update that waits to be installed. writePending stores it with a
 * state, readPending turns it at start-up into a launch, an offer or a message, and
 * launchInstaller moves the state on. The verifier and the launch hooks are passed in as
 * functions, so the first tests can choose each answer without a real installer. The last test
 * joins the parts: it downloads over HTTPS, verifies the file and then tries to launch it with the
 * platform's default start hook.
 */
#include "online/Updater.h"
#include "tests/common/TempHome.h"
#include "tests/online/HttpsServer.h"

#include <gtest/gtest.h>
#include <juce_cryptography/juce_cryptography.h>

#include <sys/stat.h>

using namespace ZB::Updater;

namespace
{
// Two characters 32 times give the 64 digits a record needs. No file has to match it, as the tests
// that use it do not hash one.
const juce::String goodSha = juce::String::repeatedString ("ab", 32);

UpdateCheck::Info record (const juce::String& version = "0.7.0", const juce::String& sha = goodSha)
{
    UpdateCheck::Info info;
    info.version = version;
    info.sha256 = sha;
    // Names under .invalid are reserved and never resolve, so a stray request could reach no host.
    info.download = "https://example.invalid/i";
    info.page = "https://example.invalid/p";
    info.released = 1709251200;
    return info;
}

// Reads as program version 0.6.5 with a verifier whose answer is fixed, so the result depends only
// on the saved file and that answer.
Pending read (const juce::File& f, bool verifies)
{
    return readPending ("0.6.5", f, [verifies] (const UpdateCheck::Info&, const juce::String&) { return verifies; }, {});
}

// Parses the file afresh, so the tests compare what is on disk and not what a call returned.
juce::String stateIn (const juce::File& f) { return juce::JSON::parse (f.loadFileAsString())["state"].toString(); }
} // namespace

TEST (PendingUpdate, WritesTheRecordLineByLineAndRefusesBadRecords)
{
    vant::test::TempHome home;
    const auto f = pendingFile();
    ASSERT_TRUE (writePending (record(), "ready", f));
    const auto text = f.loadFileAsString();
    EXPECT_TRUE (text.contains ("\r\n"));
    EXPECT_LT (text.indexOf ("\"released\""), text.indexOf ("\"state\""));
    const auto back = readUpdateRecord (juce::JSON::parse (text));
    EXPECT_EQ (back.version, "0.7.0");
    EXPECT_EQ (back.sha256, goodSha);
    EXPECT_EQ (back.released, 1709251200);
    EXPECT_TRUE (back.notes.isEmpty());
    // A hash of 63 digits and an empty version are both refused, and the file is still there with
    // its state afterwards.
    EXPECT_FALSE (writePending (record ("0.7.0", goodSha.dropLastCharacters (1)), "ready", f));
    EXPECT_FALSE (writePending (record (""), "ready", f));
    EXPECT_EQ (stateIn (f), "ready");
}

TEST (PendingUpdate, TheStartUpMessageTable)
{
    vant::test::TempHome home;
    const auto f = pendingFile();
    const juce::String unreadable = "The saved update could not be read. Download it again from the site.";

    // No file yet is the normal case at start-up, so it gives neither a message nor an action.
    auto empty = read (f, true);
    EXPECT_TRUE (empty.message.isEmpty());
    EXPECT_FALSE (empty.launch || empty.offer);

    f.getParentDirectory().createDirectory();
    f.replaceWithText ("{");
    EXPECT_EQ (read (f, true).message, unreadable);

    struct Row
    {
        const char* state;
        bool verifies;
        bool launch, offer;
        const char* message;
        // What the file holds after the read. It differs from state only in the last row, where a
        // failed check turns scheduled into recovery.
        const char* stateAfter;
    };
    // Only scheduled and the empty state launch, while ready and host-wait just offer. State names
    // are case-sensitive: Ready counts as a choice that could not be read, yet its record is kept.
    const Row rows[] = {
        { "ready", true, false, true, "", "ready" },
        { "host-wait", true, false, true, "", "host-wait" },
        { "launched", true, false, false, "The update did not finish. Choose try again when you are ready.", "launched" },
        { "recovery", true, false, false, "The update did not finish. Choose try again when you are ready.", "recovery" },
        { "Ready", true, false, false, "The saved update choice could not be read. Choose try again.", "Ready" },
        { "scheduled", true, true, false, "", "scheduled" },
        { "", true, true, false, "", "" },
        { "scheduled", false, false, false, "The saved update is missing or could not be checked. Download it again.", "recovery" },
    };
    for (const auto& row : rows)
    {
        // Each row writes the file again, so a state changed by one read cannot reach the next
        // row.
        ASSERT_TRUE (writePending (record(), row.state, f));
        const auto p = read (f, row.verifies);
        EXPECT_EQ (p.launch, row.launch) << row.state;
        EXPECT_EQ (p.offer, row.offer) << row.state;
        EXPECT_EQ (p.message, juce::String (row.message)) << row.state;
        EXPECT_EQ (p.info.version, "0.7.0");
        EXPECT_EQ (stateIn (f), juce::String (row.stateAfter)) << row.state;
    }

    // The running version already has it: the file goes.
    ASSERT_TRUE (writePending (record ("0.6.5"), "ready", f));
    EXPECT_TRUE (read (f, true).info.version.isEmpty());
    EXPECT_FALSE (f.exists());

    // Written as raw text because writePending would refuse the three-digit hash.
    f.replaceWithText (R"({"version":"0.7.0","sha256":"abc","state":"ready"})");
    EXPECT_EQ (read (f, true).message, unreadable);
}

TEST (PendingUpdate, LaunchWritesTheStateAndRefusesThePlugIn)
{
    vant::test::TempHome home;
    const auto info = record();
    auto installer = installerPathInUpdates ("0.7.0");
    installer.getParentDirectory().createDirectory();
    // Puts a file where the updates folder expects the installer, so that its absence is not the
    // reason for the refusals below.
    installer.replaceWithText ("x");
    ASSERT_TRUE (writePending (info, "ready", pendingFile()));

    LaunchHooks plugin;
    plugin.startsInstallers = true; // a system that starts installers
    plugin.isStandalone = [] { return false; };
    // Starting would succeed, which leaves isStandalone as the hook that makes the launch fail.
    // The state stays ready, so the update can still be offered.
    plugin.startProgram = [] (const juce::File&, const juce::StringArray&) { return true; };
    EXPECT_FALSE (launchInstaller (info, plugin));
    EXPECT_EQ (stateIn (pendingFile()), "ready");

    // Turns both answers round: the program may launch but the start fails. The state then becomes
    // recovery, which the next start-up reports as an update that did not finish.
    LaunchHooks refused = plugin;
    refused.isStandalone = [] { return true; };
    refused.startProgram = [] (const juce::File&, const juce::StringArray&) { return false; };
    EXPECT_FALSE (launchInstaller (info, refused));
    EXPECT_EQ (stateIn (pendingFile()), "recovery");

    // A system that starts no installers (Linux): nothing is started and nothing written.
    ASSERT_TRUE (writePending (info, "ready", pendingFile()));
    bool started = false;
    LaunchHooks none = refused;
    none.startsInstallers = false;
    // The assignment both notes the call and returns true, so a start would be seen here.
    none.startProgram = [&started] (const juce::File&, const juce::StringArray&) { return started = true; };
    EXPECT_FALSE (launchInstaller (info, none));
    EXPECT_FALSE (started);
    EXPECT_EQ (stateIn (pendingFile()), "ready");
}

// Here the downloaded file is never run: a checked "installer" from the server, started through the
// default hooks, stays a file (not made executable, never started) and no state is written.
TEST (PendingUpdate, ADownloadedInstallerIsNeverRunHere)
{
    VANT_REQUIRE_HTTPS();
    vant::test::TempHome home;
    vant::test::HttpsServer server;
    ASSERT_TRUE (server.isRunning());

    // The "installer": a script that would leave a file behind if it were ever started.
    const auto record_to = home.path().getChildFile ("installer-ran.txt");
    const juce::String script = "#!/bin/sh\ntouch '" + record_to.getFullPathName() + "'\n";
    const juce::MemoryBlock bytes (script.toRawUTF8(), script.getNumBytesAsUTF8());
    server.addFile ("installer.sh", bytes);
    server.setRoutes (vant::test::object ({ { "/installer.sh", vant::test::object ({ { "file", "installer.sh" } }) } }));

    Download d { server.base() + "/installer.sh", juce::SHA256 (bytes).toHexString().removeCharacters (" "), "0.7.0", 0 };
    // Declared before the request, whose callback writes to it by reference, so it outlives the
    // request.
    Progress last;
    auto request = startDownload (d, [&last] (Progress p) { last = p; });
    request->startThread();
    const auto end = juce::Time::getMillisecondCounter() + 20000;
    // Waits for the request to end and also for a ready or failed progress, and runs the message
    // loop meanwhile. The deadline keeps a lost reply from hanging the test.
    while ((request->isBusy() || ! (last.ready || last.failed)) && juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    ASSERT_TRUE (last.ready) << last.message;

    auto info = record ("0.7.0", d.sha256);
    // The file passes its check, so a wrong hash is not what stops the launch below.
    ASSERT_TRUE (verifyInstaller (info, info.sha256, {}));
    bool quit = false;
    auto hooks = defaultLaunchHooks();
    EXPECT_FALSE (hooks.startsInstallers);
    // Claims to be the standalone program, so the plug-in rule is not what refuses the launch. The
    // quit hook only sets a flag, since a real quit would end the test.
    hooks.isStandalone = [] { return true; };
    hooks.requestQuit = [&quit] { quit = true; };
    EXPECT_FALSE (launchInstaller (info, hooks));
    // Calls the default start hook directly, past the refusal in launchInstaller.
    EXPECT_FALSE (hooks.startProgram (installerPath (info), {})) << "the platform starts no installer";
    EXPECT_FALSE (pendingFile().exists());
    struct stat mode {};
    ASSERT_EQ (::stat (installerPath (info).getFullPathName().toRawUTF8(), &mode), 0);
    // The mask 0111 covers the execute bits of owner, group and others.
    EXPECT_EQ (mode.st_mode & 0111, 0u) << "never made executable";
    EXPECT_FALSE (record_to.exists()); // launchInstaller starts nothing, so there is nothing to wait for
    EXPECT_FALSE (quit);
}

/*
 * Keeps one downloaded update on disk between runs and decides at the next start what to do with
 * it. writePending stores the record with a state word; checkPending runs readPending with
 * verifyInstaller as its check and delivers a Pending that asks for a launch, an offer, a message
 * or nothing. launchInstaller writes "launched" before it starts the installer, so a later
 * readPending can tell an update that did not finish from one still waiting. Once the running
 * version has caught up, readPending deletes the record.
 */
#include "online/Updater.h"

#include "core/SafeJson.h"
#include "core/ToneState.h"
#include "online/UpdateCheck.h"
#include "platform/Launch.h"

#include <juce_events/juce_events.h>

namespace ZB::Updater
{
namespace
{
constexpr const char* unreadableText = "The saved update could not be read. Download it again from the site.";

Pending withMessage (const UpdateCheck::Info& info, const juce::String& message)
{
    Pending p;
    p.info = info;
    p.message = message;
    return p;
}
} // namespace

juce::File pendingFile()
{
    const auto folder = vant::userDataFolder();
    return folder == juce::File() ? juce::File() : folder.getChildFile ("update_pending.json");
}

bool writePending (const UpdateCheck::Info& info, const juce::String& state, const juce::File& file)
{
    // readPending rejects a record without a version or a well-formed SHA-256, so such a record is
    // not written in the first place. An empty File is what pendingFile gives when there is no
    // data folder.
    if (info.version.isEmpty() || ! isSha256Text (info.sha256) || file == juce::File())
        return false;
    if (! file.getParentDirectory().createDirectory())
        return false;

    auto quoted = [] (const juce::String& s) { return juce::JSON::toString (juce::var (s)); };
    juce::String text;
    text << "{\r\n"
         << "  \"released\": " << juce::String (info.released) << ",\r\n"
         << "  \"version\": " << quoted (info.version) << ",\r\n"
         << "  \"sha256\": " << quoted (info.sha256) << ",\r\n"
         << "  \"download\": " << quoted (info.download) << ",\r\n"
         << "  \"page\": " << quoted (info.page) << ",\r\n"
         << "  \"state\": " << quoted (state) << "\r\n"
         << "}\r\n";

    // Written beside the target and swapped in, so the file is never left half written.
    juce::TemporaryFile temp (file);
    // The text already carries its \r\n endings and nullptr leaves them alone; the two false flags
    // give UTF-8 without a byte order mark.
    if (! temp.getFile().replaceWithText (text, false, false, nullptr))
        return false;
    return temp.overwriteTargetFileWithTemporary();
}

UpdateCheck::Info readUpdateRecord (const juce::var& object)
{
    UpdateCheck::Info info;
    // A missing member gives empty text, which readPending then catches for version and sha256.
    auto textOf = [&object] (const char* key) {
        return object.hasProperty (key) ? object[key].toString() : juce::String();
    };
    info.version = textOf ("version");
    info.sha256 = textOf ("sha256");
    info.released = UpdateCheck::readReleased (object["released"]);
    info.download = textOf ("download");
    info.page = textOf ("page");
    return info;
}

// verify must be callable, while test may be empty. A cancellation seen here returns an empty
// Pending before the file is deleted or rewritten.
Pending readPending (const juce::String& currentVersion, const juce::File& file,
                     const std::function<bool (const UpdateCheck::Info&, const juce::String&)>& verify,
                     const CancelTest& test)
{
    if (test && test())
        return {};
    const auto parsed = vant::parseSafeJsonFile (file);
    if (test && test())
        return {};
    // No file simply means that nothing is pending; a file that exists but holds no JSON object
    // earns a message.
    if (! parsed.isObject())
        return file.existsAsFile() ? withMessage ({}, unreadableText) : Pending {};

    const auto record = readUpdateRecord (parsed);
    if (record.version.isEmpty() || ! isSha256Text (record.sha256))
        return withMessage ({}, unreadableText);
    // With 1.2.0 recorded and 1.2.0 running, the record has served its purpose and goes.
    if (! UpdateCheck::isNewerVersion (record.version, currentVersion))
    {
        file.deleteFile();
        return {};
    }

    const auto state = parsed.hasProperty ("state") ? parsed["state"].toString() : juce::String();
    if (state == "ready" || state == "host-wait")
    {
        Pending p;
        p.info = record;
        p.offer = true;
        return p;
    }
    if (state == "launched" || state == "recovery")
        return withMessage (record, "The update did not finish. Choose try again when you are ready.");
    // A missing state is treated like "scheduled" and goes on to the check below.
    if (state.isNotEmpty() && state != "scheduled")
        return withMessage (record, "The saved update choice could not be read. Choose try again.");

    const bool ok = verify (record, record.sha256);
    // A cancelled verify can also come back false, so this test has to precede the "recovery"
    // write; otherwise stopping the check would mark a good download as failed.
    if (test && test())
        return {};
    if (ok)
    {
        Pending p;
        p.info = record;
        p.launch = true;
        return p;
    }
    writePending (record, "recovery", file);
    return withMessage (record, "The saved update is missing or could not be checked. Download it again.");
}

void checkPending (BackgroundRequest<Pending>& request, const juce::String& currentVersion)
{
    auto test = request.cancellationTest();
    auto pending = readPending (currentVersion, pendingFile(),
                                [test] (const UpdateCheck::Info& info, const juce::String& sha) {
                                    return verifyInstaller (info, sha, test);
                                },
                                test);
    request.deliver (pending);
}

LaunchHooks defaultLaunchHooks()
{
    LaunchHooks hooks;
    hooks.startsInstallers = vant::platform::canStartInstallers();
    hooks.isStandalone = [] { return juce::JUCEApplicationBase::getInstance() != nullptr; };
    hooks.startProgram = [] (const juce::File& program, const juce::StringArray& args) {
        return vant::platform::startInstaller (program, args);
    };
    hooks.requestQuit = [] {
        if (auto* app = juce::JUCEApplicationBase::getInstance())
            app->systemRequestedQuit();
    };
    return hooks;
}

bool launchInstaller (const UpdateCheck::Info& info, const LaunchHooks& hooks)
{
    if (! hooks.startsInstallers || ! hooks.isStandalone || ! hooks.isStandalone())
        return false;
    const auto path = installerPath (info);
    if (path == juce::File() || ! path.existsAsFile())
        return false;
    const auto stateFile = pendingFile();
    if (! writePending (info, "launched", stateFile))
        return false;

    // Looks again because the file can vanish while the state is being written.
    const bool started = path.existsAsFile()
                      && hooks.startProgram (path, juce::StringArray::fromTokens (installerArguments, " ", ""));
    if (! started)
    {
        writePending (info, "recovery", stateFile);
        return false;
    }
    // hooks is a reference that may be gone when the timer fires, so the function is copied out.
    // The delay lets this call return true before the quit begins.
    auto quit = hooks.requestQuit;
    juce::Timer::callAfterDelay (600, [quit] {
        if (quit)
            quit();
    });
    return true;
}
} // namespace ZB::Updater

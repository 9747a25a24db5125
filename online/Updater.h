#pragma once

#include "online/BackgroundRequest.h"

// Downloading, checking, keeping and starting the installer of a new version.
namespace ZB::Updater
{
// One report of a download or check.
struct Progress
{
    int percent = 0;
    juce::String message;
    bool failed = false;
    bool ready = false; // a checked installer is in place
    int stage = 0;      // 0 transfer (and every failure), 1 checking, 2 finished
};

struct HashResult
{
    juce::String hex; // 64 lower-case hex digits when ok
    bool ok = false;
    bool cancelled = false;
};

using CancelTest = std::function<bool()>;

// The largest installer the program downloads, hashes or keeps (bytes): a reply that announces
// more, or sends more with no length announced, is refused.
inline constexpr juce::int64 maxInstallerBytes = (juce::int64) 1 << 30;

// Wraps a stream and gives up as soon as its owner is cancelled.
class CancellableHashInput final : public juce::InputStream
{
public:
    CancellableHashInput (juce::InputStream& source, CancelTest test) : wrapped (source), shouldCancel (std::move (test)) {}
    juce::int64 getTotalLength() override { return wrapped.getTotalLength(); }
    bool isExhausted() override { return cancelledFlag || wrapped.isExhausted(); }
    int read (void* dest, int bytes) override;
    juce::int64 getPosition() override { return wrapped.getPosition(); }
    bool setPosition (juce::int64 pos) override { return wrapped.setPosition (pos); }
    bool wasCancelled() const noexcept { return cancelledFlag; }

private:
    juce::InputStream& wrapped;
    CancelTest shouldCancel;
    bool cancelledFlag = false;
};

bool isSha256Text (const juce::String& text);
HashResult hashStream (juce::InputStream& stream, const CancelTest& test);
HashResult hashFile (const juce::File& file, const CancelTest& test);

juce::File updatesFolder(); // the data folder's "updates"; a default File when there is no data folder
juce::File installerPathInUpdates (const juce::String& version);
juce::File installerPath (const UpdateCheck::Info& info);
bool verifyInstaller (const UpdateCheck::Info& info, const juce::String& expectedSha256, const CancelTest& test);
std::unique_ptr<BackgroundRequest<Progress>> startVerify (const UpdateCheck::Info& info, std::function<void (Progress)> completion);

// --- the resumable download ---
struct Download
{
    juce::String download, sha256, version;
    juce::int64 released = 0;
    juce::int64 maxBytes = maxInstallerBytes; // the size cap (tests lower it)
};

struct ContentRange
{
    bool ok = false;
    juce::int64 total = 0;
};
ContentRange parseContentRange (const juce::String& value, juce::int64 existing);
// "Downloading 45% - 12 MB", or "Downloading 12 MB" when the total is unknown.
juce::String downloadProgressText (int percent, juce::int64 expected, juce::int64 downloaded);

// The caller starts the request's thread and keeps the request.
std::unique_ptr<BackgroundRequest<Progress>> startDownload (const Download& download, std::function<void (Progress)> completion);

// --- the saved update choice ---
struct Pending
{
    UpdateCheck::Info info;
    bool launch = false;
    juce::String message;
    bool offer = false;
};

juce::File pendingFile(); // the data folder's "update_pending.json"
bool writePending (const UpdateCheck::Info& info, const juce::String& state, const juce::File& file);
UpdateCheck::Info readUpdateRecord (const juce::var& object);
Pending readPending (const juce::String& currentVersion, const juce::File& file,
                     const std::function<bool (const UpdateCheck::Info&, const juce::String&)>& verify,
                     const CancelTest& test);
void checkPending (BackgroundRequest<Pending>& request, const juce::String& currentVersion);

// How an installer is started; the defaults ask the platform (which on Linux starts none) and quit
// the running program after a start.
struct LaunchHooks
{
    bool startsInstallers = false; // this system starts installers (vant::platform::canStartInstallers)
    std::function<bool()> isStandalone;                                             // an application object exists
    std::function<bool (const juce::File&, const juce::StringArray&)> startProgram; // argument list, no shell
    std::function<void()> requestQuit;                                              // called 600 ms after a start
};
LaunchHooks defaultLaunchHooks();
inline constexpr const char* installerArguments = "/SILENT /NORESTART /SUPPRESSMSGBOXES /CLOSEAPPLICATIONS /RESTARTAPPLICATIONS=0 /relaunch=1";
bool launchInstaller (const UpdateCheck::Info& info, const LaunchHooks& hooks = defaultLaunchHooks());
} // namespace ZB::Updater

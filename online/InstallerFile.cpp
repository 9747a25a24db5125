/*
 * Locates a downloaded installer, hashes it and compares the result with the expected SHA-256. The
 * check runs on a background request: the path is chosen first, then the file is streamed through
 * a cancellable reader into the digest, and one final progress record is delivered. Cancellation
 * is tested around each read, and a hash counts only if the byte count, file size and modification
 * time held steady throughout.
 */
#include "online/Updater.h"

#include "core/ToneState.h"
#include "platform/Launch.h"
#include "platform/OutsideFile.h"

#include <juce_cryptography/juce_cryptography.h>

namespace ZB::Updater
{
// Returning 0 looks like the end of the stream, which makes the digest stop early; cancelledFlag
// lets hashStream tell that apart from a real end. The second test discards bytes whose read was
// overtaken by a cancel.
int CancellableHashInput::read (void* dest, int bytes)
{
    if (shouldCancel && shouldCancel())
    {
        cancelledFlag = true;
        return 0;
    }
    const int got = wrapped.read (dest, bytes);
    if (shouldCancel && shouldCancel())
    {
        cancelledFlag = true;
        return 0;
    }
    return got < 0 ? 0 : got;
}

bool isSha256Text (const juce::String& text)
{
    return text.length() == 64 && text.containsOnly ("0123456789abcdefABCDEF");
}

HashResult hashStream (juce::InputStream& stream, const CancelTest& test)
{
    HashResult result;
    if (test && test())
    {
        result.cancelled = true;
        return result;
    }
    const auto total = stream.getTotalLength();
    // The length must be known and the stream at its start, since the consumed count is later
    // compared with the whole length.
    if (total < 0 || stream.getPosition() != 0)
        return result;

    CancellableHashInput guarded (stream, test);
    // The buffer matches the stream's length within 32 to 65536 bytes: a 10-byte stream gets 32, a
    // 5 MB one gets 65536. The final false leaves ownership of guarded with this function.
    juce::BufferedInputStream buffered (&guarded, (int) juce::jlimit<juce::int64> (32, 65536, total), false);

    // Feeds exactly `total` bytes to the digest, counting what was consumed.
    struct Counting final : public juce::InputStream
    {
        Counting (juce::InputStream& s, juce::int64 limit) : source (s), remaining (limit) {}
        juce::int64 getTotalLength() override { return -1; }
        bool isExhausted() override { return remaining <= 0 || source.isExhausted(); }
        int read (void* dest, int bytes) override
        {
            // With 100 bytes in total, a request for 64 is met in full and the next one for 64 is
            // cut to 36, leaving remaining at 0.
            const int want = (int) juce::jmin<juce::int64> (bytes, remaining);
            const int got = want > 0 ? source.read (dest, want) : 0;
            remaining -= juce::jmax (0, got);
            consumed += juce::jmax (0, got);
            return juce::jmax (0, got);
        }
        juce::int64 getPosition() override { return consumed; }
        bool setPosition (juce::int64) override { return false; }
        juce::InputStream& source;
        juce::int64 remaining, consumed = 0;
    } counted (buffered, total);

    const juce::SHA256 digest (counted, -1);
    // Tested before the length check, because a cancelled read also leaves the count short and
    // would otherwise be reported as a plain failure.
    if (guarded.wasCancelled() || (test && test()))
    {
        result.cancelled = true;
        return result;
    }
    // A short count means a read failed or the stream ended early; a changed total means it grew
    // or shrank during hashing.
    if (counted.consumed != total || stream.getTotalLength() != total)
        return result;
    result.hex = digest.toHexString().removeCharacters (" ").toLowerCase();
    result.ok = result.hex.length() == 64;
    return result;
}

HashResult hashFile (const juce::File& file, const CancelTest& test)
{
    HashResult result;
    if (test && test())
    {
        result.cancelled = true;
        return result;
    }
    // Only a regular file is hashed: a FIFO or device by that name would block or never end.
    auto in = vant::platform::openOutsideFile (file, maxInstallerBytes);
    if (in == nullptr)
        return result;
    const auto size = in->getTotalLength();
    // Size and time are noted before hashing and compared afterwards, so a file rewritten
    // meanwhile yields no hash, even when its length stayed the same.
    const auto modified = file.getLastModificationTime().toMilliseconds();
    auto hashed = hashStream (*in, test);
    if (hashed.cancelled)
        return hashed;
    if (file.getSize() != size
        || file.getLastModificationTime().toMilliseconds() != modified)
        return {};
    return hashed;
}

juce::File updatesFolder()
{
    const auto folder = vant::userDataFolder();
    return folder == juce::File() ? juce::File() : folder.getChildFile ("updates");
}

juce::File installerPathInUpdates (const juce::String& version)
{
    const auto folder = updatesFolder();
    if (folder == juce::File())
        return {};
    // The version becomes part of a file name: nothing in it may name another folder.
    const auto safeVersion = juce::File::createLegalFileName (version).replaceCharacter ('.', '_');
    return folder.getChildFile ("Vantoro-" + safeVersion + "-setup.exe");
}

juce::File installerPath (const UpdateCheck::Info& info)
{
    const auto inUpdates = installerPathInUpdates (info.version);
    const auto& v = info.version;
    // The copy in the updates folder wins. A version holding a separator, or a bare dot name,
    // returns before it can be joined unaltered to the temporary path.
    if (inUpdates.existsAsFile() || v.containsAnyOf ("/\\:") || v == "." || v == "..")
        return inUpdates;
    // The temporary folder is shared with other accounts: a file there counts only when this user
    // owns it and no one else could have written or swapped it.
    const auto inTemp = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("Vantoro-" + v + "-setup.exe");
    if (inTemp.existsAsFile() && vant::platform::isPrivateToUser (inTemp))
        return inTemp;
    // May name a file that does not exist; hashing then fails to open it and verification returns
    // false.
    return inUpdates;
}

bool verifyInstaller (const UpdateCheck::Info& info, const juce::String& expectedSha256, const CancelTest& test)
{
    // Rejects a missing or malformed checksum before any file is opened.
    if (! isSha256Text (expectedSha256))
        return false;
    const auto file = installerPath (info);
    if (file == juce::File())
        return false;
    const auto r = hashFile (file, test);
    return r.ok && r.hex.equalsIgnoreCase (expectedSha256);
}

std::unique_ptr<BackgroundRequest<Progress>> startVerify (const UpdateCheck::Info& info, std::function<void (Progress)> completion)
{
    // The job captures its own copy of info, so the caller's may go away while the thread runs.
    // The caller must keep the returned request alive, since destroying it cancels the check.
    auto request = std::make_unique<BackgroundRequest<Progress>> (
        [info] (BackgroundRequest<Progress>& r) {
            const bool ok = verifyInstaller (info, info.sha256, r.cancellationTest());
            if (r.isCancelled())
                return;
            Progress p;
            // Percent is 100 on failure too; failed and ready carry the outcome.
            p.percent = 100;
            p.message = ok ? "Ready to install" : "The download needs checking again. Choose retry.";
            p.failed = ! ok;
            p.ready = ok;
            p.stage = 2;
            r.deliver (p);
        },
        std::move (completion));
    request->startThread();
    return request;
}
} // namespace ZB::Updater

/*
 * Downloads an installer into a partial file named after its expected hash, and moves it to its
 * final place only once the hash matches. DownloadJob::run first looks for work already done, an
 * installer in place or a saved partial file, and then asks the server for the rest; transfer
 * writes the reply and checks the result. State between runs lives on disk, so a retry continues
 * from the partial file. Cancelling ends the job without a report, while failures go out as a
 * Progress with failed set.
 */
#include "online/Updater.h"

namespace ZB::Updater
{
namespace
{
// containsOnly is true for an empty string, so emptiness is tested separately. Signs and spaces
// are refused too.
bool onlyDigits (const juce::String& s) { return s.isNotEmpty() && s.containsOnly ("0123456789"); }

Progress report (int percent, const juce::String& message, int stage, bool failed = false, bool ready = false)
{
    Progress p;
    p.percent = percent;
    p.message = message;
    p.stage = stage;
    p.failed = failed;
    p.ready = ready;
    return p;
}

// The download job: one pass from the saved state to a checked installer or one failure report.
class DownloadJob
{
public:
    // The request is held by reference and must outlive the job; the download details are copied.
    DownloadJob (BackgroundRequest<Progress>& r, const Download& d) : request (r), job (d) {}

    void run()
    {
        if (! job.download.startsWithIgnoreCase ("https://") || ! isSha256Text (job.sha256))
            return fail ("Could not validate the update address. Get it from the site.");

        request.deliver (report (0, "Checking saved download...", 1));
        UpdateCheck::Info info;
        info.version = job.version;
        info.sha256 = job.sha256;
        const bool inPlace = verifyInstaller (info, job.sha256, request.cancellationTest());
        // Tested before inPlace is used, so an interrupted check is not taken for a missing
        // installer and followed by a download.
        if (request.isCancelled())
            return;
        if (inPlace)
            return request.deliver (report (100, "Ready to install", 2, false, true));

        const auto folder = updatesFolder();
        if (folder == juce::File() || ! folder.createDirectory())
            return fail ("Could not create the update folder.");
        // The hash in the name ties the saved bytes to one installer, so another version never
        // resumes from them. Lower case makes both spellings of a hash find the same file.
        part = folder.getChildFile (job.sha256.toLowerCase() + ".part");
        installer = installerPathInUpdates (job.version);

        // A partial file larger than any installer cannot be resumed: it is started afresh.
        if (part.existsAsFile() && part.getSize() > job.maxBytes)
            part.deleteFile();
        const juce::int64 existing = part.existsAsFile() ? part.getSize() : 0;
        juce::String header;
        if (existing >= 1)
        {
            const auto hashed = hashFile (part, request.cancellationTest());
            if (hashed.cancelled || request.isCancelled())
                return;
            if (! hashed.ok)
                return fail ("Could not check the saved download. Choose retry.");
            // The partial file may already be complete, for instance when an earlier move failed.
            // It is then kept without asking the server for a range past its end.
            if (hashed.hex.equalsIgnoreCase (job.sha256))
                return keepChecked();
            // With 1000 bytes saved, offsets 0 to 999 are present, so "bytes=1000-" asks for
            // everything from the first missing one.
            header = "Range: bytes=" + juce::String (existing) + "-\r\n";
        }

        auto stream = request.openStream (job.download, header);
        if (request.isCancelled())
            return;
        if (stream == nullptr)
            return fail ("Download paused. Choose retry to continue.");
        transfer (*stream, existing);
    }

private:
    void fail (const juce::String& text) { request.deliver (report (0, text, 0, true)); }

    // Call only after the partial file's hash has matched. If the move fails, the next run can
    // find the complete file and try again.
    void keepChecked()
    {
        if (part.moveFileTo (installer))
            request.deliver (report (100, "Ready to install", 2, false, true));
        else
            fail ("Could not save the checked update.");
    }

    // Picks the starting offset from the status: 206 continues after the saved bytes, 200 starts
    // from zero, and anything else stops. downloaded counts from the start of the installer, not
    // of this reply, so it can be compared with expected.
    void transfer (Net::HttpStream& stream, juce::int64 existing)
    {
        const int status = stream.statusCode();
        juce::int64 expected = 0, downloaded = 0;
        if (status == 206 && existing >= 1)
        {
            const auto range = parseContentRange (Net::headerValue (stream.responseHeaders(), "Content-Range"), existing);
            if (! range.ok)
            {
                part.deleteFile();
                return fail ("Could not resume safely. Choose retry.");
            }
            expected = range.total;
            downloaded = existing;
        }
        else if (status == 200)
        {
            // A 200 reply carries the whole file even if a range was asked for, so the old bytes
            // must go before writing starts at 0.
            if (part.existsAsFile() && ! part.deleteFile())
                return fail ("Could not restart the download.");
            expected = stream.totalLength();
        }
        else
        {
            // The server cannot serve the range asked for. Without the deletion each retry would
            // ask for the same one again; other statuses keep the partial file for resuming.
            if (status == 416)
                part.deleteFile();
            return fail ("Download paused. Choose retry to continue.");
        }
        // An installer larger than any the program keeps is not the one asked for.
        if (expected > job.maxBytes)
        {
            part.deleteFile();
            return fail ("The download did not pass its checks. Choose retry.");
        }

        {
            // The enclosing block closes the file before it is hashed or moved. An existing file
            // is opened without being emptied, so the resumed bytes survive.
            juce::FileOutputStream out (part, 16384);
            if (! out.openedOk() || ! out.setPosition (downloaded))
                return fail ("Could not write the update.");
            juce::HeapBlock<char> buffer (65536);
            int lastPercent = -1;
            juce::int64 lastReported = -1048576;
            while (! request.isCancelled() && ! stream.isExhausted())
            {
                const int got = stream.read (buffer.get(), 65536);
                if (got <= 0)
                    break;
                // More than the announced size, or more than any installer with no size announced,
                // means the reply is not the installer we asked for.
                if ((expected >= 1 && downloaded + got > expected) || downloaded + got > job.maxBytes)
                {
                    out.flush();
                    part.deleteFile();
                    return fail ("The download did not pass its checks. Choose retry.");
                }
                if (! out.write (buffer.get(), (size_t) got))
                    return fail ("Not enough space to save the update.");
                downloaded += got;
                const int percent = expected < 1 ? 0 : (int) juce::jmin<juce::int64> (100, downloaded * 100 / expected);
                // Reports when the percentage changes or another 1048576 bytes have arrived. With
                // no known total the percentage stays 0, and only the second test keeps reports
                // coming.
                if (percent != lastPercent || downloaded - lastReported > 1048575)
                {
                    lastPercent = percent;
                    lastReported = downloaded;
                    request.deliver (report (percent, downloadProgressText (percent, expected, downloaded), 0));
                }
            }
            out.flush();
            // Buffered bytes may reach the disk only at the flush, so a write error can first show
            // here.
            if (out.getStatus().failed())
                return fail ("Could not save the update.");
        }

        if (request.isCancelled())
            return;
        // A short reply leaves the partial file in place, and a retry resumes from it. With no
        // announced size, only the stream's error state and the hash below can reveal a cut.
        if (stream.isError() || (expected >= 1 && downloaded != expected))
            return fail ("Download paused. Choose retry to continue.");

        request.deliver (report (100, "Checking download...", 1));
        // Hashes the whole file from disk, so bytes saved by earlier runs are covered too.
        const auto hashed = hashFile (part, request.cancellationTest());
        if (hashed.cancelled || request.isCancelled())
            return;
        if (! hashed.ok)
            return fail ("Could not check the download. Choose retry.");
        if (! hashed.hex.equalsIgnoreCase (job.sha256))
        {
            // Wrong bytes must not stay, or the next run would try to resume after them.
            part.deleteFile();
            return fail ("The download did not pass its checks. Choose retry.");
        }
        keepChecked();
    }

    BackgroundRequest<Progress>& request;
    Download job;
    juce::File part, installer;
};
} // namespace

// Megabytes are rounded down: 1572864 bytes show as 1 MB.
juce::String downloadProgressText (int percent, juce::int64 expected, juce::int64 downloaded)
{
    juce::String text = "Downloading ";
    if (expected >= 1)
        text << percent << "% - ";
    text << (downloaded / 1048576) << " MB";
    return text;
}

ContentRange parseContentRange (const juce::String& value, juce::int64 existing)
{
    ContentRange result;
    if (! value.startsWith ("bytes "))
        return result;
    const auto rest = value.substring (6);
    const int dash = rest.indexOfChar ('-');
    const auto first = dash < 0 ? rest : rest.substring (0, dash);
    juce::String last;
    if (dash >= 0)
    {
        const auto afterDash = rest.substring (dash + 1);
        last = afterDash.upToFirstOccurrenceOf ("/", false, false);
    }
    const int slash = rest.indexOfChar ('/');
    const auto total = slash < 0 ? juce::String() : rest.substring (slash + 1);
    if (! onlyDigits (first) || ! onlyDigits (last) || ! onlyDigits (total))
        return result;
    const auto f = first.getLargeIntValue(), l = last.getLargeIntValue(), t = total.getLargeIntValue();
    // The range must start right after the saved bytes and end inside the total. It may stop
    // before the last byte; transfer then sees a short download and asks for a retry.
    if (f != existing || l < existing || l >= t)
        return result;
    result.ok = true;
    result.total = t;
    return result;
}

// The details are captured by value, as the job runs after this returns. The thread is not started
// here, unlike in UpdateCheck::startRequest.
std::unique_ptr<BackgroundRequest<Progress>> startDownload (const Download& download, std::function<void (Progress)> completion)
{
    return std::make_unique<BackgroundRequest<Progress>> (
        [download] (BackgroundRequest<Progress>& r) { DownloadJob (r, download).run(); }, std::move (completion));
}
} // namespace ZB::Updater

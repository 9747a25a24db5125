/*
 * Runs whole downloads and judges them by their progress reports and by the files left in the
 * updates folder. The fixture supplies a payload and its hash; the replies come from a fake stream
 * or, in the last test, from a local HTTPS server. The partial file is named after the expected
 * hash, which is how a later run finds the bytes it can continue from.
 */
#include "online/Updater.h"
#include "tests/common/MessageLoop.h"
#include "tests/common/TempHome.h"
#include "tests/online/FakeStream.h"
#include "tests/online/HttpsServer.h"

#include <gtest/gtest.h>
#include <juce_cryptography/juce_cryptography.h>

using namespace ZB::Updater;
using vant::test::object;

namespace
{
// The fixed seed gives the same bytes, and so the same hash, on every run.
juce::MemoryBlock installerBytes (int n = 200000)
{
    juce::MemoryBlock b ((size_t) n);
    juce::Random rng (42);
    rng.fillBitsRandomly (b.getData(), b.getSize());
    return b;
}

juce::String sha (const juce::MemoryBlock& b) { return juce::SHA256 (b).toHexString().removeCharacters (" "); }

// Runs one download to its end and returns every report it made.
std::vector<Progress> runDownload (const Download& d)
{
    std::vector<Progress> reports;
    // The callback holds a reference to reports. The request is declared after it and so is
    // destroyed first.
    auto request = startDownload (d, [&reports] (Progress p) { reports.push_back (p); });
    request->startThread();
    const auto end = juce::Time::getMillisecondCounter() + 30000;
    // Runs the message loop in 5 ms slices so that reports reach the callback while the transfer
    // is still going. After 30 s the wait ends even if the request is busy.
    while (request->isBusy() && juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    vant::test::drainMessages(); // the last reports, posted before the request ended
    return reports;
}

juce::File partFile (const juce::String& sha256) { return updatesFolder().getChildFile (sha256.toLowerCase() + ".part"); }

// Members are initialised in the order they are declared: d hashes bytes, so bytes must stay above
// it. Each download test fills in the address itself.
struct DownloadFixture : public ::testing::Test
{
    vant::test::TempHome home;
    juce::MemoryBlock bytes = installerBytes();
    Download d { "", sha (bytes), "0.7.0", 0 };

    // Writes a true prefix of the payload, so a resumed transfer can still end with the expected
    // hash.
    void writePart (int size)
    {
        updatesFolder().createDirectory();
        partFile (d.sha256).replaceWithData (bytes.getData(), (size_t) size);
    }
};
} // namespace

TEST (DownloadText, ContentRangeAndProgress)
{
    // The range must start at the offset asked for, here 500, and its last index must lie below
    // the total: 999 is the last byte of 1000.
    EXPECT_TRUE (parseContentRange ("bytes 500-999/1000", 500).ok);
    EXPECT_EQ (parseContentRange ("bytes 500-999/1000", 500).total, 1000);
    // Among these, an end of 1000 is one past the last byte, a start of 400 is not the 500 asked
    // for, and a total of * gives no size to check against.
    for (const char* bad : { "bytes 500-1000/1000", "bytes 400-999/1000", "bytes 500-999/*", "Bytes 500-999/1000",
                             "bytes 500/1000", "bytes -999/1000", "bytes 500-999", "", "bytes 5x0-999/1000" })
        EXPECT_FALSE (parseContentRange (bad, 500).ok) << bad;
    // Megabytes are cut, not rounded: 12.9 shows as 12. With a total of -1 the percentage is left
    // out.
    EXPECT_EQ (downloadProgressText (45, 30000000, (juce::int64) (12.9 * 1048576)), "Downloading 45% - 12 MB");
    EXPECT_EQ (downloadProgressText (0, -1, 12 * 1048576 + 5), "Downloading 12 MB");
}

TEST_F (DownloadFixture, RefusesAnInsecureAddressAndAcceptsCapitalHttps)
{
    d.download = "http://127.0.0.1:1/installer";
    auto reports = runDownload (d);
    // The refusal is the only report, so no progress came before it.
    ASSERT_EQ (reports.size(), 1u);
    EXPECT_TRUE (reports[0].failed);
    EXPECT_EQ (reports[0].message, "Could not validate the update address. Get it from the site.");

    auto body = bytes;
    vant::test::ScopedStreamFactory factory ([body] (const ZB::Net::HttpRequest&) {
        auto s = std::make_shared<vant::test::FakeStream>();
        s->body = body;
        return s;
    });
    // The scheme is matched without regard to case. The fake stream answers, so the host name is
    // never looked up.
    d.download = "HTTPS://example.invalid/installer";
    reports = runDownload (d);
    ASSERT_FALSE (reports.empty());
    EXPECT_TRUE (reports.back().ready);
}

TEST_F (DownloadFixture, StopsWhenMoreBytesArriveThanAnnounced)
{
    auto body = bytes;
    vant::test::ScopedStreamFactory factory ([body] (const ZB::Net::HttpRequest&) {
        auto s = std::make_shared<vant::test::FakeStream>();
        s->body = body;
        // The reply announces 1000 bytes but carries 200000. The partial file must go, unlike
        // after a body that ends early.
        s->announced = 1000;
        return s;
    });
    d.download = "https://example.invalid/installer";
    const auto reports = runDownload (d);
    ASSERT_FALSE (reports.empty());
    EXPECT_TRUE (reports.back().failed);
    EXPECT_FALSE (partFile (d.sha256).exists());
}

// The size cap holds with or without a Content-Length: an announced size above it is refused before
// anything is written, and a reply with no length stops as soon as it passes the cap.
TEST_F (DownloadFixture, NeverKeepsMoreThanTheCap)
{
    auto body = bytes;
    juce::int64 announce = -1;
    // announce is captured by reference, so each pass of the loop below changes what the next
    // stream reports.
    vant::test::ScopedStreamFactory factory ([body, &announce] (const ZB::Net::HttpRequest&) {
        auto s = std::make_shared<vant::test::FakeStream>();
        s->body = body;
        s->announced = announce;
        return s;
    });
    d.download = "https://example.invalid/installer";
    d.maxBytes = 100000; // half the reply
    for (juce::int64 length : { (juce::int64) -1, (juce::int64) bytes.getSize() })
    {
        SCOPED_TRACE (length);
        announce = length;
        const auto reports = runDownload (d);
        ASSERT_FALSE (reports.empty());
        EXPECT_TRUE (reports.back().failed);
        EXPECT_EQ (reports.back().message, "The download did not pass its checks. Choose retry.");
        // A progress text is allowed only when no length was announced, as the cap is then noticed
        // while bytes are already arriving.
        for (const auto& r : reports)
            EXPECT_FALSE (r.message.startsWith ("Downloading") && length > 0) << "nothing written: " << r.message;
        EXPECT_FALSE (partFile (d.sha256).exists());
        EXPECT_FALSE (installerPathInUpdates (d.version).exists());
    }

    // Under the cap the same reply, with no length, downloads and checks.
    d.maxBytes = (juce::int64) bytes.getSize();
    // The cap now equals the payload's 200000 bytes, so this also shows that a size exactly at the
    // limit is accepted.
    announce = -1;
    const auto reports = runDownload (d);
    ASSERT_FALSE (reports.empty());
    EXPECT_TRUE (reports.back().ready) << reports.back().message;
}

TEST_F (DownloadFixture, DownloadsResumesRestartsAndChecksOverHttps)
{
    VANT_REQUIRE_HTTPS();
    vant::test::HttpsServer server;
    ASSERT_TRUE (server.isRunning());
    server.addFile ("installer.bin", bytes);
    auto wrong = bytes;
    // Flips one bit and keeps the length, so only the hash can tell this file from the right one.
    static_cast<char*> (wrong.getData())[100] ^= 1;
    server.addFile ("wrong.bin", wrong);
    // The replies differ in one respect each: /plain ignores ranges, /short announces 10 bytes but
    // sends 3, and /badrange starts at 400 where the test will ask for 500.
    server.setRoutes (object ({ { "/ranged", object ({ { "file", "installer.bin" }, { "ranges", true } }) },
                                { "/plain", object ({ { "file", "installer.bin" } }) },
                                { "/short", object ({ { "body", "abc" }, { "announce", 10 } }) },
                                { "/wrong", object ({ { "file", "wrong.bin" } }) },
                                { "/416", object ({ { "status", 416 } }) },
                                { "/badrange", object ({ { "status", 206 }, { "headers", object ({ { "Content-Range", "bytes 400-999/1000" } }) }, { "body", "x" } }) } }));
    const auto installer = installerPathInUpdates ("0.7.0");

    // A fresh download: progress, then checking, then ready, with the installer in place.
    d.download = server.base() + "/ranged";
    auto reports = runDownload (d);
    ASSERT_FALSE (reports.empty());
    EXPECT_TRUE (reports.back().ready);
    EXPECT_EQ (reports.back().message, "Ready to install");
    EXPECT_TRUE (installer.existsAsFile());
    EXPECT_FALSE (partFile (d.sha256).exists());

    // Already in place: ready with no network access.
    const auto requestsBefore = server.requests().size();
    reports = runDownload (d);
    EXPECT_TRUE (reports.back().ready);
    EXPECT_EQ (server.requests().size(), requestsBefore);
    // An installer left in place would make the next run report ready without sending a request.
    installer.deleteFile();

    // Resume from a partial file with a range request.
    writePart (50000);
    reports = runDownload (d);
    EXPECT_TRUE (reports.back().ready);
    // With bytes 0 to 49999 on disk, the first one missing is 50000.
    EXPECT_EQ (server.requests().getLast()["range"].toString(), "bytes=50000-");
    installer.deleteFile();

    // A server that ignores the range: the transfer starts over.
    writePart (50000);
    d.download = server.base() + "/plain";
    reports = runDownload (d);
    // Ready means that the old 50000 bytes were dropped. Appending the full reply to them would
    // give 250000 bytes and a wrong hash.
    EXPECT_TRUE (reports.back().ready);
    installer.deleteFile();

    // A bad Content-Range or a 416: the partial file goes.
    for (const char* path : { "/badrange", "/416" })
    {
        // Written anew for each path, because the run before has deleted it.
        writePart (500);
        d.download = server.base() + path;
        reports = runDownload (d);
        EXPECT_TRUE (reports.back().failed) << path;
        EXPECT_FALSE (partFile (d.sha256).exists()) << path;
    }
    // These reports are from the last pass, /416.
    EXPECT_EQ (reports.back().message, "Download paused. Choose retry to continue.");

    // A body that ends early: paused, the partial file kept for a later resume.
    d.download = server.base() + "/short";
    reports = runDownload (d);
    EXPECT_EQ (reports.back().message, "Download paused. Choose retry to continue.");
    EXPECT_TRUE (partFile (d.sha256).existsAsFile());
    // Otherwise the next run would find these 3 bytes and try to resume from them.
    partFile (d.sha256).deleteFile();

    // A body with the wrong hash: refused and deleted.
    d.download = server.base() + "/wrong";
    reports = runDownload (d);
    // The message differs from the paused one: the transfer was complete, so there is nothing to
    // continue and the bytes are thrown away.
    EXPECT_EQ (reports.back().message, "The download did not pass its checks. Choose retry.");
    EXPECT_FALSE (partFile (d.sha256).exists());
    EXPECT_FALSE (installer.exists());
}

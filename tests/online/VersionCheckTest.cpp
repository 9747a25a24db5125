/*
 * Checks the update check from the bottom up: ordering versions, reading the release date, parsing
 * the record, fetching it over HTTPS and running it from VantCore. The parsing functions are
 * called directly. The network tests set the server's routes first and then run the message loop,
 * because the result is posted to it from the request's thread. A failed check and one that finds
 * nothing newer look the same, as neither delivers a record.
 */
#include "online/CoreUpdateCheck.h"
#include "tests/common/MessageLoop.h"
#include "tests/common/TempHome.h"
#include "tests/online/HttpsServer.h"

#include <gtest/gtest.h>

namespace
{
struct NewerCase
{
    const char* candidate;
    const char* current;
    bool newer;
};

// Runs one check against the server and returns what it delivered, if anything.
std::optional<UpdateCheck::Info> checkOnce (const juce::String& base)
{
    // Declared before the request, whose callback writes to it by reference, so it outlives the
    // request.
    std::optional<UpdateCheck::Info> got;
    // An earlier test's JUCE initialiser may have deleted the message manager; make it before the
    // request's thread posts to it, as the program has it from the start.
    juce::MessageManager::getInstance();
    auto request = UpdateCheck::startRequest (base, "0.6.5", [&got] (UpdateCheck::Info i) { got = i; });
    vant::test::pumpUntil ([&] { return ! request->isBusy(); }, 20000);
    // Without this step a posted result could still be waiting when got is returned, and the check
    // would look as if it had found nothing.
    vant::test::drainMessages(); // the result, posted before the request ended
    return got;
}
} // namespace

TEST (VersionCheck, OrderAgainstTheProgramVersion)
{
    const NewerCase cases[] = {
        { "0.7", "0.6.5", true },         { "0.6.5.0", "0.6.5", false }, { "v0.6.6", "0.6.5", true },
        { "0.6.5-beta", "0.6.5", false }, { "0.6.10", "0.6.5", true },   { "1.0.0.0.9", "1.0", false },
        { "0.6.4", "0.6.5", false },      { "", "0.6.5", false },        { "99999999999.0", "0.6.5", true },
        { "1..2", "1.0.2", false },       { "1..3", "1.0.2", true },
    };
    for (const auto& c : cases)
        EXPECT_EQ (UpdateCheck::isNewerVersion (c.candidate, c.current), c.newer) << c.candidate << " vs " << c.current;
    // A part too large for an int stops at the highest 32-bit value and does not wrap, which is
    // why 99999999999.0 still counts as newer.
    EXPECT_EQ (UpdateCheck::parseVersion ("99999999999")[0], 2147483647);
}

TEST (VersionCheck, ReleaseDateRule)
{
    // February 2024 has 29 days, so the 30th rolls over to 1 March. A month of 13 does not roll
    // over and gives 0.
    EXPECT_EQ (UpdateCheck::readReleased ("2024-02-30"), UpdateCheck::readReleased ("2024-03-01"));
    EXPECT_EQ (UpdateCheck::readReleased ("2024-03-01"), 1709251200);
    EXPECT_EQ (UpdateCheck::readReleased (" 2020-01-01 "), 1577836800);
    // One day before the accepted 2020-01-01, and already read as no date.
    EXPECT_EQ (UpdateCheck::readReleased ("2019-12-31"), 0);
    EXPECT_EQ (UpdateCheck::readReleased ("2024-2-3"), 0);
    EXPECT_EQ (UpdateCheck::readReleased ("2024-13-01"), 0);
    // Whole numbers are taken as seconds since 1970, in 32 or 64 bits. 1.5e9 is refused although
    // its value is whole, because JSON parses it as a double.
    EXPECT_EQ (UpdateCheck::readReleased (juce::var (1700000000)), 1700000000);
    EXPECT_EQ (UpdateCheck::readReleased (juce::var ((juce::int64) 5000000000LL)), 5000000000LL);
    EXPECT_EQ (UpdateCheck::readReleased (juce::var (-5)), 0);
    EXPECT_EQ (UpdateCheck::readReleased (juce::JSON::parse ("[1.5e9]")[0]), 0);
    EXPECT_EQ (UpdateCheck::readReleased (juce::var (true)), 0);
    EXPECT_EQ (UpdateCheck::readReleased (juce::var()), 0);
}

TEST (VersionCheck, ParsesOnlyNewerObjects)
{
    // Spaces round the hash are trimmed, its case is kept and the unknown field is ignored.
    const auto info = UpdateCheck::parseInfo (R"({"version":"0.7.0","sha256":"  ABCDEF  ","download":"https://x/i","page":"p","notes":"n","released":"2024-05-01","extra":1})", "0.6.5");
    ASSERT_TRUE (info.has_value());
    EXPECT_EQ (info->sha256, "ABCDEF");
    EXPECT_EQ (info->download, "https://x/i");
    EXPECT_EQ (info->notes, "n");
    EXPECT_GT (info->released, 0);
    EXPECT_FALSE (UpdateCheck::parseInfo (R"({"version":"0.6.5"})", "0.6.5").has_value());
    // The array holds a newer version, but only an object at the top level is accepted.
    EXPECT_FALSE (UpdateCheck::parseInfo (R"([{"version":"0.7"}])", "0.6.5").has_value());
    EXPECT_FALSE (UpdateCheck::parseInfo ("not json", "0.6.5").has_value());
    EXPECT_FALSE (UpdateCheck::parseInfo (R"({"version":""})", "0.6.5").has_value());
    // A hostile reply under the 64 KB cap: 60,000 brackets overflowed the stack of JUCE's parser.
    EXPECT_FALSE (UpdateCheck::parseInfo (juce::String::repeatedString ("[", 60000), "0.6.5").has_value());
    // The 21-digit number does not fit in 64 bits. It costs the whole record, while the unusable
    // dates above only read as 0.
    EXPECT_FALSE (UpdateCheck::parseInfo (R"({"version":"0.7.0","released":123456789012345678901})", "0.6.5").has_value());
}

TEST (VersionCheck, FetchesFromARealServerWithinItsLimits)
{
    VANT_REQUIRE_HTTPS();
    vant::test::HttpsServer server;
    ASSERT_TRUE (server.isRunning());

    // A record padded with spaces to an exact size: 65536 bytes is read, 65537 is not.
    auto padded = [] (int size) {
        // The record itself has 19 characters, so a size of 65536 adds 65517 spaces.
        juce::String body = R"({"version":"0.7.0"})";
        return body + juce::String::repeatedString (" ", size - body.length());
    };
    using vant::test::object;
    // The check adds /version.json to its base, so each prefix is a server with its own behaviour.
    // The 404 and 500 replies carry a newer version, which leaves the status as the reason for
    // their silence.
    server.setRoutes (object ({ { "/version.json", object ({ { "body", padded (65536) } }) },
                                { "/big/version.json", object ({ { "body", padded (65537) } }) },
                                { "/404/version.json", object ({ { "status", 404 }, { "body", R"({"version":"0.9"})" } }) },
                                { "/500/version.json", object ({ { "status", 500 }, { "body", R"({"version":"0.9"})" } }) },
                                { "/same/version.json", object ({ { "body", R"({"version":"0.6.5"})" } }) },
                                { "/to-http/version.json", object ({ { "status", 302 }, { "headers", object ({ { "Location", "http://127.0.0.1:1/version.json" } }) } }) },
                                { "/to-https/version.json", object ({ { "status", 302 }, { "headers", object ({ { "Location", server.base() + "/version.json" } }) } }) } }));

    const auto ok = checkOnce (server.base());
    ASSERT_TRUE (ok.has_value());
    EXPECT_EQ (ok->version, "0.7.0");
    for (const char* silent : { "/big", "/404", "/500", "/same", "/to-http" })
        EXPECT_FALSE (checkOnce (server.base() + silent).has_value()) << silent;
    EXPECT_TRUE (checkOnce (server.base() + "/to-https").has_value());
    // A plain-http base address is never asked.
    const auto before = server.requests().size();
    // Keeps only the port of the running server, so the address differs from the working one in
    // its scheme.
    EXPECT_FALSE (checkOnce ("http://127.0.0.1:" + server.base().fromLastOccurrenceOf (":", false, false)).has_value());
    EXPECT_EQ (server.requests().size(), before);
}

TEST (VersionCheck, TheCoreKeepsTheNewestRecordAndRunsOneCheckAtATime)
{
    VANT_REQUIRE_HTTPS();
    vant::test::TempHome home;
    vant::test::HttpsServer server;
    ASSERT_TRUE (server.isRunning());
    vant::test::setSiteBase (server.base());
    // 19 bytes at 0.02 s each take about 0.4 s, which keeps the first check running while the
    // second is asked for.
    server.setRoutes (vant::test::object ({ { "/version.json", vant::test::object ({ { "body", R"({"version":"0.8.1"})" }, { "trickle", 0.02 } }) } }));

    vant::VantCore core;
    UpdateCheck::installInto (core);
    int told = 0;
    core.onUpdateInfo = [&told] (const UpdateCheck::Info&) { ++told; };
    core.startUpdateCheck();
    core.startUpdateCheck(); // still running: no second request
    vant::test::pumpUntil ([&] { return told > 0; }, 20000);
    // The core has already stored the record when the callback has been seen, so it can be read
    // straight away.
    EXPECT_EQ (core.latestUpdate.version, "0.8.1");
    EXPECT_EQ (told, 1);
    EXPECT_EQ (server.requests().size(), 1);
}

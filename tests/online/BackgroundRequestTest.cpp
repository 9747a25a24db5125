/*
 * Checks how results pass from a request's job to its completion callback. The job calls
 * deliver(), and the callback runs when the test's message loop is pumped, so the tests end the
 * job first, then drain the messages, then look at what arrived.
 */
#include "online/BackgroundRequest.h"
#include "tests/common/MessageLoop.h"
#include "tests/online/FakeStream.h"

#include <gtest/gtest.h>

namespace
{
using Request = ZB::BackgroundRequest<int>;

// Sleeps without running the message loop, so delivered results stay pending. That lets three
// deliveries pile up in one test and a request be destroyed with its result untaken in another.
void waitForThread (Request& r)
{
    while (r.isBusy())
        juce::Thread::sleep (1);
}
} // namespace

TEST (BackgroundRequest, OnlyTheLatestQuickResultIsDelivered)
{
    std::vector<int> seen;
    Request r ([] (Request& self) { self.deliver (1); self.deliver (2); self.deliver (3); },
               [&seen] (int v) { seen.push_back (v); });
    r.startThread();
    waitForThread (r);
    ASSERT_TRUE (vant::test::drainMessages());
    EXPECT_EQ (seen, std::vector<int> ({ 3 }));
}

TEST (BackgroundRequest, DestroyingDropsAResultNotYetTaken)
{
    int calls = 0;
    {
        Request r ([] (Request& self) { self.deliver (7); }, [&calls] (int) { ++calls; });
        r.startThread();
        waitForThread (r);
    }
    ASSERT_TRUE (vant::test::drainMessages());
    EXPECT_EQ (calls, 0);
}

TEST (BackgroundRequest, StopReleasesABlockedConnectAndDropsLaterResults)
{
    // Shared with the factory, so the test can watch the same stream that the job is blocked on.
    auto fake = std::make_shared<vant::test::FakeStream>();
    fake->blockOnConnect = true;
    vant::test::ScopedStreamFactory factory ([fake] (const ZB::Net::HttpRequest&) { return fake; });
    std::atomic<bool> gotNull { false };
    int calls = 0;
    Request r ([&gotNull] (Request& self) {
                   // The factory supplies the fake stream, so nothing contacts this address. The
                   // stop cancels the blocked connect, and openStream then returns null.
                   gotNull = self.openStream ("https://127.0.0.1:1/x", {}) == nullptr;
                   self.deliver (1); // after stop: dropped
               },
               [&calls] (int) { ++calls; });
    r.startThread();
    // Stopped once the connect blocks (a stop before the job starts runs no job at all).
    ASSERT_TRUE (vant::test::pumpUntil ([&] { return fake->connecting.load(); }, 20000));
    r.stop();
    EXPECT_FALSE (r.isBusy());
    EXPECT_TRUE (gotNull.load());
    r.stop(); // a second stop does no harm
    // Gives a wrongly posted result its chance to run, so that the zero count proves something.
    ASSERT_TRUE (vant::test::drainMessages());
    EXPECT_EQ (calls, 0);
}

TEST (BackgroundRequest, AnEmptyCompletionIsSkippedAndAStoppedRequestRunsNoJob)
{
    Request quiet ([] (Request& self) { self.deliver (1); }, {});
    quiet.startThread();
    waitForThread (quiet);
    ASSERT_TRUE (vant::test::drainMessages());

    bool ran = false;
    // The stop comes before the start and must still hold when startThread() is called.
    Request never ([&ran] (Request&) { ran = true; }, {});
    never.stop();
    never.startThread();
    waitForThread (never);
    EXPECT_FALSE (ran);
}

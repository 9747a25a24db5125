/*
 * Drives a real SupportCard through its form checks, its sending and its destruction. submit()
 * refuses a bad form at once with a status text; otherwise a worker thread makes the call and the
 * outcome comes back as a message that ends in onReplyHandled, so a test must run the message loop
 * to see it. The server tests point the site base at a local HttpsServer, then compare the card's
 * ticket and status, or the server's log of requests. The lifetime test counts threads to see
 * whether the worker has ended.
 */
#include "online/SupportCard.h"
#include "tests/common/MessageLoop.h"
#include "tests/common/TempHome.h"
#include "tests/online/HttpsServer.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>

using vant::test::object;

namespace
{
struct SupportFixture : public ::testing::Test
{
    // The order of these members matters. They are destroyed in reverse, so the card goes before
    // JUCE's GUI is shut down, and the temporary home goes last.
    vant::test::TempHome home;
    juce::ScopedJuceInitialiser_GUI gui;
    SupportCard card;

    SupportFixture() { card.setSize (900, 600); }

    void fill (const juce::String& email, const juce::String& subject, const juce::String& message)
    {
        card.emailField.setText (email);
        card.subjectField.setText (subject);
        card.messageField.setText (message);
    }

    // Sends the filled ticket and waits for its reply.
    void sendAndWait()
    {
        bool handled = false;
        // Set before submit(), so the reply cannot be handled unseen. Each call replaces the
        // callback of the call before.
        card.onReplyHandled = [&handled] { handled = true; };
        card.submit();
        const auto end = juce::Time::getMillisecondCounter() + 20000;
        while (! handled && juce::Time::getMillisecondCounter() < end)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        // A fatal failure here leaves only this helper; the test that called it carries on with
        // its next line.
        ASSERT_TRUE (handled);
    }
};
} // namespace

TEST_F (SupportFixture, ValidatesBeforeSending)
{
    struct Row
    {
        const char* email;
        const char* subject;
        const char* message;
        const char* text;
    };
    // Each row passes the checks before the one it is meant to fail. The first address has no dot
    // and the second no @. Spaces at the ends do not count: the blank subject is empty, and the
    // last message has nine characters, one fewer than the "1234567890" accepted further down.
    const Row rows[] = {
        { "a@b", "Hi", "long enough text", "Your email first - it is where the answer goes." },
        { "abcde", "Hi", "long enough text", "Your email first - it is where the answer goes." },
        { "a@b.c", "  ", "long enough text", "Give it a subject - a few words." },
        { "a@b.c", "Hi", "  123456789  ", "Say a little more about it." },
    };
    for (const auto& row : rows)
    {
        fill (row.email, row.subject, row.message);
        // These refusals are set before submit() returns, so no message loop is needed.
        card.submit();
        EXPECT_EQ (card.statusText, juce::String (row.text)) << row.email;
        EXPECT_FALSE (card.sending);
    }
    // An address that fails the setting's https rule sends nothing and says so.
    vant::test::setSiteBase ("http://127.0.0.1:1");
    fill ("a@b.c", "Hi", "1234567890");
    // Unlike the form errors above, this refusal arrives through onReplyHandled, so the test has
    // to wait for it.
    sendAndWait();
    EXPECT_EQ (card.statusText, juce::String (ServerApi::insecureAddressText));
    EXPECT_TRUE (card.buildLine().startsWith ("Goes with it: build 0.6.5 vst3 on "));
}

TEST_F (SupportFixture, TalksToARealServer)
{
    VANT_REQUIRE_HTTPS();
    vant::test::HttpsServer server;
    ASSERT_TRUE (server.isRunning());
    // The base ends in a slash here, and the card must still ask for /api/support.
    vant::test::setSiteBase (server.base() + "/");
    // The form is filled once for all the rows, so it has to keep its text after a reply, even a
    // successful one. The spaces round the address must be gone from what is sent.
    fill (" me@example.com ", "Crackle", "It crackles when I play loud.");

    struct Row
    {
        juce::var route;
        // The expected card.ticket. Failures leave it at the 0 set before each send, and a success
        // whose ticket is 0 or absent gives 1.
        int ticket;
        juce::String status;
    };
    // 8 * 1024 * 1024 + 1 characters, one byte over 8 MiB. The last row expects such a reply to be
    // reported as interrupted.
    const juce::String big = juce::String::repeatedString ("x", 8388609);
    // For an error status the text comes from the reply's message or error, and from the status
    // number when the reply is not JSON. A page that is not JSON under a good status is an
    // unexpected reply. The redirect is reported as a 302 and not followed.
    const Row rows[] = {
        { object ({ { "body", R"({"ok":true,"ticket":42})" } }), 42, "" },
        { object ({ { "body", R"({"ok":true,"ticket":0})" } }), 1, "" },
        { object ({ { "body", R"({"ok":true})" } }), 1, "" },
        { object ({ { "status", 400 }, { "body", R"({"ok":false,"message":"Tell us more."})" } }), 0, "Tell us more." },
        { object ({ { "status", 404 }, { "body", R"({"ok":false,"error":"no such endpoint"})" } }), 0, "no such endpoint" },
        { object ({ { "status", 500 }, { "body", "<html>oops</html>" } }), 0, "Server error 500" },
        { object ({ { "body", "<html>hello</html>" } }), 0, ServerApi::unexpectedReplyText },
        { object ({ { "status", 302 }, { "headers", object ({ { "Location", server.base() + "/api/elsewhere" } }) } }), 0, "Server error 302" },
        { object ({ { "body", big } }), 0, ServerApi::interruptedText },
    };
    for (const auto& row : rows)
    {
        server.setRoutes (object ({ { "/api/support", row.route } }));
        // Cleared so that a row cannot pass on what the row before it left behind.
        card.ticket = 0;
        card.statusText = {};
        sendAndWait();
        EXPECT_EQ (card.ticket, row.ticket) << row.status;
        EXPECT_EQ (card.statusText, row.status);
    }

    // The first request is the one from the first row. Its body is JSON held as text inside the
    // log entry, so it is parsed a second time.
    const auto sent = juce::JSON::parse (server.requests().getFirst()["body"].toString());
    EXPECT_EQ (sent["email"].toString(), "me@example.com");
    EXPECT_EQ (sent["subject"].toString(), "Crackle");
    EXPECT_EQ (sent["build"].toString(), "0.6.5 vst3");
    EXPECT_EQ (sent["os"].toString(), juce::SystemStats::getOperatingSystemName());
}

TEST_F (SupportFixture, SlowRepliesRunOutAndDoubleSendsSendOnce)
{
    VANT_REQUIRE_HTTPS();
    vant::test::HttpsServer server;
    ASSERT_TRUE (server.isRunning());
    vant::test::setSiteBase (server.base());
    // At 0.1 s a byte the 22 bytes take about 2.2 s, well over the 500 ms read budget set below.
    server.setRoutes (object ({ { "/api/support", object ({ { "body", R"({"ok":true,"ticket":9})" }, { "trickle", 0.1 } }) } }));
    fill ("me@example.com", "Slow", "The reply takes a while.");
    card.limits.readBudgetMs = 500;

    bool handled = false;
    card.onReplyHandled = [&handled] { handled = true; };
    card.submit();
    card.submit(); // a second press while sending does nothing
    EXPECT_EQ (card.sendButton.getButtonText(), "Sending...");
    const auto end = juce::Time::getMillisecondCounter() + 20000;
    while (! handled && juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    EXPECT_EQ (card.statusText, juce::String (ServerApi::interruptedText));
    EXPECT_EQ (server.requests().size(), 1);
}

namespace
{
// Threads of this process (Linux): the card's worker is the only one a send adds.
int threadCount()
{
    // The kernel shows each thread of the process as one folder here.
    return juce::File ("/proc/self/task").getNumberOfChildFiles (juce::File::findDirectories);
}

// Sleeps without running the message loop, so a reply posted meanwhile stays in the queue. The
// condition must therefore be one that can come true without messages.
bool waitFor (const std::function<bool()>& condition, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        juce::Thread::sleep (5);
    }
    return true;
}

std::unique_ptr<SupportCard> filledCard (const std::shared_ptr<std::atomic<int>>& replies)
{
    auto card = std::make_unique<SupportCard>();
    card->emailField.setText ("me@example.com");
    card->subjectField.setText ("Bye");
    card->messageField.setText ("Closing while it sends.");
    // The callback holds its own share of the counter, so the count stays valid however late a
    // reply is handled.
    card->onReplyHandled = [replies] { ++*replies; };
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20); // anything JUCE starts lazily
    return card;
}
} // namespace

// Destroying the card while a slow reply trickles in cancels the call and joins the worker at once;
// a reply already queued for a card that is gone is dropped.
TEST (SupportCardLifetime, DestroyingWhileSendingCancelsAndJoins)
{
    VANT_REQUIRE_HTTPS();
    vant::test::TempHome home;
    juce::ScopedJuceInitialiser_GUI gui;
    vant::test::HttpsServer server;
    ASSERT_TRUE (server.isRunning());
    vant::test::setSiteBase (server.base());
    auto replies = std::make_shared<std::atomic<int>> (0);

    // In flight: the 22-byte reply at one byte a second would take 22 s.
    server.setRoutes (object ({ { "/api/support", object ({ { "body", R"({"ok":true,"ticket":9})" }, { "trickle", 1.0 } }) } }));
    {
        auto card = filledCard (replies);
        // Taken after the server and the card are set up, so the difference that follows is the
        // worker alone.
        const int before = threadCount();
        card->submit();
        ASSERT_TRUE (card->sending);
        EXPECT_EQ (threadCount(), before + 1);
        // Makes sure the call has reached the server, so the card is destroyed during the reply
        // and not before the connection.
        ASSERT_TRUE (waitFor ([&] { return server.requests().size() == 1; }, 20000));
        const auto start = juce::Time::getMillisecondCounter();
        card.reset();
        // Far below the 22 s the reply needs, so waiting for the whole reply would fail here.
        EXPECT_LT (juce::Time::getMillisecondCounter() - start, 5000u);
        EXPECT_EQ (threadCount(), before); // joined, not left running
    }

    // Queued: the worker has posted its reply and ended before the card goes; the reply finds no card.
    server.setRoutes (object ({ { "/api/support", object ({ { "body", R"({"ok":true,"ticket":9})" } }) } }));
    // The first pass shows that this set-up does deliver a reply, which gives the zero count of
    // the second pass its meaning.
    for (const bool destroyFirst : { false, true })
    {
        SCOPED_TRACE (destroyFirst ? "destroyed before the reply is delivered" : "kept (the reply arrives)");
        replies->store (0);
        auto card = filledCard (replies);
        const int before = threadCount();
        card->submit();
        // The count falls back when the worker ends. No messages run during this wait, so the
        // reply is still undelivered when the card is destroyed.
        ASSERT_TRUE (waitFor ([&] { return threadCount() == before; }, 20000)); // the reply is in the queue
        if (destroyFirst)
            card.reset();
        ASSERT_TRUE (vant::test::drainMessages());
        EXPECT_EQ (replies->load(), destroyFirst ? 0 : 1);
        if (! destroyFirst)
            EXPECT_EQ (card->ticket, 9);
    }
}

// The empty message field shows its whole hint, wrapped over the lines of the field, not one line
// cut off with an ellipsis ("... what you expected - or ju...").
TEST_F (SupportFixture, EmptyMessageFieldShowsItsWholeHintWrapped)
{
    card.setSize (560, 440);
    auto& field = card.messageField;
    ASSERT_GT (field.getHeight(), 80);
    juce::Image image (juce::Image::ARGB, field.getWidth(), field.getHeight(), true, juce::SoftwareImageType());
    {
        juce::Graphics g (image);
        field.paintEntireComponent (g, false);
    }
    // Hint pixels (lighter than the field's dark background) in the bands of the first two text lines.
    const auto lineHeight = field.getFont().getHeight();
    auto lightInLine = [&] (int line) {
        const int top = field.getTopIndent() + juce::roundToInt (lineHeight * (0.1f + (float) line)), bottom = top + juce::roundToInt (lineHeight * 0.8f);
        int light = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = field.getLeftIndent(); x < field.getWidth() - 4; ++x)
                if (image.getPixelAt (x, y).getBrightness() > 0.3f)
                    ++light;
        return light;
    };
    EXPECT_GT (lightInLine (0), 40) << "the hint's first line";
    // This is the check for wrapping: a hint kept on one line would leave this band dark.
    EXPECT_GT (lightInLine (1), 40) << "the hint's second line";
}

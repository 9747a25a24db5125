/*
 * Posts a JSON object over HTTPS and turns whatever happens into a Response, so callers get a
 * failure text instead of an exception or a half-read body. post registers a hook on the cancel
 * token, connects, and lets readResponse collect and parse the body while a watchdog thread guards
 * the time budget. Cancellation, lateness, an oversized body and a wrong length all end as the
 * same "interrupted" reply. The hook is removed before post returns, which frees the token for
 * another call.
 */
#include "online/ServerApi.h"

#include "core/SafeJson.h"
#include "online/SiteSettings.h"

#include <chrono>
#include <condition_variable>
#include <thread>

namespace ServerApi
{
namespace
{
Response interrupted()
{
    Response r;
    r.message = interruptedText;
    return r;
}

Response failure (const char* text)
{
    Response r;
    r.message = text;
    return r;
}
} // namespace

// The server's own words come first, then its error code, then the bare status: status 404 with
// neither text gives "Server error 404".
juce::String Response::errorText() const
{
    if (message.isNotEmpty())
        return message;
    if (error.isNotEmpty())
        return error;
    if (status > 0)
        return "Server error " + juce::String (status);
    return unreachableText;
}

void CancelToken::cancel()
{
    // The flag is set before the lock is taken. post tests it under the same lock before it
    // installs its hook, so either post sees the flag or this call finds the hook. The hook runs
    // with the mutex held and must not lock it again.
    cancelled.store (true);
    std::lock_guard<std::mutex> lock (mutex);
    if (hook)
        hook();
}

Response readResponse (ZB::Net::HttpStream& stream, int status, bool lengthCheckable,
                       const std::function<bool()>& stopped, const Limits& limits)
{
    const auto announced = stream.totalLength();
    if (stopped() || (lengthCheckable && announced > limits.maxReplyBytes))
        return interrupted();

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (limits.readBudgetMs);
    juce::MemoryBlock bytes;
    if (! stream.isExhausted())
    {
        juce::HeapBlock<char> chunk (8192);
        for (;;)
        {
            if (stopped() || std::chrono::steady_clock::now() > deadline
                || (juce::int64) bytes.getSize() >= limits.maxReplyBytes)
                return interrupted();
            // Never asks for more than the limit leaves: with 8388000 of 8388608 bytes held, room
            // is 608. A body that reaches the limit passes only if the stream is already
            // exhausted.
            const auto room = (int) juce::jmin<juce::int64> (8192, limits.maxReplyBytes - (juce::int64) bytes.getSize());
            const int got = stream.read (chunk.get(), room);
            if (stopped() || stream.isError())
                return interrupted();
            if (got <= 0)
            {
                if (stream.isExhausted())
                    break;
                return interrupted();
            }
            bytes.append (chunk.get(), (size_t) got);
            if (stream.isExhausted())
                break;
        }
    }

    if (stopped() || stream.isError())
        return interrupted();
    // Catches a body cut short. A negative length means none was announced, and a compressed reply
    // is exempt because its length counts encoded bytes.
    if (lengthCheckable && announced >= 0 && announced != (juce::int64) bytes.getSize())
        return interrupted();

    Response r;
    r.status = status;
    r.body = bytes;
    r.json = vant::parseSafeJson (static_cast<const char*> (bytes.getData()), bytes.getSize());
    if (r.json.isObject())
    {
        r.ok = (bool) r.json["ok"];
        r.error = r.json["error"].toString();
        r.message = r.json["message"].toString();
    }
    else if (status == 200)
    {
        r.message = unexpectedReplyText;
    }
    // Gives every failed reply a message, so callers can show it without looking at error or
    // status.
    if (! r.ok && r.message.isEmpty())
        r.message = r.errorText();
    return r;
}

Response post (const juce::String& endpoint, const juce::var& object, CancelToken* token, const Limits& limits)
{
    CancelToken local;
    CancelToken& t = token != nullptr ? *token : local;
    auto stopped = [&t] {
        // getCurrentThread is null on a thread JUCE did not start, such as a std::thread; there
        // only the token can stop the call.
        auto* thread = juce::Thread::getCurrentThread();
        return t.cancelled.load() || (thread != nullptr && thread->threadShouldExit());
    };

    if (stopped())
        return interrupted();
    const auto base = siteBaseUrl();
    if (! base.startsWith ("https://"))
        return failure (insecureAddressText);

    ZB::Net::HttpRequest request;
    request.url = base + "/api/" + endpoint;
    request.post = true;
    const auto text = juce::JSON::toString (object, true);
    request.body.append (text.toRawUTF8(), text.getNumBytesAsUTF8());
    request.extraHeaders = "Content-Type: application/json\r\n";
    request.connectTimeoutMs = limits.connectTimeoutMs;
    request.redirectsToFollow = 0;
    auto stream = ZB::Net::createStream (request);

    {
        std::lock_guard<std::mutex> lock (t.mutex);
        // A hook already present belongs to another call on this token, so this one gives up and
        // leaves it in place.
        if (t.cancelled.load() || t.hook)
            return interrupted();
        t.hook = [stream] { stream->cancel(); };
    }
    // The lambda gathers the early returns, so each of them still reaches the code that clears the
    // hook.
    auto result = [&]() -> Response {
        if (stopped())
            return interrupted();
        if (! stream->connect())
            return stopped() ? interrupted() : failure (unreachableText);
        if (stopped())
            return interrupted();
        const auto encoding = ZB::Net::headerValue (stream->responseHeaders(), "Content-Encoding").trim();
        const bool checkable = encoding.isEmpty() || encoding.equalsIgnoreCase ("identity");

        // The transport's read blocks until its chunk is complete, so a trickling server would
        // outlast the read budget inside one read: a watchdog cancels the stream at the deadline.
        std::mutex m;
        std::condition_variable woken;
        bool finished = false;
        std::atomic<bool> timedOut { false };
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (limits.readBudgetMs);
        std::thread watchdog ([&] {
            std::unique_lock<std::mutex> lock (m);
            if (! woken.wait_until (lock, deadline, [&] { return finished; }))
            {
                timedOut = true;
                stream->cancel();
            }
        });
        auto stoppedOrLate = [&] { return timedOut.load() || stopped(); };
        auto response = readResponse (*stream, stream->statusCode(), checkable, stoppedOrLate, limits);
        {
            // Set under the mutex so that the watchdog cannot miss the change between its test and
            // its wait. It must be joined before the locals it refers to go out of scope.
            std::lock_guard<std::mutex> lock (m);
            finished = true;
        }
        woken.notify_all();
        watchdog.join();
        return stoppedOrLate() ? interrupted() : response;
    }();
    {
        std::lock_guard<std::mutex> lock (t.mutex);
        t.hook = nullptr;
    }
    return result;
}
} // namespace ServerApi

#pragma once

#include "online/HttpStream.h"

#include <functional>
#include <mutex>

// The JSON client for the maker's server: posts a JSON object to the site base + "/api/" + endpoint.
// A call blocks (up to the 12 s connection time-out plus the 12 s read budget): run it on a worker.
namespace ServerApi
{
struct Response
{
    bool ok = false;
    int status = 0;        // HTTP status; 0 when no reply came
    juce::String error;    // the reply's "error" member
    juce::String message;  // the reply's "message" member, or a failure text
    juce::var json;        // the parsed reply (void when it was not JSON)
    juce::MemoryBlock body;

    juce::String errorText() const;
};

// Lets another thread cancel a call in flight. The caller's thread registers a hook on it for the
// duration of one call; a canceller sets cancelled and runs the hook under the mutex.
struct CancelToken
{
    std::atomic<bool> cancelled { false };
    std::mutex mutex;
    std::function<void()> hook;

    void cancel();
};

// Timings of a call, fixed for the product; tests shorten them.
struct Limits
{
    int connectTimeoutMs = 12000;
    int readBudgetMs = 12000;
    juce::int64 maxReplyBytes = 8388608;
};

Response post (const juce::String& endpoint, const juce::var& object, CancelToken* token = nullptr,
               const Limits& limits = {});

// Reads a reply whose status is known; exposed for tests with streams of their own.
Response readResponse (ZB::Net::HttpStream& stream, int status, bool lengthCheckable,
                       const std::function<bool()>& stopped, const Limits& limits);

// The client's own failure texts.
inline constexpr const char* insecureAddressText = "The update address is not secure, so nothing was sent.";
inline constexpr const char* unreachableText = "Could not reach the server. Try again in a minute.";
inline constexpr const char* interruptedText = "The reply from the server was interrupted. Try again.";
inline constexpr const char* unexpectedReplyText = "The server sent a reply we could not read. Try again later.";
} // namespace ServerApi

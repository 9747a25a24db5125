#pragma once

#include "online/HttpStream.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace vant::test
{
// A stream with a scripted reply; connect() can be made to block until cancel().
class FakeStream final : public ZB::Net::HttpStream
{
public:
    int status = 200;
    juce::MemoryBlock body;
    juce::int64 announced = -2; // -2: announce the body's size
    juce::StringPairArray headers;
    bool blockOnConnect = false;
    std::atomic<bool> connecting { false }; // connect() has been called (set by the caller's thread)

    bool connect() override
    {
        std::unique_lock<std::mutex> lock (mutex);
        connecting = true;
        if (blockOnConnect)
            woken.wait (lock, [this] { return cancelled; });
        return ! cancelled;
    }
    int statusCode() override { return status; }
    juce::int64 totalLength() override { return announced == -2 ? (juce::int64) body.getSize() : announced; }
    juce::StringPairArray responseHeaders() override { return headers; }
    int read (void* dest, int bytes) override
    {
        const auto n = (int) juce::jmin<juce::int64> (bytes, (juce::int64) body.getSize() - position);
        if (n <= 0)
            return 0;
        std::memcpy (dest, (const char*) body.getData() + position, (size_t) n);
        position += n;
        return n;
    }
    bool isExhausted() override { return position >= (juce::int64) body.getSize(); }
    bool isError() const override { return false; }
    void cancel() override
    {
        std::lock_guard<std::mutex> lock (mutex);
        cancelled = true;
        woken.notify_all();
    }

private:
    std::mutex mutex;
    std::condition_variable woken;
    bool cancelled = false;
    juce::int64 position = 0;
};

// Installs a factory for the lifetime of the object.
struct ScopedStreamFactory
{
    explicit ScopedStreamFactory (ZB::Net::StreamFactory f) { ZB::Net::setStreamFactory (std::move (f)); }
    ~ScopedStreamFactory() { ZB::Net::setStreamFactory ({}); }
};
} // namespace vant::test

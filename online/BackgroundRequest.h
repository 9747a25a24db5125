#pragma once

#include "core/UpdateInfo.h"
#include "online/HttpStream.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>

namespace ZB
{
// Runs one slow job (an HTTP request, a download, hashing a large file) on a thread of its own and
// hands its results to the message thread.
//
// Hand-off: the job's thread writes the waiting result and the open stream under `lock`; the
// message thread takes the result under the same lock in handleDelivery and passes it to onDone.
// A newer result replaces one not yet taken. The owner (on the message thread) frees the request;
// destroying it stops the job and waits for the thread, so onDone is never called afterwards.
template <typename T>
class BackgroundRequest : public juce::Thread
{
public:
    using Job = std::function<void (BackgroundRequest&)>;
    using Done = std::function<void (T)>;

    BackgroundRequest (Job jobToRun, Done completion)
        : juce::Thread ("Vant update request"), job (std::move (jobToRun)), onDone (std::move (completion)),
          delivery (*this)
    {
    }

    ~BackgroundRequest() override
    {
        stop();
        std::lock_guard<std::mutex> guard (lock);
        openStreamHandle.reset();
        waiting.reset();
    }

    void run() override
    {
        if (cancelled.load())
            return;
        job (*this);
    }

    bool isCancelled() const noexcept { return cancelled.load(); }
    std::function<bool()> cancellationTest() const { return [this] { return isCancelled(); }; }
    bool isBusy() const { return isThreadRunning(); }

    // Opens a GET stream and records it so that stop() can cancel a blocked connect or read.
    std::shared_ptr<Net::HttpStream> openStream (const juce::String& url, const juce::String& extraHeaders,
                                                 int redirectsToFollow = 5)
    {
        Net::HttpRequest request;
        request.url = url;
        request.extraHeaders = extraHeaders;
        request.connectTimeoutMs = 15000;
        request.redirectsToFollow = redirectsToFollow;
        auto stream = Net::createStream (request);
        if (stream == nullptr || ! record (stream))
            return nullptr;
        if (stream->connect() && ! cancelled.load())
            return stream;
        return nullptr;
    }

    // As openStream, but follows redirects only while they stay on https.
    std::shared_ptr<Net::HttpStream> openHttpsOnlyStream (const juce::String& url)
    {
        Net::HttpRequest request;
        request.url = url;
        request.connectTimeoutMs = 15000;
        auto stream = Net::connectFollowingHttpsRedirects (
            request, [this] { return cancelled.load(); },
            [this] (std::shared_ptr<Net::HttpStream> s) { record (s); });
        return cancelled.load() ? nullptr : stream;
    }

    // The job's thread: hands a result over; dropped once the request is cancelled.
    void deliver (T value)
    {
        {
            std::lock_guard<std::mutex> guard (lock);
            if (cancelled.load())
                return;
            waiting = std::move (value);
        }
        delivery.triggerAsyncUpdate();
    }

    // The owner's thread: cancels the job, releases a blocked stream, waits for the thread and drops
    // anything not delivered. Safe to call twice.
    void stop()
    {
        cancelled.exchange (true);
        signalThreadShouldExit();
        notify();
        std::shared_ptr<Net::HttpStream> stream;
        {
            std::lock_guard<std::mutex> guard (lock);
            stream = openStreamHandle;
        }
        if (stream != nullptr)
            stream->cancel();
        while (isThreadRunning())
            juce::Thread::sleep (2);
        delivery.cancelPendingUpdate();
        std::lock_guard<std::mutex> guard (lock);
        waiting.reset();
    }

private:
    struct Delivery final : public juce::AsyncUpdater
    {
        explicit Delivery (BackgroundRequest& r) : owner (r) {}
        ~Delivery() override { cancelPendingUpdate(); }
        void handleAsyncUpdate() override { owner.handleDelivery(); }
        BackgroundRequest& owner;
    };

    bool record (const std::shared_ptr<Net::HttpStream>& stream)
    {
        std::lock_guard<std::mutex> guard (lock);
        if (cancelled.load())
            return false;
        openStreamHandle = stream;
        return true;
    }

    void handleDelivery()
    {
        std::optional<T> taken;
        {
            std::lock_guard<std::mutex> guard (lock);
            taken.swap (waiting);
        }
        if (! cancelled.load() && taken.has_value() && onDone)
            onDone (std::move (*taken));
    }

    Job job;
    Done onDone;
    std::atomic<bool> cancelled { false };
    std::mutex lock;
    std::optional<T> waiting;
    std::shared_ptr<Net::HttpStream> openStreamHandle;
    Delivery delivery;
};
} // namespace ZB

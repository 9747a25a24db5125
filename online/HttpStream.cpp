/*
 * Supplies the streams that online requests read from and walks redirects by hand where each hop
 * must be checked. Stream creation goes through one process-wide factory guarded by a mutex, with
 * the web stream as fallback. The redirect walk asks for a fresh stream per hop, so an installed
 * factory sees each hop too.
 */
#include "online/HttpStream.h"

#include <mutex>

namespace ZB::Net
{
namespace
{
class WebStream final : public HttpStream
{
public:
    // The POST flag is used twice: it attaches the body to the URL and tells the stream to send
    // the URL's parameters in the request body.
    explicit WebStream (const HttpRequest& request)
        : stream (request.post ? juce::URL (request.url).withPOSTData (request.body) : juce::URL (request.url),
                  request.post)
    {
        stream.withConnectionTimeout (request.connectTimeoutMs);
        stream.withNumRedirectsToFollow (request.redirectsToFollow);
        if (request.extraHeaders.isNotEmpty())
            stream.withExtraHeaders (request.extraHeaders);
    }

    bool connect() override { return stream.connect (nullptr); }
    int statusCode() override { return stream.getStatusCode(); }
    juce::int64 totalLength() override { return stream.getTotalLength(); }
    juce::StringPairArray responseHeaders() override { return stream.getResponseHeaders(); }
    int read (void* dest, int bytes) override { return stream.read (dest, bytes); }
    bool isExhausted() override { return stream.isExhausted(); }
    bool isError() const override { return stream.isError(); }
    void cancel() override { stream.cancel(); }

private:
    juce::WebInputStream stream;
};

std::mutex factoryLock;
StreamFactory installedFactory;
} // namespace

std::shared_ptr<HttpStream> createStream (const HttpRequest& request)
{
    // The factory is copied under the lock and called after its release, so a factory that itself
    // calls setStreamFactory cannot deadlock.
    StreamFactory factory;
    {
        std::lock_guard<std::mutex> lock (factoryLock);
        factory = installedFactory;
    }
    if (factory)
        return factory (request);
    return std::make_shared<WebStream> (request);
}

void setStreamFactory (StreamFactory factory)
{
    std::lock_guard<std::mutex> lock (factoryLock);
    installedFactory = std::move (factory);
}

juce::String headerValue (const juce::StringPairArray& headers, const juce::String& name)
{
    for (int i = 0; i < headers.size(); ++i)
        if (headers.getAllKeys()[i].trim().equalsIgnoreCase (name))
            return headers.getAllValues()[i];
    return {};
}

std::shared_ptr<HttpStream> connectFollowingHttpsRedirects (HttpRequest request,
                                                            const std::function<bool()>& cancelled,
                                                            const std::function<void (std::shared_ptr<HttpStream>)>& onOpened)
{
    // The transport must not follow redirects itself, or a hop could leave https before the check
    // below sees it.
    request.redirectsToFollow = 0;
    for (int hop = 0;; ++hop)
    {
        auto stream = createStream (request);
        if (stream == nullptr)
            return nullptr;
        // Handed over before connect(), which blocks, so that the caller can cancel it from
        // another thread.
        onOpened (stream);
        if (cancelled() || ! stream->connect() || cancelled())
            return nullptr;

        const int status = stream->statusCode();
        const bool redirect = status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
        // Hops 0 to 4 may be followed; hop 5, the sixth request, is returned even if it is another
        // redirect.
        if (! redirect || hop >= 5)
            return stream;

        // JUCE's curl transport joins several header values with commas; the first is the address.
        const auto location = headerValue (stream->responseHeaders(), "Location")
                                  .upToFirstOccurrenceOf (",", false, false).trim();
        // A missing or relative address also fails this test, so the caller receives the redirect
        // reply itself.
        if (! location.startsWith ("https://"))
            return stream;
        request.url = location;
    }
}
} // namespace ZB::Net

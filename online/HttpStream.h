#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

namespace ZB::Net
{
// One HTTP request as the online services make it.
struct HttpRequest
{
    juce::String url;
    juce::String extraHeaders;      // "Name: value\r\n" lines
    bool post = false;
    juce::MemoryBlock body;         // the POST body
    int connectTimeoutMs = 15000;
    int redirectsToFollow = 0;      // followed by the transport, whatever their scheme
};

// The stream the online services read replies from. The real one wraps juce::WebInputStream; tests
// may install a factory of their own. connect() and read() block; cancel() may be called from any
// thread and makes a blocked call return.
class HttpStream
{
public:
    virtual ~HttpStream() = default;
    virtual bool connect() = 0;
    virtual int statusCode() = 0;
    virtual juce::int64 totalLength() = 0; // negative when unknown
    virtual juce::StringPairArray responseHeaders() = 0;
    virtual int read (void* dest, int bytes) = 0;
    virtual bool isExhausted() = 0;
    virtual bool isError() const = 0;
    virtual void cancel() = 0;
};

using StreamFactory = std::function<std::shared_ptr<HttpStream> (const HttpRequest&)>;

// Creates the stream for a request through the installed factory (the web stream by default).
std::shared_ptr<HttpStream> createStream (const HttpRequest& request);

// Replaces the factory (tests); an empty one restores the web stream.
void setStreamFactory (StreamFactory factory);

// A response header's value, the name compared ignoring case; empty when absent.
juce::String headerValue (const juce::StringPairArray& headers, const juce::String& name);

// Follows redirects of a GET only while they stay on https, up to five; returns the connected
// stream of the final reply (a redirect that leaves https ends with that redirect's reply), or null
// when no connection was made.
std::shared_ptr<HttpStream> connectFollowingHttpsRedirects (HttpRequest request,
                                                            const std::function<bool()>& cancelled,
                                                            const std::function<void (std::shared_ptr<HttpStream>)>& onOpened);
} // namespace ZB::Net

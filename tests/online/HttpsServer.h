#pragma once

#include <juce_core/juce_core.h>

namespace vant::test
{
// Makes a test certificate and trusts it in a private mount namespace. A test program's
// vantTestProcessSetUp calls it, while the process still has one thread.
void setUpHttpsTrust();

// Whether this process trusts the test certificate (it must run as root, to bind a CA bundle that
// holds the certificate over the system's in a private mount namespace); whyNot() says why not.
bool httpsTrusted();
juce::String httpsWhyNot();

// A real HTTPS server on 127.0.0.1 (tests/online/https_server.py) with its certificate, serving the
// routes the test sets. Stopped and removed when destroyed.
class HttpsServer
{
public:
    HttpsServer();
    ~HttpsServer();

    bool isRunning() const noexcept { return port > 0; }
    juce::String base() const { return "https://127.0.0.1:" + juce::String (port); }

    // Replaces the route table: path -> {status, body | file, headers, ranges, announce, trickle}.
    void setRoutes (const juce::var& routes);
    juce::File addFile (const juce::String& name, const juce::MemoryBlock& bytes);
    juce::Array<juce::var> requests() const; // what reached the server, oldest first

private:
    juce::File root;
    juce::ChildProcess process;
    int port = 0;
};

// Builds a JSON object from key/value pairs: object ({ { "a", 1 }, { "b", "x" } }).
juce::var object (std::initializer_list<std::pair<const char*, juce::var>> members);

// Points the site base address setting at the given address (in the current HOME's data folder).
void setSiteBase (const juce::String& base);
} // namespace vant::test

#define VANT_REQUIRE_HTTPS()                                                  \
    do                                                                        \
    {                                                                         \
        if (! vant::test::httpsTrusted())                                     \
            GTEST_SKIP() << vant::test::httpsWhyNot().toStdString();          \
    } while (false)

/*
 * Gives the online tests a real HTTPS server on the loopback address whose certificate this
 * process accepts. Set-up makes a short-lived certificate, appends it to a copy of the system's CA
 * bundle and mounts that copy over the original, leaving the outcome in trusted and whyNot. An
 * HttpsServer then starts a Python child with the same certificate and talks to it through files
 * in its root folder: routes.json goes in, requests.jsonl comes out. Set-up has to run first,
 * because the constructor starts no child until trusted is true.
 */
#include "tests/common/UniqueTemp.h"
#include "tests/online/HttpsServer.h"

#include "core/ToneState.h"

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace
{
bool trusted = false;
juce::String whyNot = "the HTTPS tests did not set up";
juce::File certFolder;

// Output is read to its end before the wait, so a child that prints a lot cannot block on a full
// pipe. A failed start, a timeout and a non-zero exit code all give false.
bool run (const juce::StringArray& args)
{
    juce::ChildProcess p;
    if (! p.start (args, juce::ChildProcess::wantStdErr | juce::ChildProcess::wantStdOut))
        return false;
    p.readAllProcessOutput();
    return p.waitForProcessToFinish (30000) && p.getExitCode() == 0;
}
} // namespace

// Runs before anything else, while the process has one thread: a private mount namespace is only
// granted to a single-threaded process. The machine's own certificate store is never changed.
void vant::test::setUpHttpsTrust()
{
    if (::geteuid() != 0)
    {
        whyNot = "HTTPS tests need root to trust their test certificate in a private mount namespace";
        return;
    }
    certFolder = vant::test::uniqueTempFolder ("vant-cert");
    certFolder.createDirectory();
    // Registered before the steps that can fail, so the folder goes at exit whichever return is
    // taken below.
    std::atexit ([] { certFolder.deleteRecursively(); });
    const auto key = certFolder.getChildFile ("key.pem"), cert = certFolder.getChildFile ("cert.pem");
    // The address is in subjectAltName because TLS clients match an IP host against an IP entry
    // there. -nodes leaves the key without a passphrase, so the server can load it unattended.
    if (! run ({ "openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                 "-keyout", key.getFullPathName(), "-out", cert.getFullPathName(), "-days", "2",
                 "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1" }))
    {
        whyNot = "openssl could not make a test certificate";
        return;
    }
    const juce::File system ("/etc/ssl/certs/ca-certificates.crt");
    const auto bundle = certFolder.getChildFile ("bundle.crt");
    bundle.replaceWithText (system.loadFileAsString() + "\n" + cert.loadFileAsString());
    // The order matters: unshare gives the process its own mount table, MS_PRIVATE stops later
    // mounts from spreading back to the host, and only then is the bundle bound over the system's
    // file.
    if (::unshare (CLONE_NEWNS) != 0 || ::mount (nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
        || ::mount (bundle.getFullPathName().toRawUTF8(), system.getFullPathName().toRawUTF8(), nullptr, MS_BIND, nullptr) != 0)
    {
        whyNot = "could not bind the test CA bundle in a private mount namespace";
        return;
    }
    trusted = true;
}

namespace vant::test
{
bool httpsTrusted() { return trusted; }
juce::String httpsWhyNot() { return whyNot; }

HttpsServer::HttpsServer()
{
    root = vant::test::uniqueTempFolder ("vant-www");
    root.createDirectory();
    setRoutes (juce::var (new juce::DynamicObject()));
    if (! trusted)
        return;
    const auto script = juce::File (VANT_SOURCE_DIR).getChildFile ("tests/online/https_server.py");
    if (! process.start ({ "/usr/bin/python3", script.getFullPathName(), certFolder.getChildFile ("cert.pem").getFullPathName(),
                           certFolder.getChildFile ("key.pem").getFullPathName(), root.getFullPathName() },
                         juce::ChildProcess::wantStdOut))
        return;
    juce::String line;
    char c = 0;
    // Blocks until the child ends its first line or closes its output. "PORT 40123" gives port
    // 40123; another kind of line leaves port at 0, so isRunning() is false.
    while (process.readProcessOutput (&c, 1) == 1 && c != '\n')
        line += c;
    if (line.startsWith ("PORT "))
        port = line.substring (5).getIntValue();
}

HttpsServer::~HttpsServer()
{
    process.kill();
    root.deleteRecursively();
}

void HttpsServer::setRoutes (const juce::var& routes)
{
    root.getChildFile ("routes.json").replaceWithText (juce::JSON::toString (routes));
}

juce::File HttpsServer::addFile (const juce::String& name, const juce::MemoryBlock& bytes)
{
    auto f = root.getChildFile (name);
    f.replaceWithData (bytes.getData(), bytes.getSize());
    return f;
}

juce::Array<juce::var> HttpsServer::requests() const
{
    juce::Array<juce::var> list;
    juce::StringArray lines;
    // Before the log exists this loads as empty text, which gives an empty list.
    lines.addLines (root.getChildFile ("requests.jsonl").loadFileAsString());
    for (auto& l : lines)
        if (l.isNotEmpty())
            list.add (juce::JSON::parse (l));
    return list;
}

juce::var object (std::initializer_list<std::pair<const char*, juce::var>> members)
{
    auto* o = new juce::DynamicObject();
    for (auto& [k, v] : members)
        o->setProperty (k, v);
    return juce::var (o);
}

void setSiteBase (const juce::String& base)
{
    auto folder = vant::userDataFolder();
    folder.createDirectory();
    // Replaces the whole file, so other settings in it are lost.
    folder.getChildFile ("online.json").replaceWithText (juce::JSON::toString (object ({ { "siteBaseUrl", base } })));
}
} // namespace vant::test

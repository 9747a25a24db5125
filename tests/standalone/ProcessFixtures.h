#pragma once

// Real processes for the standalone program's tests: a program started with its own environment and
// stopped by the fixture (also when a test fails), a JACK server on the dummy backend, and a JACK
// client of the test's own that plays a tone into the program and records what comes back.

#include "room/SafeImage.h"
#include "tests/common/TiedChild.h"
#include "tests/common/XServer.h"
#include "tests/standalone/RememberedDevice.h"

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <jack/jack.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace vant::test
{
// The program's settings file as JACK's "system" device, 48 kHz and 256-sample periods, leaves it.
inline const juce::String rememberedJack = rememberedDevice ("JACK", "system", 48000.0);

// A child process with a chosen environment (the parent's, with some variables replaced), killed
// with the test program however that ends.
class ChildProgram
{
public:
    ChildProgram (const juce::StringArray& command, const juce::StringPairArray& environmentChanges)
    {
        std::vector<std::string> args, env;
        for (auto& a : command)
            args.push_back (a.toStdString());
        for (char** e = environ; *e != nullptr; ++e)
        {
            const juce::String entry (*e);
            if (! environmentChanges.containsKey (entry.upToFirstOccurrenceOf ("=", false, false)))
                env.push_back (entry.toStdString());
        }
        for (auto& key : environmentChanges.getAllKeys())
            env.push_back ((key + "=" + environmentChanges[key]).toStdString());

        pid = spawnTiedChild (args, &env);
    }

    ~ChildProgram() { stop(); }

    bool started() const { return pid > 0; }
    pid_t processId() const { return pid; }
    bool isRunning()
    {
        reap (false);
        return pid > 0 && ! exited;
    }

    // Waits up to ms for the program to end; its exit code, or -1 while it still runs.
    int waitForExit (int ms)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) ms;
        while (! reap (false) && juce::Time::getMillisecondCounter() < end)
            juce::Thread::sleep (20);
        return exited ? exitCode : -1;
    }

    void signal (int sig)
    {
        if (pid > 0 && ! exited)
            ::kill (pid, sig);
    }

    // Terminates politely, then for good after two seconds.
    void stop()
    {
        if (pid <= 0 || reap (false))
            return;
        signal (SIGTERM);
        if (waitForExit (2000) == -1 && ! exited)
        {
            signal (SIGKILL);
            reap (true);
        }
    }

private:
    bool reap (bool block)
    {
        if (pid <= 0 || exited)
            return exited;
        int status = 0;
        if (::waitpid (pid, &status, block ? 0 : WNOHANG) == pid)
        {
            exited = true;
            exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
        }
        return exited;
    }

    pid_t pid = -1;
    bool exited = false;
    int exitCode = -1;
};

// Whether a live JACK server answers under this name, for any user (its socket in /dev/shm,
// "jack_<name>_<uid>_0", accepts a connection).
inline bool jackNameHeld (const juce::String& name)
{
    const std::string prefix = "jack_" + name.toStdString() + "_";
    bool held = false;
    if (DIR* dir = ::opendir ("/dev/shm"))
    {
        while (const dirent* entry = ::readdir (dir))
        {
            const std::string file = entry->d_name;
            if (file.compare (0, prefix.size(), prefix) == 0 && file.size() > prefix.size() + 2
                && file.compare (file.size() - 2, 2, "_0") == 0 && file.find ('_', prefix.size()) == file.size() - 2)
                held = held || xserver::socketAnswers ("/dev/shm/" + file, false);
        }
        ::closedir (dir);
    }
    return held;
}

// A JACK server of its own name (JACK's socket is per user, not per HOME, so parallel fixtures need
// distinct names) on the dummy backend at 48 kHz with 256-sample periods. JACK's registry holds only a
// few servers and reclaims the entry of a dead one only for the same name, so the names come from a
// small pool of slots, each held by a lock file while its server runs. A slot whose name a live server
// holds (one left by a killed test program, or anyone's) is skipped, never shared: the fixture only
// keeps a name once its own server answers under it.
class JackServer
{
    // Declared before name: claimName, run to initialise name, sets them.
    int slotFd = -1;
    std::unique_ptr<ChildProgram> server;

public:
    static constexpr int slots = 6;

    // pool: the names' stem (slot n is pool + n) and its lock files' ("vant-" + pool + "-slot-n.lock").
    explicit JackServer (const juce::String& pool = "vanttest") : stem (pool), name (claimName()) {}

    ~JackServer()
    {
        stop();
        if (slotFd >= 0)
            ::close (slotFd);
    }

    // True once a client can connect to this fixture's own server (within ms).
    bool waitUntilReady (int ms) const
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) ms;
        for (;;)
        {
            if (server == nullptr || ! server->isRunning())
                return false; // ours ended (the name was taken after all, or it failed)
            jack_status_t status {};
            if (auto* c = jack_client_open ("vantprobe", (jack_options_t) (JackNoStartServer | JackServerName), &status,
                                            name.toRawUTF8()))
            {
                jack_client_close (c);
                return server->isRunning();
            }
            if (juce::Time::getMillisecondCounter() >= end)
                return false;
            juce::Thread::sleep (50);
        }
    }

    // Ends the server under its clients (they get JACK's shutdown notice).
    void kill() { stop(); }
    void stop()
    {
        if (server != nullptr)
            server->stop();
    }
    // Starts the server again under the same name, as a user restarting JACK; clients connect anew.
    void restart()
    {
        stop();
        server = start (name);
    }

    // A pool's name of a slot, and the lock file a fixture holds for it.
    static juce::String slotName (int slot, const juce::String& pool = "vanttest") { return pool + juce::String (slot); }
    static juce::File slotLock (int slot, const juce::String& pool = "vanttest")
    {
        const auto file = pool == "vanttest" ? "vant-jack-slot-" + juce::String (slot) + ".lock"
                                             : "vant-" + pool + "-slot-" + juce::String (slot) + ".lock";
        return juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (file);
    }

private:
    const juce::String stem;

public:
    const juce::String name;

private:
    static std::unique_ptr<ChildProgram> start (const juce::String& serverName)
    {
        return std::make_unique<ChildProgram> (juce::StringArray { "jackd", "-n", serverName, "--no-realtime", "-d",
                                                                   "dummy", "-r", "48000", "-p", "256" },
                                               juce::StringPairArray());
    }

    // The first slot that is free (its lock file not held, no live server under its name) and whose
    // server then starts and answers; the server is left running.
    juce::String claimName()
    {
        for (int slot = 0; slot < slots; ++slot)
        {
            const auto candidate = slotName (slot, stem);
            const int fd = ::open (slotLock (slot, stem).getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            if (fd < 0)
                continue;
            if (::flock (fd, LOCK_EX | LOCK_NB) != 0 || jackNameHeld (candidate))
            {
                ::close (fd);
                continue;
            }
            server = start (candidate);
            if (startedUnder (candidate))
            {
                slotFd = fd;
                return candidate;
            }
            server.reset();
            ::close (fd);
        }
        std::fprintf (stderr, "no JACK server slot of this test's own could start\n");
        return stem + "-none";
    }

    // Whether the server just started answers under the name (its socket takes connections; a loaded
    // machine gets 20 s). Through the socket, not a client of this process: libjack keeps one server
    // per process, and the test's own clients may be on another one by then.
    bool startedUnder (const juce::String& serverName)
    {
        const auto end = juce::Time::getMillisecondCounter() + 20000;
        while (server->isRunning() && juce::Time::getMillisecondCounter() < end)
        {
            if (jackNameHeld (serverName))
                return server->isRunning();
            juce::Thread::sleep (20);
        }
        server->stop();
        return false;
    }
};

// A virtual screen of the program's own (1920 x 1080), so no other test program's windows show in its
// screenshots; see XServer.h for how its display number is sure to be its own.
class VirtualScreen
{
public:
    VirtualScreen() : server (1920, 1080), display (server.display()) {}

    // The screen's server runs and owns its display (it answered before the constructor returned, so
    // there is nothing to wait for).
    bool waitUntilReady (int) const { return display.isNotEmpty() && server.isOwnAndAlive(); }

    // The whole screen as a PNG file, through ImageMagick's import (installed by the set-up step);
    // an invalid image when import did not finish. Read with the program's own safe decoder: JUCE's
    // PNG reader crashes on a cut-off file.
    juce::Image capture (const juce::File& file) const
    {
        juce::StringPairArray env;
        env.set ("DISPLAY", display);
        file.deleteFile();
        ChildProgram shot ({ "/usr/bin/import", "-window", "root", file.getFullPathName() }, env);
        if (shot.waitForExit (60000) != 0)
            return {};
        return vant::decodePictureSafely (file);
    }

private:
    OwnXServer server;

public:
    const juce::String display;
};

// The test's own JACK client: one output playing a sine, two inputs recorded into fixed buffers (the
// process callback only copies; nothing allocates on JACK's thread).
class JackProbe
{
public:
    JackProbe (const juce::String& serverName, double frequency, float level, int capacitySamples)
        : recorded { std::vector<float> ((size_t) capacitySamples), std::vector<float> ((size_t) capacitySamples) },
          hz (frequency), gain (level)
    {
        jack_status_t status {};
        client = jack_client_open ("vantprobe", (jack_options_t) (JackNoStartServer | JackServerName), &status,
                                   serverName.toRawUTF8());
        if (client == nullptr)
            return;
        rate = (double) jack_get_sample_rate (client);
        out = jack_port_register (client, "tone", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        in[0] = jack_port_register (client, "left", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        in[1] = jack_port_register (client, "right", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        jack_set_process_callback (client, &JackProbe::process, this);
        jack_activate (client);
    }

    ~JackProbe()
    {
        if (client != nullptr)
        {
            jack_deactivate (client);
            jack_client_close (client);
        }
    }

    bool isOpen() const { return client != nullptr; }

    // The names of the ports whose names start with prefix (for example "Vantoro:").
    juce::StringArray portsNamed (const juce::String& prefix) const
    {
        juce::StringArray names;
        if (client == nullptr)
            return names;
        if (const char** ports = jack_get_ports (client, nullptr, nullptr, 0))
        {
            for (int i = 0; ports[i] != nullptr; ++i)
                if (juce::String (ports[i]).startsWith (prefix))
                    names.add (ports[i]);
            jack_free (ports);
        }
        return names;
    }

    bool connect (const juce::String& from, const juce::String& to)
    {
        if (client == nullptr)
            return false;
        jack_connect (client, from.toRawUTF8(), to.toRawUTF8()); // an existing connection is fine
        auto* port = jack_port_by_name (client, from.toRawUTF8());
        return port != nullptr && jack_port_connected_to (port, to.toRawUTF8()) != 0;
    }

    juce::String toneName() const { return juce::String (jack_port_name (out)); }
    juce::String inputName (int ch) const { return juce::String (jack_port_name (in[ch])); }

    // Starts recording afresh.
    void record() { written.store (-1); }
    int recordedSamples() const { return juce::jmax (0, written.load()); }
    const std::vector<float>& channel (int ch) const { return recorded[(size_t) ch]; }
    double sampleRate() const { return rate; }

private:
    static int process (jack_nframes_t frames, void* arg)
    {
        auto& self = *static_cast<JackProbe*> (arg);
        auto* tone = static_cast<float*> (jack_port_get_buffer (self.out, frames));
        for (jack_nframes_t i = 0; i < frames; ++i)
        {
            tone[i] = self.gain * (float) std::sin (self.phase);
            self.phase += 2.0 * juce::MathConstants<double>::pi * self.hz / self.rate;
        }
        int at = self.written.load();
        if (at < 0)
            at = 0;
        const int n = juce::jmin ((int) frames, (int) self.recorded[0].size() - at);
        for (int ch = 0; ch < 2 && n > 0; ++ch)
        {
            const auto* src = static_cast<const float*> (jack_port_get_buffer (self.in[ch], frames));
            std::copy (src, src + n, self.recorded[(size_t) ch].begin() + at);
        }
        self.written.store (at + juce::jmax (0, n));
        return 0;
    }

    jack_client_t* client = nullptr;
    jack_port_t* out = nullptr;
    jack_port_t* in[2] = { nullptr, nullptr };
    std::vector<float> recorded[2];
    std::atomic<int> written { 0 };
    double hz, rate = 48000.0, phase = 0.0;
    float gain;
};

// Strength of one frequency in a signal (Goertzel), as an amplitude.
inline double toneAmplitude (const float* x, int n, double hz, double rate)
{
    const double w = 2.0 * juce::MathConstants<double>::pi * hz / rate;
    const double c = 2.0 * std::cos (w);
    double s1 = 0.0, s2 = 0.0;
    for (int i = 0; i < n; ++i)
    {
        const double s0 = x[i] + c * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return 2.0 * std::sqrt (juce::jmax (0.0, s1 * s1 + s2 * s2 - c * s1 * s2)) / n;
}
} // namespace vant::test

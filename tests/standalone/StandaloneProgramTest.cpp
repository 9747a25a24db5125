// The desktop program as a guitarist meets it: the built program started under a private HOME on a JACK
// server of the test's own, its ports, its sound and its window; and its main component hosted in this
// process for the interface supervision (a server that dies, one that comes late, none at all).
#include "platform/SingleInstance.h"
#include "standalone/MainComponent.h"
#include "tests/common/MessageLoop.h"
#include "tests/common/UniqueTemp.h"
#include "tests/standalone/ProcessFixtures.h"
#include "tests/standalone/ScreenInput.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace vant::test;

namespace
{
using TempFolder = ScopedTempFolder;

// A private HOME whose data folder remembers the JACK "system" device, as after a confirmed setup.
juce::File makeHome (const juce::File& root, bool remembered)
{
    auto data = root.getChildFile (".config/Vantoro");
    data.createDirectory();
    if (remembered)
        data.getChildFile ("Vantoro.settings").replaceWithText (rememberedJack);
    return root;
}

template <typename Condition>
bool waitUntil (Condition condition, int ms)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) ms;
    while (! condition() && juce::Time::getMillisecondCounter() < end)
        juce::Thread::sleep (50);
    return condition();
}

juce::File screenshotFolder()
{
    auto folder = juce::File (VANT_BINARY_DIR).getChildFile ("standalone-renders");
    folder.createDirectory();
    return folder;
}

juce::Image screenshot (const VirtualScreen& screen, const juce::String& name)
{
    return screen.capture (screenshotFolder().getChildFile (name + ".png"));
}

float meanBrightness (const juce::Image& image, juce::Rectangle<int> area);

// Screenshots until area's mean brightness is above level; the last one when that takes over ms (a
// loaded machine is slow to draw).
juce::Image screenshotOnceBrighter (const VirtualScreen& screen, const juce::String& name, juce::Rectangle<int> area,
                                    float level, int ms)
{
    juce::Image shot;
    waitUntil ([&]
               {
                   shot = screenshot (screen, name);
                   return shot.isValid() && meanBrightness (shot, area) > level;
               },
               ms);
    return shot;
}

float meanBrightness (const juce::Image& image, juce::Rectangle<int> area)
{
    double sum = 0.0;
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); y += 4)
        for (int x = area.getX(); x < area.getRight(); x += 4)
        {
            sum += image.getPixelAt (x, y).getBrightness();
            ++n;
        }
    return n > 0 ? (float) (sum / n) : 0.0f;
}

// The program's window, centred on the 1920 x 1080 screen at its default 1064 x 588.
const juce::Rectangle<int> defaultWindow { 428, 246, 1064, 588 };

// The bounds of the pixels within area whose colour is within tolerance (per channel) of colour; empty
// when fewer than minimum pixels match.
juce::Rectangle<int> areaOfColour (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour,
                                   int tolerance, int minimum)
{
    juce::Rectangle<int> found;
    int matches = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            if (std::abs (c.getRed() - colour.getRed()) <= tolerance && std::abs (c.getGreen() - colour.getGreen()) <= tolerance
                && std::abs (c.getBlue() - colour.getBlue()) <= tolerance)
            {
                const juce::Rectangle<int> pixel (x, y, 1, 1);
                found = matches++ == 0 ? pixel : found.getUnion (pixel);
            }
        }
    return matches >= minimum ? found : juce::Rectangle<int>();
}

// The texts the setup card's drop-downs show, in child order (device type, output, input, ...).
juce::StringArray comboTexts (juce::Component& root)
{
    juce::StringArray texts;
    if (auto* box = dynamic_cast<juce::ComboBox*> (&root))
        texts.add (box->getText());
    for (auto* child : root.getChildren())
        texts.addArray (comboTexts (*child));
    return texts;
}
} // namespace

namespace
{
// The built program under a fresh home with a remembered device, on its own JACK server and screen.
struct ProgramOnJack
{
    explicit ProgramOnJack (const char* homeName) : home (homeName) { makeHome (home.dir, true); }

    // False when the server or the screen did not come up, or the program did not start.
    bool start()
    {
        if (! server.waitUntilReady (20000) || ! screen.waitUntilReady (20000))
            return false;
        env.set ("HOME", home.dir.getFullPathName());
        env.set ("DISPLAY", screen.display);
        env.set ("JACK_DEFAULT_SERVER", server.name);
        program = std::make_unique<ChildProgram> (juce::StringArray { VANT_STANDALONE_PROGRAM }, env);
        return program->started();
    }

    JackServer server;
    TempFolder home;
    VirtualScreen screen;
    juce::StringPairArray env; // the program's: its home, the screen and the server
    std::unique_ptr<ChildProgram> program; // goes first, before its screen and server
};
} // namespace

TEST (StandaloneProgram, OpensTheRememberedJackDeviceAndPlaysTheGuitar)
{
    ProgramOnJack run ("program-home");
    ASSERT_TRUE (run.start());
    auto& server = run.server;
    auto& screen = run.screen;
    auto& program = *run.program;
    const auto splash = screenshotOnceBrighter (screen, "startup-view", defaultWindow, 0.01f, 30000);
    ASSERT_TRUE (splash.isValid());
    EXPECT_GT (meanBrightness (splash, defaultWindow), 0.01f) << "the start-up view shows in the window";

    // A second start under the same HOME tells the first and leaves (a loaded machine takes a while
    // just to start a program: the bound is generous).
    ChildProgram second ({ VANT_STANDALONE_PROGRAM }, run.env);
    EXPECT_EQ (second.waitForExit (30000), 0);
    EXPECT_TRUE (program.isRunning());

    JackProbe probe (server.name, 440.0, 0.25f, 48000 * 3);
    ASSERT_TRUE (probe.isOpen());
    ASSERT_TRUE (waitUntil ([&] { return probe.portsNamed ("Vantoro:").size() >= 4; }, 90000))
        << "the program never opened its JACK ports";
    // One input port per capture port of the server (two here), as the README says.
    const auto ports = probe.portsNamed ("Vantoro:");
    for (auto* name : { "Vantoro:in_1", "Vantoro:in_2", "Vantoro:out_1", "Vantoro:out_2" })
        EXPECT_TRUE (ports.contains (name)) << name << " in " << ports.joinIntoString (", ");


    // The room is shown and lit once the remembered device is confirmed (a loaded machine may take a
    // while); then listen for 1.5 s.
    const auto shot = screenshotOnceBrighter (screen, "room-playing", defaultWindow, 0.2f, 60000);
    ASSERT_TRUE (shot.isValid() && meanBrightness (shot, defaultWindow) > 0.2f) << "the lit room never showed";
    // Connected once the device is confirmed: confirming opens the device again with new ports.
    ASSERT_TRUE (waitUntil ([&] { return probe.connect (probe.toneName(), "Vantoro:in_1"); }, 20000));
    ASSERT_TRUE (waitUntil ([&] { return probe.connect ("Vantoro:out_1", probe.inputName (0)); }, 20000));
    ASSERT_TRUE (waitUntil ([&] { return probe.connect ("Vantoro:out_2", probe.inputName (1)); }, 20000));
    juce::Thread::sleep (500);
    probe.record();
    // 1.5 s of what comes back (the server's own clock paces it; a loaded machine may lag behind).
    ASSERT_TRUE (waitUntil ([&] { return probe.recordedSamples() >= 72000; }, 30000));
    const int n = probe.recordedSamples();
    ASSERT_GT (n, 48000);
    for (int ch = 0; ch < 2; ++ch)
    {
        const auto& x = probe.channel (ch);
        double energy = 0.0;
        for (int i = 0; i < n; ++i)
        {
            ASSERT_TRUE (std::isfinite (x[(size_t) i])) << "channel " << ch << " sample " << i;
            energy += (double) x[(size_t) i] * x[(size_t) i];
        }
        const double rms = std::sqrt (energy / n);
        EXPECT_GT (rms, 1e-3) << "channel " << ch << " is silent";
        // The amp distorts, but the played note stays the strongest line near it.
        const double at440 = toneAmplitude (x.data(), n, 440.0, probe.sampleRate());
        for (double other : { 300.0, 370.0, 510.0, 600.0 })
            EXPECT_GT (at440, 3.0 * toneAmplitude (x.data(), n, other, probe.sampleRate())) << ch << " @" << other;
    }

    EXPECT_LT (meanBrightness (shot, { 0, 0, 400, 240 }), 0.02f) << "outside the window the screen is black";

    program.signal (SIGTERM);
    EXPECT_EQ (program.waitForExit (10000), 0) << "the program quits cleanly";
}

TEST (StandaloneProgram, AfterJackRestartsTheAudioSettingsBringTheRememberedDeviceBack)
{
    ProgramOnJack run ("program-jack-restart");
    ASSERT_TRUE (run.start());
    auto& server = run.server;
    auto& screen = run.screen;
    auto& program = *run.program;
    {
        JackProbe first (server.name, 440.0, 0.0f, 256);
        ASSERT_TRUE (first.isOpen());
        ASSERT_TRUE (waitUntil ([&] { return first.portsNamed ("Vantoro:").size() >= 3; }, 90000))
            << "the program never opened its JACK ports";
        ASSERT_TRUE (waitUntil ([&] { return meanBrightness (screenshot (screen, "jack-restart-before"), defaultWindow) > 0.2f; },
                               60000))
            << "the lit room never showed";
    }

    // JACK stops under the program: it mutes and shows the "Audio problem" card, whose amber button is
    // "Audio settings". Then JACK starts again under the same name.
    server.kill();
    const auto amber = juce::Colour (0xffffb452);
    juce::Rectangle<int> button;
    ASSERT_TRUE (waitUntil ([&]
                            {
                                button = areaOfColour (screenshot (screen, "jack-restart-problem"), defaultWindow, amber, 6, 400);
                                return ! button.isEmpty();
                            },
                            30000))
        << "the audio problem card never showed";
    server.restart();
    ASSERT_TRUE (server.waitUntilReady (20000));
    JackProbe probe (server.name, 440.0, 0.25f, 48000 * 3);
    ASSERT_TRUE (probe.isOpen());
    EXPECT_TRUE (probe.portsNamed ("Vantoro:").isEmpty()) << "nothing has reopened the device yet";

    // The guitarist opens the audio settings: the card finds the remembered "system" on the new server
    // and opens it, and the program confirms it; its ports are back and the guitar sounds again.
    const auto at = button.getCentre();
    ASSERT_TRUE (clickOnScreen (screen.display, at.x, at.y));
    // Under Xvfb a click now and then never reaches the program's window (it sits unhandled until the
    // pointer moves, and on a loaded machine sometimes not even then): while the problem card's amber
    // button (plain, or lighter under the pointer) still stands where it was clicked, the guitarist
    // moves off it and back and clicks it again. What is checked is what the settings card does once
    // it opens.
    const auto hoveredAmber = juce::Colour (0xffffbc64);
    int shiver = 0;
    auto lastClick = juce::Time::getMillisecondCounter();
    const bool back = waitUntil ([&]
                                 {
                                     movePointer (screen.display, at.x + (++shiver % 2), at.y);
                                     if (juce::Time::getMillisecondCounter() - lastClick > 3000)
                                     {
                                         lastClick = juce::Time::getMillisecondCounter();
                                         const auto now = screenshot (screen, "jack-restart-after-click");
                                         if (! areaOfColour (now, button, amber, 6, 400).isEmpty()
                                             || ! areaOfColour (now, button, hoveredAmber, 6, 400).isEmpty())
                                         {
                                             movePointer (screen.display, at.x, at.y - 120);
                                             juce::Thread::sleep (100);
                                             clickOnScreen (screen.display, at.x, at.y);
                                         }
                                     }
                                     return probe.portsNamed ("Vantoro:").size() >= 3;
                                 },
                                 60000);
    ASSERT_TRUE (back) << "the remembered device did not open on the restarted server";
    const auto ports = probe.portsNamed ("Vantoro:");
    for (auto* name : { "Vantoro:in_1", "Vantoro:out_1", "Vantoro:out_2" })
        EXPECT_TRUE (ports.contains (name)) << name << " in " << ports.joinIntoString (", ");
    ASSERT_TRUE (waitUntil ([&] { return probe.connect (probe.toneName(), "Vantoro:in_1"); }, 20000));
    ASSERT_TRUE (waitUntil ([&] { return probe.connect ("Vantoro:out_1", probe.inputName (0)); }, 20000));
    // The sound comes back once the program has confirmed the device again (a loaded machine is slow).
    double rms = 0.0;
    ASSERT_TRUE (waitUntil ([&]
                            {
                                probe.record();
                                juce::Thread::sleep (600);
                                const int n = probe.recordedSamples();
                                double energy = 0.0;
                                for (int i = 0; i < n; ++i)
                                    energy += (double) probe.channel (0)[(size_t) i] * probe.channel (0)[(size_t) i];
                                rms = n > 0 ? std::sqrt (energy / n) : 0.0;
                                return rms > 1e-3;
                            },
                            30000))
        << "the program stayed silent after the device came back (rms " << rms << ")";

    // The setup card stands over the room, which is lit again: the dimmed problem card is gone. The
    // card's header reaches above the window, where the screen is black without it.
    const juce::Rectangle<int> roomBesideCard { 428, 246, 170, 588 }, cardHeader { 660, 232, 600, 12 };
    const auto shot = screenshotOnceBrighter (screen, "jack-restart-settings", roomBesideCard, 0.18f, 30000);
    EXPECT_GT (meanBrightness (shot, roomBesideCard), 0.18f) << "the room stayed dark";
    EXPECT_GT (meanBrightness (shot, cardHeader), 0.05f) << "the setup card shows";
    EXPECT_TRUE (areaOfColour (shot, defaultWindow, amber, 6, 400).isEmpty()) << "the problem card is gone";

    program.signal (SIGTERM);
    EXPECT_EQ (program.waitForExit (10000), 0) << "the program quits cleanly with the card open";
}

TEST (StandaloneProgram, ProgramsUnderDifferentHomesBothRun)
{
    TempFolder a ("program-home-a"), b ("program-home-b");
    makeHome (a.dir, false);
    makeHome (b.dir, false);
    VirtualScreen screen;
    ASSERT_TRUE (screen.waitUntilReady (20000));
    juce::StringPairArray envA, envB;
    envA.set ("DISPLAY", screen.display);
    envB.set ("DISPLAY", screen.display);
    envA.set ("HOME", a.dir.getFullPathName());
    envB.set ("HOME", b.dir.getFullPathName());
    envA.set ("JACK_DEFAULT_SERVER", "vant-no-such-server");
    envB.set ("JACK_DEFAULT_SERVER", "vant-no-such-server");
    ChildProgram first ({ VANT_STANDALONE_PROGRAM }, envA), other ({ VANT_STANDALONE_PROGRAM }, envB);
    // Each has claimed its own home once its single-instance socket answers: neither then quits for
    // the other.
    for (auto* home : { &a, &b })
        EXPECT_TRUE (waitUntil ([home] { return vant::platform::SingleInstance::knockOnRunningInstance (
                                                    home->dir.getChildFile (".config/Vantoro"), 200); },
                                30000))
            << home->dir.getFullPathName();
    EXPECT_TRUE (first.isRunning());
    EXPECT_TRUE (other.isRunning());
    first.signal (SIGTERM);
    other.signal (SIGTERM);
    EXPECT_EQ (first.waitForExit (10000), 0);
    EXPECT_EQ (other.waitForExit (10000), 0);
}

// A display no server holds: the program says so and stops with 1 (it crashed putting up the audio
// setup before).
TEST (StandaloneProgram, WithoutADisplayItSaysSoAndStops)
{
    TempFolder home ("program-no-display");
    makeHome (home.dir, false);
    int number = 990;
    while (number < 1100 && xserver::displayHeld (number))
        ++number;
    juce::StringPairArray env;
    env.set ("DISPLAY", ":" + juce::String (number));
    env.set ("HOME", home.dir.getFullPathName());
    env.set ("JACK_DEFAULT_SERVER", "vant-no-such-server");
    ChildProgram program ({ VANT_STANDALONE_PROGRAM }, env);
    ASSERT_TRUE (program.started());
    EXPECT_EQ (program.waitForExit (30000), 1);
}

TEST (StandaloneProgram, FirstRunShowsTheDarkRoomAndTheSetupDialog)
{
    TempFolder home ("program-first-run");
    makeHome (home.dir, false);
    VirtualScreen screen;
    ASSERT_TRUE (screen.waitUntilReady (20000));
    juce::StringPairArray env;
    env.set ("HOME", home.dir.getFullPathName());
    env.set ("DISPLAY", screen.display);
    env.set ("JACK_DEFAULT_SERVER", "vant-no-such-server");
    ChildProgram program ({ VANT_STANDALONE_PROGRAM }, env);
    ASSERT_TRUE (program.started());
    // The 712 x 642 glass card sits over the centre of the window; its amber-rimmed OK is at its
    // bottom right. The room around it is dark. (The start-up stages and the search for interfaces
    // come first: a loaded machine gets a minute.)
    const auto card = juce::Rectangle<int> (712, 642).withCentre (defaultWindow.getCentre());
    const auto shot = screenshotOnceBrighter (screen, "first-run-setup", card.reduced (60), 0.05f, 60000);
    ASSERT_TRUE (program.isRunning());
    ASSERT_TRUE (shot.isValid());
    EXPECT_GT (meanBrightness (shot, card.reduced (60)), 0.05f) << "the card";
    program.signal (SIGTERM);
    EXPECT_EQ (program.waitForExit (10000), 0) << "quitting with the setup dialog open";
}

// In this process: the interface supervision.
class MainComponentAudio : public ::testing::Test
{
protected:
    // pool: the JACK server names the fixture's server comes from (see JackServer).
    explicit MainComponentAudio (const juce::String& pool = "vanttest") : server (pool) {}

    void SetUp() override { ::setenv ("JACK_DEFAULT_SERVER", server.name.toRawUTF8(), 1); }
    void TearDown() override { ::unsetenv ("JACK_DEFAULT_SERVER"); }

    void writeRemembered() { data.dir.getChildFile ("Vantoro.settings").replaceWithText (rememberedJack); }

    // The component as the program makes it. This test program is no standalone application, so its
    // editor would take a dying device's one-channel moments for a plug-in on a mono track and put up
    // that once-only card (the program never does): it counts as shown already.
    std::unique_ptr<MainComponent> make()
    {
        auto main = std::make_unique<MainComponent> (data.dir);
        main->core.monoNoticeShown = true;
        return main;
    }

    std::unique_ptr<MainComponent> start()
    {
        auto main = make();
        main->shown = true;
        main->openAudio();
        main->startSupervision();
        pumpUntil ([&] { return ! main->openingAudio; }, 20000);
        return main;
    }

    // The server dies under the open device and comes back while the setup card shows: the card drops
    // the dead device, reopens it on the returned server and OK confirms it. Leaves the component,
    // still open, in kept for later checks.
    void dropsADeadDeviceAndReopensItWhenTheServerReturns (std::unique_ptr<MainComponent>& kept)
    {
        ASSERT_TRUE (server.waitUntilReady (20000));
        writeRemembered();
        auto main = start();
        ASSERT_TRUE (pumpUntil ([&] { return main->isSavedDeviceOpen() && ! main->mutedNoDevice; }, 20000));

        server.kill();
        ASSERT_TRUE (pumpUntil ([&] { return main->mutedNoDevice && main->editor.popup.isVisible(); }, 20000));
        main->editor.popup.onAction (45); // "Audio settings"
        ASSERT_TRUE (main->isSetupOpen());
        auto* content = dynamic_cast<DeviceSetupContent*> (main->setupDialog->getContentComponent());
        ASSERT_NE (content, nullptr);

        // With the server away the dead device is dropped: nothing is chosen, so choosing "system" again
        // is a change the selector acts on, and the setup still names it for a later rescan.
        pumpUntil ([&] { return main->deviceManager.getCurrentAudioDevice() == nullptr
                                && ! comboTexts (content->selector).contains ("system"); },
                   60000);
        EXPECT_EQ (main->deviceManager.getCurrentAudioDevice(), nullptr);
        EXPECT_EQ (main->deviceManager.getAudioDeviceSetup().outputDeviceName, "system");
        EXPECT_FALSE (comboTexts (content->selector).contains ("system")) << comboTexts (content->selector).joinIntoString (" | ");
        EXPECT_FALSE (content->okButton.isEnabled());
        EXPECT_TRUE (main->core.engine.params.powerOff.load());

        // JACK starts again while the card shows: its rescan opens "system" on the new server, the
        // program confirms it and the sound is on again.
        server.restart();
        ASSERT_TRUE (server.waitUntilReady (20000));
        ASSERT_TRUE (pumpUntil ([&] { return main->isSavedDeviceOpen() && ! main->mutedNoDevice; }, 20000));
        EXPECT_FALSE (main->core.engine.params.powerOff.load());
        JackProbe probe (server.name, 440.0, 0.0f, 256);
        ASSERT_TRUE (probe.isOpen());
        const auto ports = probe.portsNamed ("Vantoro:");
        for (auto* name : { "Vantoro:in_1", "Vantoro:out_1", "Vantoro:out_2" })
            EXPECT_TRUE (ports.contains (name)) << name << " in " << ports.joinIntoString (", ");
        ASSERT_TRUE (pumpUntil ([&] { return comboTexts (content->selector).joinIntoString ("|").startsWith ("JACK|system|system"); },
                                20000))
            << comboTexts (content->selector).joinIntoString (" | ");
        EXPECT_TRUE (content->okButton.isEnabled());

        // OK remembers it and closes the card.
        content->okButton.triggerClick();
        EXPECT_TRUE (pumpUntil ([&] { return ! main->isSetupOpen(); }, 20000));
        EXPECT_FALSE (main->mutedNoDevice);
        EXPECT_TRUE (main->isSavedDeviceOpen());
        kept = std::move (main);
    }

    JackServer server;
    TempFolder data { "main-component" };
};

TEST_F (MainComponentAudio, AServerThatDiesMutesOnTheSixteenthQuietTickWithTheCard)
{
    ASSERT_TRUE (server.waitUntilReady (20000));
    writeRemembered();
    auto main = start();
    ASSERT_TRUE (pumpUntil ([&] { return main->isSavedDeviceOpen() && ! main->mutedNoDevice; }, 20000));
    EXPECT_FALSE (main->core.engine.params.powerOff.load()) << "confirmed: the sound is on";

    // Drive the ticks by hand from here. A tick with the device open and confirmed clears the
    // opening's quiet ticks (the first may still be the confirming one).
    main->stopSupervision();
    main->supervise();
    main->supervise();
    ASSERT_EQ (main->quietTicks, 0);
    server.kill();
    // 15 quiet ticks keep the sound, the 16th mutes and shows the card.
    ASSERT_TRUE (pumpUntil ([&] { return ! main->isSavedDeviceOpen(); }, 20000));
    ASSERT_EQ (main->quietTicks, 0);
    for (int tick = 1; tick <= 15; ++tick)
        main->supervise();
    EXPECT_FALSE (main->mutedNoDevice);
    main->supervise();
    EXPECT_TRUE (main->mutedNoDevice);
    EXPECT_TRUE (main->core.engine.params.powerOff.load());
    EXPECT_TRUE (main->editor.popup.isVisible());
    EXPECT_EQ (main->editor.popup.title, "Audio problem");
    EXPECT_EQ (main->statusText(), "Muted - waiting for \"system\". Click the meter box, or POWER, to choose one.");
}

TEST_F (MainComponentAudio, AServerStartedLateIsFoundByTheRescan)
{
    // No server yet: the remembered device cannot open, so the component waits.
    writeRemembered();
    server.stop();
    auto main = make();
    main->shown = true;
    main->openAudio();
    ASSERT_TRUE (pumpUntil ([&] { return ! main->openingAudio; }, 20000));
    EXPECT_TRUE (main->mutedNoDevice || main->waitingForDevice);

    JackServer late;
    ::setenv ("JACK_DEFAULT_SERVER", late.name.toRawUTF8(), 1);
    ASSERT_TRUE (late.waitUntilReady (20000));
    // A remembered device that was missing is confirmed once it is open again.
    main->waitingForDevice = true;
    main->mutedNoDevice = false;
    main->waitTicks = 0;
    bool found = false;
    for (int tick = 1; tick <= 20 && ! found; ++tick)
    {
        main->supervise();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
        found = main->isSavedDeviceOpen() && ! main->mutedNoDevice && ! main->waitingForDevice;
        if (found)
            EXPECT_TRUE (tick == 10 || tick == 20) << "found at tick " << tick;
    }
    EXPECT_TRUE (found);
    main.reset(); // its JACK client goes before the server it is on
}

TEST_F (MainComponentAudio, TheSetupCardDropsADeadDeviceAndReopensItWhenTheServerReturns)
{
    std::unique_ptr<MainComponent> main;
    dropsADeadDeviceAndReopensItWhenTheServerReturns (main);
    EXPECT_NE (main, nullptr);
}

// A JACK server started outside the fixtures under the name of the first slot a fixture would take
// (its lock file free, no server under it), as one a killed test program left running. On a pool of
// names of this test's own, so no other test program on the machine meets it.
struct SquattingJackServer
{
    static constexpr const char* pool = "vantsquat";

    SquattingJackServer()
    {
        for (int slot = 0; slot < JackServer::slots && process == nullptr; ++slot)
        {
            const auto candidate = JackServer::slotName (slot, pool);
            const int fd = ::open (JackServer::slotLock (slot, pool).getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            const bool free = fd >= 0 && ::flock (fd, LOCK_EX | LOCK_NB) == 0;
            if (fd >= 0)
                ::close (fd); // an orphan holds no lock
            if (! free || jackNameHeld (candidate))
                continue;
            process = std::make_unique<ChildProgram> (juce::StringArray { "jackd", "-n", candidate, "--no-realtime", "-d",
                                                                          "dummy", "-r", "48000", "-p", "256" },
                                                      juce::StringPairArray());
            name = candidate;
            if (! waitUntil ([this] { return ! process->isRunning() || answers(); }, 20000) || ! answers())
                process.reset(); // taken meanwhile: the next slot
            else if (! waitUntil ([this] { return ports().contains ("system:playback_1"); }, 20000))
                process.reset();
        }
    }

    // Runs and takes connections. (Through its socket: libjack keeps one server per process, so no
    // client of this process may open on it while the component's client is open on the fixture's.)
    bool answers() const { return process != nullptr && process->isRunning() && jackNameHeld (name); }

    // Its port names, as JACK's own jack_lsp lists them.
    juce::StringArray ports() const
    {
        juce::ChildProcess lsp;
        if (! lsp.start (juce::StringArray { "jack_lsp", "-s", name }))
            return { "jack_lsp did not start" };
        const auto text = lsp.readAllProcessOutput();
        lsp.waitForProcessToFinish (20000);
        return juce::StringArray::fromLines (text.trim());
    }

    juce::String name;
    std::unique_ptr<ChildProgram> process;
};

// Constructed before the fixture's own server (a base class is made before the members of a later one).
struct SquatterFirst
{
    SquattingJackServer squatter;
};

class MainComponentAudioBesideASquatter : protected SquatterFirst, public MainComponentAudio
{
protected:
    MainComponentAudioBesideASquatter() : MainComponentAudio (SquattingJackServer::pool) {}
};

// The restart test passes on another slot, and the other server lives on untouched.
TEST_F (MainComponentAudioBesideASquatter, TheRestartTestRunsOnAnotherSlot)
{
    ASSERT_NE (squatter.process, nullptr) << "no free slot for the squatter";
    ASSERT_TRUE (squatter.answers());
    EXPECT_NE (server.name, squatter.name);
    EXPECT_TRUE (server.name.startsWith (SquattingJackServer::pool)) << server.name;

    std::unique_ptr<MainComponent> main;
    dropsADeadDeviceAndReopensItWhenTheServerReturns (main);
    ASSERT_NE (main, nullptr);
    EXPECT_TRUE (squatter.answers()) << "the fixture's kill and restart reached the other server";
    const auto squattersPorts = squatter.ports();
    EXPECT_TRUE (squattersPorts.contains ("system:playback_1")) << squattersPorts.joinIntoString (", ");
    for (const auto& port : squattersPorts)
        EXPECT_FALSE (port.startsWith ("Vantoro:")) << "the program's ports are on its own server only";
}

TEST_F (MainComponentAudio, WithoutAnyDeviceTheFirstRunOpensTheSetupDialog)
{
    ::setenv ("JACK_DEFAULT_SERVER", "vant-no-such-server", 1);
    auto main = start();
    EXPECT_TRUE (main->mutedNoDevice);
    EXPECT_TRUE (main->isSetupOpen()) << "the dialog, not the card, on a first run";
    EXPECT_FALSE (main->editor.popup.isVisible());
    EXPECT_EQ (main->statusText(), "Muted - no audio interface chosen yet. Click the meter box, or POWER.");
    const juce::Component::SafePointer<juce::Component> dialog (main->setupDialog.getComponent());
    main->closeAudioSetup();
    EXPECT_FALSE (main->isSetupOpen());
    // The dismissed dialog is deleted by a message of the toolkit's: let it land, or the dialog (and
    // its window, with a timer of the toolkit's) would outlive the toolkit's timer thread at exit.
    const auto end = juce::Time::getMillisecondCounter() + 10000;
    while (dialog != nullptr && juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    EXPECT_EQ (dialog, nullptr);
}

TEST (MainComponentBlocks, OneAndNoOutputChannels)
{
    TempFolder data ("main-component-blocks");
    MainComponent main (data.dir);
    main.prepareToPlay (64, 48000.0);
    main.core.engine.params.powerOff = false;

    juce::AudioBuffer<float> none (0, 64);
    juce::AudioSourceChannelInfo empty (&none, 0, 64);
    main.getNextAudioBlock (empty); // no channels: cleared, the core is not called, nothing crashes

    juce::AudioBuffer<float> one (1, 64);
    for (int i = 0; i < 64; ++i)
        one.setSample (0, i, 0.3f * std::sin (0.1f * i));
    juce::AudioSourceChannelInfo mono (&one, 0, 64);
    main.getNextAudioBlock (mono);
    for (int i = 0; i < 64; ++i)
        ASSERT_TRUE (std::isfinite (one.getSample (0, i)));
}

// The built program started under a private HOME whose data folder holds, under every name it reads
// as it starts, a FIFO, a link to /dev/zero, a folder or a huge sparse file (one kind per start),
// beside the user's own tones. It reaches the room (the first-run audio setup opens over it) within
// the deadline, quits on SIGTERM, and the user's tones are kept.
#include <juce_graphics/juce_graphics.h> // before the fixtures, which capture the screen

#include "tests/common/HostileFiles.h"
#include "tests/common/MessageLoop.h"
#include "tests/common/UniqueTemp.h"
#include "tests/standalone/ProcessFixtures.h"
#include "tests/standalone/ScreenWindows.h"

#include <gtest/gtest.h>

#include <optional>

using namespace vant::test;

namespace
{
// Every file of the data folder the program (or its start-up) reads.
const char* const startupFiles[] = {
    "hostile-tone.xml", // the room lists every "*.xml" as a tone
    "last.xml",
    "standalone-window.xml",
    "tape.json",
    "Vantoro.settings",
    "online.json",
    "update_pending.json",
    "update-popup-shown",
    "onboarded",
    "onboarded-progress",
    "onboarded-dialogue-progress",
    "mono-sound",
    "first-light-on",
    "frames/defaults.txt",
    "frames/last-folder.txt",
    "frames/frame0.png",
    "frames/frame1.jpg",
    "frames/frame2.jpeg",
};

const juce::String tone = "<Vantoro outputDb='-3'/>";

} // namespace

TEST (HostileStart, EveryStartUpFileHostileStillReachesTheRoomAndQuits)
{
    VirtualScreen screen;
    ASSERT_TRUE (screen.waitUntilReady (5000));
    ScreenWindows windows (screen.display);
    const std::optional<Hostile> runs[] = { std::nullopt, Hostile::fifo, Hostile::zeroLink, Hostile::folder,
                                            Hostile::hugeSparse };
    for (const auto& kind : runs)
    {
        const juce::String what = kind ? hostileName (*kind) : "nothing hostile";
        SCOPED_TRACE (what);
        ScopedTempFolder home ("hostile-start");
        const auto data = home.dir.getChildFile (".config/Vantoro");
        ASSERT_TRUE (data.createDirectory());
        for (const char* name : { "clean.xml", "crunch.xml" })
            data.getChildFile (name).replaceWithText (tone);
        if (kind)
            for (const char* name : startupFiles)
                ASSERT_TRUE (makeHostile (data.getChildFile (name), *kind)) << name;

        juce::StringPairArray env;
        env.set ("HOME", home.dir.getFullPathName());
        env.set ("DISPLAY", screen.display);
        env.set ("JACK_DEFAULT_SERVER", "vant-no-such-server");
        const auto started = juce::Time::getMillisecondCounter();
        ChildProgram program ({ VANT_STANDALONE_PROGRAM }, env);
        ASSERT_TRUE (program.started());
        // No audio interface is remembered, so the room opens with the first-run audio setup over it.
        const bool reached = pumpUntil ([&] { return ! program.isRunning() || windows.hasWindowNamed ("Vantoro - audio setup"); },
                                        60000);
        const auto seconds = (double) (juce::Time::getMillisecondCounter() - started) / 1000.0;
        ASSERT_TRUE (reached && program.isRunning())
            << (reached ? "the program ended before the room, exit code " + std::to_string (program.waitForExit (0))
                        : std::string ("the room was not reached within 60 s"));
        std::cout << "[ MEASURE  ] " << what << ": the room in " << juce::String (seconds, 1) << " s" << std::endl;
        RecordProperty (("seconds to the room, " + what).toStdString(), juce::String (seconds, 1).toStdString());

        program.signal (SIGTERM);
        EXPECT_EQ (program.waitForExit (30000), 0) << "quits on SIGTERM"; // a loaded machine may take seconds
        for (const char* name : { "clean.xml", "crunch.xml" })
            EXPECT_EQ (data.getChildFile (name).loadFileAsString(), tone) << name << " kept as it was";
        if (kind)
            EXPECT_TRUE (data.getChildFile ("Vantoro.settings.bak").exists()) << "the broken settings file is kept aside";
    }
}

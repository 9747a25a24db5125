// The plug-in's editor as a host shows it: real windows under the virtual display, the plug-in's own
// embedded window read back from the X server.
#include "tests/host/EditorWindow.h"
#include "tests/host/PluginHost.h"

#include <gtest/gtest.h>

using namespace vant::test;

namespace
{
constexpr int firstOpenMs = 6000; // the audio keeps going at least this long while the room is built
constexpr int reopenMs = 400;     // and at least this long while a window reopens

juce::File rendersFolder()
{
    auto folder = juce::File (VANT_BINARY_DIR).getChildFile ("plugin-renders");
    folder.createDirectory();
    return folder;
}

void savePng (const juce::Image& image, const juce::String& name)
{
    auto file = rendersFolder().getChildFile (name);
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
}

bool hasDisplay() { return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr; }
} // namespace

TEST (PluginEditor, OpensOnTheRoomAndReopensTenTimesWithItIntactWhileAudioRuns)
{
    if (! hasDisplay())
        GTEST_SKIP() << "no display";
    pluginWindowFile().deleteFile();
    auto plugin = loadVantoroPlugin (48000.0, 256);
    ASSERT_NE (plugin, nullptr);
    AudioRunner audio (*plugin);
    // The host's own look and the face of its default text, before the room is built.
    const auto* hostLook = &juce::LookAndFeel::getDefaultLookAndFeel();
    const auto hostFace = juce::Font (15.0f).getTypefacePtr();

    auto window = std::make_unique<HostWindow> (*plugin, juce::Point<int> (40, 40));
    ASSERT_NE (window->editor, nullptr);
    int blocksBefore = audio.blocks;
    const auto opened = juce::Time::getMillisecondCounter();
    // The splash builds the room (a loaded machine takes many seconds), which then fades in.
    const auto room = settledCapture (*window, showsTheRoom);
    runHostLoopUntil ([&] { return juce::Time::getMillisecondCounter() - opened >= (juce::uint32) firstOpenMs; }, firstOpenMs);
    EXPECT_GT (audio.blocks - blocksBefore, 200); // the audio went on while the room was built
    // The room's embedded faces live in the plug-in's own copy of JUCE: the host's stay as they were.
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), hostLook);
    EXPECT_EQ (juce::Font (15.0f).getTypefacePtr(), hostFace);

    EXPECT_EQ (window->getWidth(), 1064);
    EXPECT_EQ (window->getHeight(), 588);
    ASSERT_TRUE (room.isValid());
    ASSERT_TRUE (showsTheRoom (room)) << "the splash never gave way to the room";
    EXPECT_GT (coloursIn (room), 40);
    EXPECT_GT (meanBrightness (room), 12.0); // lit, not the dark room
    savePng (room, "plugin-editor.png");

    // The window file was written on the first tick.
    ASSERT_TRUE (pluginWindowFile().existsAsFile());
    const auto xml = juce::parseXML (pluginWindowFile());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getIntAttribute ("width"), 1064);

    // A host parameter moved while open survives the closing and reopening too.
    auto* drive = findParameter (*plugin, "drive");
    ASSERT_NE (drive, nullptr);
    drive->setValueNotifyingHost (0.3f);

    std::int64_t residentAfterFirst = 0;
    for (int round = 0; round < 10; ++round)
    {
        SCOPED_TRACE (round);
        window.reset();
        runHostLoop (100);
        blocksBefore = audio.blocks;
        const int soundingBefore = audio.soundingBlocks;
        window = std::make_unique<HostWindow> (*plugin, juce::Point<int> (40, 40));
        ASSERT_NE (window->editor, nullptr);
        // At least reopenMs, and until the window has painted its room (the first frames may be blank).
        const auto reopened = juce::Time::getMillisecondCounter();
        juce::Image again;
        runHostLoopUntil ([&]
                          {
                              if (juce::Time::getMillisecondCounter() - reopened < (juce::uint32) reopenMs)
                                  return false;
                              again = window->capture();
                              return again.isValid() && meanDifference (room, again) < 12.0;
                          },
                          30000);
        const int blocksWhileOpening = audio.blocks - blocksBefore;
        EXPECT_GT (blocksWhileOpening, 20);
        // The guitar is heard all the way through: no block of the opening went silent.
        EXPECT_GE (audio.soundingBlocks - soundingBefore, blocksWhileOpening - 1);
        ASSERT_TRUE (again.isValid());
        EXPECT_GT (coloursIn (again), 40);
        // The same room (no splash, nothing reset): only its animation differs.
        EXPECT_LT (meanDifference (room, again), 12.0);
        if (round == 0)
            residentAfterFirst = residentBytes();
    }
    EXPECT_NEAR (drive->getValue(), 0.3f, 1e-4f);
    // No room is left behind per opening (a room with its art takes far more than this).
    EXPECT_LT (residentBytes() - residentAfterFirst, (std::int64_t) 48 << 20);
    EXPECT_FALSE (audio.badOutput.load());
    window.reset();
    runHostLoop (50);
}

TEST (PluginEditor, AUsableWindowFileSetsTheOpeningSize)
{
    if (! hasDisplay())
        GTEST_SKIP() << "no display";
    auto plugin = loadVantoroPlugin (48000.0, 256);
    ASSERT_NE (plugin, nullptr);
    const struct
    {
        int fileW, fileH, w, h;
    } cases[] = { { 2000, 1000, 1064, 588 }, { 1520, 840, 1520, 840 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.fileW);
        juce::XmlElement root ("PluginWindow");
        root.setAttribute ("width", c.fileW);
        root.setAttribute ("height", c.fileH);
        ASSERT_TRUE (root.writeTo (pluginWindowFile()));
        auto window = std::make_unique<HostWindow> (*plugin, juce::Point<int> (0, 0));
        runHostLoopUntil ([&] { return window->getWidth() == c.w && window->getHeight() == c.h; }, 20000);
        EXPECT_EQ (window->getWidth(), c.w);
        EXPECT_EQ (window->getHeight(), c.h);
        window.reset();
        runHostLoop (50);
    }
    pluginWindowFile().deleteFile();
}

TEST (PluginEditor, TwoInstancesEachShowTheirOwnRoom)
{
    if (! hasDisplay())
        GTEST_SKIP() << "no display";
    pluginWindowFile().deleteFile();
    auto first = loadVantoroPlugin (48000.0, 256);
    auto second = loadVantoroPlugin (48000.0, 256);
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);
    auto* power = findParameter (*second, "power");
    ASSERT_NE (power, nullptr);
    power->setValueNotifyingHost (0.0f); // the second room only goes dark
    {
        AudioRunner a (*first), b (*second);
        HostWindow one (*first, { 0, 0 }), two (*second, { 0, 600 });
        // Each splash builds its room (a loaded machine takes many seconds), which then settles.
        const auto litRoom = settledCapture (one, showsTheRoom), darkRoom = settledCapture (two, showsTheRoom);
        ASSERT_TRUE (litRoom.isValid());
        ASSERT_TRUE (darkRoom.isValid());
        EXPECT_TRUE (showsTheRoom (litRoom)) << "the first splash never gave way to its room";
        EXPECT_TRUE (showsTheRoom (darkRoom)) << "the second splash never gave way to its room";
        EXPECT_GT (coloursIn (litRoom), 40);
        EXPECT_GT (coloursIn (darkRoom), 8);
        EXPECT_GT (meanBrightness (litRoom), meanBrightness (darkRoom) + 5.0);
        savePng (darkRoom, "plugin-editor-second-instance-off.png");
    }
    runHostLoop (50);
}

// The host's bypass is the plug-in's "bypass": switched on, the room goes dark; taken off again, the
// room lights up.
TEST (PluginEditor, TheHostsBypassDarkensTheRoom)
{
    if (! hasDisplay())
        GTEST_SKIP() << "no display";
    auto plugin = loadVantoroPlugin (48000.0, 256);
    ASSERT_NE (plugin, nullptr);
    auto* hostBypass = plugin->getBypassParameter();
    ASSERT_NE (hostBypass, nullptr);
    EXPECT_EQ (hostBypass, findParameter (*plugin, "bypass"));
    AudioRunner audio (*plugin);
    HostWindow window (*plugin, { 0, 0 });
    const auto litRoom = settledCapture (window, showsTheRoom);
    ASSERT_TRUE (showsTheRoom (litRoom)) << "the splash never gave way to the room";
    const double lit = meanBrightness (litRoom);

    // The light eases down, then up again: each check reads the picture once it has settled.
    hostBypass->setValueNotifyingHost (1.0f);
    const double bypassed = meanBrightness (settledCapture (window, [lit] (const juce::Image& i) { return meanBrightness (i) < lit - 5.0; }));
    EXPECT_LT (bypassed, lit - 5.0);

    hostBypass->setValueNotifyingHost (0.0f);
    const double relit = meanBrightness (settledCapture (window, [bypassed] (const juce::Image& i) { return meanBrightness (i) > bypassed + 5.0; }));
    EXPECT_GT (relit, bypassed + 5.0);
}

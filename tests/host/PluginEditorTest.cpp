// The plug-in's editor as a host shows it: real windows under the virtual display, the plug-in's own
// embedded window read back from the X server.
#include "tests/host/EditorWindow.h"
#include "tests/host/PluginHost.h"

#include <gtest/gtest.h>

using namespace vant::test;

namespace
{
constexpr int firstOpenMs = 6000; // the splash builds and warms the room well within this
constexpr int reopenMs = 400;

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
    runHostLoop (firstOpenMs);
    EXPECT_GT (audio.blocks - blocksBefore, 200); // the audio went on while the room was built
    // The room's embedded faces live in the plug-in's own copy of JUCE: the host's stay as they were.
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), hostLook);
    EXPECT_EQ (juce::Font (15.0f).getTypefacePtr(), hostFace);

    EXPECT_EQ (window->getWidth(), 1064);
    EXPECT_EQ (window->getHeight(), 588);
    const auto room = captureWhen (*window, showsTheRoom);
    ASSERT_TRUE (room.isValid());
    ASSERT_TRUE (showsTheRoom (room));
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
        runHostLoop (reopenMs);
        const int blocksWhileOpening = audio.blocks - blocksBefore;
        EXPECT_GT (blocksWhileOpening, 20);
        // The guitar is heard all the way through: no block of the opening went silent.
        EXPECT_GE (audio.soundingBlocks - soundingBefore, blocksWhileOpening - 1);
        const auto again = window->capture();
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
        runHostLoop (200);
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
        runHostLoop (firstOpenMs);
        const auto litRoom = captureWhen (one, showsTheRoom), darkRoom = captureWhen (two, showsTheRoom);
        ASSERT_TRUE (litRoom.isValid());
        ASSERT_TRUE (darkRoom.isValid());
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
    const auto room = captureWhen (window, showsTheRoom); // lit at once: the splash warmed it
    ASSERT_TRUE (showsTheRoom (room));
    const double lit = meanBrightness (room);

    // The light eases down, and up again: each within seconds.
    const auto darker = [lit] (const juce::Image& i) { return meanBrightness (i) < lit - 5.0; };
    hostBypass->setValueNotifyingHost (1.0f);
    const double bypassed = meanBrightness (captureWhen (window, darker, 10000));
    EXPECT_LT (bypassed, lit - 5.0);

    const auto lighter = [bypassed] (const juce::Image& i) { return meanBrightness (i) > bypassed + 5.0; };
    hostBypass->setValueNotifyingHost (0.0f);
    EXPECT_GT (meanBrightness (captureWhen (window, lighter, 10000)), bypassed + 5.0);
}

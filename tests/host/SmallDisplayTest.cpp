// The plug-in's editor on a small display, as a host shows it: this program runs the check again
// under a virtual display of its own whose user area is 1280 x 720.
#include "tests/host/EditorWindow.h"
#include "tests/host/PluginHost.h"
#include "tests/common/XServer.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace vant::test;

namespace
{
constexpr const char* childFlag = "VANT_SMALL_DISPLAY_CHILD";

// Under the 1280 x 720 display: the 1064 x 588 start is fitted to the largest size.
void checkOnTheSmallDisplay()
{
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    ASSERT_NE (display, nullptr);
    ASSERT_EQ (display->userArea, juce::Rectangle<int> (0, 0, 1280, 720));
    pluginWindowFile().deleteFile();
    auto plugin = loadVantoroPlugin (48000.0, 256);
    ASSERT_NE (plugin, nullptr);
    auto window = std::make_unique<HostWindow> (*plugin, juce::Point<int> (0, 0));
    runHostLoopUntil ([&] { return window->getWidth() == 1021 && window->getHeight() == 564; }, 20000);
    // The editor opens at 1022 x 564 (the start fitted into the largest size, 1022 x 565); the host's
    // size check then holds it to the fixed aspect at that height (564 x 38/21 = 1020.6, rounded up
    // by JUCE's VST3 wrapper), so the host shows 1021 x 564.
    EXPECT_EQ (window->getWidth(), 1021);
    EXPECT_EQ (window->getHeight(), 564);
    // The window file follows the size the host settled on.
    window.reset();
    runHostLoop (50);
    const auto xml = juce::parseXML (pluginWindowFile());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getIntAttribute ("width"), 1021);
    EXPECT_EQ (xml->getIntAttribute ("height"), 564);
}
} // namespace

TEST (PluginEditorSmallDisplay, OpensFittedToA1280x720UserArea)
{
    if (std::getenv (childFlag) != nullptr)
    {
        checkOnTheSmallDisplay();
        return;
    }
    // The same program, only this test, on a 1280 x 720 display of its own.
    if (findProgram ("Xvfb").empty())
        GTEST_SKIP() << "no Xvfb";
    const OwnXServer small (1280, 720);
    ASSERT_FALSE (small.display().empty()) << "no virtual display could start";
    const juce::String ownDisplay (std::getenv ("DISPLAY") != nullptr ? std::getenv ("DISPLAY") : "");
    setenv (childFlag, "1", 1);
    setenv ("DISPLAY", small.display().c_str(), 1);
    setenv ("VANT_PRIVATE_DISPLAY", "1", 1); // the child keeps this display
    juce::ChildProcess child;
    const juce::StringArray arguments { juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName(),
                                        "--gtest_filter=PluginEditorSmallDisplay.*" };
    const bool started = child.start (arguments);
    unsetenv (childFlag);
    setenv ("DISPLAY", ownDisplay.toRawUTF8(), 1);
    ASSERT_TRUE (started);
    const auto output = child.readAllProcessOutput();
    ASSERT_TRUE (child.waitForProcessToFinish (120000));
    EXPECT_EQ (child.getExitCode(), 0u) << output;
    EXPECT_TRUE (output.contains ("[  PASSED  ] 1 test")) << output;
}

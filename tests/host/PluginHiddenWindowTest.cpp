// The plug-in's editor in a host window that the host hides or unmaps: the editor's own native window
// goes while the host's is not shown (and with it every paint and the toolkit's frame timer), and
// comes back in the same place, at the size the host set meanwhile, showing the present state in its
// first frame.
#include "tests/host/EditorWindow.h"
#include "tests/host/PluginHost.h"

#include <gtest/gtest.h>

using namespace vant::test;

namespace
{
bool hasDisplay() { return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr; }

unsigned long nativeWindowOf (const juce::Component& c)
{
    auto* peer = c.getPeer();
    return peer != nullptr ? (unsigned long) (juce::pointer_sized_uint) peer->getNativeHandle() : 0;
}

// The window the host gives the plug-in (JUCE's embedding window inside the host's own) and the
// plug-in's native window inside it, if it has one; 0 where there is none.
struct EmbeddedWindows
{
    unsigned long hostSide = 0, plugin = 0;
    int width = 0; // of the plug-in's window
};

EmbeddedWindows embeddedWindowsOf (const HostWindow& window)
{
    EmbeddedWindows found;
    for (auto child : childXWindows (nativeWindowOf (window)))
    {
        const auto inside = childXWindows (child);
        if (! inside.empty())
        {
            int w = 0, h = 0;
            xWindowSize (inside.front(), w, h);
            return { child, inside.front(), w };
        }
    }
    return found;
}

// Counts the plug-in's notices that its state changed and needs saving.
struct StateNotices final : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (details.nonParameterStateChanged)
            ++count;
    }
    std::atomic<int> count { 0 };
};

// How the host takes its window off the screen.
enum class HowHidden
{
    byTheHost,     // the host's toolkit hides its window
    behindItsBack, // the window system unmaps it (a host's own code, a window manager minimising it)
};

void setShown (HostWindow& window, HowHidden how, bool shown)
{
    if (how == HowHidden::byTheHost)
    {
        window.setVisible (shown);
        if (auto* peer = window.getPeer())
            peer->isMinimised(); // a round trip on the host's connection sends its queued request
    }
    else
    {
        setXWindowMapped (nativeWindowOf (window), shown);
    }
}

// The first picture of the room once the plug-in's window is back: a frame of the host's own black,
// or of nothing yet, comes before it.
juce::Image firstRoomFrame (const HostWindow& window)
{
    juce::Image image;
    runHostLoopUntil ([&]
                      {
                          if (embeddedWindowsOf (window).plugin == 0)
                              return false;
                          image = window.capture();
                          return image.isValid() && showsTheRoom (image);
                      },
                      20000);
    return image;
}
} // namespace

TEST (PluginHiddenWindow, HasNoWindowWhileHiddenAndShowsThePresentStateWhenShownAgain)
{
    if (! hasDisplay())
        GTEST_SKIP() << "no display";
    pluginWindowFile().deleteFile();
    auto plugin = loadVantoroPlugin (48000.0, 256);
    ASSERT_NE (plugin, nullptr);
    auto* bypass = plugin->getBypassParameter();
    ASSERT_NE (bypass, nullptr);
    AudioRunner audio (*plugin);
    HostWindow window (*plugin, { 0, 0 });
    const auto litRoom = settledCapture (window, showsTheRoom);
    ASSERT_TRUE (showsTheRoom (litRoom)) << "the splash never gave way to the room";
    const double lit = meanBrightness (litRoom);
    const auto shownAtFirst = embeddedWindowsOf (window);
    ASSERT_NE (shownAtFirst.plugin, 0u) << "the plug-in's window is not inside the host's";
    StateNotices notices;
    plugin->addListener (&notices);

    // Each case changes what the room shows while it is hidden: dark, lit again, dark at a new size.
    const struct
    {
        HowHidden how;
        bool bypassed;     // set while hidden
        int width, height; // the host's size for the editor, set while hidden
    } cases[] = { { HowHidden::byTheHost, true, 1064, 588 }, { HowHidden::behindItsBack, false, 1064, 588 },
                  { HowHidden::byTheHost, true, 1426, 788 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ((int) c.how) + (c.bypassed ? " bypassed " : " lit ") + juce::String (c.width));
        const int noticesBefore = notices.count;
        setShown (window, c.how, false);
        // The plug-in notices within a few of its checks and lets its window go.
        EXPECT_TRUE (runHostLoopUntil ([&] { return embeddedWindowsOf (window).plugin == 0; }, 10000))
            << "the plug-in kept its window while the host's was hidden";
        bypass->setValueNotifyingHost (c.bypassed ? 1.0f : 0.0f);
        if (c.width != window.editor->getWidth())
            window.editor->setSize (c.width, c.height);
        // A while of audio (the plug-in takes the bypass on its audio thread), and still no window.
        const int audioBefore = audio.blocks;
        runHostLoopUntil ([&] { return audio.blocks - audioBefore > 40; }, 10000);
        EXPECT_EQ (embeddedWindowsOf (window).plugin, 0u);

        setShown (window, c.how, true);
        const auto first = firstRoomFrame (window);
        ASSERT_TRUE (first.isValid() && showsTheRoom (first)) << "the room did not come back";
        // Back inside the same window the host gave it, at the host's size.
        const auto back = embeddedWindowsOf (window);
        EXPECT_EQ (back.hostSide, shownAtFirst.hostSide);
        int w = 0, h = 0;
        ASSERT_TRUE (xWindowSize (back.plugin, w, h));
        EXPECT_EQ (w, c.width);
        EXPECT_EQ (h, c.height);
        // The first frame shows the state as it is now, without easing there from the old one.
        if (c.bypassed)
            EXPECT_LT (meanBrightness (first), lit - 5.0);
        else
            EXPECT_GT (meanBrightness (first), lit - 3.0);
        // Hiding and showing is nothing the project has to save (a size the host set is).
        if (c.width == shownAtFirst.width)
            EXPECT_EQ (notices.count, noticesBefore);
    }
    // Shown again, it follows the host as before: the room lights up.
    bypass->setValueNotifyingHost (0.0f);
    const auto relit = settledCapture (window, [&] (const juce::Image& i) { return meanBrightness (i) > lit - 3.0; });
    EXPECT_GT (meanBrightness (relit), lit - 3.0);
    plugin->removeListener (&notices);
    EXPECT_FALSE (audio.badOutput.load());
}

// A host that closes the editor while its window is hidden, and one that first destroys the window it
// gave the plug-in: the editor goes quietly (nothing is made inside a dead window), and the next one
// opens on the room.
TEST (PluginHiddenWindow, ClosingWhileHiddenEvenAfterTheHostsWindowWentEndsQuietly)
{
    if (! hasDisplay())
        GTEST_SKIP() << "no display";
    auto plugin = loadVantoroPlugin (48000.0, 256);
    ASSERT_NE (plugin, nullptr);
    AudioRunner audio (*plugin);
    auto window = std::make_unique<HostWindow> (*plugin, juce::Point<int> (0, 0));
    for (const bool destroyHostsWindow : { false, true })
    {
        SCOPED_TRACE (destroyHostsWindow ? "host's window destroyed" : "host's window kept");
        ASSERT_TRUE (showsTheRoom (settledCapture (*window, showsTheRoom))) << "the room did not show";
        const auto embedded = embeddedWindowsOf (*window);
        ASSERT_NE (embedded.plugin, 0u);

        setShown (*window, HowHidden::behindItsBack, false);
        ASSERT_TRUE (runHostLoopUntil ([&] { return embeddedWindowsOf (*window).plugin == 0; }, 10000));
        if (destroyHostsWindow)
        {
            destroyXWindow (embedded.hostSide);
            // The host shows its own window again; the plug-in goes on asking about the dead one for a
            // while of audio (several of its checks) and makes nothing.
            setShown (*window, HowHidden::behindItsBack, true);
            const int audioBefore = audio.blocks;
            runHostLoopUntil ([&] { return audio.blocks - audioBefore > 200; }, 10000);
            EXPECT_TRUE (childXWindows (embedded.hostSide).empty());
        }
        window.reset();
        runHostLoop (50);
        window = std::make_unique<HostWindow> (*plugin, juce::Point<int> (0, 0));
    }
    EXPECT_TRUE (showsTheRoom (settledCapture (*window, showsTheRoom))) << "the last window did not open on the room";
    EXPECT_NE (embeddedWindowsOf (*window).plugin, 0u);
    window.reset();
    runHostLoop (50);
    EXPECT_FALSE (audio.badOutput.load());
}

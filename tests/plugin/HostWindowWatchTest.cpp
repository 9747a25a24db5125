// The watch that takes the plug-in's window off the desktop while the host's window holding it is not
// shown: real windows under the virtual display, the plug-in's window inside a host's window as the
// plug-in wrapper puts it there.
#include "platform/WindowShown.h"
#include "plugin/HostWindowWatch.h"
#include "tests/common/MessageLoop.h"

#include <gtest/gtest.h>

using namespace vant;
using namespace vant::test;

namespace
{
bool hasDisplay() { return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr; }

struct CountedPaints final : juce::Component
{
    CountedPaints() { setWantsKeyboardFocus (true); }
    void paint (juce::Graphics& g) override
    {
        ++paints;
        g.fillAll (juce::Colours::darkgreen);
    }
    int paints = 0;
};

// A host's window with the plug-in's top-level component inside it (its own native window, a child
// of the host's), and the editor in that.
struct EmbeddedEditor
{
    EmbeddedEditor()
    {
        host.setBounds (0, 0, 400, 225);
        host.addToDesktop (0);
        host.setVisible (true);
        top.setOpaque (true);
        top.setSize (400, 225);
        editor.setBounds (top.getLocalBounds());
        top.addAndMakeVisible (editor);
        top.addToDesktop (0, host.getPeer()->getNativeHandle());
        top.setVisible (true);
    }
    ~EmbeddedEditor()
    {
        top.removeFromDesktop();
        host.removeFromDesktop();
    }
    void* hostWindow() const { return host.getPeer() != nullptr ? host.getPeer()->getNativeHandle() : nullptr; }
    void showHost (bool shown)
    {
        host.setVisible (shown);
        if (auto* peer = host.getPeer())
            peer->isMinimised(); // a round trip on the toolkit's connection sends the queued request
    }

    juce::Component host, top;
    CountedPaints editor;
};

// Asks as the editor's tick does, until the component is off the desktop.
bool takenOff (HostWindowWatch& watch, const juce::Component& top)
{
    return pumpUntil ([&]
                      {
                          watch.checkNow();
                          return ! top.isOnDesktop();
                      },
                      10000);
}
} // namespace

TEST (HostWindowWatch, OffWhileTheHostHidesItAndBackInTheSameWindowAtItsNewSize)
{
    if (! hasDisplay())
        GTEST_SKIP() << "no display";
    EmbeddedEditor e;
    const void* hostWindow = e.hostWindow();
    int showings = 0;
    HostWindowWatch watch (e.editor, [&] { ++showings; });
    ASSERT_TRUE (pumpUntil ([&] { return e.editor.paints > 0; }, 10000)) << "never painted";
    ASSERT_EQ (platform::enclosingWindowOf (e.top.getPeer()->getNativeHandle()), hostWindow);

    // Shown: asking changes nothing.
    watch.checkNow();
    EXPECT_TRUE (e.top.isOnDesktop());
    EXPECT_FALSE (watch.isOffDesktop());
    e.editor.grabKeyboardFocus();
    ASSERT_TRUE (pumpUntil ([&] { return e.editor.hasKeyboardFocus (false); }, 10000)) << "never had the keyboard";

    e.showHost (false);
    ASSERT_TRUE (takenOff (watch, e.top)) << "the component kept its window while the host's was hidden";
    EXPECT_TRUE (watch.isOffDesktop());
    EXPECT_EQ (e.editor.getPeer(), nullptr);
    EXPECT_FALSE (e.editor.hasKeyboardFocus (false)) << "the keyboard stayed with a window that is gone";
    // Nothing is painted while off, whatever asks for it, and the host may resize it meanwhile.
    const int paints = e.editor.paints;
    e.editor.repaint();
    e.top.setSize (480, 270);
    e.editor.setBounds (e.top.getLocalBounds());
    ASSERT_TRUE (drainMessages());
    EXPECT_EQ (e.editor.paints, paints);
    EXPECT_EQ (showings, 0);

    // Shown again: back within a few checks, in the same host window, at the new size, painted.
    e.showHost (true);
    ASSERT_TRUE (pumpUntil ([&] { return e.top.isOnDesktop() && e.editor.paints > paints; }, 10000))
        << "the component did not come back and paint";
    EXPECT_EQ (showings, 1);
    EXPECT_FALSE (watch.isOffDesktop());
    auto* peer = e.top.getPeer();
    ASSERT_NE (peer, nullptr);
    EXPECT_EQ (platform::enclosingWindowOf (peer->getNativeHandle()), hostWindow);
    EXPECT_EQ (peer->getBounds().getWidth(), 480);
    EXPECT_EQ (peer->getBounds().getHeight(), 270);
    EXPECT_EQ (platform::systemWindowState (peer->getNativeHandle()), platform::SystemWindowState::shown);
    // Its new window takes the keyboard as the old one did.
    e.editor.grabKeyboardFocus();
    EXPECT_TRUE (pumpUntil ([&] { return e.editor.hasKeyboardFocus (false) && peer->isFocused(); }, 10000));
}

// A window straight on the screen has no host to show it again: hidden, it keeps its native window.
TEST (HostWindowWatch, AWindowOfItsOwnIsNeverTakenOff)
{
    if (! hasDisplay())
        GTEST_SKIP() << "no display";
    juce::Component top;
    CountedPaints editor;
    top.setSize (400, 225);
    editor.setBounds (top.getLocalBounds());
    top.addAndMakeVisible (editor);
    top.addToDesktop (0);
    top.setVisible (true);
    HostWindowWatch watch (editor, {});
    ASSERT_TRUE (pumpUntil ([&] { return editor.paints > 0; }, 10000));
    EXPECT_EQ (platform::enclosingWindowOf (top.getPeer()->getNativeHandle()), nullptr);
    top.setVisible (false);
    top.getPeer()->isMinimised();
    ASSERT_TRUE (pumpUntil ([&] { return platform::systemWindowState (top.getPeer()->getNativeHandle())
                                         == platform::SystemWindowState::hidden; },
                            10000));
    watch.checkNow();
    EXPECT_TRUE (top.isOnDesktop());
    EXPECT_FALSE (watch.isOffDesktop());
    top.removeFromDesktop();
}

// The host destroys its window while the component is off (it is closing the editor): the checks
// stop, nothing is made inside a window that is gone, and the watch and the component go quietly.
TEST (HostWindowWatch, AHostWindowDestroyedWhileOffStopsTheChecks)
{
    if (! hasDisplay())
        GTEST_SKIP() << "no display";
    EmbeddedEditor e;
    int showings = 0;
    auto watch = std::make_unique<HostWindowWatch> (e.editor, [&] { ++showings; });
    ASSERT_TRUE (pumpUntil ([&] { return e.editor.paints > 0; }, 10000));
    e.showHost (false);
    ASSERT_TRUE (takenOff (*watch, e.top));
    const void* deadWindow = e.hostWindow();
    e.host.removeFromDesktop(); // destroys the host's native window
    EXPECT_TRUE (pumpUntil ([&] { return watch->hostWindowGone(); }, 10000)) << "the checks went on";
    EXPECT_EQ (platform::systemWindowState (const_cast<void*> (deadWindow)), platform::SystemWindowState::gone);
    watch->checkNow();
    EXPECT_FALSE (e.top.isOnDesktop());
    EXPECT_EQ (showings, 0);
    watch.reset();
    ASSERT_TRUE (drainMessages());
}

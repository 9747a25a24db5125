// The metronome close view warps its panel once per change: the close-up's "metro_screen" and the
// close view's own screen are one quad on that plate, so both call sites draw one shared warp, and
// a panel changed in a few boxes re-warps only the pixels that read them.
#include "ScreenTestSupport.h"

#include "core/MetronomeEngine.h"

namespace
{
using namespace vant::test;

struct MetronomeViewWarps : ::testing::Test
{
    void SetUp() override
    {
        room.show ("metronome");
        room.view->fadeIn = 1.0f;
    }

    // One frame as the window paints it; returns the warps it made.
    int frame()
    {
        const int before = room.view->screenSlots.warpsMade;
        juce::Graphics g (target);
        room.view->paint (g);
        return room.view->screenSlots.warpsMade - before;
    }

    // The panel warped anew, whole, into the close view's screen: what the shared slot must hold.
    juce::Image freshWarp() const
    {
        const auto& slot = room.view->screenSlots.metronomeViewWarp;
        return warpImageToQuad (room.view->metronomePanelState.panel, slot.map, slot.area);
    }

    RoomWithCore room;
    juce::Image target { juce::Image::RGB, 1520, 840, true, juce::SoftwareImageType() };
};

TEST_F (MetronomeViewWarps, BothScreensOfThePlateShareOneWarpPerChange)
{
    auto& slots = room.view->screenSlots;
    auto& panel = room.view->metronomePanelState;
    ASSERT_TRUE (room.view->viewMetroScreens.count ("metronome") > 0) << "the close-up names its metro_screen";

    EXPECT_EQ (frame(), 1) << "the first frame warps the panel once for both quads";
    ASSERT_TRUE (slots.metronomeViewWarp.image.isValid());
    EXPECT_EQ (slots.metronomeViewWarp.key, slots.metronomeCloseWarp.key);
    EXPECT_EQ (slots.metronomeViewWarp.image.getPixelData(), slots.metronomeCloseWarp.image.getPixelData());
    EXPECT_EQ (frame(), 0) << "an unchanged panel is not warped again";

    // A touch and its fade: the key changes on every eighth of the level, the picture only when
    // the highlight comes on. Each frame warps at most once, only what changed, and shows the new
    // panel pixel for pixel as a whole warp of it would.
    for (int step = 8; step >= 1; --step)
    {
        SCOPED_TRACE (step);
        panel.lastTouchedId = 15;
        panel.touchLevel = (float) step / 8.0f + 0.01f;
        const auto keyBefore = panel.panelKey;
        EXPECT_EQ (frame(), step == 8 ? 1 : 0);
        EXPECT_NE (panel.panelKey, keyBefore);
        EXPECT_EQ (slots.metronomeViewWarp.key, slots.metronomeCloseWarp.key);
        EXPECT_EQ (slots.metronomeViewWarp.image.getPixelData(), slots.metronomeCloseWarp.image.getPixelData());
        EXPECT_TRUE (sameArgbBytes (slots.metronomeViewWarp.image, freshWarp()));
    }
    // The touch moving from row to row changes the picture every frame.
    for (int id : { 8, 9, 16, 12, 15 })
    {
        SCOPED_TRACE (id);
        panel.lastTouchedId = id;
        panel.touchLevel = 1.0f;
        EXPECT_EQ (frame(), 1);
        EXPECT_TRUE (sameArgbBytes (slots.metronomeViewWarp.image, freshWarp()));
        EXPECT_TRUE (sameArgbBytes (slots.metronomeCloseWarp.image, freshWarp()));
    }
    room.core.metronome.toggleRunning();
    EXPECT_EQ (frame(), 1);
    EXPECT_TRUE (sameArgbBytes (slots.metronomeViewWarp.image, freshWarp()));
    room.core.metronome.setMode ("advanced");
    EXPECT_EQ (frame(), 1) << "another page changes the whole panel: still one warp";
    EXPECT_TRUE (sameArgbBytes (slots.metronomeViewWarp.image, freshWarp()));
}

TEST_F (MetronomeViewWarps, TheScreenStillLiesOverTheDimmerCloseUpScreen)
{
    // The close view's screen at full light covers the close-up's at 0.55: the panel's own
    // background shows in the middle of the quad at full strength.
    frame();
    const auto q = room.view->objectQuad ("metronome");
    const auto centre = ((q.p0 + q.p2) / 2.0f).transformedBy (room.view->fitTransform).toInt();
    const auto& panel = room.view->metronomePanelState.panel;
    const auto expected = panel.getPixelAt (panel.getWidth() / 2, panel.getHeight() / 2);
    EXPECT_TRUE (near (target.getPixelAt (centre.x, centre.y), expected, 3));
}

TEST_F (MetronomeViewWarps, OnlyTheUncoveredRingOfTheCloseUpScreenIsDrawn)
{
    // At full light the close view's screen hides the close-up's below it but for the edge ring:
    // drawing only that ring gives the frame drawing both whole gives, pixel for pixel; while the
    // light fades both are drawn whole.
    ASSERT_FALSE (frame() < 0);
    EXPECT_FALSE (room.view->screenSlots.metronomeCloseWarp.opaque.isEmpty()) << "an opaque panel on an upright quad";
    for (float light : { 1.0f, 0.6f })
    {
        SCOPED_TRACE (light);
        room.view->lightLevel = light;
        room.view->screenSlots.skipCoveredScreen = true;
        frame();
        const auto ring = target.createCopy();
        room.view->screenSlots.skipCoveredScreen = false;
        frame();
        EXPECT_TRUE (sameArgbBytes (ring.convertedToFormat (juce::Image::ARGB), target.convertedToFormat (juce::Image::ARGB)));
    }
}
} // namespace

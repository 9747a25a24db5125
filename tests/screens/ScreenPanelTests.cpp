// The screen quad painter: reduced copies for small targets, the size cap, and the warp cache.
#include "ScreenTestSupport.h"

#include "core/MetronomeEngine.h"

namespace
{
using namespace vant::test;

// Draws a solid red panel into quads of chosen sizes through the view's screen painter, then
// inspects the slots the painter filled rather than only the pixels drawn. A slot keeps its image
// and key between calls, so tests that reuse one can tell a kept warp from a new one. The last
// test goes through the metronome painter instead and watches whether its panel image gets made at
// all.
struct Warp : ::testing::Test
{
    void SetUp() override
    {
        view = makeRoom();
        view->fitTransform = {}; // plate pixels are view pixels here
        panel = juce::Image (juce::Image::ARGB, 1000, 583, true);
        juce::Graphics (panel).fillAll (juce::Colours::red);
    }
    // A quad whose target area (grown by one pixel) is width x 50 pixels.
    static SceneQuad quadOf (float width) { return { { 10, 10 }, { 10 + width - 2, 10 }, { 10 + width - 2, 58 }, { 10, 58 } }; }

    std::unique_ptr<VantView> view;
    juce::Image panel;
    juce::Image target { juce::Image::ARGB, 400, 200, true };
};

TEST_F (Warp, SmallTargetsUseAReducedCopyAndHugeOnesDrawNothing)
{
    struct Case
    {
        float width;
        int scaledW, scaledH; // 0: the full panel is warped
    };
    // The copy is twice the target width: 100 gives 200, and 583 * 200 / 1000 = 116.6 rounds to
    // 117. Width 3 would give 6, so both sides stop at 8. Width 500 needs all 1000 panel pixels,
    // so no copy is made, while 499 still gets one.
    for (const auto& c : { Case { 100, 200, 117 }, Case { 3, 8, 8 }, Case { 500, 0, 0 }, Case { 499, 998, 582 } })
    {
        SCOPED_TRACE (c.width);
        // Fresh slots for each case, since the key is "k" every time.
        ScreenImageSlot warp, scaled;
        juce::Graphics g (target);
        view->paintScreenQuad (g, quadOf (c.width), 1.0f, panel, "k", warp, scaled);
        ASSERT_TRUE (warp.image.isValid());
        EXPECT_EQ (warp.image.getWidth(), (int) c.width);
        EXPECT_EQ (scaled.image.isValid(), c.scaledW > 0);
        if (c.scaledW > 0)
        {
            EXPECT_EQ (scaled.image.getWidth(), c.scaledW);
            EXPECT_EQ (scaled.image.getHeight(), c.scaledH);
        }
    }
    ScreenImageSlot warp, scaled;
    juce::Graphics g (target);
    // The refusal comes first, on empty slots, so the empty key shows that it stored nothing.
    view->paintScreenQuad (g, quadOf (8001), 1.0f, panel, "k", warp, scaled);
    EXPECT_FALSE (warp.image.isValid());
    EXPECT_TRUE (warp.key.isEmpty());
    view->paintScreenQuad (g, quadOf (8000), 1.0f, panel, "k", warp, scaled);
    EXPECT_EQ (warp.image.getWidth(), 8000);
}

TEST_F (Warp, AnUnchangedScreenIsWarpedOnceAndDrawnWhereTheQuadIs)
{
    ScreenImageSlot warp, scaled;
    {
        juce::Graphics g (target);
        view->paintScreenQuad (g, quadOf (300), 1.0f, panel, "k", warp, scaled);
    }
    // Identity of the pixel data, not equal colours, tells a kept warp from one made again.
    const auto* first = warp.image.getPixelData();
    EXPECT_TRUE (near (target.getPixelAt (150, 30), juce::Colours::red));
    EXPECT_EQ (target.getPixelAt (350, 30).getAlpha(), 0);
    {
        juce::Graphics g (target);
        view->paintScreenQuad (g, quadOf (300), 1.0f, panel, "k", warp, scaled);
    }
    EXPECT_EQ (warp.image.getPixelData(), first);
    {
        juce::Graphics g (target);
        view->paintScreenQuad (g, quadOf (300), 1.0f, panel, "k2", warp, scaled);
    }
    // A new key over the same pixels: the warp is kept (nothing it reads changed) and equals a new one.
    EXPECT_TRUE (warp.key.startsWith ("k2|9 9 300 50|"));
    // The expected image repeats both steps, reducing and then warping, with the slot's own map
    // and area.
    EXPECT_TRUE (sameArgbBytes (warp.image, warpImageToQuad (panel.rescaled (scaled.image.getWidth(), scaled.image.getHeight(),
                                                                             juce::Graphics::highResamplingQuality),
                                                             warp.map, warp.area)));
    {
        juce::Graphics g (target);
        // Rescaling to the same size hands back the same shared pixels, so createCopy is what
        // makes this a different image with equal content.
        view->paintScreenQuad (g, quadOf (300), 1.0f, panel.rescaled (1000, 583).createCopy(), "k3", warp, scaled);
    }
    EXPECT_TRUE (warp.key.startsWith ("k3|9 9 300 50|"));
}

TEST_F (Warp, DegenerateFadedOrClippedScreensNeitherDrawNorRenderThePanel)
{
    vant::MetronomeEngine metronome;
    view->metronome = &metronome;
    ScreenImageSlot warp;
    auto g = std::make_unique<juce::Graphics> (target);
    // The first and third corners coincide, so the quad encloses no area.
    const SceneQuad flat { { 5, 5 }, { 9, 5 }, { 5, 5 }, { 5, 9 } };
    EXPECT_FALSE (view->isScreenQuadVisible (*g, flat));
    view->paintMetronomeScreen (*g, quadOf (100), 0.019f, warp);
    EXPECT_FALSE (view->metronomePanelState.panel.isValid());
    // The quad's area ends at x 109 and y 59, well outside this clip.
    g->reduceClipRegion (300, 150, 10, 10);
    view->paintMetronomeScreen (*g, quadOf (100), 1.0f, warp);
    EXPECT_FALSE (view->metronomePanelState.panel.isValid());
    // A clip can only shrink, so a new context is needed to see the quad again.
    g = std::make_unique<juce::Graphics> (target);
    view->paintMetronomeScreen (*g, quadOf (100), 1.0f, warp);
    EXPECT_TRUE (view->metronomePanelState.panel.isValid());
    EXPECT_EQ (view->metronomePanelState.panel.getWidth(), 1000);
}
} // namespace

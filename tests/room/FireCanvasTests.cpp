// The fire: its timer runs only while it can be seen, the heat rises with wrapping columns, and the
// palette and paint layers put the glow where they should.
#include "room/FireCanvas.h"
#include "tests/common/MessageLoop.h"

#include <gtest/gtest.h>

namespace
{
// Windows need an X server (the tests run under xvfb-run).
bool haveDisplay()
{
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

TEST (FireCanvas, TimerRunsOnlyWhileShowingAndClicksPassThrough)
{
    if (! haveDisplay())
        GTEST_SKIP() << "no display";
    FireCanvas fire;
    fire.setSize (320, 180);
    EXPECT_FALSE (fire.isShowing());
    EXPECT_FALSE (fire.isAnimating());

    fire.addToDesktop (0);
    fire.setVisible (true);
    ASSERT_TRUE (fire.isShowing());
    EXPECT_TRUE (fire.isAnimating());

    fire.setVisible (false);
    EXPECT_FALSE (fire.isAnimating());
    fire.setVisible (true);
    EXPECT_TRUE (fire.isAnimating());
    // Showing, it steps on its timer; without a window, the next tick finds it hidden and stops.
    const auto before = fire.heat;
    EXPECT_TRUE (vant::test::pumpUntil ([&] { return fire.heat != before; }, 20000)) << "the fire never stepped";
    fire.removeFromDesktop();
    EXPECT_TRUE (vant::test::pumpUntil ([&] { return ! fire.isAnimating(); }, 20000)) << "the hidden fire's timer runs on";
    const auto stopped = fire.heat;
    juce::MessageManager::getInstance()->runDispatchLoopUntil (80);
    EXPECT_EQ (fire.heat, stopped);

    bool self = true, children = true;
    fire.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);
}

TEST (FireCanvas, ColumnZeroTakesItsLeftNeighbourFromColumn127)
{
    std::array<float, FireCanvas::columns> below {}, row {};
    below[127] = 1.0f;
    juce::Random draws (1234), expected (1234);
    FireCanvas::riseRow (below.data(), row.data(), draws);

    std::array<float, FireCanvas::columns> r {};
    for (auto& v : r)
        v = expected.nextFloat();
    EXPECT_FLOAT_EQ (row[0], juce::jmax (0.0f, 0.25f - 0.11f * r[0]));
    EXPECT_FLOAT_EQ (row[126], juce::jmax (0.0f, 0.25f - 0.11f * r[126]));
    EXPECT_FLOAT_EQ (row[127], juce::jmax (0.0f, 0.5f - 0.11f * r[127]));
    EXPECT_GT (row[0], 0.13f);
    // Cooling below zero clamps: every cell away from the heat is 0, never negative.
    for (int x = 1; x < 126; ++x)
        EXPECT_EQ (row[(size_t) x], 0.0f) << x;
}

TEST (FireCanvas, PaletteRunsFromTransparentThroughEmbersToFlame)
{
    EXPECT_EQ (FireCanvas::paletteColour (0).getARGB(), 0x00000000u);
    EXPECT_EQ (FireCanvas::paletteColour (1).getARGB(), 0x022a0600u);   // 255 x 1/255 x 17/7 = 2.43
    EXPECT_EQ (FireCanvas::paletteColour (40).getARGB(), 0x612a0600u);  // 40 x 17/7 = 97.1
    EXPECT_EQ (FireCanvas::paletteColour (89).getARGB(), 0xd82a0600u);  // just below 0.35: 216.1
    EXPECT_EQ (FireCanvas::paletteColour (90).getARGB(), 0xe6b32a00u);
    EXPECT_EQ (FireCanvas::paletteColour (160).getARGB(), 0xf2ff7a12u);
    EXPECT_EQ (FireCanvas::paletteColour (255).getARGB(), 0xffffd884u);
    FireCanvas fire;
    EXPECT_EQ (fire.palette[0].getAlpha(), 0);
    EXPECT_EQ (fire.palette[255], FireCanvas::paletteColour (255));
}

TEST (FireCanvas, StepsStayBelowTheSeedAndTheImageShowsInTheLowerBand)
{
    FireCanvas fire;
    for (int i = 0; i < 40; ++i)
        fire.step();
    float hottest = 0.0f;
    for (float v : fire.heat)
        hottest = juce::jmax (hottest, v);
    EXPECT_LE (hottest, 0.16f);
    EXPECT_GT (hottest, 0.05f);
    // The bottom row glows, the top rows have cooled to transparent.
    EXPECT_GT (fire.image.getPixelAt (64, 71).getAlpha(), 0);
    EXPECT_EQ (fire.image.getPixelAt (64, 0).getAlpha(), 0);

    // A canvas of height 10 draws the image between y 3 and y 10 only.
    fire.image.clear (fire.image.getBounds(), juce::Colours::white);
    fire.setSize (100, 10);
    juce::Image out (juce::Image::ARGB, 100, 10, true, juce::SoftwareImageType());
    {
        juce::Graphics g (out);
        fire.paint (g);
    }
    EXPECT_EQ (out.getPixelAt (50, 1).getARGB(), 0xff0b0a0cu);
    EXPECT_GT (out.getPixelAt (50, 4).getRed(), 200);
    // The side gradients darken the edges.
    EXPECT_LT (out.getPixelAt (1, 4).getRed(), 40);
    EXPECT_LT (out.getPixelAt (98, 4).getRed(), 40);
}
} // namespace

namespace
{
TEST (VisualActivity, ReportsMovesResizesPeerAndShowingChanges)
{
    if (! haveDisplay())
        GTEST_SKIP() << "no display";
    juce::Component window, panel, child;
    window.setSize (300, 300);
    window.addAndMakeVisible (panel);
    panel.setBounds (0, 0, 200, 200);
    panel.addAndMakeVisible (child);
    child.setBounds (10, 10, 50, 50);
    int calls = 0;
    {
        ZB::VisualActivity watcher (&child, [&calls] { ++calls; });
        auto changes = [&] (auto&& action) {
            const int before = calls;
            action();
            return calls - before;
        };
        EXPECT_GT (changes ([&] { child.setBounds (20, 10, 50, 50); }), 0);
        EXPECT_GT (changes ([&] { child.setSize (60, 60); }), 0);
        EXPECT_GT (changes ([&] { panel.setTopLeftPosition (5, 5); }), 0); // an ancestor moves it too
        EXPECT_GT (changes ([&] { window.addToDesktop (0); window.setVisible (true); }), 0);
        ASSERT_TRUE (child.isShowing());
        EXPECT_GT (changes ([&] { child.setVisible (false); }), 0);
        EXPECT_GT (changes ([&] { child.setVisible (true); }), 0);
        // Taking the window off the desktop is not reported by JUCE's watcher; the fire's own tick
        // finds itself hidden and stops (tested above).
        window.removeFromDesktop();
    }
    // Gone with its owner: later changes call nothing.
    const int after = calls;
    child.setBounds (0, 0, 10, 10);
    EXPECT_EQ (calls, after);
}
} // namespace

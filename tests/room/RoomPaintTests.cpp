// Painting: the strip's layout, glows, the live region, strip frames and the render of every view.
#include "RoomTestSupport.h"

namespace
{
using namespace vant::test;

TEST (RoomPaint, StripLayoutInTheStandaloneAndThePlugin)
{
    auto view = makeRoom();
    view->setStripFlags (true, false);
    // The button areas are read only after a paint, so each later change of mode, view or size is
    // followed by another paint before its expectations.
    paintToImage (*view);
    const float y = 840 - 36;
    EXPECT_EQ (view->powerButtonArea, juce::Rectangle<float> (16, y, 112, 31));
    EXPECT_EQ (view->monoButtonArea.getX(), 136.0f);
    // Audio, office and help start 80 pixels apart: 242, 322, 402.
    EXPECT_EQ (view->audioButtonArea.getX(), 242.0f);
    EXPECT_EQ (view->officeButtonArea.getX(), 322.0f);
    EXPECT_EQ (view->helpButtonArea.getX(), 402.0f);
    EXPECT_EQ (view->noteBadgeArea, juce::Rectangle<float> (445, y, 302, 31));
    EXPECT_EQ (view->noteBadgeCloseArea.getWidth(), 30.0f);

    view->isPlugin = true;
    paintToImage (*view);
    // With audio gone, office and help each move one place left, from 322 to 242 and from 402 to
    // 322, leaving no gap.
    EXPECT_TRUE (view->audioButtonArea.isEmpty());
    EXPECT_EQ (view->officeButtonArea.getX(), 242.0f);
    EXPECT_EQ (view->helpButtonArea.getX(), 322.0f);

    // A close view hides help; the badge then starts 12 right of the office button.
    view->currentView = "gate";
    paintToImage (*view);
    EXPECT_TRUE (view->helpButtonArea.isEmpty());
    EXPECT_EQ (view->noteBadgeArea.getX(), view->officeButtonArea.getRight() + 12.0f);

    // Too narrow for the badge.
    view->currentView.clear();
    view->setSize (420, 300);
    paintToImage (*view);
    EXPECT_TRUE (view->noteBadgeArea.isEmpty());
}

TEST (RoomPaint, PressedStripLabelsMoveByOnePixel)
{
    juce::Image image (juce::Image::ARGB, 100, 50, true);
    juce::Graphics g (image);
    // The fourth argument has to pass one half before the returned offset becomes 1: exactly 0.5
    // still gives 0.
    EXPECT_EQ (paintStripButton (g, { 5, 5, 80, 31 }, 0.0f, 0.5f, juce::Colours::grey, juce::Colours::orange), 0);
    EXPECT_EQ (paintStripButton (g, { 5, 5, 80, 31 }, 0.0f, 0.51f, juce::Colours::grey, juce::Colours::orange), 1);
}

TEST (RoomPaint, HaloGlowClampsItsLevel)
{
    // At this size the scene is drawn at a tenth of its scale, so the glow's centre (950, 525)
    // falls on pixel (95, 52), which is read below.
    auto view = makeRoom (generatedArt(), 190, 105);
    juce::Image a (juce::Image::ARGB, 190, 105, true), b (juce::Image::ARGB, 190, 105, true), c (juce::Image::ARGB, 190, 105, true);
    {
        // The inner scope ends all three contexts before any pixel is read, so drawing they still
        // hold has reached the images.
        juce::Graphics ga (a), gb (b), gc (c);
        view->paintHaloGlow (ga, { 950, 525 }, 200, juce::Colours::orange, 1.5f);
        view->paintHaloGlow (gb, { 950, 525 }, 200, juce::Colours::orange, 1.0f);
        view->paintHaloGlow (gc, { 950, 525 }, 200, juce::Colours::orange, -1.0f);
    }
    EXPECT_EQ (a.getPixelAt (95, 52), b.getPixelAt (95, 52));
    // Without this check the equality above would also pass if neither glow had been drawn.
    EXPECT_GT (a.getPixelAt (95, 52).getAlpha(), 200);
    EXPECT_EQ (c.getPixelAt (95, 52).getAlpha(), 0);
}

TEST (RoomPaint, LiveRegionOfViews)
{
    auto view = makeRoom();
    view->currentView = "guitar";
    const auto guitar = view->liveRegion();
    // The expected box is mapped from scene to view pixels and then cut to the bounds, since a
    // live region has no need to cover pixels outside the view.
    EXPECT_TRUE (guitar.contains (juce::Rectangle<float> (80, 120, 640, 720).transformedBy (view->fitTransform).toNearestInt()
                                      .getIntersection (view->getLocalBounds())));
    view->currentView = "metronome";
    EXPECT_FALSE (view->liveRegion().isEmpty());
    view->currentView = "nothing";
    EXPECT_TRUE (view->liveRegion().isEmpty());

    // Entirely left of the view: empty.
    view->viewScreens["leftside"] = { -3000, 100, 50, 50 };
    view->currentView = "leftside";
    EXPECT_TRUE (view->liveRegion().isEmpty());
}

TEST (RoomPaint, StripFramesFollowTheValue)
{
    // Frames run from 0 to 30, so 0.5 gives 0.5 * 30 = 15, and a value below zero is held at frame
    // 0.
    EXPECT_EQ (stripFrameFor (0.5f, 31), 15);
    EXPECT_EQ (stripFrameFor (1.0f, 31), 30);
    EXPECT_EQ (stripFrameFor (-0.2f, 31), 0);
    // With two arguments this key snaps to one of two positions, changing at exactly 0.5; a third
    // argument of 2, or the other key below, returns the value as it came.
    EXPECT_FLOAT_EQ (modeSwitchPosition ("gate_MODE", 0.49f), 0.41428572f);
    EXPECT_FLOAT_EQ (modeSwitchPosition ("gate_MODE", 0.5f), 0.54285717f);
    EXPECT_FLOAT_EQ (modeSwitchPosition ("gate_MODE", 0.3f, 2), 0.3f);
    EXPECT_FLOAT_EQ (modeSwitchPosition ("drive_GAIN", 0.3f), 0.3f);

    auto steps = makeSlider (0, 2, 1, 0);
    // A range of two steps is crossed in 96 pixels, the range of a thousand steps in 600; passing
    // true stretches that to 2200 for finer movement.
    EXPECT_EQ (dragPixelsForFullRange (steps.get(), false), 96.0f);
    auto smooth = makeSlider (0, 10, 0.01, 0);
    EXPECT_EQ (dragPixelsForFullRange (smooth.get(), false), 600.0f);
    EXPECT_EQ (dragPixelsForFullRange (smooth.get(), true), 2200.0f);
    auto flat = makeSlider (0, 1, 0, 0);
    // A range of no length would make the usual (value - min) / (max - min) a division by zero;
    // the expected answer is 0.
    flat->setRange (1, 1, 0);
    EXPECT_EQ (normalisedValue (flat.get()), 0.0f);
}

TEST (RoomPaint, ObjectQuadsAndHits)
{
    auto view = makeRoom();
    const auto none = view->objectQuad ("nothing");
    // An unknown name gives a quad whose opposite corners coincide, which is how callers can tell
    // that there is no such object.
    EXPECT_EQ (none.p0, none.p2);
    EXPECT_FALSE (view->hitsObjectQuad ("nothing", { 100, 100 }));
    const auto paper = view->objectQuad ("paper");
    ASSERT_NE (paper.p0, paper.p2);
    // The mean of the four corners lies inside the quad; it is in scene units, so it goes through
    // viewPoint before the hit test.
    const auto centre = (paper.p0 + paper.p1 + paper.p2 + paper.p3) / 4.0f;
    EXPECT_TRUE (view->hitsObjectQuad ("paper", viewPoint (*view, centre)));
    ASSERT_NE (view->meterObject(), nullptr);
    EXPECT_EQ (view->meterObject()->count ("audio"), 1u);
}

TEST (RoomPaint, CloseUpCacheKeepsTheLastThirtyTwoAndEmptiesOnResize)
{
    auto view = makeRoom (generatedArt(), 190, 105);
    juce::StringArray names;
    for (const auto& [name, file] : view->plateFiles)
        names.add (name);
    // The cache has to be offered more than 32 plates, or nothing would be dropped and the check
    // on the front entry would prove nothing.
    ASSERT_GT (names.size(), 32);
    for (const auto& name : names)
    {
        view->currentView = name;
        paintToImage (*view);
    }
    EXPECT_EQ (view->closeUpCache.size(), 32u);
    EXPECT_EQ (view->closeUpCache.back().first, names[names.size() - 1]);
    EXPECT_NE (view->closeUpCache.front().first, names[0]) << "the least recent went first";

    view->setSize (200, 110);
    view->currentView = "gate";
    paintToImage (*view);
    // Only the plate painted after the resize is left; the 32 drawn for the old size are gone.
    EXPECT_EQ (view->closeUpCache.size(), 1u);
}

TEST (RoomPaint, AboveShowsItsDarkPlateWithTheLightsOff)
{
    auto view = makeRoom (generatedArt(), 380, 210);
    view->currentView = "above";
    view->lightLevel = 0.0f;
    paintToImage (*view);
    // Stops the test here if nothing was cached, because back() on an empty container is
    // undefined.
    ASSERT_FALSE (view->closeUpCache.empty());
    EXPECT_EQ (view->closeUpCache.back().first, "above_off");
    // The view's name stays "above"; the light level alone decides which plate is used.
    view->lightLevel = 1.0f;
    paintToImage (*view);
    EXPECT_EQ (view->closeUpCache.back().first, "above");
}

TEST (RoomPaint, PedalCloseUpDrawsItsKnobsAtTheirValues)
{
    auto view = makeRoom();
    auto slider = makeSlider (0, 1, 0, 0.0);
    view->knobStrips["drive_GAIN"].slider = slider.get();
    view->currentView = "drive";
    const auto low = paintToImage (*view);
    // No listener is told, so the new value can only show because painting reads the slider
    // itself.
    slider->setValue (1.0, juce::dontSendNotification);
    const auto high = paintToImage (*view);
    juce::Point<float> px;
    float r = 0;
    for (const auto& k : view->viewKnobs["drive"])
        if (k.key == "drive_GAIN")
        {
            px = viewPoint (*view, k.px);
            r = k.r * view->fitScale;
        }
    // The radius stays 0 if no knob has the key, and the loops below would then compare no pixels.
    ASSERT_GT (r, 0.0f);
    int differing = 0;
    // Compares the square around the knob, in view pixels, so changes elsewhere in the picture
    // don't count.
    for (int y = (int) (px.y - r); y < (int) (px.y + r); ++y)
        for (int x = (int) (px.x - r); x < (int) (px.x + r); ++x)
            if (low.getPixelAt (x, y) != high.getPixelAt (x, y))
                ++differing;
    EXPECT_GT (differing, 20) << "the pointer turns with the value";
}
} // namespace

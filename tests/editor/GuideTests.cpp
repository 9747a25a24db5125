/*
 * Checks where the guide's pill lands beside a target rectangle, what the pill and its arrow
 * paint, and how the guide switches between pill and dialogue card. Placement is tested as a
 * function of target and editor size alone. The other tests set the guide's size first, then call
 * showPill or showDialogue and read the resulting state, pixels and hit tests. Clicks pass through
 * in pill mode and land only on the card in dialogue mode.
 */
#include "editor/Guide.h"

#include "tests/editor/OverlayTestSupport.h"

#include <gtest/gtest.h>

using namespace vant::overlaytest;

TEST (GuidePill, PlacementTable)
{
    struct Case { const char* name; juce::Rectangle<float> target; float w, h; juce::Rectangle<float> pill; };
    // The pill is 190 by 38, 48 away from its target and at least 16 from the editor's edges. Over
    // the power button y = 804 - 48 - 38 = 718, and the centred x = 72 - 95 = -23 is clamped to
    // 16. With no room above, x = 800 + 48 = 848, or 1400 - 48 - 190 = 1162 when the right side
    // would overflow. An editor 200 wide leaves 200 - 32 = 160.
    const Case cases[] = {
        { "power button: above, clamped left", { 16, 804, 112, 31 }, 1520, 840, { 16, 718, 190, 38 } },
        { "target hugging the top goes right", { 700, 0, 100, 30 }, 1520, 840, { 848, 16, 190, 38 } },
        { "right edge: left of the target", { 1400, 4, 100, 30 }, 1520, 840, { 1162, 16, 190, 38 } },
        { "empty target", {}, 1520, 840, { 24, 48, 190, 38 } },
        { "narrow editor shrinks the pill", { 40, 400, 60, 30 }, 200, 840, { 16, 314, 160, 38 } },
        { "target filling the editor", { 0, 0, 1520, 840 }, 1520, 840, { 24, 48, 190, 38 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (Guide::placePill (c.target, c.w, c.h), c.pill) << c.name;
}

TEST (GuidePill, PaintsPillAndArrowAtThePowerButton)
{
    Guide guide;
    guide.setSize (1520, 840);
    guide.showPill ({ 16, 804, 112, 31 });
    EXPECT_EQ (guide.pillArea, juce::Rectangle<float> (16, 718, 190, 38));
    const auto image = paintComponent (guide);
    const juce::Colour ink (0xffe5b772);
    // Pill body dark, outline and text in the pill's ink.
    EXPECT_LT (pixel (image, 22, 722).getRed(), 40);
    int inkPixels = 0;
    for (int y = 725; y < 750; ++y)
        for (int x = 40; x < 190; ++x)
            if (pixel (image, (float) x, (float) y).getRed() > 150)
                ++inkPixels;
    EXPECT_GT (inkPixels, 60) << "the words are written in the pill";
    // The arrow runs straight down from (72, 756) to (72, 801).
    for (int y : { 760, 775, 790 })
    {
        // The shaft is sampled on its centre line, and again 8 pixels to the right, where nothing
        // may be drawn.
        const auto c = pixel (image, 72, (float) y);
        EXPECT_GT (c.getRed(), 150) << y;
        EXPECT_NEAR (c.getGreen(), ink.getGreen(), 60) << y;
        EXPECT_EQ (image.getPixelAt (80, y).getAlpha(), 0) << y;
    }
    EXPECT_GT (image.getPixelAt (72, 798).getAlpha(), 100) << "the head reaches the button";
    EXPECT_EQ (image.getPixelAt (72, 806).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (700, 400).getAlpha(), 0) << "nothing else is drawn";

    // The pill never blocks a click.
    EXPECT_FALSE (guide.hitTest (100, 735));
    EXPECT_FALSE (guide.hitTest (72, 780));
    writeRender (paintComponent (guide, juce::Colour (0xff101010)), "guide-pill.png");
}

TEST (GuidePill, DialogueModeTakesClicksOnlyOnTheCard)
{
    Guide guide;
    ManualClock clock;
    guide.dialogueCard.clock = clock.source();
    guide.setSize (1520, 840);
    // The guide is in no window here, so the card's own visible flag answers whether it is
    // showing.
    guide.dialogueCard.showingCheck = [&guide] { return guide.dialogueCard.isVisible(); };
    guide.showDialogue();
    guide.dialogueCard.setBounds (guide.getLocalBounds());
    guide.dialogueCard.show (DialogueFlow::stepContent (1), {}, 3, 1.0);
    EXPECT_TRUE (guide.dialogueMode);
    EXPECT_FALSE (guide.pillShown);
    EXPECT_TRUE (guide.hitTest (700, 400));
    EXPECT_FALSE (guide.hitTest (100, 100));
    const auto blank = paintComponent (guide);
    EXPECT_EQ (blank.getPixelAt (700, 400).getAlpha(), 0) << "the guide draws nothing itself in dialogue mode";

    // Back to the pill: the card is hidden and its step forgotten.
    guide.showPill ({ 16, 804, 112, 31 });
    EXPECT_FALSE (guide.dialogueCard.isVisible());
    EXPECT_EQ (guide.dialogueCard.shownSerial, -1);
    EXPECT_FALSE (guide.dialogueMode);
    EXPECT_FALSE (guide.hitTest (700, 400));

    guide.setTarget ({ 16, 804, 112, 31 });
    EXPECT_EQ (guide.pillArea, juce::Rectangle<float> (16, 718, 190, 38));
    // A new target moves a pill that is already shown, without another showPill.
    guide.setTarget ({ 700, 0, 100, 30 });
    EXPECT_EQ (guide.pillArea.getPosition(), juce::Point<float> (848, 16));
}

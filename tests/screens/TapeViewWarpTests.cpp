// The tape deck's close view warps its screen once per change: the close-up's "tape_screen" and the
// view's own screen are one quad, so both draw one shared warp, equal pixel for pixel to a whole
// fresh warp of the screen.
#include "DeckTestSupport.h"

namespace
{
using namespace vant::test;

struct TapeViewWarps : DeckFixture
{
    int frame()
    {
        const int before = view->screenSlots.warpsMade;
        juce::Graphics g (target);
        view->paint (g);
        return view->screenSlots.warpsMade - before;
    }

    juce::Image target { juce::Image::RGB, 1520, 840, true, juce::SoftwareImageType() };
};

TEST_F (TapeViewWarps, OneSharedWarpPerScreenChange)
{
    view->fadeIn = 1.0f;
    view->lightLevel = 1.0f;
    auto& slots = view->screenSlots;
    ASSERT_GT (view->viewTapeScreens.count ("tape"), 0u) << "the close-up names its tape_screen";

    EXPECT_EQ (frame(), 1) << "the first frame warps the screen once for both quads";
    const auto& warp = slots.tapeViewWarp;
    ASSERT_TRUE (warp.image.isValid());
    EXPECT_EQ (warp.key, slots.tapeCloseWarp.key);
    EXPECT_EQ (warp.image.getPixelData(), slots.tapeCloseWarp.image.getPixelData());
    EXPECT_TRUE (sameArgbBytes (warp.image, warpImageToQuad (view->deck.screenImage, warp.map, warp.area)));
    EXPECT_EQ (frame(), 0) << "an unchanged screen is not warped again";

    // A song loaded, then the time moving on: each change warps once and shows the new screen
    // as a whole warp of it would, on both quads.
    loadSong (songFile());
    for (double at : { 0.0, 3.0, 11.5 })
    {
        SCOPED_TRACE (at);
        core.tape.seek (at);
        EXPECT_EQ (frame(), 1);
        EXPECT_EQ (warp.key, slots.tapeCloseWarp.key);
        const auto fresh = warpImageToQuad (view->deck.screenImage, warp.map, warp.area);
        EXPECT_TRUE (sameArgbBytes (warp.image, fresh));
        EXPECT_TRUE (sameArgbBytes (slots.tapeCloseWarp.image, fresh));
    }

    // The view's screen lands where the deck's screen is: the empty strip's dark background at
    // the screen's middle, drawn at full strength over the dimmer close-up screen.
    const auto centre = atScreen (920, 470).toInt();
    const auto fresh = warpImageToQuad (view->deck.screenImage, warp.map, warp.area);
    const auto expected = fresh.getPixelAt (centre.x - warp.area.getX(), centre.y - warp.area.getY());
    const auto shown = target.getPixelAt (centre.x, centre.y);
    EXPECT_NEAR (shown.getRed(), expected.getRed(), 3);
    EXPECT_NEAR (shown.getGreen(), expected.getGreen(), 3);
    EXPECT_NEAR (shown.getBlue(), expected.getBlue(), 3);
}
} // namespace

namespace
{
using namespace vant::test;

// In the program's default window the screen is drawn from a reduced copy of the panel. A song
// playing changes the meter, the time and the playhead, a few rows of the panel: the copy and the
// warps are made again only there, and still hold, byte for byte, what a whole new reduction and
// warp of the new panel give.
struct SmallTapeViewWarps : TapeViewWarps
{
    void SetUp() override
    {
        TapeViewWarps::SetUp();
        view->setSize (1064, 588);
        target = juce::Image (juce::Image::RGB, 1064, 588, true, juce::SoftwareImageType());
        view->fadeIn = 1.0f;
        view->lightLevel = 1.0f;
    }
};

TEST_F (SmallTapeViewWarps, APlayingSongReducesAndWarpsOnlyWhatChangedAndEqualsAWholeRedraw)
{
    auto& slots = view->screenSlots;
    loadSong (songFile());
    frame();
    const auto& scaled = slots.tapeScaledPanel;
    ASSERT_TRUE (scaled.image.isValid()) << "the screen is drawn small from a reduced copy";
    ASSERT_LT (scaled.image.getWidth(), 1840);

    const struct
    {
        double at;
        float meter, speed;
    } states[] = { { 0.0, 0.0f, 1.0f }, { 0.25, 0.5f, 1.0f }, { 0.5, 0.62f, 1.0f }, { 1.0, 0.62f, 1.0f },
                   { 1.0, 1.0f, 1.0f },  { 7.75, 0.1f, 1.0f }, { 7.75, 0.1f, 0.8f }, { 19.9, 0.9f, 0.8f } };
    for (const auto& s : states)
    {
        SCOPED_TRACE (juce::String (s.at) + " s, meter " + juce::String (s.meter) + ", speed " + juce::String (s.speed));
        core.tape.seek (s.at);
        core.tape.meter.store (s.meter);
        core.tape.speed.store (s.speed);
        EXPECT_LE (frame(), 1) << "one warp for both quads";
        const auto& panel = view->deck.screenImage;
        const auto reduced = panel.rescaled (scaled.image.getWidth(), scaled.image.getHeight(), juce::Graphics::highResamplingQuality);
        EXPECT_TRUE (sameArgbBytes (scaled.image, reduced));
        for (const auto* warp : { &slots.tapeViewWarp, &slots.tapeCloseWarp })
            EXPECT_TRUE (sameArgbBytes (warp->image, warpImageToQuad (reduced, warp->map, warp->area)));
        if (::testing::Test::HasFailure())
            return;
    }
    EXPECT_EQ (frame(), 0) << "an unchanged screen is not warped again";
}
} // namespace

// The room's per-frame caches change no painted pixel beyond the blend's rounding: two views in the
// same state, one drawing every layer from its sources, are painted frame after frame (the glows
// wandering and changing level, a knob moved, the light blending, the view resized) and compared
// pixel for pixel.
#include "RoomTestSupport.h"
#include "room/FadedGlow.h"

namespace
{
using namespace vant::test;

struct Pair
{
    Pair()
    {
        for (auto* v : { cached.get(), direct.get() })
            setUpLiveRoom (*v, sliders);
        direct->paintCache.setEnabled (false);
        // The steps of the warm light and the motes are checked against the room drawn every frame in
        // RoomRepaintTests; here both draw them where they are, so only the caches differ.
        cached->paintCache.warmLightSteps = cached->paintCache.moteSteps = false;
        // The practice timer counts from construction: start both at the same moment.
        cached->clock = PracticeClock (clock.now());
        direct->clock = PracticeClock (clock.now());
    }

    // Both views one frame on, as the 16 ms tick moves the glows.
    void advance (float seconds)
    {
        for (auto* v : { cached.get(), direct.get() })
        {
            v->sceneSeconds += seconds;
            v->glowSeconds += seconds;
            v->travelPhase = std::fmod (v->travelPhase + 0.01f, 1.0f);
        }
    }

    void each (const std::function<void (VantView&)>& f)
    {
        f (*cached);
        f (*direct);
    }

    // The room clock shows the time: the user interface's clock stands still while the pair is compared.
    ZB::UiClock::ManualClock clock;
    std::unique_ptr<VantView> cached = makeRoom(), direct = makeRoom();
    std::vector<std::unique_ptr<juce::Slider>> sliders;
};

juce::Image paintInto (VantView& view, juce::Image::PixelFormat format)
{
    juce::Image image (format, view.getWidth(), view.getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    view.paint (g);
    return image;
}

// Pixels that differ in any channel, and the largest difference.
std::pair<int, int> difference (const juce::Image& a, const juce::Image& b)
{
    int count = 0, largest = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            const int d = juce::jmax (std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                      std::abs (p.getBlue() - q.getBlue()), std::abs (p.getAlpha() - q.getAlpha()));
            count += d > 0 ? 1 : 0;
            largest = juce::jmax (largest, d);
        }
    return { count, largest };
}

// The renderer scales the first pixel of each clipped row of an image one level brighter than the
// rest of the row; the faded glows take the rest-of-row scale, so the two may differ by one level
// there (at most one pixel per glow row) and nowhere else.
void expectSame (Pair& pair, const char* when, juce::Image::PixelFormat format = juce::Image::RGB)
{
    ASSERT_EQ (pair.cached->getBounds(), pair.direct->getBounds());
    // The room clock shows the time of day (its clock stands still here): the cached view paints the
    // same frame before and after the uncached one.
    for (int attempt = 0; attempt < 5; ++attempt)
    {
        const auto a = paintInto (*pair.cached, format), b = paintInto (*pair.direct, format);
        if (difference (a, paintInto (*pair.cached, format)).first != 0)
            continue;
        const auto [count, largest] = difference (a, b);
        EXPECT_LE (largest, 1) << when;
        EXPECT_LE (count, 2 * pair.cached->getHeight()) << when;
        return;
    }
    ADD_FAILURE() << when << ": the cached view never painted the same frame twice";
}

TEST (RoomFrameCache, FramesMatchTheUncachedRoomPixelForPixel)
{
    Pair pair;
    // Forty frames two seconds apart: the warm light crosses the room and its level passes through
    // every opacity byte it takes.
    for (int frame = 0; frame < 40; ++frame)
    {
        expectSame (pair, "lit room");
        pair.advance (2.0f);
    }
    expectSame (pair, "lit room into an ARGB image", juce::Image::ARGB);

    for (auto& s : pair.sliders)
        s->setValue (0.9, juce::dontSendNotification);
    expectSame (pair, "after a knob move");

    for (const float light : { 0.5f, 0.2f, 0.03f, 0.0f, 1.0f })
    {
        pair.each ([light] (VantView& v) { v.lightLevel = light; });
        expectSame (pair, "while the light changes");
        pair.advance (0.4f);
    }

    pair.each ([] (VantView& v) { v.speakerLevel = 1.0f; });
    expectSame (pair, "with the speaker loud");

    for (const auto size : { juce::Point<int> (1100, 700), juce::Point<int> (1920, 1000), juce::Point<int> (1520, 840) })
    {
        pair.each ([size] (VantView& v) { v.setSize (size.x, size.y); });
        for (int frame = 0; frame < 3; ++frame)
        {
            expectSame (pair, "after a resize");
            pair.advance (0.016f);
        }
    }
}

TEST (RoomFrameCache, AScaledContextMatchesToo)
{
    Pair pair;
    pair.advance (7.0f);
    auto halfSize = [] (VantView& view)
    {
        juce::Image image (juce::Image::RGB, 760, 420, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (0.5f));
        view.paint (g);
        return image;
    };
    // As in expectSame: a frame counts only if no clock second turned while the two views painted.
    for (int attempt = 0; attempt < 5; ++attempt)
    {
        const auto a = halfSize (*pair.cached), b = halfSize (*pair.direct);
        if (difference (a, halfSize (*pair.cached)).first != 0)
            continue;
        EXPECT_LE (difference (a, b).second, 1);
        return;
    }
    ADD_FAILURE() << "the cached view never painted the same frame twice";
}

TEST (RoomFrameCache, AFadedGlowBlendsAsTheSpriteAtEveryOpacity)
{
    // A radial glow over a patterned background, at every opacity byte, placed partly outside the
    // target: the faded copy's bands write exactly what the sprite at that opacity writes.
    juce::Image sprite (juce::Image::ARGB, 90, 70, true, juce::SoftwareImageType());
    {
        juce::Graphics g (sprite);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xffffd8a0), { 45, 35 }, juce::Colour (0x00ffd8a0), { 90, 35 }, true));
        g.fillEllipse (0, 0, 90, 70);
    }
    juce::Image background (juce::Image::RGB, 120, 90, false, juce::SoftwareImageType());
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 120; ++x)
            background.setPixelAt (x, y, juce::Colour ((juce::uint8) (x * 2), (juce::uint8) (y * 3), (juce::uint8) ((x * y) & 255)));
    FadedGlow glow;
    int drawnPixels = 0;
    for (int step = 0; step <= 256; ++step)
    {
        const float opacity = (float) step / 255.0f;
        auto a = background.createCopy(), b = background.createCopy();
        {
            juce::Graphics ga (a), gb (b);
            glow.draw (ga, sprite, opacity, 50 - step % 70, 40 - step % 50);
            gb.setOpacity (opacity);
            gb.drawImageAt (sprite, 50 - step % 70, 40 - step % 50);
        }
        const auto [count, largest] = difference (a, b);
        EXPECT_LE (largest, 1) << "opacity byte " << step;
        EXPECT_LE (count, sprite.getHeight()) << "opacity byte " << step;
        drawnPixels += difference (a, background).first;

        // Blended straight into an RGB picture under a box: there the same pixels as the drawing
        // (but for its seam at the first pixel of each row), nothing outside it.
        const juce::Rectangle<int> box (7 + step % 40, 5 + step % 30, 61, 37);
        auto c = background.createCopy();
        {
            juce::Image::BitmapData data (c, juce::Image::BitmapData::readWrite);
            ASSERT_TRUE (glow.blendInto (data, box, sprite, opacity, 50 - step % 70, 40 - step % 50));
        }
        auto expected = background.createCopy();
        expected.clear (box);
        juce::Graphics (expected).drawImage (a.getClippedImage (box), box.toFloat());
        const auto [boxCount, boxLargest] = difference (c, expected);
        EXPECT_LE (boxLargest, 1) << "opacity byte " << step;
        EXPECT_LE (boxCount, box.getHeight()) << "opacity byte " << step;
    }
    EXPECT_GT (drawnPixels, 100000); // the glow shows
}
} // namespace

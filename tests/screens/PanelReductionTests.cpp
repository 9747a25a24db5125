// Reduced copies of the screens' panels: made in part, they hold what JUCE's whole reduction makes,
// byte for byte, and a copy another slot holds is never drawn into.
#include "ScreenTestSupport.h"

#include "screens/PanelReduction.h"

namespace
{
using namespace vant::test;

// Noise with every alpha (transparent, part and opaque pixels), premultiplied as ARGB images hold it.
juce::Image noisePanel (int w, int h, int seed)
{
    juce::Image image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
    juce::Random random (seed);
    const juce::Image::BitmapData d (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const auto a = (juce::uint8) (random.nextInt (4) == 0 ? 0 : random.nextBool() ? 255 : random.nextInt (256));
            d.setPixelColour (x, y, juce::Colour ((juce::uint8) random.nextInt (256), (juce::uint8) random.nextInt (256),
                                                  (juce::uint8) random.nextInt (256), a));
        }
    return image;
}

TEST (PanelReduction, AnyAreaEqualsJucesWholeReduction)
{
    const struct
    {
        int panelW, panelH, w, h;
    } sizes[] = { { 1840, 520, 1104, 312 }, { 1840, 520, 651, 184 }, { 1000, 583, 200, 117 },
                  { 1000, 583, 998, 582 },  { 1840, 520, 8, 8 },     { 37, 23, 19, 11 } };
    for (const auto& s : sizes)
    {
        SCOPED_TRACE (juce::String (s.w) + " x " + juce::String (s.h));
        const auto panel = noisePanel (s.panelW, s.panelH, s.w);
        const auto whole = panel.rescaled (s.w, s.h, juce::Graphics::highResamplingQuality);
        juce::Image out (juce::Image::ARGB, s.w, s.h, true, juce::SoftwareImageType());
        reducePanelAreas (panel, out, juce::RectangleList<int> (out.getBounds()));
        EXPECT_TRUE (sameArgbBytes (out, whole)) << "the whole image";

        // A few areas anywhere (the edges and corners included) into a stale copy.
        auto partial = noisePanel (s.w, s.h, 7);
        juce::RectangleList<int> areas;
        areas.add ({ 0, 0, s.w, 1 + s.h / 3 });
        areas.add ({ 0, s.h / 3, 1 + s.w / 2, s.h - s.h / 3 });
        areas.add ({ s.w / 2, s.h / 3, s.w - s.w / 2, s.h - s.h / 3 });
        reducePanelAreas (panel, partial, areas);
        EXPECT_TRUE (sameArgbBytes (partial, whole)) << "pieced together";
    }
}

TEST (PanelReduction, APanelChangedInPartReducesToWhatAWholeReductionGives)
{
    auto panel = noisePanel (1840, 520, 1);
    ScreenImageSlot slot;
    reducePanel (slot, panel, 651, 184);
    ASSERT_TRUE (sameArgbBytes (slot.image, panel.rescaled (651, 184, juce::Graphics::highResamplingQuality)));

    juce::Random random (5);
    for (int step = 0; step < 12; ++step)
    {
        SCOPED_TRACE (step);
        // The next panel: a few boxes changed (a digit, a meter, the playhead), sometimes at an edge.
        auto next = panel.createCopy();
        {
            juce::Graphics g (next);
            for (int i = 0; i < 3; ++i)
            {
                const int x = step % 4 == 0 ? 0 : random.nextInt (1800), y = step % 3 == 0 ? 500 : random.nextInt (500);
                g.setColour (juce::Colour ((juce::uint32) random.nextInt()).withAlpha ((juce::uint8) random.nextInt (256)));
                g.fillRect (juce::Rectangle<float> ((float) x + 0.3f, (float) y, 3.0f + (float) random.nextInt (60), 20.0f));
            }
        }
        const auto held = slot.image; // as a warp slot holds the reduction it was made from
        const auto heldBytes = held.createCopy();
        reducePanel (slot, next, 651, 184);
        EXPECT_TRUE (sameArgbBytes (slot.image, next.rescaled (651, 184, juce::Graphics::highResamplingQuality)));
        EXPECT_TRUE (sameArgbBytes (held, heldBytes)) << "the reduction another slot holds is left as it was";
        EXPECT_EQ (slot.source.getPixelData(), next.getPixelData());
        panel = next;
        if (::testing::Test::HasFailure())
            return;
    }

    // Another size is reduced whole.
    reducePanel (slot, panel, 400, 113);
    EXPECT_TRUE (sameArgbBytes (slot.image, panel.rescaled (400, 113, juce::Graphics::highResamplingQuality)));
}
} // namespace

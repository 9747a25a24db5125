// Renders the room and every close-up to PNG files in the build folder ("room-renders") for a reviewer
// to look at. Software rendering only; no display needed.
#include "RoomTestSupport.h"

#include <cmath>

namespace
{
using namespace vant::test;

// Mean and spread of the luma on a 4-pixel grid, 0..255.
struct Luma
{
    double mean = 0.0, spread = 0.0;
};

Luma lumaOf (const juce::Image& image)
{
    double sum = 0.0, squares = 0.0;
    int n = 0;
    for (int y = 0; y < image.getHeight(); y += 4)
        for (int x = 0; x < image.getWidth(); x += 4)
        {
            const auto c = image.getPixelAt (x, y);
            const double l = 0.2126 * c.getRed() + 0.7152 * c.getGreen() + 0.0722 * c.getBlue();
            sum += l;
            squares += l * l;
            ++n;
        }
    const double mean = sum / n;
    return { mean, std::sqrt (std::max (0.0, squares / n - mean * mean)) };
}

// Pixels that differ by more than a few levels in any channel, as a share of the image.
double changedShare (const juce::Image& a, const juce::Image& b)
{
    int changed = 0, n = 0;
    for (int y = 0; y < a.getHeight(); y += 4)
        for (int x = 0; x < a.getWidth(); x += 4)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            changed += (std::abs (p.getRed() - q.getRed()) > 6 || std::abs (p.getGreen() - q.getGreen()) > 6
                        || std::abs (p.getBlue() - q.getBlue()) > 6) ? 1 : 0;
            ++n;
        }
    return (double) changed / n;
}

TEST (RoomRender, RoomAndEveryCloseUpToPng)
{
    const auto folder = roomRendersFolder();
    auto view = makeRoom();
    std::vector<std::unique_ptr<juce::Slider>> sliders;
    for (auto& [id, strip] : view->knobStrips)
    {
        sliders.push_back (makeSlider (0, 1, 0, 0.3 + 0.4 * (double) (sliders.size() % 3) / 2.0));
        strip.slider = sliders.back().get();
    }
    for (const juce::String id : { "eq_100", "eq_200", "eq_400", "eq_800", "eq_1K6", "eq_3K2", "eq_LEVEL" })
    {
        sliders.push_back (makeSlider (-12, 12, 0, (double) (sliders.size() % 5) * 5 - 10));
        view->bindSlider (id, sliders.back().get());
    }
    for (size_t i = 0; i < view->pedalLights.size(); ++i)
        view->pedalLights[i] = 0.9f;
    view->outputLevel = 0.4f;
    view->cableLevel = 0.8f;
    view->lampLevel = 0.9f;
    view->travelPhase = 0.5f;
    view->sceneSeconds = view->glowSeconds = 12.0f;

    juce::StringArray views { "" };
    for (const auto& [name, file] : view->plateFiles)
        if (! name.endsWith ("_light"))
            views.add (name);
    juce::Image room;
    for (const auto& v : views)
    {
        SCOPED_TRACE ("view " + v);
        view->currentView = v;
        const auto image = paintToImage (*view);
        writePng (image, folder.getChildFile ((v.isEmpty() ? juce::String ("room") : v) + ".png"));
        // A drawn plate: opaque, with detail across it, and each close-up is a picture of its own.
        const auto luma = lumaOf (image);
        EXPECT_EQ (image.getPixelAt (image.getWidth() / 2, image.getHeight() / 2).getAlpha(), 255);
        EXPECT_GT (luma.mean, 12.0);
        EXPECT_GT (luma.spread, 5.0); // the darkest plate ("above" with the lights off) spreads about 9
        if (v.isEmpty())
            room = image;
        else
            EXPECT_GT (changedShare (image, room), 0.3);
    }
    ASSERT_TRUE (room.isValid());
    EXPECT_GE (views.size(), 6) << "the room and its close-ups";

    // Lit pedal LEDs glow red over the same room with its lights off.
    view->currentView.clear();
    const auto lights = view->pedalLights;
    view->pedalLights.fill (0.0f);
    const auto unlit = paintToImage (*view);
    view->pedalLights = lights;
    int lit = 0, checked = 0;
    for (const auto& led : view->pedalLeds)
    {
        if (led.key == "gate_reduction" || led.pedal == "delay")
            continue; // driven by the gate and the delay's blink, not by the pedal light
        const auto at = viewPoint (*view, led.px).roundToInt();
        ++checked;
        lit += room.getPixelAt (at.x, at.y).getRed() > unlit.getPixelAt (at.x, at.y).getRed() + 8 ? 1 : 0;
    }
    ASSERT_GT (checked, 3);
    EXPECT_EQ (lit, checked);

    view->setPowered (false);
    view->lightLevel = 0.0f;
    const auto dark = paintToImage (*view);
    writePng (dark, folder.getChildFile ("room_dark.png"));
    view->lightLevel = 0.5f;
    const auto half = paintToImage (*view);
    writePng (half, folder.getChildFile ("room_half.png"));
    view->setPowered (true);
    view->lightLevel = 1.0f;
    view->fadeIn = 0.4f;
    const auto fading = paintToImage (*view);
    writePng (fading, folder.getChildFile ("room_fading_in.png"));

    // The room darkens with the light and is still fading in at 0.4.
    const double full = lumaOf (room).mean;
    EXPECT_LT (lumaOf (dark).mean, lumaOf (half).mean - 5.0);
    EXPECT_LT (lumaOf (half).mean, full - 5.0);
    EXPECT_LT (lumaOf (fading).mean, full - 5.0);
    EXPECT_GT (lumaOf (dark).spread, 2.0); // dim, not blank
}
} // namespace

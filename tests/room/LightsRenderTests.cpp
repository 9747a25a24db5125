// Renders of the room's lights for a person to look at: the lit room with the meters fed a rising
// peak, every close-up with its lamps, and the practice clock counting. Written to the build folder's
// "room-renders" beside the room's other renders.
#include "RoomTestSupport.h"

#include "core/MetronomeEngine.h"
#include "core/TapePlayer.h"
#include "room/FireCanvas.h"

namespace
{
using namespace vant::test;

juce::Image enlarged (const juce::Image& image, juce::Rectangle<int> area, int factor)
{
    juce::Image out (juce::Image::RGB, area.getWidth() * factor, area.getHeight() * factor, true);
    juce::Graphics g (out);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.drawImage (image, 0, 0, out.getWidth(), out.getHeight(), area.getX(), area.getY(), area.getWidth(), area.getHeight());
    return out;
}

// Pixels showing a lit LED's colour: a strong green, or a strong red well above its green and blue.
int litLedPixels (const juce::Image& image)
{
    int n = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            n += (c.getGreen() > 100 && c.getGreen() > c.getRed() + 60) || (c.getRed() > 120 && c.getRed() > c.getBlue() + 80);
        }
    return n;
}

class LightsRender : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = roomRendersFolder();
        view = makeRoom();
        for (const juce::String name : { "gate", "comp", "drive", "eq", "delay", "reverb" })
        {
            switches.push_back (std::make_unique<juce::ToggleButton>());
            switches.back()->setToggleState (name != "drive", juce::dontSendNotification);
            view->bindSwitch (name, switches.back().get());
        }
        for (auto& [id, strip] : view->knobStrips)
        {
            sliders.push_back (makeSlider (0, 1, 0, 0.35 + 0.1 * (double) (sliders.size() % 4)));
            strip.slider = sliders.back().get();
        }
        view->inputSlider = view->knobStrips.count ("meter_INPUT") ? view->knobStrips["meter_INPUT"].slider : nullptr;
        view->metronome = &metronome;
        view->tapePlayer = &tape;
        view->sceneSeconds = view->glowSeconds = 12.0f;
    }

    void feed (float input, float output)
    {
        view->inputLevel = input;
        view->outputLevel = output;
        for (size_t i = 0; i < view->pedalLights.size(); ++i)
            view->pedalLights[i] = juce::jmin (1.0f, 0.45f + 2.0f * output);
        view->lampLevel = juce::jlimit (0.0f, 1.0f, 0.45f + 0.55f * output);
        view->speakerLevel = juce::jmin (3.0f * output, 1.0f);
        view->cableLevel = juce::jmin (4.0f * input, 1.0f);
    }

    juce::File folder;
    std::unique_ptr<VantView> view;
    std::vector<std::unique_ptr<juce::ToggleButton>> switches;
    std::vector<std::unique_ptr<juce::Slider>> sliders;
    vant::MetronomeEngine metronome;
    ZB::Tape::Player tape;
};

TEST_F (LightsRender, LitRoomWithTheMetersMoving)
{
    // A picked note: the peak jumps, then rings down; the output runs a little hotter.
    const std::pair<float, float> peaks[] = { { 0.0004f, 0.001f }, { 0.02f, 0.05f }, { 0.12f, 0.3f }, { 0.5f, 0.95f } };
    const auto meter = view->meterBox.expanded (6).transformedBy (view->fitTransform).getSmallestIntegerContainer();
    int previous = -1;
    for (int i = 0; i < 4; ++i)
    {
        feed (peaks[i].first, peaks[i].second);
        const auto image = paintToImage (*view);
        writePng (image, folder.getChildFile ("lights_room_meter" + juce::String (i) + ".png"));
        const auto crop = enlarged (image, meter, 4);
        writePng (crop, folder.getChildFile ("lights_room_meter" + juce::String (i) + "_closer.png"));
        // More steps light as the peak rises.
        const int lit = litLedPixels (crop);
        EXPECT_GT (lit, previous) << i;
        previous = lit;
    }
}

TEST_F (LightsRender, EveryCloseUpWithItsLamps)
{
    feed (0.2f, 0.35f);
    view->gateReduction = 0.7f;
    metronome.flash = 1.0f;
    tape.loop = true;
    for (const auto& [name, file] : view->plateFiles)
    {
        if (name.endsWith ("_light") || name.startsWith ("frame") || name.startsWith ("note_") || name == "paper")
            continue;
        view->currentView = name;
        view->pressedButton = name == "meter" ? "audio" : "";
        view->pressFlash = name == "meter" ? 1.0f : 0.0f;
        writePng (paintToImage (*view), folder.getChildFile ("lights_" + name + ".png"));
    }
    view->currentView.clear();
}

TEST_F (LightsRender, ClockCounting)
{
    const double now = juce::Time::getMillisecondCounterHiRes();
    view->currentView = "clock";
    view->clock.timerStart = now - (37 * 60 + 12) * 1000.0;
    writePng (paintToImage (*view), folder.getChildFile ("clock_timer.png"));

    view->clock.press (12, now);
    view->clock.press (10, now);
    view->clock.countdownLeft -= 4 * 60000 + 17000;
    writePng (paintToImage (*view), folder.getChildFile ("clock_countdown.png"));

    view->clock.press (1, now);
    writePng (paintToImage (*view), folder.getChildFile ("clock_time_of_day.png"));

    view->clock.press (2, now);
    view->clock.countdownLeft = 0;
    view->clock.tick (std::floor (now / 1000.0) * 1000.0 + 1100.0);
    writePng (paintToImage (*view), folder.getChildFile ("clock_run_out_lit.png"));
    view->clock.tick (std::floor (now / 1000.0) * 1000.0 + 1700.0);
    const auto dark = paintToImage (*view);
    writePng (dark, folder.getChildFile ("clock_run_out_dark.png"));

    // And the room's own clock, counting the timer.
    view->currentView.clear();
    view->clock.press (0, now);
    const auto room = paintToImage (*view);
    writePng (enlarged (room, view->clockCase.transformedBy (view->fitTransform).getSmallestIntegerContainer(), 4),
           folder.getChildFile ("clock_room_closer.png"));
    EXPECT_TRUE (folder.getChildFile ("clock_run_out_dark.png").existsAsFile());
}
TEST (FireRender, EmbersAfterThreeSeconds)
{
    const auto folder = juce::File (VANT_BINARY_DIR).getChildFile ("room-renders");
    folder.createDirectory();
    FireCanvas fire;
    fire.setSize (640, 360);
    for (int i = 0; i < 90; ++i)
        fire.step();
    juce::Image image (juce::Image::RGB, 640, 360, true, juce::SoftwareImageType());
    {
        juce::Graphics g (image);
        fire.paint (g);
    }
    writePng (image, folder.getChildFile ("fire.png"));
    // The heat never rises above 0.16 (palette entry 40, a dark red at alpha 97) and dies out within
    // a few rows of the bottom, where the rising smoke gradient is darkest: the whole canvas reads as
    // smoke, within a few levels.
    for (auto p : { juce::Point<int> (320, 40), juce::Point<int> (320, 300), juce::Point<int> (320, 355), juce::Point<int> (1, 300) })
    {
        const auto c = image.getPixelAt (p.x, p.y);
        EXPECT_NEAR (c.getRed(), 0x0b, 3) << p.x << "," << p.y;
        EXPECT_NEAR (c.getBlue(), 0x0c, 3) << p.x << "," << p.y;
    }
}
} // namespace

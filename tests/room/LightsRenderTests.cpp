// Renders of the room's lights, written to the build folder's "room-renders" for a person to look at
// and checked where the lights should be: the lit room with the meters fed a rising peak, every
// close-up with its lamps, and the practice clock's digits in each mode.
#include "RoomTestSupport.h"

#include "core/MetronomeEngine.h"
#include "core/TapePlayer.h"
#include "room/FireCanvas.h"
#include "room/PracticeClock.h"
#include "room/UiClock.h"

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

// How a seven-segment text reads in the image: the shares of the text's lit bars that show the clock's
// lit red, and of its unlit bars that do (area in the coordinates that t maps to view pixels).
struct SegmentMatch
{
    float lit = 0.0f, unlit = 0.0f;
};
SegmentMatch segmentMatch (const juce::Image& image, juce::Rectangle<float> area, const juce::AffineTransform& t,
                           const juce::String& text)
{
    const juce::Colour red (0xffff3a20), dark (0xff1e0b0a);
    juce::Image reference (juce::Image::ARGB, image.getWidth(), image.getHeight(), true, juce::SoftwareImageType());
    {
        juce::Graphics g (reference);
        g.addTransform (t);
        paintSevenSegmentText (g, area, text, juce::Colours::white, true);
    }
    auto isRed = [&] (juce::Colour c) {
        return std::abs (c.getRed() - red.getRed()) <= 50 && std::abs (c.getGreen() - red.getGreen()) <= 50
               && std::abs (c.getBlue() - red.getBlue()) <= 50;
    };
    int lit = 0, litRed = 0, unlit = 0, unlitRed = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto r = reference.getPixelAt (x, y);
            if (r.getAlpha() < 255)
                continue;
            const bool shown = isRed (image.getPixelAt (x, y));
            if (r.getRed() > 250 && r.getGreen() > 250)
                ++lit, litRed += shown ? 1 : 0;
            else if (std::abs (r.getRed() - dark.getRed()) < 4 && std::abs (r.getBlue() - dark.getBlue()) < 4)
                ++unlit, unlitRed += shown ? 1 : 0;
        }
    return { lit > 0 ? (float) litRed / (float) lit : 0.0f, unlit > 0 ? (float) unlitRed / (float) unlit : 0.0f };
}

class LightsRender : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = roomRendersFolder();
        view = makeRoom();
        for (const juce::String name : pedalNames)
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

    // The lamps' inputs as the test sets them: a signal, the gate reducing, a beat, the tape looping,
    // every pedal on but the drive; and all of them off, with the same art around them.
    void lampsOn()
    {
        for (size_t i = 0; i < switches.size(); ++i)
            switches[i]->setToggleState (juce::String (pedalNames[i]) != "drive", juce::dontSendNotification);
        feed (0.2f, 0.35f);
        view->gateReduction = 0.7f;
        metronome.flash = 1.0f;
        tape.loop = true;
    }
    void lampsOff()
    {
        for (auto& s : switches)
            s->setToggleState (false, juce::dontSendNotification);
        feed (0.0f, 0.0f);
        view->lampLevel = 0.0f;
        view->gateReduction = 0.0f;
        metronome.flash = 0.0f;
        tape.loop = false;
        view->pressedButton.clear();
        view->pressFlash = 0.0f;
    }

    struct Lamp
    {
        juce::String name;
        juce::Rectangle<float> box; // plate pixels
        int lit;                    // 1 lit, 0 dark, 2 lit at any level, -1 unknown
    };
    // Whether the lamp of that name shows with lampsOn(): a pedal's lamp unless it is the drive (off),
    // the gate's check and reduction, the meter steps up to the fed levels, the beat and the loop.
    // A lamp the art adds later is unknown (-1) and fails the test until it is judged here.
    int expectedLit (const juce::String& closeUp, const juce::String& lamp) const
    {
        if (lamp.startsWith ("meter_IN") || lamp.startsWith ("meter_OUT"))
        {
            const bool output = lamp.startsWith ("meter_OUT");
            const int step = lamp.fromLastOccurrenceOf (output ? "OUT" : "IN", false, false).getIntValue();
            if (step == 0)
                return 2; // lit at any level, also with lampsOff()
            return step * 0.09090909f <= std::sqrt (output ? 0.35f : 0.2f) ? 1 : 0;
        }
        if (lamp.startsWith ("button_")) // a button's art (its states share its box): the pressed AUDIO, the tape's LOOP
            return (closeUp == "meter" && lamp.startsWith ("button_audio_")) || (closeUp == "tape" && lamp.startsWith ("button_loop_")) ? 1 : 0;
        if (lamp == "drive")
            return 0;
        if (lamp == "gate") // with rendered strips the gate's own close-up shows its check lamps instead
            return closeUp == "gate" && view->renderedKnobStrips ? 0 : 1;
        // The metronome's lamp is its beat, the tape's its loop.
        for (const char* name : { "comp", "eq", "delay", "reverb", "amp", "gate_check", "gate_reduction", "metronome", "tape" })
            if (lamp == name)
                return 1;
        return -1;
    }
    std::vector<Lamp> lampsOf (const juce::String& closeUp) const
    {
        std::vector<Lamp> lamps;
        for (const auto& [key, patch] : view->patches)
        {
            const auto lamp = key == closeUp ? closeUp : key.startsWith (closeUp + "/") ? key.fromFirstOccurrenceOf ("/", false, false) : juce::String();
            if (lamp.isNotEmpty())
                lamps.push_back ({ lamp, patch.box, expectedLit (closeUp, lamp) });
        }
        // The LEDs themselves (drawn as glows where the art has no lamp patch).
        const float r = view->ledRadius (closeUp);
        auto addLeds = [&] (const juce::String& pedal, const std::vector<juce::Point<float>>& points) {
            for (auto p : points)
                lamps.push_back ({ pedal + " led", juce::Rectangle<float> (2 * r, 2 * r).withCentre (p), expectedLit (closeUp, pedal) });
        };
        if (closeUp != "meter")
        {
            if (auto own = view->viewLeds.find (closeUp); own != view->viewLeds.end())
                addLeds (closeUp, own->second);
            if (auto others = view->viewOtherLeds.find (closeUp); others != view->viewOtherLeds.end())
                for (const auto& [group, points] : others->second)
                    addLeds (group, points);
        }
        return lamps;
    }
    struct Difference
    {
        float mean = 0.0f;      // brightness added over the box
        float centreMax = 0.0f; // the largest change of brightness in the box's middle third
    };
    static float centreBrightness (const juce::Image& image, juce::Rectangle<int> box)
    {
        const auto centre = box.reduced (box.getWidth() / 3, box.getHeight() / 3).getIntersection (image.getBounds());
        double sum = 0.0;
        for (int y = centre.getY(); y < centre.getBottom(); ++y)
            for (int x = centre.getX(); x < centre.getRight(); ++x)
                sum += image.getPixelAt (x, y).getBrightness();
        return centre.isEmpty() ? 0.0f : (float) (sum / (centre.getWidth() * centre.getHeight()));
    }
    static Difference difference (const juce::Image& on, const juce::Image& off, juce::Rectangle<int> box)
    {
        Difference d;
        box = box.getIntersection (on.getBounds());
        if (box.isEmpty())
            return d;
        const auto centre = box.reduced (box.getWidth() / 3, box.getHeight() / 3);
        double sum = 0.0;
        for (int y = box.getY(); y < box.getBottom(); ++y)
            for (int x = box.getX(); x < box.getRight(); ++x)
            {
                const float change = on.getPixelAt (x, y).getBrightness() - off.getPixelAt (x, y).getBrightness();
                sum += change;
                if (centre.contains (x, y))
                    d.centreMax = juce::jmax (d.centreMax, std::abs (change));
            }
        d.mean = (float) (sum / (box.getWidth() * box.getHeight()));
        return d;
    }

    static constexpr const char* pedalNames[] = { "gate", "comp", "drive", "eq", "delay", "reverb" };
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

// Every close-up drawn with its lamps fed and with all of them off: a lamp that should show is
// brighter in its box, one that should not (the switched-off drive, the meter steps above the level,
// buttons not pressed) is drawn exactly as with every lamp off.
TEST_F (LightsRender, EveryCloseUpWithItsLamps)
{
    int judged = 0;
    for (const auto& [name, file] : view->plateFiles)
    {
        if (name.endsWith ("_light") || name.startsWith ("frame") || name.startsWith ("note_") || name == "paper")
            continue;
        view->currentView = name;
        view->zoom = 1.0f;
        lampsOff();
        const auto off = paintToImage (*view);
        lampsOn();
        view->pressedButton = name == "meter" ? "audio" : "";
        view->pressFlash = name == "meter" ? 1.0f : 0.0f;
        const auto on = paintToImage (*view);
        writePng (on, folder.getChildFile ("lights_" + name + ".png"));

        const auto lamps = lampsOf (name);
        auto inView = [&] (juce::Rectangle<float> plate) { return plate.transformedBy (view->fitTransform).getSmallestIntegerContainer(); };
        for (const auto& lamp : lamps)
        {
            SCOPED_TRACE ((name + ": " + lamp.name).toStdString());
            const auto box = inView (lamp.box);
            ASSERT_FALSE (box.getIntersection (on.getBounds()).isEmpty());
            const auto d = difference (on, off, box);
            if (lamp.lit == 1)
            {
                EXPECT_GT (d.mean, 0.0f);
                EXPECT_GT (d.centreMax, 0.1f);
            }
            else if (lamp.lit == 0)
            {
                EXPECT_LT (d.centreMax, 0.02f);
            }
            else if (lamp.lit == 2)
            {
                // A ladder's first step shows at any level: brighter than the dark top step of its ladder.
                const auto top = std::find_if (lamps.begin(), lamps.end(), [&] (const Lamp& l) {
                    return l.name == lamp.name.dropLastCharacters (1) + "11";
                });
                ASSERT_NE (top, lamps.end());
                EXPECT_GT (centreBrightness (on, box), centreBrightness (on, inView (top->box)) + 0.1f);
            }
            else
                ADD_FAILURE() << "a lamp this test does not know: judge it in expectedLit";
            ++judged;
        }
    }
    EXPECT_GT (judged, 60);
    view->currentView.clear();
}

// The practice clock's digits as they read in each mode, on the view's own clock so that the seconds
// shown cannot move on between the setting and the painting.
TEST_F (LightsRender, ClockCounting)
{
    ZB::UiClock::ManualClock uiClock;
    const double now = uiClock.now();
    const auto screen = view->viewScreens["clock"].transformedBy (view->fitTransform);
    ASSERT_FALSE (screen.isEmpty());
    const juce::Rectangle<float> digits { screen.getX() + 0.04f * screen.getWidth(), screen.getY() + 0.16f * screen.getHeight(),
                                          0.92f * screen.getWidth(), 0.68f * screen.getHeight() };
    auto expectReads = [&] (const juce::Image& image, juce::Rectangle<float> area, const juce::AffineTransform& t,
                            const juce::String& text) {
        const auto match = segmentMatch (image, area, t, text);
        EXPECT_GT (match.lit, 0.95f) << text;
        EXPECT_LT (match.unlit, 0.02f) << text;
    };

    view->currentView = "clock";
    view->clock.timerStart = now - (37 * 60 + 12) * 1000.0;
    auto image = paintToImage (*view);
    writePng (image, folder.getChildFile ("clock_timer.png"));
    expectReads (image, digits, {}, "00:37:12");

    view->clock.press (12, now);
    view->clock.press (10, now);
    view->clock.countdownLeft -= 4 * 60000 + 17000;
    image = paintToImage (*view);
    writePng (image, folder.getChildFile ("clock_countdown.png"));
    expectReads (image, digits, {}, "00:55:43"); // 45 + 15 minutes, less 4:17

    view->clock.press (1, now);
    image = paintToImage (*view);
    writePng (image, folder.getChildFile ("clock_time_of_day.png"));
    const auto local = uiClock.wall();
    expectReads (image, digits, {}, juce::String::formatted ("%02d:%02d:%02d", local.getHours(), local.getMinutes(), local.getSeconds()));

    // A countdown that has run out flashes: all zeros in the first half of each second, dark in the second.
    view->clock.press (2, now);
    view->clock.countdownLeft = 0;
    view->clock.tick (std::floor (now / 1000.0) * 1000.0 + 1100.0);
    image = paintToImage (*view);
    writePng (image, folder.getChildFile ("clock_run_out_lit.png"));
    expectReads (image, digits, {}, "00:00:00");
    view->clock.tick (std::floor (now / 1000.0) * 1000.0 + 1700.0);
    const auto dark = paintToImage (*view);
    writePng (dark, folder.getChildFile ("clock_run_out_dark.png"));
    EXPECT_EQ (segmentMatch (dark, digits, {}, "88:88:88").lit, 0.0f);

    // And the room's own clock, counting the timer.
    view->currentView.clear();
    view->clock.press (0, now);
    uiClock.advance (65000.0);
    const auto room = paintToImage (*view);
    writePng (enlarged (room, view->clockCase.transformedBy (view->fitTransform).getSmallestIntegerContainer(), 4),
              folder.getChildFile ("clock_room_closer.png"));
    const auto& s = view->clockScreen;
    expectReads (room, { s.getX() + 0.04f * s.getWidth(), s.getY() + 0.16f * s.getHeight(), 0.92f * s.getWidth(), 0.68f * s.getHeight() },
                 view->fitTransform, "00:38:17"); // 37:12 and the 65 s since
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

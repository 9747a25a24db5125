// Lights and meters: which meter LED is which step and colour, which steps light for a peak, the
// feathered lamp patches, the pedal lamp levels, and the lit pixels in the room and the close-ups.
#include "RoomTestSupport.h"

#include "room/ArtImage.h"
#include "room/RoomLights.h"
#include "tests/common/UniqueTemp.h"

namespace
{
using namespace vant::test;

TEST (MeterSteps, PositionsLaddersAndColours)
{
    struct Case
    {
        int index, count;
        bool output;
        int step;
        float position;
    };
    const Case cases[] = {
        // Ten LEDs: five per ladder at 0, 0.25, 0.5, 0.75, 1.
        { 0, 10, false, 0, 0.0f }, { 1, 10, false, 1, 0.25f }, { 4, 10, false, 4, 1.0f },
        { 5, 10, true, 0, 0.0f },  { 8, 10, true, 3, 0.75f },  { 9, 10, true, 4, 1.0f },
        // A single LED is the output ladder's step 0.
        { 0, 1, true, 0, 0.0f },
        // An odd count: the output ladder's last LED sits above 1 and never lights.
        { 0, 5, false, 0, 0.0f }, { 1, 5, false, 1, 1.0f }, { 2, 5, true, 0, 0.0f }, { 4, 5, true, 2, 2.0f },
        // Three LEDs: one input step and two output steps, all at 0 (a ladder of one has no span).
        { 0, 3, false, 0, 0.0f }, { 2, 3, true, 1, 0.0f },
    };
    for (const auto& c : cases)
    {
        const auto s = meterStepOf (c.index, c.count);
        EXPECT_EQ (s.output, c.output) << c.index << " of " << c.count;
        EXPECT_EQ (s.step, c.step) << c.index << " of " << c.count;
        EXPECT_FLOAT_EQ (s.position, c.position) << c.index << " of " << c.count;
    }

    // A peak of 0.0625 shows 0.25: steps 0 and 1 of five.
    const float level = meterLevel (0.0625f);
    EXPECT_FLOAT_EQ (level, 0.25f);
    EXPECT_LE (meterStepOf (1, 10).position, level);
    EXPECT_GT (meterStepOf (2, 10).position, level);
    EXPECT_FLOAT_EQ (meterLevel (4.0f), 1.0f);
    EXPECT_FLOAT_EQ (meterLevel (-1.0f), 0.0f);

    // Each step's lamp patch, inside and past the names made once.
    EXPECT_EQ (meterStepName (false, 0), "meter_IN0");
    EXPECT_EQ (meterStepName (true, 11), "meter_OUT11");
    EXPECT_EQ (meterStepName (false, 63), "meter_IN63");
    EXPECT_EQ (meterStepName (true, 64), "meter_OUT64");
    EXPECT_EQ (meterStepName (false, 200), "meter_IN200");

    EXPECT_EQ (meterStepColour (0.5f).getARGB(), 0xff29d94du);
    EXPECT_EQ (meterStepColour (0.65f).getARGB(), 0xff29d94du);
    EXPECT_EQ (meterStepColour (0.75f).getARGB(), 0xffff9e1au);
    EXPECT_EQ (meterStepColour (0.84f).getARGB(), 0xffff2f10u);
    EXPECT_EQ (meterStepColour (1.0f).getARGB(), 0xffff2f10u);

    // The twelve-step ladders: a peak of 0.01 lights steps 0 and 1, a peak of 1 all twelve.
    for (int k = 0; k < 12; ++k)
    {
        EXPECT_EQ (twelveStepLit (k, meterLevel (0.01f)), k <= 1) << k;
        EXPECT_TRUE (twelveStepLit (k, meterLevel (1.0f))) << k;
    }
}

class FeatheredPatch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = uniqueTempFolder ("lights");
        ASSERT_TRUE (folder.createDirectory());
        file = folder.getChildFile ("lamp.png");
        juce::Image white (juce::Image::ARGB, 100, 100, false);
        white.clear (white.getBounds(), juce::Colour (0xffffc080));
        juce::FileOutputStream out (file);
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (white, out));
    }
    void TearDown() override { folder.deleteRecursively(); }

    juce::File folder, file;
};

TEST_F (FeatheredPatch, FadesToTheRimOnACopyAndCachesItApart)
{
    const auto plain = loadArtImage (file);
    ASSERT_TRUE (plain.isValid());
    const auto feathered = loadLightPatchImage (file, true);
    ASSERT_TRUE (feathered.isValid());
    EXPECT_EQ (feathered.getFormat(), juce::Image::ARGB);

    EXPECT_EQ (feathered.getPixelAt (50, 50).getAlpha(), 255);
    // 0.83 of the half-size from the centre: about half (x 91 is 0.82, x 92 is 0.84).
    EXPECT_NEAR (feathered.getPixelAt (91, 50).getAlpha(), 135, 2);
    EXPECT_NEAR (feathered.getPixelAt (50, 92).getAlpha(), 120, 2);
    EXPECT_NEAR (feathered.getPixelAt (50, 8).getAlpha(), 128, 12);
    // The colour is kept: still the lamp's warm white where it shows.
    EXPECT_EQ (feathered.getPixelAt (91, 50).getRed(), 255);
    EXPECT_NEAR (feathered.getPixelAt (91, 50).getGreen(), 0xc0, 3);
    // Nothing at the left and top edge midpoints and the corners; the last column and row are one
    // pixel short of the rim (0.98 of the half-size) and keep a trace.
    for (auto p : { juce::Point<int> (0, 50), juce::Point<int> (50, 0), juce::Point<int> (0, 0), juce::Point<int> (99, 0),
                    juce::Point<int> (0, 99), juce::Point<int> (99, 99) })
        EXPECT_EQ (feathered.getPixelAt (p.x, p.y).getAlpha(), 0) << p.x << "," << p.y;
    EXPECT_LE (feathered.getPixelAt (99, 50).getAlpha(), 16);
    EXPECT_LE (feathered.getPixelAt (50, 99).getAlpha(), 16);

    // The plain image, and the cache entry it lives in, are untouched.
    EXPECT_EQ (plain.getPixelAt (0, 0).getAlpha(), 255);
    EXPECT_EQ (plain.getPixelAt (91, 50).getAlpha(), 255);
    EXPECT_EQ (loadArtImage (file).getPixelAt (0, 0).getAlpha(), 255);
    EXPECT_EQ (loadLightPatchImage (file, false).getPixelAt (99, 99).getAlpha(), 255);
    // A second feathered load is the cached one, not feathered twice.
    EXPECT_EQ (loadLightPatchImage (file, true).getPixelAt (91, 50).getAlpha(), feathered.getPixelAt (91, 50).getAlpha());

    // A file that does not load gives nothing.
    EXPECT_FALSE (loadLightPatchImage (folder.getChildFile ("missing.png"), true).isValid());
}

TEST (FeatheredPatchCopy, SingleChannelReadsAsGreyWithAlpha)
{
    juce::Image mask (juce::Image::SingleChannel, 20, 20, true);
    mask.clear (mask.getBounds(), juce::Colours::white.withAlpha ((juce::uint8) 200));
    const auto out = featherLightPatch (mask);
    ASSERT_EQ (out.getFormat(), juce::Image::ARGB);
    const juce::Image::BitmapData data (out, juce::Image::BitmapData::readOnly);
    const auto* centre = reinterpret_cast<const juce::PixelARGB*> (data.getPixelPointer (10, 10));
    EXPECT_EQ (centre->getAlpha(), 200);
    EXPECT_EQ (centre->getRed(), 200);
    EXPECT_EQ (centre->getGreen(), 200);
    EXPECT_EQ (centre->getBlue(), 200);
    // The source is left alone.
    EXPECT_EQ (mask.getPixelAt (0, 0).getAlpha(), 200);
}

class RoomLights : public ::testing::Test
{
protected:
    void SetUp() override { view = makeRoom(); }

    juce::Colour at (const juce::Image& image, juce::Point<float> plate, juce::Point<float> offset = {})
    {
        const auto p = viewPoint (*view, plate) + offset;
        return image.getPixelAt ((int) p.x, (int) p.y);
    }

    std::unique_ptr<VantView> view;
};

TEST_F (RoomLights, PedalLampLevels)
{
    juce::ToggleButton on, off;
    on.setToggleState (true, juce::dontSendNotification);
    view->bindSwitch ("comp", &on);
    view->bindSwitch ("drive", &off);
    view->bindSwitch ("delay", &on);
    view->zoom = 1.0f;
    view->lightLevel = 0.8f;
    view->lampLevel = 0.0f;
    view->pedalLights.fill (1.0f);
    view->delayBlinkLevel = 0.3f;

    EXPECT_FLOAT_EQ (view->pedalLight ("comp"), 0.8f);
    EXPECT_FLOAT_EQ (view->pedalLight ("drive"), 0.0f);        // switched off, however loud
    EXPECT_FLOAT_EQ (view->pedalLight ("delay"), 0.8f * 0.3f); // the tempo blink
    EXPECT_FLOAT_EQ (view->pedalLight ("amp"), 0.55f * 0.8f);  // never below 0.55 of the light
    EXPECT_FLOAT_EQ (view->pedalLight ("nothing"), 0.0f);
    view->pedalLights.fill (0.0f);
    EXPECT_FLOAT_EQ (view->pedalLight ("comp"), 0.55f * 0.8f);
    view->zoom = 0.0f;
    EXPECT_FLOAT_EQ (view->pedalLight ("comp"), 0.0f);
}

TEST_F (RoomLights, RoomMeterOfTenLedsLightsStepsByPeakInTheirColours)
{
    // Ten LEDs in two rows, drawn as glows (no step patches), large enough to sample.
    view->meterLeds.clear();
    for (int i = 0; i < 10; ++i)
        view->meterLeds.push_back ({ 300.0f + 60.0f * (float) (i % 5), 300.0f + 80.0f * (float) (i / 5) });
    view->meterLedRadius = 10.0f;
    for (auto it = view->roomLampPatches.begin(); it != view->roomLampPatches.end();)
        it = it->first.startsWith ("meter_") ? view->roomLampPatches.erase (it) : std::next (it);

    view->meterKnobs.clear();
    const auto leds = view->meterLeds;
    view->meterLeds.clear();
    const auto dark = paintToImage (*view);
    view->meterLeds = leds;
    view->inputLevel = 0.0625f;
    view->outputLevel = 1.0f;
    const auto image = paintToImage (*view);

    const juce::Point<float> ring (11.0f, 0.0f); // part way out, where the glow has the LED's colour
    for (int i = 0; i < 10; ++i)
    {
        const auto led = view->meterLeds[(size_t) i];
        const auto c = at (image, led, ring);
        if (i == 0 || i == 1 || i >= 5)
            EXPECT_NE (c, at (dark, led, ring)) << i;
        else
            EXPECT_EQ (c, at (dark, led, ring)) << "input step " << i << " should be dark";
    }
    auto isGreen = [] (juce::Colour c) { return c.getGreen() > c.getRed() + 40 && c.getGreen() > c.getBlue() + 40; };
    EXPECT_TRUE (isGreen (at (image, view->meterLeds[0], ring)));
    EXPECT_TRUE (isGreen (at (image, view->meterLeds[7], ring)));
    const auto amber = at (image, view->meterLeds[8], ring), red = at (image, view->meterLeds[9], ring);
    EXPECT_GT (amber.getRed(), 200);
    EXPECT_GT (amber.getGreen(), 110);
    EXPECT_LT (amber.getBlue(), amber.getGreen());
    EXPECT_GT (red.getRed(), 200);
    EXPECT_LT (red.getGreen(), 90);

    // Powered off: no step shows.
    view->lightLevel = 0.0f;
    view->meterLeds.clear();
    const auto offDark = paintToImage (*view);
    view->meterLeds = leds;
    view->inputLevel = view->outputLevel = 1.0f;
    const auto offLoud = paintToImage (*view);
    for (const auto led : view->meterLeds)
        EXPECT_EQ (at (offLoud, led, ring), at (offDark, led, ring));

    // A single LED lights whenever the meter is drawn.
    view->lightLevel = 1.0f;
    view->meterLeds.resize (1);
    view->inputLevel = view->outputLevel = 0.0f;
    const auto single = paintToImage (*view);
    EXPECT_NE (at (single, view->meterLeds[0], ring), at (dark, view->meterLeds[0], ring));
}

TEST_F (RoomLights, MeterKnobPointersFollowTheirControls)
{
    ASSERT_GE (view->meterKnobs.size(), 3u);
    ASSERT_FALSE (view->renderedKnobStrips);
    // Art whose meter has no knob strips: the pointers are drawn over the plate.
    for (const juce::String id : { "meter_INPUT", "meter_MASTER", "meter_WIDTH" })
        view->knobStrips.erase (id);
    auto input = makeSlider (-24, 24, 0, 0), master = makeSlider (0, 1, 0, 0.5), width = makeSlider (0, 1, 0, 0);
    const auto before = paintToImage (*view);
    view->inputSlider = input.get();
    view->masterSlider = master.get();
    view->widthSlider = width.get();
    const auto image = paintToImage (*view);
    const float R = 9.0f * view->fitScale;
    auto pointer = [&] (int knob, float angle) {
        const juce::Point<float> d (std::cos (angle), std::sin (angle));
        return viewPoint (*view, view->meterKnobs[(size_t) knob]) + d * (0.6f * R);
    };
    auto brightAt = [&] (const juce::Image& img, juce::Point<float> p) { return img.getPixelAt ((int) p.x, (int) p.y).getBrightness(); };
    // 0.5 points straight up; 0 points to -230 degrees (down and left).
    const float up = -juce::MathConstants<float>::halfPi, low = -4.0142574f;
    for (int knob = 0; knob < 3; ++knob)
    {
        const float a = knob == 2 ? low : up;
        EXPECT_GT (brightAt (image, pointer (knob, a)), brightAt (before, pointer (knob, a)) + 0.2f) << knob;
        EXPECT_NEAR (brightAt (image, pointer (knob, a + juce::MathConstants<float>::pi)),
                     brightAt (before, pointer (knob, a + juce::MathConstants<float>::pi)), 0.05f) << knob;
    }
}

TEST_F (RoomLights, AboveLightsTheLaddersStepsForTheirPeak)
{
    view->currentView = "above";
    view->zoom = 1.0f;
    view->inputLevel = 0.01f;
    view->outputLevel = 0.0f;
    auto image = paintToImage (*view); // loads the close-up's patches
    const auto saved = view->patches;
    // The steps' patches replaced by clear ones (an empty image would be loaded again).
    juce::Image clear (juce::Image::ARGB, 1, 1, true);
    for (auto& [name, patch] : view->patches)
        if (name.startsWith ("above/meter_"))
            patch.image = clear;
    const auto unlit = paintToImage (*view);
    view->patches = saved;
    image = paintToImage (*view);

    auto centreOf = [&] (const juce::String& name) { return view->patches.at ("above/" + name).box.getCentre(); };
    for (int k = 0; k < 12; ++k)
    {
        const auto p = centreOf ("meter_IN" + juce::String (k));
        if (k <= 1)
            EXPECT_NE (at (image, p), at (unlit, p)) << "input step " << k;
        else
            EXPECT_EQ (at (image, p), at (unlit, p)) << "input step " << k;
    }
    // The output ladder's first step lights at any level, its second does not at 0.
    EXPECT_NE (at (image, centreOf ("meter_OUT0")), at (unlit, centreOf ("meter_OUT0")));
    EXPECT_EQ (at (image, centreOf ("meter_OUT1")), at (unlit, centreOf ("meter_OUT1")));
}

TEST_F (RoomLights, CloseUpPatchesAreFeatheredAndButtonArtIsNot)
{
    view->currentView = "meter";
    view->zoom = 1.0f;
    paintToImage (*view);
    const auto& step = view->patches.at ("meter/meter_IN0");
    ASSERT_TRUE (step.image.isValid());
    const auto& source = view->patchSources.at ("meter/meter_IN0");
    ASSERT_TRUE (source.feathered);
    const auto plain = loadArtImage (source.file);
    // Feathered at load: the patch's rim is cleared where the art itself still has some light.
    const int w = step.image.getWidth(), h = step.image.getHeight();
    EXPECT_EQ (step.image.getPixelAt (w / 2, 0).getAlpha(), 0);
    EXPECT_EQ (step.image.getPixelAt (w / 2, h / 2), plain.getPixelAt (w / 2, h / 2));
    const auto& art = view->patches.at ("meter/button_audio_pressed");
    ASSERT_FALSE (view->patchSources.at ("meter/button_audio_pressed").feathered);
    EXPECT_EQ (art.image.getPixelAt (0, 0), loadArtImage (view->patchSources.at ("meter/button_audio_pressed").file).getPixelAt (0, 0));
}

TEST_F (RoomLights, MeterViewDrawsThePressedButtonArtWhileItsFlashLasts)
{
    view->currentView = "meter";
    view->zoom = 1.0f;
    const auto box = view->meterObject()->at ("audio");
    const auto idle = paintToImage (*view);
    view->pressedButton = "audio";
    view->pressFlash = 1.0f;
    const auto pressed = paintToImage (*view);
    view->pressFlash = 0.005f;
    const auto faded = paintToImage (*view);

    int changed = 0, changedFaded = 0;
    const auto area = box.transformedBy (view->fitTransform).getSmallestIntegerContainer();
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            changed += pressed.getPixelAt (x, y) != idle.getPixelAt (x, y);
            changedFaded += faded.getPixelAt (x, y) != idle.getPixelAt (x, y);
        }
    EXPECT_GT (changed, area.getWidth() * area.getHeight() / 10);
    EXPECT_EQ (changedFaded, 0);
}

TEST_F (RoomLights, PedalCloseUpLedLightsOnlyWhileItsPedalIsOn)
{
    juce::ToggleButton comp;
    view->bindSwitch ("comp", &comp);
    view->currentView = "comp";
    view->zoom = 1.0f;
    view->pedalLights.fill (1.0f);
    ASSERT_FALSE (view->viewLeds["comp"].empty());
    const auto led = view->viewLeds["comp"].front();
    const auto offImage = paintToImage (*view);
    comp.setToggleState (true, juce::dontSendNotification);
    const auto onImage = paintToImage (*view);
    EXPECT_GT (at (onImage, led).getRed(), at (offImage, led).getRed() + 40);
    EXPECT_GT (at (onImage, led).getRed(), 200);
}

// The noise gate's two LEDs light alike in the room and in its close-up: the left (check) LED while
// the pedal is on, the right one with the gate's reduction.
TEST_F (RoomLights, GateLedsAgreeInTheRoomAndTheCloseUp)
{
    juce::ToggleButton gate;
    view->bindSwitch ("gate", &gate);
    view->pedalLights.fill (1.0f);
    juce::Point<float> check, reduction;
    for (const auto& led : view->pedalLeds)
        if (led.pedal == "gate")
            (led.key == "gate_check" ? check : reduction) = led.px;
    ASSERT_FALSE (check.isOrigin());
    ASSERT_FALSE (reduction.isOrigin());
    ASSERT_FALSE (view->viewLeds["gate"].empty());
    const juce::Point<float> closeCheck = view->viewLeds["gate"].front();
    // The close-up's reduction LED: the centre of its lamp patch.
    view->ensureViewPatches ("gate");
    const auto patch = view->patches.find ("gate/gate_reduction");
    ASSERT_NE (patch, view->patches.end());
    const auto closeReduction = patch->second.box.getCentre();

    struct Shown
    {
        juce::Image room, close;
    };
    auto paintBoth = [&] (bool on, float gateReduction) {
        gate.setToggleState (on, juce::dontSendNotification);
        view->gateReduction = gateReduction;
        Shown s;
        view->currentView.clear();
        view->zoom = 0.0f;
        s.room = paintToImage (*view);
        view->currentView = "gate";
        view->zoom = 1.0f;
        s.close = paintToImage (*view);
        return s;
    };
    const auto dark = paintBoth (false, 0.0f);
    auto lit = [&] (const Shown& s, juce::Point<float> roomPoint, juce::Point<float> closePoint) {
        const bool inRoom = at (s.room, roomPoint).getRed() > at (dark.room, roomPoint).getRed() + 40;
        const bool inClose = at (s.close, closePoint).getRed() > at (dark.close, closePoint).getRed() + 40;
        EXPECT_EQ (inRoom, inClose) << "the room and the close-up disagree";
        return inRoom && inClose;
    };

    const auto onQuiet = paintBoth (true, 0.0f);
    EXPECT_TRUE (lit (onQuiet, check, closeCheck));
    EXPECT_FALSE (lit (onQuiet, reduction, closeReduction));
    const auto onReducing = paintBoth (true, 0.9f);
    EXPECT_TRUE (lit (onReducing, check, closeCheck));
    EXPECT_TRUE (lit (onReducing, reduction, closeReduction));
}
} // namespace

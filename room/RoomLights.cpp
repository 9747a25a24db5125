// The room's lights: lamp patches and drawn LEDs over the room and the close-ups, the pedal lamps,
// and the two meter ladders. All of it scales with the gear's light (lightLevel).
#include "room/RoomLights.h"

#include "core/MetronomeEngine.h"
#include "core/TapePlayer.h"
#include "room/RoomHelpers.h"
#include "room/VantView.h"

#include <cmath>

namespace
{
using ZB::RoomHelpers::alphaByte;

// paintPedalLeds chooses between these two: "amp" gets jewelHalo, any other pedal pedalLed.
const juce::Colour pedalLed (0xffff2a10), jewelHalo (0xffff7a2c);
} // namespace

// The result tells whether a usable patch exists, not whether anything was painted.
// paintMeterLadders draws an LED glow on false, so a dark or clipped patch must still give true.
// RoomPartCollector::lamp repeats this lookup and has to change with it.
bool VantView::paintLampPatch (juce::Graphics& g, const juce::String& view, const juce::String& name, float opacity)
{
    const ScenePatch* patch = nullptr;
    if (view == "room")
    {
        // Room patches are stored under the bare lamp name, those of the close-ups under the
        // joined scenePatchName key. Both are looked up with find, so asking for a missing patch
        // adds no entry.
        if (auto found = roomLampPatches.find (name); found != roomLampPatches.end())
            patch = &found->second;
    }
    else if (auto found = patches.find (scenePatchName (view, name)); found != patches.end())
    {
        patch = &found->second;
    }
    if (patch == nullptr || ! patch->image.isValid())
        return false;
    if (opacity <= 0.0f || g.getClipBounds().isEmpty())
        return true;
    // The image's own width and height set the size; patch->box gives just the corner. Two pixels
    // are added after rounding outwards, which leaves room for resampled edges.
    const ClipToBox local (g, juce::Rectangle<float> (patch->box.getX(), patch->box.getY(), (float) patch->image.getWidth(),
                                                      (float) patch->image.getHeight())
                                  .transformedBy (fitTransform).getSmallestIntegerContainer().expanded (2));
    if (! local.visible)
        return true;
    if (g.getInternalContext().getPhysicalPixelScaleFactor() != 1.0f)
    {
        // Scaled contexts resample it at their own resolution.
        g.setOpacity (juce::jmin (opacity, 1.0f));
        g.drawImageTransformed (patch->image, juce::AffineTransform::translation (patch->box.getX(), patch->box.getY()).followedBy (fitTransform));
        return true;
    }
    // fittedLamps holds one entry per view and name, made by operator[] on the first draw. The
    // same lamp in two views, "above/comp" and "pedalboard/comp", therefore keeps two entries.
    drawFitted (g, fittedLamps[view + "/" + name], patch->image, patch->image.getBounds(), patch->box.getPosition(), 0,
                juce::jmin (opacity, 1.0f));
    return true;
}

void VantView::paintLedGlow (juce::Graphics& g, juce::Point<float> point, float radius, juce::Colour colour, float opacity)
{
    if (opacity < 0.002f)
        return;
    // The floor keeps an LED from vanishing in a small view: radius 3 at fitScale 0.25 would be
    // 0.75 pixels and is drawn at 1.2.
    const float R = juce::jmax (radius * fitScale, 1.2f);
    const auto c = point.transformedBy (fitTransform);
    const ClipToBox local (g, juce::Rectangle<float> (c.x - R, c.y - R, 2 * R, 2 * R).getSmallestIntegerContainer().expanded (1));
    if (! local.visible)
        return;
    // The middle is the colour pushed a little past half way to white.
    auto towardWhite = [] (juce::uint8 v) { return (juce::uint8) (255 - (int) ((float) (255 - v) * 0.5405405f)); };
    // About 54 percent of a channel's distance to white is kept. For pedalLed, green 42 is 213
    // away, 115 of that stays and 140 results; blue 16 becomes 126 and red stays 255.
    const juce::Colour centre (towardWhite (colour.getRed()), towardWhite (colour.getGreen()), towardWhite (colour.getBlue()),
                               alphaByte (opacity));
    const auto edge = colour.withAlpha (alphaByte (0.85f * opacity));
    g.setGradientFill (juce::ColourGradient (centre, c, edge, c.translated (R, 0.0f), true));
    g.fillEllipse (c.x - R, c.y - R, 2 * R, 2 * R);
}

// The room's light times zoom, so lamps come up as the close-up opens, times 0.55 plus 0.45 of the
// drive. An unknown name or a switched-off button gives 0. With lightLevel and zoom at 1, a drive
// of 0.5 gives 0.775.
float VantView::pedalLight (const juce::String& name) const
{
    // The amp is answered before pedalIndex and asks no button, so it keeps at least 0.55 of the
    // scaled light.
    if (name == "amp")
        return (0.55f + 0.45f * juce::jlimit (0.0f, 1.0f, lampLevel)) * lightLevel * zoom;
    const int i = pedalIndex (name);
    if (i < 0)
        return 0.0f;
    // A pedal without a button passes this test and counts as switched on.
    if (auto* button = pedals[(size_t) i].button; button != nullptr && ! button->getToggleState())
        return 0.0f;
    // pedalLights may be shorter than pedals; a missing entry counts as no drive and leaves the
    // 0.55 base.
    const float driven = i < (int) pedalLights.size() ? pedalLights[(size_t) i] : 0.0f;
    float light = lightLevel * zoom * (0.55f + 0.45f * driven);
    if (name == "delay")
        light *= delayBlinkLevel;
    return light;
}

void VantView::paintPedalLeds (juce::Graphics& g, const juce::String& pedal, const std::vector<juce::Point<float>>& points, float light)
{
    if (light < 0.004f || points.empty())
        return;
    const float b = ledRadius (currentView);
    auto found = patches.find (scenePatchName (currentView, pedal));
    // Without a patch the glow is the whole lamp, so it is wide and strong. With one, the patch is
    // painted once for the pedal and each LED adds just a faint halo on top.
    if (found == patches.end() || ! found->second.image.isValid())
    {
        for (auto p : points)
            paintLedGlow (g, p, 2.1f * b, pedalLed, 0.95f * light);
        return;
    }
    paintLampPatch (g, currentView, pedal, light);
    for (auto p : points)
    {
        // The jewel's halo has a floor of 30 scene units: an LED radius of 4 gives 30 instead of
        // 20, a radius of 8 gives 40.
        if (pedal == "amp")
            paintHaloGlow (g, p, juce::jmax (5.0f * b, 30.0f), jewelHalo, 0.72f * light);
        else
            paintHaloGlow (g, p, 1.5f * b, pedalLed, 0.22f * light);
    }
}

// The result of paintLampPatch is ignored here, unlike in paintMeterLadders: a step without a
// patch draws nothing.
void VantView::paintTwelveStepLadders (juce::Graphics& g, const juce::String& view, float opacity)
{
    for (bool output : { false, true })
    {
        // A peak of 0.25 shows as 0.5, which lights steps 0 to 5, since 5/11 is 0.45 and 6/11 is
        // 0.55. Step 0 is lit even in silence.
        const float level = meterLevel (output ? outputLevel : inputLevel);
        for (int k = 0; k < 12; ++k)
            if (twelveStepLit (k, level))
                paintLampPatch (g, view, meterStepName (output, k), opacity);
    }
}

void VantView::paintAboveLights (juce::Graphics& g)
{
    if (currentView != "above" || zoom < 0.02f || lightLevel < 0.02f)
        return;
    for (const char* name : { "comp", "eq", "delay", "reverb", "amp" })
        paintLampPatch (g, "above", name, pedalLight (name));
    // The gate has two lamps: the check lamp follows the pedal's switch and drive, the reduction
    // lamp follows gateReduction alone.
    paintLampPatch (g, "above", "gate_check", pedalLight ("gate"));
    paintLampPatch (g, "above", "gate_reduction", gateReduction.load() * lightLevel * zoom);
    paintTwelveStepLadders (g, "above", zoom * lightLevel);
    if (metronome != nullptr)
        paintLampPatch (g, "above", "metronome", metronome->flash.load() * zoom * lightLevel);
    if (tapePlayer != nullptr && tapePlayer->loop.load())
        paintLampPatch (g, "above", "tape", zoom * lightLevel);
}

void VantView::paintCloseUpLights (juce::Graphics& g)
{
    // "meter" and "above" have painters of their own, and painting them here too would lay their
    // lamps over each other twice.
    if (zoom < 0.02f || currentView.isEmpty() || currentView == "meter" || currentView == "above")
        return;
    const float reduction = gateReduction.load() * lightLevel * zoom;
    if (currentView == "pedalboard")
    {
        for (const char* name : { "drive", "comp", "eq", "delay", "reverb" })
            paintLampPatch (g, "pedalboard", name, pedalLight (name));
        paintLampPatch (g, "pedalboard", "gate_check", pedalLight ("gate"));
        paintLampPatch (g, "pedalboard", "gate_reduction", reduction);
        return;
    }
    // With rendered knob strips the gate's LEDs are left out here and in its own view below,
    // because the "gate_check" patch further down stands for them.
    if (auto groups = viewOtherLeds.find (currentView); groups != viewOtherLeds.end())
        for (const auto& [group, points] : groups->second) // std::map: name order
            if (! (renderedKnobStrips && group == "gate"))
                paintPedalLeds (g, group, points, pedalLight (group));
    if (auto own = viewLeds.find (currentView); own != viewLeds.end() && ! (renderedKnobStrips && currentView == "gate"))
        paintPedalLeds (g, currentView, own->second, pedalLight (currentView));
    if (! renderedKnobStrips)
    {
        // The gate's own lamp above is its check LED; its reduction LED lights as it does in the room.
        paintLampPatch (g, currentView, "gate_reduction", reduction);
        return;
    }
    paintLampPatch (g, currentView, "gate_check", pedalLight ("gate"));
    paintLampPatch (g, currentView, "gate_reduction", reduction);
    if (currentView == "reverb")
        paintTwelveStepLadders (g, currentView, lightLevel * zoom);
}

void VantView::paintMeterLadders (juce::Graphics& g, const std::vector<juce::Point<float>>& leds, const juce::String& view,
                                  float opacity, float glowRadius)
{
    const int n = (int) leds.size();
    const float input = meterLevel (inputLevel), output = meterLevel (outputLevel);
    for (int i = 0; i < n; ++i)
    {
        const auto step = meterStepOf (i, n);
        // The spare LED of an odd count has a position above 1, and levels end at 1, so it stays
        // dark.
        if (step.position > (step.output ? output : input))
            continue;
        if (! paintLampPatch (g, view, meterStepName (step.output, step.step), opacity))
            paintLedGlow (g, leds[(size_t) i], glowRadius, meterStepColour (step.position), opacity);
    }
}

void VantView::paintRoomMeter (juce::Graphics& g)
{
    // The room's meter fades with 1 - zoom and stops at half way: at zoom 0.5 it still has half
    // its light, beyond that none.
    if (meterLeds.empty() || zoom > 0.5f || lightLevel < 0.02f)
        return;
    paintMeterLadders (g, meterLeds, "room", lightLevel * (1.0f - zoom) * 0.95f, 1.9f * meterLedRadius);
    if (renderedKnobStrips)
        return;

    // The knobs' pointers: input, master, width (master and width when there are only two).
    const int n = (int) meterKnobs.size();
    for (int i = 0; i < n; ++i)
    {
        // Two knobs are master and width; from three on, the first is input, the second master and
        // any later one width.
        const juce::Slider* control = n < 3 ? (i == 0 ? masterSlider : widthSlider)
                                            : (i == 0 ? inputSlider : i == 1 ? masterSlider : widthSlider);
        if (control == nullptr)
            continue;
        const auto c = meterKnobs[(size_t) i].transformedBy (fitTransform);
        const float R = 9.0f * fitScale;
        // -230 to +50 degrees, y downwards: 0.5 points straight up.
        const float angle = normalisedValue (control) * 4.886922f - 4.0142574f;
        const juce::Point<float> d (std::cos (angle), std::sin (angle));
        g.setColour (juce::Colour (0xfff2e8d6).withAlpha (alphaByte (0.92f * (1.0f - zoom))));
        g.drawLine ({ c + d * (0.25f * R), c + d * (0.85f * R) }, juce::jmax (0.16f * R, 1.4f));
    }
}

void VantView::paintMeterView (juce::Graphics& g)
{
    if (currentView != "meter" || zoom < 0.02f)
        return;
    // The LEDs are split in halves, so fewer than two would leave the input ladder without a step.
    if (auto leds = viewLeds.find ("meter"); leds != viewLeds.end() && leds->second.size() >= 2)
        paintMeterLadders (g, leds->second, "meter", zoom * 0.95f * lightLevel, 1.9f * ledRadius ("meter"));
    if (const auto* buttons = meterObject())
        for (const auto& [name, box] : *buttons)
        {
            const float v = lightLevel * zoom;
            const float w = name == pressedButton ? juce::jlimit (0.0f, 1.0f, pressFlash) : 0.0f;
            // w only decides here whether the pressed art shows; the strength passed on is v, the
            // light of the view.
            if (v >= 0.01f && w >= 0.01f)
                ButtonArtPainter (*this, "meter", name, g, v).paint ("_pressed");
        }
}

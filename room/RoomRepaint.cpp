// The room's repaint policy once it has settled: every tick that decides looks at each moving part as
// its painter draws it (its box, and a key of the values its pixels come from, at the resolution the
// painter uses them) and repaints only the boxes of the parts that changed since the last look. What
// is drawn does not change: the painters read the same values, and a part is repainted whenever any of
// them changes by as much as the painter can show (an opacity byte, a text, a position).
#include "core/MetronomeEngine.h"
#include "core/PitchDetector.h"
#include "core/TapePlayer.h"
#include "core/TapeRecorder.h"
#include "room/RoomHelpers.h"
#include "room/RoomLights.h"
#include "room/VantView.h"

#include <cmath>

namespace
{
using Key = ShownParts::Key;
using ZB::RoomHelpers::alphaByte;

// Keys hold the rounded byte, not the float, so a fade too small to change the byte leaves the key
// alone and causes no repaint.
int opacityByte (float opacity) { return FadedGlow::opacityByte (juce::jlimit (0.0f, 1.0f, opacity)); }

// The start of a family of part ids, hashed once for a run of numbered parts (partId (family, i) is
// partId (what, name, i)).
Key partFamily (const char* what, const juce::String& name = {})
{
    return Key().add (what).add (name);
}

// family is taken by value: adding the index changes a copy, and the same family can serve a whole
// loop.
juce::uint64 partId (Key family, int index)
{
    return family.add (index).value();
}

// An id must be the same at each look and differ between parts, since a part is compared with its
// own earlier box and key. The name and index separate parts of one kind.
juce::uint64 partId (const char* what, const juce::String& name = {}, int index = 0)
{
    return partId (partFamily (what, name), index);
}

// The smallest integer rectangle holding r, grown by a margin for anti-aliased and resampled edges.
juce::Rectangle<int> around (juce::Rectangle<float> r, int margin = 2)
{
    return r.getSmallestIntegerContainer().expanded (margin);
}

// The square around the circle, with the centre and radius already in view pixels.
juce::Rectangle<int> aroundCircle (juce::Point<float> c, float radius, int margin = 2)
{
    return around ({ c.x - radius, c.y - radius, 2.0f * radius, 2.0f * radius }, margin);
}
} // namespace

// A collection of parts with the view's geometry at hand.
struct RoomPartCollector
{
    // Each helper below repeats the thresholds, radii and opacities of the painter it stands for,
    // and both sides must change together. A painter that shows a change its key does not hold
    // would leave old pixels standing.
    VantView& v;
    ShownParts& parts;

    // Takes scene units to view pixels. The margin is added after the transform, so it stays the
    // same number of pixels at any scale.
    juce::Rectangle<int> plateBox (juce::Rectangle<float> plateRect, int margin = 2) const
    {
        return around (plateRect.transformedBy (v.fitTransform), margin);
    }

    // The box of the four corners holds the whole warped image, with one pixel more margin than
    // other parts get.
    juce::Rectangle<int> quadBox (const SceneQuad& q) const
    {
        const juce::Point<float> corners[] = { q.p0, q.p1, q.p2, q.p3 };
        return plateBox (juce::Rectangle<float>::findAreaContainingPoints (corners, 4), 3);
    }

    // A lamp patch as VantView::paintLampPatch draws it: false when the view has no such patch.
    bool lamp (juce::uint64 id, const juce::String& view, const juce::String& name, float opacity)
    {
        const ScenePatch* patch = nullptr;
        if (view == "room")
        {
            if (auto found = v.roomLampPatches.find (name); found != v.roomLampPatches.end())
                patch = &found->second;
        }
        else if (auto found = v.patches.find (scenePatchName (view, name)); found != v.patches.end())
            patch = &found->second;
        if (patch == nullptr || ! patch->image.isValid())
            return false;
        const juce::Rectangle<float> r (patch->box.getX(), patch->box.getY(), (float) patch->image.getWidth(),
                                        (float) patch->image.getHeight());
        // An unlit lamp is still added, with the key of opacity 0. Its box stays the same when it
        // goes out, so just the key tells the difference.
        parts.add (id, plateBox (r), Key().add (opacity > 0.0f ? opacityByte (opacity) : 0).value());
        // True for a dark lamp as well, as in the painter; callers then add no glow under the same
        // id.
        return true;
    }

    // VantView::paintLedGlow.
    void ledGlow (juce::uint64 id, juce::Point<float> point, float radius, float opacity)
    {
        const bool drawn = opacity >= 0.002f;
        const float R = juce::jmax (radius * v.fitScale, 1.2f);
        // The two bytes are the alphas of the gradient's centre and edge. Below the painter's
        // threshold of 0.002 the key is 0, so tiny changes in the dark repaint nothing.
        parts.add (id, aroundCircle (point.transformedBy (v.fitTransform), R),
                   drawn ? Key().add ((int) alphaByte (opacity)).add ((int) alphaByte (0.85f * opacity)).value() : 0);
    }

    // VantView::paintHaloGlow.
    void halo (juce::uint64 id, juce::Point<float> centre, float radius, float level)
    {
        // A halo has no drawn flag: level 0 gives the key of two dark bytes. Callers therefore
        // pass 0 for an unlit halo instead of leaving it out.
        const float r = radius * v.fitScale;
        const float l = juce::jlimit (0.0f, 1.0f, level);
        parts.add (id, aroundCircle (centre.transformedBy (v.fitTransform), juce::jmax (r, 0.0f)),
                   Key().add ((int) alphaByte (l)).add ((int) alphaByte (0.45f * l)).value());
    }

    // A button's pre-rendered art (ButtonArtPainter): one part over both of its states.
    void buttonArt (juce::uint64 id, const juce::String& view, const juce::String& button, bool drawn, bool pressed, float opacity)
    {
        // The box joins the pressed and the lit art, so it stays put when the button goes from one
        // to the other and covers the pixels of both. A button with neither image adds no part.
        juce::Rectangle<int> box;
        for (const char* suffix : { "_pressed", "_on" })
            if (auto found = v.patches.find (scenePatchName (view, "button_" + button + suffix));
                found != v.patches.end() && found->second.image.isValid())
            {
                const auto& p = found->second;
                const auto r = plateBox ({ p.box.getX(), p.box.getY(), (float) p.image.getWidth(), (float) p.image.getHeight() });
                box = box.isEmpty() ? r : box.getUnion (r);
            }
        if (! box.isEmpty())
            parts.add (id, box, drawn ? Key().add (pressed).add (opacityByte (opacity)).value() : 0);
    }

    // A live screen warped into its quad: drawn when the opacity is at least 0.02.
    void screen (juce::uint64 id, const SceneQuad& quad, float opacity, const juce::String& panelKey)
    {
        if (quad.p0 == quad.p2)
            return;
        const bool drawn = opacity >= 0.02f;
        // panelKey stands for the screen's content and the byte for its strength, so either can
        // trigger the repaint. A screen too faint to draw has key 0 whatever its content does.
        parts.add (id, quadBox (quad), drawn ? Key().add (panelKey).add (opacityByte (opacity)).value() : 0);
    }

    // The tape deck's screen warped into a quad (VantView::paintTapeScreen, paintTapeView): one part
    // per cell of the panel, whose box holds the view pixels that read the cell, repainted when a
    // render changed a pixel of the cell (or the opacity moved); a playing song changes a few cells.
    void tapeScreen (const char* what, const SceneQuad& quad, float opacity)
    {
        if (quad.p0 == quad.p2)
            return;
        using S = TapeDeckState;
        const bool drawn = opacity >= 0.02f;
        // The cells are asked for only when the screen is drawn; otherwise versions is null, and
        // the same drawn test in the loop keeps it from being read.
        const auto* versions = drawn ? &v.tapeScreenCells() : nullptr;
        const auto& boxes = v.tapeScreenCellBoxes (quad);
        const auto opacityKey = opacityByte (opacity);
        const auto family = partFamily (what);
        // The index i means the same cell in versions, in boxes and in the part's id, so all three
        // must keep one order.
        for (int i = 0; i < S::cellColumns * S::cellRows; ++i)
            parts.add (partId (family, i), boxes[(size_t) i],
                       drawn ? Key().add ((int) (*versions)[(size_t) i]).add (opacityKey).value() : 0);
    }

    // VantView::paintPedalLeds.
    void pedalLeds (const juce::String& pedal, const std::vector<juce::Point<float>>& points, float light)
    {
        const auto& view = v.currentView;
        const float b = v.ledRadius (view);
        // The painter returns early below 0.004. Here the parts are added all the same with light
        // 0, so that an LED going out is seen as a change.
        const bool drawn = light >= 0.004f && ! points.empty();
        auto found = v.patches.find (scenePatchName (view, pedal));
        const bool hasPatch = found != v.patches.end() && found->second.image.isValid();
        if (hasPatch)
            lamp (partId ("pedal lamp", pedal), view, pedal, drawn ? light : 0.0f);
        for (size_t i = 0; i < points.size(); ++i)
        {
            const auto id = partId ("pedal led", pedal, (int) i);
            // The three cases carry the radii and factors of the painter: a wide glow without a
            // patch, a jewel halo for the amp, a small halo otherwise.
            if (! hasPatch)
                ledGlow (id, points[i], 2.1f * b, drawn ? 0.95f * light : 0.0f);
            else if (pedal == "amp")
                halo (id, points[i], juce::jmax (5.0f * b, 30.0f), drawn ? 0.72f * light : 0.0f);
            else
                halo (id, points[i], 1.5f * b, drawn ? 0.22f * light : 0.0f);
        }
    }

    // VantView::paintMeterLadders.
    void meterLadders (const char* what, const std::vector<juce::Point<float>>& leds, const juce::String& view, float opacity,
                       float glowRadius)
    {
        // One part per LED, so a moving level repaints just the steps that switch and not the
        // whole ladder.
        const int n = (int) leds.size();
        const float input = meterLevel (v.inputLevel), output = meterLevel (v.outputLevel);
        const auto family = partFamily (what, view);
        for (int i = 0; i < n; ++i)
        {
            const auto step = meterStepOf (i, n);
            // The exact reverse of the painter's skip test; an LED at precisely the level is lit
            // in both.
            const bool lit = step.position <= (step.output ? output : input);
            const auto id = partId (family, i);
            if (! lamp (id, view, meterStepName (step.output, step.step), lit ? opacity : 0.0f))
                ledGlow (id, leds[(size_t) i], glowRadius, lit ? opacity : 0.0f);
        }
    }

    void twelveStepLadders (const juce::String& view, float opacity)
    {
        const auto family = partFamily ("ladder", view);
        for (bool output : { false, true })
        {
            const float level = meterLevel (output ? v.outputLevel : v.inputLevel);
            // The offset of 100 keeps the ladders' ids apart: input step 3 is 3, output step 3 is
            // 103. When the level goes from 0.5 to 0.6, step 6 alone changes its key, since 6/11
            // is 0.55 and 7/11 is 0.64.
            for (int k = 0; k < 12; ++k)
                lamp (partId (family, (output ? 100 : 0) + k), view, meterStepName (output, k),
                      twelveStepLit (k, level) ? opacity : 0.0f);
        }
    }

    void clockDigits (juce::uint64 id, juce::Rectangle<int> box)
    {
        const bool on = v.clock.displayOn();
        // With the display off the text is left out of the key, so a new time behind a dark
        // display is no change by itself. The blink state is part of the key in both cases.
        parts.add (id, box, Key().add (on).add (on ? v.clockText() : juce::String()).add (v.clock.halfSecondBlink).value());
    }

    void room();
    void closeView();
};

void RoomPartCollector::room()
{
    const float L = v.lightLevel, zoom = v.zoom;
    // These families do not depend on the view's state, so they are hashed once and kept for later
    // ticks.
    static const auto ledFamily = partFamily ("room led"), cableFamily = partFamily ("cable"), moteFamily = partFamily ("mote");

    if (v.clockScreen.getWidth() > 0 && v.clockScreen.getHeight() > 0 && zoom <= 0.5f)
        clockDigits (partId ("room clock"), plateBox (v.clockScreen));

    // The limits and the opacity are those of paintRoomMeter; at zoom above 0.5 the ladder is not
    // painted and adds no parts.
    if (! v.meterLeds.empty() && zoom <= 0.5f && L >= 0.02f)
        meterLadders ("room meter", v.meterLeds, "room", L * (1.0f - zoom) * 0.95f, 1.9f * v.meterLedRadius);

    if (v.metronome != nullptr && zoom <= 0.999f && L >= 0.02f && (v.metronomeLed.x > 0 || v.metronomeLed.y > 0))
    {
        screen (partId ("room metronome screen"), v.metronomeScreenQuadPoints, L * 0.55f, v.metronomePanelStateKey());
        const float o = L * v.metronome->flash.load() * (1.0f - zoom);
        // A flash at or below 0.004 counts as dark. The lamp patch comes first, and the drawn LED
        // takes over under the same id if there is none.
        if (! lamp (partId ("room metronome lamp"), "room", "metronome", o > 0.004f ? o : 0.0f))
            ledGlow (partId ("room metronome lamp"), v.metronomeLed, 3.4f, o > 0.004f ? o : 0.0f);
    }
    if (v.tapePlayer != nullptr && zoom <= 0.999f && L >= 0.02f)
    {
        tapeScreen ("room tape screen", v.tapeScreenQuadPoints, L * 0.55f);
        lamp (partId ("room tape lamp"), "room", "tape", v.tapePlayer->loop.load() ? L * (1.0f - zoom) : 0.0f);
    }

    // The stretched grille may reach past its box, so the box grows by 1 percent of the width and
    // 2 percent of the height. The plate's own rectangle is joined in, as it may be larger than
    // the grille.
    if (const float e = v.speakerStretch(); e > 0.0f)
    {
        const auto& r = v.grilleBox;
        auto box = plateBox (r.expanded (0.01f * r.getWidth(), 0.02f * r.getHeight()));
        if (v.grillePlate.isValid())
            box = box.getUnion (plateBox ({ (float) v.grilleOrigin.x, (float) v.grilleOrigin.y, (float) v.grillePlate.getWidth(),
                                            (float) v.grillePlate.getHeight() }));
        parts.add (partId ("speaker breath"), box, Key().add (e).value());
    }

    if (L >= 0.004f)
        for (size_t i = 0; i < v.pedalLeds.size(); ++i)
        {
            const auto& led = v.pedalLeds[i];
            const float level = v.roomLedLevel (led);
            // The box covers a circle of twice the LED's radius and, where there is one, the tile
            // of its lit image.
            auto box = aroundCircle (led.px.transformedBy (v.fitTransform), 2.0f * led.radius * v.fitScale);
            if (led.onImage.isValid() && led.onTile > 0)
                box = box.getUnion (plateBox ({ (float) led.onOrigin.x, (float) led.onOrigin.y, (float) led.onTile, (float) led.onTile }));
            // Three strengths make up the key, because each can reach its next byte at a different
            // level. The last two stand to each other as in halo(): 0.09 is 0.45 times 0.2.
            parts.add (partId (ledFamily, (int) i), box,
                       level > 0.002f ? Key().add (opacityByte (level)).add ((int) alphaByte (0.2f * level)).add ((int) alphaByte (0.09f * level)).value()
                                      : 0);
        }

    if (v.hasAmpJewel)
    {
        const float level = v.ampJewelLevel();
        auto box = aroundCircle (v.ampJewel.transformedBy (v.fitTransform), 26.0f * v.fitScale);
        if (v.ampLedOnImage.isValid() && v.ampLedOnTile > 0)
            box = box.getUnion (plateBox ({ (float) v.ampLedOnOrigin.x, (float) v.ampLedOnOrigin.y, (float) v.ampLedOnTile,
                                            (float) v.ampLedOnTile }));
        // The same pattern as for the pedal LEDs, with a stronger halo: 0.405 is 0.45 times 0.9.
        parts.add (partId ("amp jewel"), box,
                   level > 0.001f ? Key().add (opacityByte (level)).add ((int) alphaByte (0.9f * level)).add ((int) alphaByte (0.405f * level)).value()
                                  : 0);
    }

    if (v.grilleBox.getWidth() > 0 && v.grilleBox.getHeight() > 0 && L >= 0.02f)
    {
        const auto c = v.grilleBox.getCentre().transformedBy (v.fitTransform);
        const float r = v.fitScale * 0.62f * v.grilleBox.getWidth();
        // The glow is taller than wide. A grille 400 wide at fitScale 0.5 gives r = 124, so the
        // box is 249 by 287 pixels before it is expanded.
        const juce::Rectangle<int> box (juce::roundToInt (c.x - r), juce::roundToInt (c.y - 1.15f * r), (int) std::ceil (2.0f * r) + 1,
                                        (int) std::ceil (2.3f * r) + 1);
        parts.add (partId ("amp glow"), box.expanded (1), Key().add (opacityByte (v.ampGlowLevel())).value());
    }

    const float a = juce::jmin (v.cableLevel, 1.0f);
    if (a >= 0.02f)
        for (size_t k = 0; k < v.cables.size(); ++k)
        {
            int first = 0, last = 0;
            // A skipped cable adds no part, but the others keep their index k as their id, so they
            // are not mistaken for one another.
            if (! v.cableSpan (v.cables[k], first, last))
                continue;
            // (A union of empty rectangles stays empty: the points' own bounds.)
            const auto r = juce::Rectangle<float>::findAreaContainingPoints (v.cables[k].data() + first, last + 1 - first);
            // The span's ends are in the key, so a cable whose shown stretch moves is repainted
            // even if the new box comes out the same.
            parts.add (partId (cableFamily, (int) k), plateBox (r, 4), Key().add ((int) alphaByte (a * 0.3f)).add (first).add (last).value());
        }

    if (v.fadeIn >= 0.35f && L >= 0.04f)
    {
        // Must run before the loop, which reads the places it puts into shownMotes.
        v.placeMotes();
        for (size_t i = 0; i < v.shownMotes.size(); ++i)
        {
            const auto& place = v.shownMotes[i];
            if (place.alpha <= 0.0f)
                continue;
            // A mote's position enters as floats, so a drift within the same pixel box still
            // counts as a change.
            parts.add (partId (moteFamily, (int) i), aroundCircle (place.centre, place.radius, 1),
                       Key().add (place.centre.x).add (place.centre.y).add (place.radius).add (place.alphaByte).value(),
                       true); // over the standing picture (VantView::RestingRoom)
        }
    }

    if (L >= 0.02f && v.roomPlate.isValid())
    {
        // Places the light before its position, side and level are read below.
        v.placeWarmLight();
        const auto& w = v.warmLight;
        parts.add (partId ("warm light"), juce::Rectangle<int> (w.at.x, w.at.y, w.side, w.side).expanded (1),
                   Key().add (opacityByte (w.level)).value(),
                   true); // blended over the standing picture and the motes: a step leaves that picture as it is
    }
}

void RoomPartCollector::closeView()
{
    const auto& view = v.currentView;
    const float L = v.lightLevel, zoom = v.zoom;
    if (view.isEmpty() || zoom < 0.02f)
        return;

    // The close-up's own screens (VantView::paintCloseUp).
    const float M = view == "above" ? L : 1.0f;
    if (v.metronome != nullptr)
        if (auto q = v.viewMetroScreens.find (view); q != v.viewMetroScreens.end())
            screen (partId ("close metronome screen"), q->second, 0.55f * zoom * M, v.metronomePanelStateKey());
    if (v.tapePlayer != nullptr)
        if (auto q = v.viewTapeScreens.find (view); q != v.viewTapeScreens.end())
            tapeScreen ("close tape screen", q->second, 0.55f * zoom * M);

    // VantView::paintAboveLights.
    if (view == "above" && L >= 0.02f)
    {
        // Names, order of cases and opacities are those of paintAboveLights. A lamp added there
        // needs its part here too, or its changes would not be repainted.
        for (const char* name : { "comp", "eq", "delay", "reverb", "amp" })
            lamp (partId ("above lamp", name), "above", name, v.pedalLight (name));
        lamp (partId ("above lamp", "gate_check"), "above", "gate_check", v.pedalLight ("gate"));
        lamp (partId ("above lamp", "gate_reduction"), "above", "gate_reduction", v.gateReduction.load() * L * zoom);
        twelveStepLadders ("above", zoom * L);
        if (v.metronome != nullptr)
            lamp (partId ("above lamp", "metronome"), "above", "metronome", v.metronome->flash.load() * zoom * L);
        // The painter skips the lamp when the loop is off; here it stays a part with opacity 0, so
        // switching the loop off repaints its box.
        if (v.tapePlayer != nullptr)
            lamp (partId ("above lamp", "tape"), "above", "tape", v.tapePlayer->loop.load() ? zoom * L : 0.0f);
    }

    // VantView::paintCloseUpLights.
    if (view != "meter" && view != "above")
    {
        const float reduction = v.gateReduction.load() * L * zoom;
        if (view == "pedalboard")
        {
            for (const char* name : { "drive", "comp", "eq", "delay", "reverb" })
                lamp (partId ("board lamp", name), "pedalboard", name, v.pedalLight (name));
            lamp (partId ("board lamp", "gate_check"), "pedalboard", "gate_check", v.pedalLight ("gate"));
            lamp (partId ("board lamp", "gate_reduction"), "pedalboard", "gate_reduction", reduction);
        }
        else
        {
            // The gate is left out under the same condition as in the painter; its check lamp is
            // added below as a strip lamp.
            if (auto groups = v.viewOtherLeds.find (view); groups != v.viewOtherLeds.end())
                for (const auto& [group, points] : groups->second)
                    if (! (v.renderedKnobStrips && group == "gate"))
                        pedalLeds (group, points, v.pedalLight (group));
            if (auto own = v.viewLeds.find (view); own != v.viewLeds.end() && ! (v.renderedKnobStrips && view == "gate"))
                pedalLeds (view, own->second, v.pedalLight (view));
            if (v.renderedKnobStrips)
            {
                lamp (partId ("strip lamp", "gate_check"), view, "gate_check", v.pedalLight ("gate"));
                lamp (partId ("strip lamp", "gate_reduction"), view, "gate_reduction", reduction);
                if (view == "reverb")
                    twelveStepLadders (view, L * zoom);
            }
        }
    }

    // VantView::paintTunerFace.
    if (view == "guitar" && zoom >= 0.5f && v.pitchDetector != nullptr)
        parts.add (partId ("tuner face"), plateBox ({ 90, 130, 620, 700 }),
                   Key().add (v.tunerFaceKey()).add (opacityByte (zoom)).value());

    // VantView::paintClockView.
    if (view == "clock" && zoom >= 0.5f)
        if (auto s = v.viewScreens.find ("clock"); s != v.viewScreens.end())
            clockDigits (partId ("clock view"), plateBox (s->second));

    // VantView::paintMeterView.
    if (view == "meter")
    {
        if (auto leds = v.viewLeds.find ("meter"); leds != v.viewLeds.end() && leds->second.size() >= 2)
            meterLadders ("meter view", leds->second, "meter", zoom * 0.95f * L, 1.9f * v.ledRadius ("meter"));
        if (const auto* buttons = v.meterObject())
            for (const auto& [name, box] : *buttons)
            {
                // Only the pressed art exists in this view's painter, so pressed is a constant and
                // the drawn flag carries the change.
                const float o = L * zoom;
                const float w = name == v.pressedButton ? juce::jlimit (0.0f, 1.0f, v.pressFlash) : 0.0f;
                buttonArt (partId ("meter button", name), "meter", name, o >= 0.01f && w >= 0.01f, true, o);
            }
    }

    // VantView::paintMetronomeView.
    if (view == "metronome" && v.metronome != nullptr)
    {
        screen (partId ("metronome view screen"), v.objectQuad ("metronome"), zoom * L, v.metronomePanelStateKey());
        const float o = L * zoom;
        if (auto buttons = v.viewButtons.find ("metronome"); buttons != v.viewButtons.end())
            for (const auto& [name, box] : buttons->second)
            {
                const float press = juce::jlimit (0.0f, 1.0f, name == v.pressedButton ? v.pressFlash : 0.0f);
                // A running metronome keeps "run" lit without a press. The pressed flag in the key
                // tells the two images apart when both would have the same opacity.
                const bool lit = name == "run" && v.metronome->running.load();
                buttonArt (partId ("metronome button", name), "metronome", name, o >= 0.01f && (lit || press >= 0.01f), press > 0.0f, o);
            }
        if (auto leds = v.viewLeds.find ("metronome"); leds != v.viewLeds.end() && ! leds->second.empty())
        {
            const float e = v.metronome->flash.load() * zoom * L;
            if (! lamp (partId ("metronome view lamp"), "metronome", "metronome", e > 0.004f ? e : 0.0f))
                ledGlow (partId ("metronome view lamp"), leds->second.front(), 1.9f * v.ledRadius ("metronome"), e > 0.004f ? e : 0.0f);
        }
    }

    // VantView::paintTapeView.
    if (view == "tape" && v.tapePlayer != nullptr)
    {
        const float a = zoom * L;
        auto& player = *v.tapePlayer;
        tapeScreen ("tape view screen", v.tapeScreenScenePoints(), a);
        const bool songLoaded = player.currentSong() != nullptr;
        if (auto hubs = v.viewHubs.find ("tape"); hubs != v.viewHubs.end())
            for (size_t k = 0; k < hubs->second.size(); ++k)
            {
                // Without a loaded song the key is 0, so the reel's angle causes no repaint.
                const auto& hub = hubs->second[k];
                // Any hub after the first turns 1.35 times as far: a reelAngle of 2 gives 2.7.
                const float angle = k == 0 ? v.deck.reelAngle : 1.35f * v.deck.reelAngle;
                // The sprite is the hub's circle rotated: it stays within the circle's square turned 45 degrees.
                parts.add (partId ("reel", {}, (int) k),
                           aroundCircle (juce::Point<float> (hub.x, hub.y).transformedBy (v.fitTransform), 1.45f * hub.r * v.fitScale),
                           songLoaded ? Key().add (angle).add (opacityByte (a)).value() : 0);
            }
        const bool recording = v.takeRecorder != nullptr && v.takeRecorder->recording.load();
        const bool blink = v.takeBlinkOn();
        if (auto buttons = v.viewButtons.find ("tape"); buttons != v.viewButtons.end())
        {
            for (const auto& [name, box] : buttons->second)
            {
                float h = name == v.deck.pressedButton ? v.deck.pressFlash : 0.0f;
                // While recording, the dark half of the blink counts as a full press. The button
                // thus changes between its pressed and its lit image, and the key follows through
                // l > 0.
                if (name == "rec" && recording && ! blink)
                    h = 1.0f;
                const bool on = (name == "play" && player.playing.load()) || (name == "loop" && player.loop.load()) || (name == "rec" && recording);
                const float l = juce::jlimit (0.0f, 1.0f, h);
                buttonArt (partId ("tape button", name), "tape", name, a >= 0.01f && (on || l >= 0.01f), l > 0.0f, a);
            }
            // The halo is lit in the other half of the blink, when blink is true.
            if (auto rec = buttons->second.find ("rec"); rec != buttons->second.end())
                halo (partId ("rec blink"), rec->second.getCentre(), 0.9f * rec->second.getWidth(), blink ? 0.55f * a : 0.0f);
        }
        if (auto leds = v.viewLeds.find ("tape"); leds != v.viewLeds.end() && ! leds->second.empty())
        {
            const bool loop = player.loop.load();
            const auto led = leds->second.front();
            const float r = v.ledRadius ("tape");
            // The halo and the lamp are separate parts with separate ids, since both are drawn for
            // the same LED.
            halo (partId ("tape loop halo"), led, 9.0f * r, loop ? 0.55f * a : 0.0f);
            if (! lamp (partId ("tape loop lamp"), "tape", "tape", loop ? a : 0.0f))
                ledGlow (partId ("tape loop lamp"), led, 2.4f * r, loop ? a : 0.0f);
        }
    }

    // VantView::paintPaper: the sheet, and its caret on its own (it blinks).
    if (view == "paper" && zoom >= 0.5f)
    {
        const auto q = v.objectQuad ("paper");
        if (q.p0 != q.p2)
        {
            parts.add (partId ("paper"), quadBox (q), Key().add (v.paperCacheKey (false)).add (opacityByte (zoom)).value());
            // This box is used as it is, without plateBox, so it has to be in view pixels already.
            // The small part lets a blink repaint the caret and not the sheet.
            const auto caret = v.paperCaretBox();
            if (! caret.isEmpty())
                parts.add (partId ("paper caret"), caret, Key().add (v.paper.caretVisible).value());
        }
    }
}

// Fills parts with the present look of the view. begin() must come before the first add, and
// finish() is left to the caller. Without a room plate no parts are added.
void VantView::collectShownParts (ShownParts& parts)
{
    parts.begin();
    RoomPartCollector collect { *this, parts };
    if (! roomPlate.isValid())
        return;
    // During a walk the room and the close-up are both on screen and both are collected; their ids
    // use different names, as "room tape screen" and "close tape screen" do.
    if (zoom < 0.999f || currentView.isEmpty())
        collect.room();
    collect.closeView();

    // The controls the host or the editor moves (a knob automated, a pedal switched, a mode): their
    // art lies all over the room and its close-ups, and they move seldom, so a change repaints the view.
    Key controls;
    // The values are added in the order of the container, and a missing slider adds nothing.
    for (const auto& [id, slider] : boundSliders)
        if (slider != nullptr)
            controls.add (slider->getValue());
    for (const auto& [id, strip] : knobStrips)
        if (strip.slider != nullptr)
            controls.add (strip.slider->getValue());
    // A pedal without a button adds false, which keeps one value per pedal in the key.
    for (const auto& pedal : pedals)
        controls.add (pedal.button != nullptr && pedal.button->getToggleState());
    // One part over the whole view: a single changed value here makes everything else's box
    // irrelevant for that tick.
    parts.add (partId ("controls"), getLocalBounds(), controls.value());
}

// Compares the present look with the one kept in shownParts, then asks for the changed areas. The
// parts have to be collected before finish() can compare them.
void VantView::repaintChangedParts()
{
    collectShownParts (shownParts);
    const auto bounds = getLocalBounds();
    std::vector<juce::Rectangle<int>> standing;
    standing.reserve (16);
    const auto changed = RestingRoom::joined (shownParts.finish (&standing));
    // resting is told about the areas before any repaint is requested, and gets them uncut
    // together with the view's bounds.
    resting.asked (changed, standing, bounds);
    for (const auto& area : changed)
    {
        // Parts can lie partly or wholly outside the view; they are cut to it, and an empty rest
        // asks for nothing.
        const auto r = area.getIntersection (bounds);
        if (! r.isEmpty())
            repaint (r);
    }
}

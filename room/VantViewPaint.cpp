// Painting the room in its fixed layer order: plates, objects drawn into them, close views, the
// control strip and the fade-in from the boot picture.
#include "core/MetronomeEngine.h"
#include "core/TapePlayer.h"
#include "room/RoomHelpers.h"
#include "room/VantView.h"
#include "room/VisualActivity.h"

#include <cmath>

namespace
{
using ZB::RoomHelpers::alphaByte;
constexpr float pi = 3.14159265f;
} // namespace

// Entry point for each paint. It settles zoom and art loading first, because the resting path and
// paintScene both come after them. When paintRestingRoom returns true the frame ends there;
// otherwise resting is told which clip is about to be painted by the other route.
void VantView::paint (juce::Graphics& g)
{
    if (activityWatcher != nullptr)
        activityWatcher->noticePaint(); // a window shown again repaints before the next check
    // Zoom is either 0 or 1 here. A view name that hasView rejects gives 0, so the room is still
    // painted beneath instead of leaving the view empty.
    zoom = currentView.isNotEmpty() && hasView (currentView) ? 1.0f : 0.0f;
    // Art is queued when the view differs from the one last painted, so repeated frames of the
    // same view do not queue it again.
    if (currentView != lastPaintedView)
        queueViewArt (currentView);
    lastPaintedView = currentView;
    if (paintRestingRoom (g))
        return;
    resting.paintedOtherwise (g.getClipBounds());
    paintScene (g);
}

void VantView::paintScene (juce::Graphics& g)
{
    // The room's fitted plate is opaque and view-sized and goes first: under it the backdrop would
    // be painted only to be covered (a whole-view fill per frame). Scaled contexts keep it, for the
    // plate's edge pixels may be only partly covered there.
    const bool plateCoversView = roomPlate.isValid() && (zoom < 0.999f || currentView.isEmpty())
                                 && g.getInternalContext().getPhysicalPixelScaleFactor() == 1.0f && paintCache.skipBackdrop;
    if (! plateCoversView)
        g.fillAll (juce::Colour (0xff090909));
    // Without a plate there is nothing to fit the layers to, so a grey field with a message
    // replaces the whole scene, the fade-in included.
    if (! roomPlate.isValid())
    {
        g.fillAll (juce::Colour (0xff808080));
        g.drawText ("scene plate missing", getLocalBounds(), juce::Justification::centred, true);
        return;
    }

    // A full close view hides the room, so its layers are skipped at zoom 1. The test is the same
    // as in plateCoversView: the backdrop may be left out only on frames where the room is
    // painted.
    if (zoom < 0.999f || currentView.isEmpty())
        paintRoomLayers (g);

    paintCloseUp (g);
    paintAboveLights (g);
    paintCloseUpLights (g);
    paintTunerFace (g);
    paintClockView (g);
    paintMeterView (g);
    paintMetronomeView (g);
    paintTapeView (g);
    paintPaper (g);
    paintControlStrip (g);
    paintNoteView (g);
    // Has to stay last: the boot picture or black lies over everything painted before it and thins
    // out as fadeIn rises.
    paintFadeIn (g);
}

void VantView::paintRoomLayers (juce::Graphics& g)
{
    paintRoomStanding (g);
    paintDustMotes (g, lightLevel);
    paintWarmLight (g, lightLevel);
}

void VantView::paintRoomStanding (juce::Graphics& g)
{
    // forceLit selects the lit plate whatever the light level is; the layers below still scale
    // with lightLevel itself.
    const bool lit = forceLit || lightLevel >= 0.998f;
    if (roomOffPlate.isValid())
    {
        // At either end of the range a single opaque plate is enough, which saves the second
        // whole-view blit.
        if (lit || lightLevel <= 0.002f)
            blitImage (g, fittedRoomPlate (lit), 0, 0);
        else
        {
            // Cross-fade: the dark plate goes down at full strength and the lit one over it at
            // lightLevel. At 0.25 the result is three quarters dark plate and one quarter lit.
            blitImage (g, fittedRoomPlate (false), 0, 0);
            if (lightLevel > 0.002f)
                blitImage (g, fittedRoomPlate (true), 0, 0, lightLevel);
        }
    }
    else
    {
        // With no dark plate the lit one stands in at every light level.
        blitImage (g, fittedRoomPlate (true), 0, 0);
    }

    paintRoomNote (g);
    paintRoomFrames (g);
    paintRoomClock (g);
    paintRoomMeter (g);

    const float L = lightLevel;
    // A lamp position of (0, 0) counts as not set, and then the metronome's screen is left out
    // along with its lamp.
    if (metronome != nullptr && zoom <= 0.999f && L >= 0.02f && (metronomeLed.x > 0 || metronomeLed.y > 0))
    {
        paintMetronomeScreen (g, metronomeScreenQuadPoints, L * 0.55f, screenSlots.metronomeRoomWarp);
        const float o = L * metronome->flash.load() * (1.0f - zoom);
        // The glow is the fallback for when paintLampPatch returns false. Levels up to 0.004 are
        // about one step of an 8-bit alpha and are skipped.
        if (o > 0.004f && ! paintLampPatch (g, "room", "metronome", o))
            paintLedGlow (g, metronomeLed, 3.4f, juce::Colour (0xffff2f10), o);
    }
    if (tapePlayer != nullptr && zoom <= 0.999f && L >= 0.02f)
    {
        paintTapeScreen (g, tapeScreenQuadPoints, L * 0.55f, screenSlots.tapeRoomWarp);
        if (tapePlayer->loop.load())
            paintLampPatch (g, "room", "tape", L * (1.0f - zoom));
    }

    paintRoomFaders (g);
    paintSpeakerBreath (g, L);
    if (L >= 0.004f)
        paintRoomKnobStrips (g, L);
    paintRoomLeds (g, L);

    if (hasAmpJewel)
    {
        const float level = ampJewelLevel();
        if (level > 0.001f)
        {
            if (ampLedOnImage.isValid() && ampLedOnTile > 0)
            {
                // The box is in view pixels, so it is built before fitTransform is added to the
                // context. The two extra pixels leave room for the resampled edge.
                const ClipToBox local (g, juce::Rectangle<float> ((float) ampLedOnOrigin.x, (float) ampLedOnOrigin.y, (float) ampLedOnTile,
                                                                  (float) ampLedOnTile)
                                              .transformedBy (fitTransform).getSmallestIntegerContainer().expanded (2));
                if (local.visible)
                {
                    g.addTransform (fitTransform);
                    g.setOpacity (level);
                    g.drawImage (ampLedOnImage, ampLedOnOrigin.x, ampLedOnOrigin.y, ampLedOnTile, ampLedOnTile, 0, 0, ampLedOnTile, ampLedOnTile);
                }
            }
            // Painted after the tile's block, so the halo appears even when there is no valid lamp
            // image.
            paintHaloGlow (g, ampJewel, 26.0f, juce::Colour (0xffff7a2c), 0.9f * level);
        }
    }

    paintAmpGlow (g, L);
    paintCablePulses (g);
}

// Returns a reference to a view-sized copy of the lit or dark plate, so a frame costs a plain blit
// instead of a resample. The copy is redrawn when the view's size or fitStamp changes. The plate
// itself is not part of that check, so replacing one also needs a new stamp or a cleared cache
// image.
const juce::Image& VantView::fittedRoomPlate (bool lit)
{
    auto& cache = lit ? roomPlateCache : roomOffPlateCache;
    const auto size = getLocalBounds();
    if (! cache.image.isValid() || cache.size != size || cache.stamp != fitStamp)
    {
        // At least 1 by 1, so an empty view still gets a valid image. It need not be cleared,
        // since the fill below covers it all.
        cache.image = juce::Image (juce::Image::RGB, juce::jmax (1, size.getWidth()), juce::jmax (1, size.getHeight()), false);
        juce::Graphics cg (cache.image);
        // The same colour as the backdrop in paintScene, so the margins around the plate look
        // alike whether or not that backdrop was skipped.
        cg.fillAll (juce::Colour (0xff090909));
        cg.drawImageTransformed (lit ? roomPlate : roomOffPlate, fitTransform);
        cache.size = size;
        cache.stamp = fitStamp;
    }
    return cache.image;
}

// Draws one frame of a sprite through a cache that holds it already fitted to the view. Opacity is
// applied at the blit and is not part of the check, so a change of light costs no redraw. Neither
// area nor platePosition is checked, so for one cache they must follow from the frame and the
// source.
void VantView::drawFitted (juce::Graphics& g, FittedSprite& cache, const juce::Image& source, juce::Rectangle<int> area,
                           juce::Point<float> platePosition, int frame, float opacity)
{
    const auto size = getLocalBounds();
    if (! cache.image.isValid() || cache.frame != frame || cache.size != size || cache.stamp != fitStamp
        || cache.source != source.getPixelData())
    {
        // The frame's place in view pixels; the sprite starts at the whole pixel below it.
        const auto dest = juce::Rectangle<float> (platePosition.x, platePosition.y, (float) area.getWidth(), (float) area.getHeight())
                              .transformedBy (fitTransform);
        // Rounds outwards and keeps the fraction inside the sprite. A box from x 100.4 to 140.2
        // becomes 100 to 141, 41 pixels wide, and the picture starts 0.4 pixels in, so it lines up
        // with the plate after a whole-pixel blit.
        const auto whole = dest.getSmallestIntegerContainer();
        cache.image = juce::Image (juce::Image::ARGB, juce::jmax (1, whole.getWidth()), juce::jmax (1, whole.getHeight()), true);
        juce::Graphics sg (cache.image);
        sg.drawImageTransformed (source.getClippedImage (area),
                                 juce::AffineTransform::translation (platePosition.x, platePosition.y)
                                     .followedBy (fitTransform.translated ((float) -whole.getX(), (float) -whole.getY())));
        cache.at = whole.getPosition();
        cache.frame = frame;
        cache.size = size;
        cache.stamp = fitStamp;
        cache.source = source.getPixelData();
    }
    blitImage (g, cache.image, cache.at.x, cache.at.y, opacity);
}

// How far the grille is stretched now, from 0 to 0.01, where 0 means nothing is to be drawn.
// Results under 0.0005, a speaker level below 0.05, are cut to 0.
float VantView::speakerStretch() const
{
    if (renderedKnobStrips || grilleBox.getWidth() <= 0 || grilleBox.getHeight() <= 0 || ! roomPlate.isValid() || lightLevel < 0.02f)
        return 0.0f;
    const float e = juce::jmin (speakerLevel, 1.0f) * 0.01f;
    return e < 0.0005f ? 0.0f : e;
}

void VantView::paintSpeakerBreath (juce::Graphics& g, float)
{
    const float e = speakerStretch();
    if (e <= 0.0f)
        return;
    const auto r = grilleBox;
    // Grows the box about its own centre. With e at 0.01 a 400 by 300 grille becomes 402.8 by 306,
    // starting 1.4 further left and 3 higher.
    const juce::Rectangle<float> dest (r.getX() - 0.35f * r.getWidth() * e, r.getY() - r.getHeight() * e,
                                       r.getWidth() * (1.0f + 0.7f * e), r.getHeight() * (1.0f + 2.0f * e));
    // The lit plate's grille as already fitted to the view, stretched by at most 2 %: a plain
    // resampling of view pixels, much cheaper than going back to the plate.
    const auto fitted = fittedRoomPlate (true);
    const auto from = r.transformedBy (fitTransform).getSmallestIntegerContainer().getIntersection (fitted.getBounds());
    if (! from.isEmpty())
    {
        // The source box was rounded out to whole pixels and is a little larger than the grille.
        // Taking it back to plate coordinates and sending it through the same stretch that turns r
        // into dest keeps that rounding from shifting or scaling the picture.
        const auto fromPlate = from.toFloat().transformedBy (fitTransform.inverted());
        const auto to = juce::Rectangle<float> (dest.getX() + (fromPlate.getX() - r.getX()) * dest.getWidth() / r.getWidth(),
                                                dest.getY() + (fromPlate.getY() - r.getY()) * dest.getHeight() / r.getHeight(),
                                                fromPlate.getWidth() * dest.getWidth() / r.getWidth(),
                                                fromPlate.getHeight() * dest.getHeight() / r.getHeight())
                            .transformedBy (fitTransform);
        juce::Graphics::ScopedSaveState save (g);
        g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
        g.drawImageTransformed (fitted.getClippedImage (from),
                                juce::AffineTransform::scale (to.getWidth() / (float) from.getWidth(), to.getHeight() / (float) from.getHeight())
                                    .translated (to.getX(), to.getY()));
    }
    // Laid unstretched over the moving copy, at its fixed place on the plate.
    if (grillePlate.isValid())
        drawFitted (g, grilleFitted, grillePlate, grillePlate.getBounds(), grilleOrigin.toFloat(), 0, 1.0f);
}

void VantView::paintRoomKnobStrips (juce::Graphics& g, float L)
{
    const auto clip = g.getClipBounds();
    for (auto& [id, strip] : knobStrips)
    {
        if (! strip.image.isValid() || strip.count <= 0 || strip.tile <= 0)
            continue;
        const auto area = juce::Rectangle<float> ((float) strip.origin.x, (float) strip.origin.y, (float) strip.tile, (float) strip.tile)
                              .transformedBy (fitTransform).getSmallestIntegerContainer().expanded (2);
        // Strips outside the clip are passed over before their value is read or their sprite is
        // fitted.
        if (! area.intersects (clip))
            continue;
        // A strip without a slider shows its middle position.
        const float v = strip.slider != nullptr ? normalisedValue (strip.slider) : 0.5f;
        const int frame = stripFrameFor (modeSwitchPosition (id, v, strip.count), strip.count);
        // Frames are stacked downwards in the strip: frame 3 of a 64-pixel tile starts at y 192.
        // Each id has its own cache entry, so turning one knob refits that knob's sprite and
        // leaves the others alone.
        drawFitted (g, roomKnobFrames[id], strip.image, { 0, frame * strip.tile, strip.tile, strip.tile },
                    strip.origin.toFloat(), frame, L);
    }
}

// Brightness of one lamp: its own signal times the fade-in, the room light and the distance from a
// close view, so any of these at zero puts it out.
float VantView::roomLedLevel (const LedSpot& led) const
{
    // Lamps stay dark until fadeIn passes 0.55 and reach full at 1; at 0.775 the factor is 0.5.
    const float f = juce::jlimit (0.0f, 1.0f, (fadeIn - 0.55f) * 2.2222223f);
    float a = 0.0f;
    if (led.key == "gate_reduction")
        a = gateReduction.load();
    else
    {
        const int index = pedalIndex (led.pedal);
        if (index >= 0)
        {
            const auto* button = pedals[(size_t) index].button;
            // A pedal without a button counts as switched on. The index check keeps the read
            // within the first eight pedalLights; later pedals stay dark.
            if (button == nullptr || button->getToggleState())
                a = index < 8 ? pedalLights[(size_t) index] : 0.0f;
        }
    }
    float level = f * lightLevel * a * (1.0f - zoom);
    if (led.pedal == "delay")
        level *= delayBlinkLevel;
    return level;
}

// The amp lamp follows the pedal lamps in the fade-in: it starts at 0.7 and is at half strength at
// 0.85.
float VantView::ampJewelLevel() const
{
    const float d = juce::jlimit (0.0f, 1.0f, lampLevel);
    return juce::jlimit (0.0f, 1.0f, (fadeIn - 0.7f) * 3.3333333f) * d * lightLevel;
}

// The light argument goes unused because roomLedLevel already includes lightLevel; multiplying by
// it here would dim the lamps twice.
void VantView::paintRoomLeds (juce::Graphics& g, float)
{
    for (const auto& led : pedalLeds)
    {
        const float level = roomLedLevel (led);
        if (level <= 0.002f)
            continue;
        if (led.onImage.isValid() && led.onTile > 0)
        {
            const ClipToBox local (g, juce::Rectangle<float> ((float) led.onOrigin.x, (float) led.onOrigin.y, (float) led.onTile, (float) led.onTile)
                                          .transformedBy (fitTransform).getSmallestIntegerContainer().expanded (2));
            if (local.visible)
            {
                g.addTransform (fitTransform);
                g.setOpacity (level);
                g.drawImage (led.onImage, led.onOrigin.x, led.onOrigin.y, led.onTile, led.onTile, 0, 0, led.onTile, led.onTile);
            }
        }
        paintHaloGlow (g, led.px, 2.0f * led.radius, juce::Colour (0xffff2a10), 0.2f * level);
    }
}

namespace
{
// A radial gradient of the colour at full alpha, drawn once into an image of the given size; the
// caller blits it at its level. `centre` and `edge` are in the sprite's pixels.
juce::Image radialSprite (int w, int h, juce::Colour colour, juce::Point<float> centre, juce::Point<float> edge,
                          juce::Rectangle<float> shape)
{
    juce::Image sprite (juce::Image::ARGB, juce::jmax (1, w), juce::jmax (1, h), true);
    juce::Graphics g (sprite);
    // The outer colour is the same hue at zero alpha, so the edge thins out without darkening on
    // the way.
    g.setGradientFill (juce::ColourGradient (colour, centre, colour.withAlpha ((juce::uint8) 0), edge, true));
    g.fillEllipse (shape);
    return sprite;
}
} // namespace

// A silent speaker still leaves 0.35 of the glow: at full room light the level runs from about
// 0.019 to 0.055.
float VantView::ampGlowLevel() const
{
    return juce::jlimit (0.0f, 1.0f, 0.35f + 0.65f * speakerLevel) * 0.055f * lightLevel;
}

void VantView::paintAmpGlow (juce::Graphics& g, float L)
{
    if (grilleBox.getWidth() <= 0 || grilleBox.getHeight() <= 0 || L < 0.02f)
        return;
    const float level = ampGlowLevel();
    const auto c = grilleBox.getCentre().transformedBy (fitTransform);
    const float r = fitScale * 0.62f * grilleBox.getWidth();
    const int w = (int) std::ceil (2.0f * r), h = (int) std::ceil (2.3f * r);
    // The sprite holds full alpha and depends on size alone, so changes of speaker or light level
    // reuse it. The jmax matches the minimum size in radialSprite; without it a zero size would be
    // rebuilt on every paint.
    if (ampGlowSprite.getWidth() != juce::jmax (1, w) || ampGlowSprite.getHeight() != juce::jmax (1, h))
        ampGlowSprite = radialSprite (w, h, juce::Colour (0xffff9a4a), { r, 1.15f * r + 0.25f * r }, { r, 0.15f * r },
                                      { 0.0f, 0.0f, 2.0f * r, 2.3f * r });
    paintCache.ampGlow.draw (g, ampGlowSprite, level, juce::roundToInt (c.x - r), juce::roundToInt (c.y - 1.15f * r));
}

// Finds the stretch of cable points the pulse covers, a fourteenth of the cable behind its head.
// With 141 points and travelPhase 0.5, last is 70 and first is 60. False means there is no segment
// to draw: at the very start of the travel, or at any phase for a cable of fewer than 14 points,
// where n / 14 is 0.
bool VantView::cableSpan (const std::vector<juce::Point<float>>& cable, int& first, int& last) const
{
    const int n = (int) cable.size();
    if (n <= 1)
        return false;
    last = juce::jlimit (0, n - 1, (int) std::floor ((float) (n - 1) * travelPhase));
    first = last - n / 14;
    if (first < 1)
        first = 0;
    return first < last;
}

void VantView::paintCablePulses (juce::Graphics& g)
{
    const float a = juce::jmin (cableLevel, 1.0f);
    if (a < 0.02f || cables.empty())
        return;
    g.setColour (juce::Colour (0xff8fa6c4).withAlpha (alphaByte (a * 0.3f)));
    for (const auto& cable : cables)
    {
        int first = 0, last = 0;
        if (! cableSpan (cable, first, last))
            continue;
        juce::Path path;
        path.startNewSubPath (cable[(size_t) first]);
        for (int i = first + 1; i <= last; ++i)
            path.lineTo (cable[(size_t) i]);
        // Transformed before stroking, so the line is 3 view pixels wide at any fit. The box is
        // widened by 3 to hold the half stroke and its round caps.
        path.applyTransform (fitTransform);
        const ClipToBox local (g, path.getBounds().getSmallestIntegerContainer().expanded (3));
        if (local.visible)
            g.strokePath (path, juce::PathStrokeType (3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
}

// Works out a mote from sceneSeconds and its own constants alone, with no stored state, so the
// same time gives the same place.
VantView::MotePlace VantView::motePlace (const DustMote& m) const
{
    const float t = sceneSeconds;
    // Adding 1900 before the wrap keeps the result from going negative when the sway passes the
    // left edge: -15 becomes 1885.
    const float px = std::fmod (m.x + std::sin (0.11f * t + m.phase) * (22.0f * m.size + 14.0f) + 1900.0f, 1900.0f);
    const float py = std::fmod (std::fmod (2.4f * m.speed * t, 660.0f) + m.y, 660.0f);
    const float k = std::sin (2.3f * m.phase + 0.9f * t);
    // Motes are brightest at the plate's middle, x 950, and fade sideways: 0.5 at x 560, and no
    // lower than 0.12 at the edges.
    const float edge = juce::jlimit (0.12f, 1.0f, 1.0f - std::abs (px - 950.0f) / 780.0f);
    MotePlace place;
    // The twinkle's swing is smaller than the base, so it does not put a mote out: at size 1 the
    // value runs from about 0.05 to 0.21 before edge and light.
    place.alpha = (0.031f + 0.0992f * m.size + k * (0.019f + 0.0608f * m.size)) * edge * lightLevel;
    place.centre = juce::Point<float> (px, py).transformedBy (fitTransform);
    place.radius = (2.0f * m.size + 0.8f) * fitScale;
    place.alphaByte = place.alpha > 0.0f ? juce::Colour (0xffffe6c4).withAlpha (juce::jmin (place.alpha, 1.0f)).getAlpha() : 0;
    return place;
}

// Moves a shown mote only once the change would be visible, so most small drifts need no repaint.
// The comparison is with the place last shown, not the last tick, so slow drift adds up until it
// counts.
void VantView::placeMotes()
{
    // Must be worked out before the two lines below, which overwrite the size and fit it compares.
    const bool refit = shownMotes.size() != dustMotes.size() || shownMotesFit != fitTransform;
    shownMotes.resize (dustMotes.size());
    shownMotesFit = fitTransform;
    for (size_t i = 0; i < dustMotes.size(); ++i)
    {
        const auto now = motePlace (dustMotes[i]);
        auto& shown = shownMotes[i];
        const float d = now.centre.getDistanceFrom (shown.centre);
        // Estimates the change in alpha steps: the difference in alpha plus the brighter alpha
        // times the distance, capped at one pixel. A steady mote of alpha 20 moves after 0.05
        // pixels, one of alpha 5 after 0.2.
        const float step = (float) std::abs (now.alphaByte - shown.alphaByte)
                         + (float) juce::jmax (now.alphaByte, shown.alphaByte) * juce::jmin (1.0f, d);
        if (refit || now.radius != shown.radius || step >= 1.0f)
            shown = now;
    }
}

void VantView::paintDustMotes (juce::Graphics& g, float L)
{
    if (fadeIn < 0.35f || L < 0.04f)
        return;
    const auto clip = g.getClipBounds();
    // The tick places them; a paint before any tick, or after a resize, places them itself.
    if (paintCache.moteSteps && (shownMotes.size() != dustMotes.size() || shownMotesFit != fitTransform))
        placeMotes();
    for (size_t i = 0; i < dustMotes.size(); ++i)
    {
        const auto place = paintCache.moteSteps ? shownMotes[i] : motePlace (dustMotes[i]);
        if (place.alpha <= 0.0f || ! place.box().intersects (clip))
            continue;
        const ClipToBox local (g, place.box());
        if (local.visible)
            paintDustMote (g, place);
    }
}

void VantView::paintDustMote (juce::Graphics& g, const MotePlace& place)
{
    g.setColour (place.colour());
    g.fillEllipse (place.disc());
}

namespace
{
// Where the warm light is now: its sprite's top-left corner in view pixels, the sprite's side and the
// light's level, before any stepping.
VantView::WarmLightPlace exactWarmLight (const VantView& v)
{
    VantView::WarmLightPlace p;
    const float b = v.glowSeconds, pw = (float) v.roomPlate.getWidth(), ph = (float) v.roomPlate.getHeight();
    const auto c = juce::Point<float> (pw * (0.5f + 0.42f * std::sin (0.11f * b)), ph * (0.26f + 0.05f * std::sin (0.07f * b + 1.3f)))
                       .transformedBy (v.fitTransform);
    const float r = v.fitScale * 430.0f;
    // Before the room light is applied, the level swings between 0.018 and 0.042.
    p.level = juce::jlimit (0.0f, 1.0f, (0.03f + 0.012f * std::sin (0.19f * b)) * v.lightLevel);
    p.side = (int) std::ceil (2.0f * r);
    p.at = { juce::roundToInt (c.x - r), juce::roundToInt (c.y - r) };
    p.placed = true;
    return p;
}
} // namespace

void VantView::placeWarmLight()
{
    const auto now = exactWarmLight (*this);
    // The light jumps in steps too small to notice on so soft a gradient. A side of 430 gives a
    // step of 13 pixels; a change in the opacity byte or the side takes over the new place at
    // once.
    const int step = juce::jmax (1, juce::roundToInt (0.03f * (float) now.side)); // 6 % of the radius
    if (! warmLight.placed || now.side != warmLight.side
        || FadedGlow::opacityByte (now.level) != FadedGlow::opacityByte (warmLight.level)
        || std::abs (now.at.x - warmLight.at.x) >= step || std::abs (now.at.y - warmLight.at.y) >= step)
        warmLight = now;
}

// Gives the light's place and makes sure warmLightSprite fits it, so a caller can draw straight
// away. Empty when the room is nearly dark or has no plate.
std::optional<VantView::WarmLightPlace> VantView::warmLightNow (float L)
{
    if (L < 0.02f || ! roomPlate.isValid())
        return std::nullopt;
    auto place = exactWarmLight (*this);
    if (paintCache.warmLightSteps)
    {
        placeWarmLight();
        place = warmLight;
    }
    // The light wanders slowly; its gradient is drawn once per size and blitted at its level.
    const int side = place.side;
    if (warmLightSprite.getWidth() != juce::jmax (1, side))
    {
        // The same radius as in exactWarmLight. The two must change together, or the gradient no
        // longer fills the side computed there.
        const float r = fitScale * 430.0f;
        warmLightSprite = radialSprite (side, side, juce::Colour (0xffffd8a0), { r, r }, { 2.0f * r, r }, { 0.0f, 0.0f, 2.0f * r, 2.0f * r });
    }
    return place;
}

void VantView::paintWarmLight (juce::Graphics& g, float L)
{
    if (const auto place = warmLightNow (L))
        paintCache.warmLight.draw (g, warmLightSprite, place->level, place->at.x, place->at.y);
}

void VantView::paintFadeIn (juce::Graphics& g)
{
    if (fadeIn >= 1.0f)
        return;
    if (fadeIn < 0.92f)
    {
        // The sweep of light runs while fadeIn goes from 0.1 to 0.8; beyond that s stays at 1 and
        // the sine is practically zero.
        const float s = juce::jlimit (0.0f, 1.0f, (fadeIn - 0.1f) * 1.4285714f);
        // An eased run from x 180 to 1720 that starts and stops gently; halfway, at s 0.5, it is
        // at 950, where the halo is also brightest.
        const float x = 180.0f + s * s * (4620.0f - 3080.0f * s);
        paintHaloGlow (g, { x, 520.0f }, 330.0f, juce::Colour (0xffffd9a8), 0.3f * std::sin (pi * s));
    }
    if (bootImage.isValid() && roomPlate.isValid())
    {
        // Scales the boot picture to the plate's width, so that fitTransform then places it just
        // where the plate lies.
        const float k = (float) roomPlate.getWidth() / (float) bootImage.getWidth();
        g.setOpacity (1.0f - fadeIn);
        g.drawImageTransformed (bootImage, juce::AffineTransform::scale (k).followedBy (fitTransform));
        g.setOpacity (1.0f);
    }
    else
    {
        // Without a boot picture the scene comes up from black: at fadeIn 0.5 the black has alpha
        // 128.
        g.fillAll (juce::Colours::black.withAlpha ((juce::uint8) std::lround (255.0f * (1.0f - fadeIn))));
    }
}

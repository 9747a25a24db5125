/*
 * Paints the pedals, board, amplifier, cabinet and meter with JUCE drawing calls, each in its own
 * units from its own origin, so a caller sets position and scale through the transform. Every
 * painter works from back to front: shadow, casing, texture, controls, then lettering or light.
 * Where a Look is passed, it supplies knob values and decides whether pointers and lamp light
 * appear; `dark` overrules `lit`. The board draws its pedals through nested transforms, and
 * pedals, amplifier and meter share the same knob painters.
 */
#include "Gear.h"

#include <cmath>

namespace artgen
{
namespace
{
// Pointer colour for every knob style except the meter's, which sets its own.
const juce::Colour cream (0xfff2e8d6);
} // namespace

// Turns a 0 to 1 value into radians clockwise from straight up, over a 280 degree sweep: 0 gives
// -140 degrees, 0.5 gives 0 and 1 gives +140. Nothing is clamped, so a value outside the range
// turns past the end stops.
float knobAngle (float value)
{
    return value * 4.886922f - 2.443461f;
}

// Blur and offset grow with the radius, so the light looks the same at every knob size: radius 10
// gives a blur of 3.5, moved 1.2 right and 2.2 down. drawKnob does not call this; the painters
// below call it first so that the shadow lies under the knob.
void drawKnobShadow (juce::Graphics& g, P c, float r)
{
    juce::Path p;
    p.addEllipse (c.x - r, c.y - r, 2 * r, 2 * r);
    dropShadow (g, p, r * 0.35f, juce::Colours::black.withAlpha (0.6f), { r * 0.12f, r * 0.22f });
}

// Draws skirt, cap and then pointer, all sized from `r`. A null `value` leaves the pointer out,
// which gives a bare knob for pictures where the pointer is added separately.
void drawKnob (juce::Graphics& g, P c, float r, KnobStyle style, const float* value)
{
    // A default juce::Colour is transparent, so a new KnobStyle without a case below would have no
    // cap or skirt colour of its own.
    juce::Colour skirt, capTop, capBottom, pointer = cream;
    switch (style)
    {
        case KnobStyle::pedal:  skirt = juce::Colour (0xff141414); capTop = juce::Colour (0xff4a4a4c); capBottom = juce::Colour (0xff161618); break;
        case KnobStyle::amp:    skirt = juce::Colour (0xff0e0e0e); capTop = juce::Colour (0xff3a3836); capBottom = juce::Colour (0xff121212); break;
        case KnobStyle::meter:  skirt = juce::Colour (0xff2a2b2e); capTop = juce::Colour (0xff5b5e63); capBottom = juce::Colour (0xff25272a); pointer = juce::Colour (0xffffb347); break;
        case KnobStyle::cream:  skirt = juce::Colour (0xff1c1a18); capTop = juce::Colour (0xff4e4a44); capBottom = juce::Colour (0xff1a1816); break;
    }

    // Skirt with knurled edge.
    g.setGradientFill (juce::ColourGradient (skirt.brighter (0.35f), c.x, c.y - r, skirt.darker (0.4f), c.x, c.y + r, false));
    g.fillEllipse (c.x - r, c.y - r, 2 * r, 2 * r);
    g.setColour (juce::Colours::white.withAlpha (0.09f));
    // Ridges every 10 degrees, measured clockwise from the top like the pointer. They run from
    // 0.86 to 0.99 of the radius, outside the cap at 0.76, so the cap does not cover them.
    for (int i = 0; i < 36; ++i)
    {
        const float a = (float) i * juce::MathConstants<float>::twoPi / 36.0f;
        g.drawLine (c.x + std::sin (a) * r * 0.86f, c.y - std::cos (a) * r * 0.86f,
                    c.x + std::sin (a) * r * 0.99f, c.y - std::cos (a) * r * 0.99f, juce::jmax (0.3f, r * 0.05f));
    }

    // Cap with a soft top-left highlight.
    const float cr = r * 0.76f;
    // The gradient is radial and centred up and to the left of the knob, which makes the flat disc
    // look domed.
    juce::ColourGradient cap (capTop, c.x - cr * 0.5f, c.y - cr * 0.7f, capBottom, c.x + cr * 0.4f, c.y + cr, true);
    g.setGradientFill (cap);
    g.fillEllipse (c.x - cr, c.y - cr, 2 * cr, 2 * cr);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.drawEllipse (c.x - cr, c.y - cr, 2 * cr, 2 * cr, juce::jmax (0.3f, r * 0.04f));
    glow (g, { c.x - cr * 0.35f, c.y - cr * 0.45f }, cr * 0.55f, juce::Colours::white.withAlpha (0.13f));

    if (value != nullptr)
    {
        const float a = knobAngle (*value);
        // Unit vector for an angle taken from the top, with y growing downwards: value 0.5 gives
        // (0, -1), straight up, and value 1 gives about (0.64, 0.77), down to the right.
        const P d { std::sin (a), -std::cos (a) };
        // The minimum of 0.8 takes over below a radius of about 5.3 and keeps small pointers
        // visible.
        const float w = juce::jmax (0.8f, r * 0.15f);
        g.setColour (juce::Colours::black.withAlpha (0.45f));
        // A slightly wider dark line, moved down and right, goes first and shows as the pointer's
        // shadow. Both lines end at 0.94 of the radius, past the cap's edge and onto the skirt.
        g.drawLine (juce::Line<float> (c + d * (r * 0.22f) + P { w * 0.3f, w * 0.4f }, c + d * (r * 0.94f) + P { w * 0.3f, w * 0.4f }), w * 1.2f);
        g.setColour (pointer);
        g.drawLine (juce::Line<float> (c + d * (r * 0.22f), c + d * (r * 0.94f)), w);
    }
}

// `r` is the lens alone: the dark seat reaches 1.5 radii and the glow of a lit lamp 5 radii, so a
// lit LED changes pixels well outside its own outline.
void drawLed (juce::Graphics& g, P c, float r, juce::Colour colour, bool lit)
{
    g.setColour (juce::Colour (0xff1a1a1a));
    g.fillEllipse (c.x - r * 1.5f, c.y - r * 1.5f, r * 3, r * 3);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffb8b8b8), c.x, c.y - r * 1.4f, juce::Colour (0xff3c3c3c), c.x, c.y + r * 1.4f, false));
    g.drawEllipse (c.x - r * 1.3f, c.y - r * 1.3f, r * 2.6f, r * 2.6f, r * 0.3f);
    // Unlit, the colour drops to roughly a third of its brightness but keeps its hue, so the lamp
    // still reads as red or green when off.
    const auto body = lit ? colour : colour.darker (2.2f).withSaturation (0.6f);
    g.setGradientFill (juce::ColourGradient (lit ? juce::Colours::white : body.brighter (0.4f), c.x - r * 0.3f, c.y - r * 0.3f, body, c.x + r, c.y + r, true));
    g.fillEllipse (c.x - r, c.y - r, 2 * r, 2 * r);
    // The glow goes on last so that it spills over the seat and the surface around it. An unlit
    // lens gets a small reflection instead.
    if (lit)
        glow (g, c, r * 5.0f, colour.withAlpha (0.55f));
    else
    {
        g.setColour (juce::Colours::white.withAlpha (0.35f));
        g.fillEllipse (c.x - r * 0.45f, c.y - r * 0.55f, r * 0.45f, r * 0.35f);
    }
}

// Works in pedal units with the origin at the top left corner; drawBoard supplies the transform
// that puts it in place.
void drawPedal (juce::Graphics& g, const PedalDef& p, const Look& look)
{
    const juce::Colour base (p.colour);
    // The 3 unit margin keeps the casing off the pedal's nominal edge, so neighbours do not touch
    // even when placed side by side.
    const R body { 3, 3, pedalW - 6, pedalH - 6 };
    juce::Path outline;
    outline.addRoundedRectangle (body, 9.0f);
    dropShadow (g, outline, 6.0f, juce::Colours::black.withAlpha (0.75f), { 2.0f, 4.0f });

    fillRounded (g, body, 9.0f, base.brighter (0.25f), base.darker (0.45f));
    // Powder-coat speckle and a soft sheen.
    fillTolex (g, outline, body, base, 11);
    // A half-transparent coat over the texture tones the grain down to a fine speckle. Painted
    // before the texture, it would have no such effect.
    g.setColour (base.withAlpha (0.55f));
    g.fillRoundedRectangle (body, 9.0f);
    glow (g, { 28, 22 }, 70, juce::Colours::white.withAlpha (0.10f));
    bevel (g, body, 9.0f, 2.0f, 0.35f);

    // Lettering turns dark on a bright casing and light on a dark one, so a new pedal colour needs
    // no ink colour of its own.
    const bool lightFace = base.getPerceivedBrightness() > 0.6f;
    const auto ink = lightFace ? juce::Colour (0xff242424) : juce::Colour (0xfff1ebdf);

    // Top jack block and screws.
    g.setColour (juce::Colour (0xff202020).withAlpha (0.6f));
    g.fillRoundedRectangle ({ 30, 3, 40, 5 }, 1.5f);
    // Literal positions, mirrored about the middle of a 100 by 150 pedal. Unlike the casing, they
    // do not follow `pedalW` and `pedalH`.
    for (auto s : { P { 11, 11 }, P { 89, 11 }, P { 11, 139 }, P { 89, 139 } })
        screw (g, s, 2.2f);

    // Controls.
    for (const auto& k : p.knobs)
    {
        drawKnobShadow (g, { k.x, k.y }, k.r);
        // Held in a local because drawKnob takes a pointer, which has to stay valid during the
        // call. A null pointer hides the knob's pointer but not the knob.
        const float v = look.value (k.param);
        drawKnob (g, { k.x, k.y }, k.r, KnobStyle::pedal, look.pointers ? &v : nullptr);
        smallText (g, k.caption, { k.x - 16, k.y + k.r + 0.5f, 32, 5.5f }, textFont (5.2f), ink.withAlpha (0.9f));
    }
    for (const auto& f : p.faders)
    {
        // `yHi` is the upper end of the travel and so the smaller y. With `yHi` 30 and `yLo` 70
        // the slot runs from 28 to 72, and the five ticks fall at 30, 40, 50, 60 and 70. No handle
        // is painted here.
        const R slot { f.x - 1.3f, f.yHi - 2, 2.6f, f.yLo - f.yHi + 4 };
        g.setColour (juce::Colour (0xff111111));
        g.fillRoundedRectangle (slot, 1.2f);
        g.setColour (ink.withAlpha (0.45f));
        for (int t = 0; t <= 4; ++t)
        {
            const float y = f.yHi + (f.yLo - f.yHi) * (float) t / 4.0f;
            g.drawLine (f.x - 4.2f, y, f.x - 2.4f, y, 0.4f);
        }
        smallText (g, f.caption, { f.x - 6, f.yLo + 3, 12, 4.5f }, textFont (4.2f), ink.withAlpha (0.9f));
    }
    // The middle line is taken from the first fader alone, so it suits the others only if they
    // share its travel. The check also protects the `faders[0]` lookups on pedals without any.
    if (! p.faders.empty())
    {
        g.setColour (ink.withAlpha (0.5f));
        g.drawLine (12, (p.faders[0].yLo + p.faders[0].yHi) * 0.5f, 90, (p.faders[0].yLo + p.faders[0].yHi) * 0.5f, 0.3f);
    }

    for (const auto& l : p.leds)
        drawLed (g, { l.x, l.y }, l.r, juce::Colour (0xffff2a10), look.lit && ! look.dark);

    // Label plate.
    smallText (g, p.label, { 8, 99, 84, 10 }, labelFont (10.5f), ink);

    // Footswitch: nut, then a domed cap.
    const auto sc = p.switchCentre;
    const float sr = p.switchRadius;
    juce::Path nut;
    // A hexagon's flats lie at 0.87 of its corner radius, here about 0.91 of `sr`. The cap at 0.72
    // therefore fits inside and leaves the nut showing all round.
    nut.addPolygon (sc, 6, sr * 1.05f, 0.0f);
    dropShadow (g, nut, 2.5f, juce::Colours::black.withAlpha (0.6f), { 0.8f, 1.6f });
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffcfcfcf), sc.x - sr, sc.y - sr, juce::Colour (0xff555555), sc.x + sr, sc.y + sr, false));
    g.fillPath (nut);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xfff4f4f2), sc.x - sr * 0.4f, sc.y - sr * 0.5f, juce::Colour (0xff6d6d6d), sc.x + sr * 0.6f, sc.y + sr * 0.8f, true));
    g.fillEllipse (sc.x - sr * 0.72f, sc.y - sr * 0.72f, sr * 1.44f, sr * 1.44f);
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    g.drawEllipse (sc.x - sr * 0.72f, sc.y - sr * 0.72f, sr * 1.44f, sr * 1.44f, 0.4f);
}

// Paints frame, carpet and rail, then the cables, then the pedals, so that each layer covers the
// ends of the one before.
void drawBoard (juce::Graphics& g, const Look& look)
{
    const R frame { 0, 0, boardW, boardH };
    juce::Path outline;
    outline.addRoundedRectangle (frame, 10.0f);
    dropShadow (g, outline, 12.0f, juce::Colours::black.withAlpha (0.7f), { 4.0f, 10.0f });
    fillBrushedMetal (g, outline, frame, juce::Colour (0xff3a3b3e), 41);
    // Loop carpet top.
    juce::Path carpet;
    // Leaves 10 units at the sides, 8 at the top and 26 at the bottom; the extra 18 make room for
    // the rail line and badge.
    carpet.addRoundedRectangle (frame.reduced (10, 8).withTrimmedBottom (18), 6.0f);
    fillTolex (g, carpet, frame, juce::Colour (0xff1b1c1e), 43);
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    g.strokePath (carpet, juce::PathStrokeType (1.5f));
    // Front rail with a badge.
    g.setColour (juce::Colours::white.withAlpha (0.12f));
    g.drawLine (12, boardH - 14, boardW - 12, boardH - 14, 1.0f);
    smallText (g, "VANTORO  PEDALBOARD", { boardW * 0.5f - 80, boardH - 12, 160, 9 }, labelFont (8.0f), juce::Colour (0xffb9b2a6).withAlpha (0.7f));

    // Short patch cables between neighbours, behind the pedals' top edges.
    for (int i = 0; i + 1 < (int) pedals().size(); ++i)
    {
        // The ends lie one unit inside each casing, so the pedals painted next hide them. The two
        // middle points at y 2 lift the cable above the pedals' top edges. With fewer than two
        // pedals the loop does nothing.
        const auto a = boardPedal (i).map (pedalW - 4, 10), b = boardPedal (i + 1).map (4, 10);
        drawCable (g, { a, { a.x + 6, 2 }, { b.x - 6, 2 }, b }, 3.0f);
    }
    for (int i = 0; i < (int) pedals().size(); ++i)
    {
        g.saveState();
        // Added to whatever transform the caller has set, so the pedals move and scale with the
        // board. Without the restore, each pedal would be placed relative to the one before.
        g.addTransform (boardPedal (i).transform());
        drawPedal (g, pedals()[(size_t) i], look);
        g.restoreState();
    }
}

// The handle reaches 9 units above the origin, so a caller must leave space over the nominal box.
void drawAmpHead (juce::Graphics& g, const Look& look)
{
    const R box { 0, 0, ampW, ampH };
    // Handle on top.
    g.setColour (juce::Colour (0xff151515));
    // Painted before the casing, which covers its lowest 3 units and makes it look fixed behind
    // the top edge.
    g.fillRoundedRectangle ({ ampW * 0.5f - 50, -9, 100, 12 }, 5.0f);
    g.setColour (juce::Colours::white.withAlpha (0.08f));
    g.drawRoundedRectangle ({ ampW * 0.5f - 50, -9, 100, 12 }, 5.0f, 1.0f);

    juce::Path outline;
    outline.addRoundedRectangle (box, 8.0f);
    dropShadow (g, outline, 10.0f, juce::Colours::black.withAlpha (0.7f), { 3.0f, 8.0f });
    fillTolex (g, outline, box, juce::Colour (0xff222120), 51);
    bevel (g, box, 8.0f, 3.0f, 0.25f);

    // Grille cloth band with the logo.
    const R cloth { 16, 12, ampW - 32, 54 };
    juce::Path clothPath;
    clothPath.addRoundedRectangle (cloth, 3.0f);
    fillGrilleCloth (g, clothPath, cloth, juce::Colour (0xff6f5a3c), 53);
    g.setColour (juce::Colour (0xffd8c9a8).withAlpha (0.7f));
    g.drawRoundedRectangle (cloth, 3.0f, 1.5f);
    const R logo { cloth.getCentreX() - 70, cloth.getY() + 8, 140, 38 };
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    g.setFont (labelFont (32.0f));
    // The same word is drawn twice, first as a dark copy moved down and right, then in gold. The
    // font set above serves both.
    locked (g)->drawText ("VANTORO", logo.translated (1.5f, 2.0f), juce::Justification::centred);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xfff6e3b0), 0, logo.getY(), juce::Colour (0xffb8924a), 0, logo.getBottom(), false));
    locked (g)->drawText ("VANTORO", logo, juce::Justification::centred);

    // Gold control panel.
    const R panel = ampPanel();
    juce::Path panelPath;
    panelPath.addRoundedRectangle (panel, 3.0f);
    fillBrushedMetal (g, panelPath, panel, juce::Colour (0xffb89a5e), 57);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.drawRoundedRectangle (panel, 3.0f, 1.0f);
    const auto ink = juce::Colour (0xff2a2118);
    for (const auto& k : ampKnobs())
    {
        drawKnobShadow (g, { k.x, k.y }, k.r);
        const float v = look.value (k.param);
        drawKnob (g, { k.x, k.y }, k.r, KnobStyle::amp, look.pointers ? &v : nullptr);
        // Placed from the panel's top edge, not from the knob, so all captions share one row with
        // INPUT and POWER whatever the knobs' heights.
        smallText (g, k.caption, { k.x - 20, panel.getY() + 2, 40, 8 }, textFont (6.5f), ink);
    }
    // Input jack and power toggle.
    g.setColour (juce::Colour (0xff101010));
    g.fillEllipse (30, 94, 12, 12);
    g.setColour (juce::Colour (0xffc8c8c8));
    g.drawEllipse (30, 94, 12, 12, 1.6f);
    smallText (g, "INPUT", { 16, panel.getY() + 2, 40, 8 }, textFont (6.5f), ink);
    const auto power = ampPowerSwitch();
    g.setColour (juce::Colour (0xff1c1c1c));
    g.fillRoundedRectangle (power, 2.0f);
    g.setColour (juce::Colour (0xffdedede));
    // The lever follows `dark` alone and drops from 1 to 9 units below the switch's top. `lit`
    // does not move it, so an unlit and a lit pass show the same switch position.
    g.fillRoundedRectangle ({ power.getX() + 2, power.getY() + (look.dark ? 9.0f : 1.0f), 6, 6 }, 1.5f);
    smallText (g, "POWER", { 47, panel.getY() + 2, 40, 8 }, textFont (6.5f), ink);

    // Jewel lamp.
    const auto j = ampJewel();
    // Needs both flags: `lit` asks for lamp light and `dark` cuts the power, as for the pedal LEDs
    // and the meter.
    const bool on = look.lit && ! look.dark;
    g.setColour (juce::Colour (0xffc9c9c9));
    g.fillEllipse (j.x - 10, j.y - 10, 20, 20); // chrome ring: jewelLens
    juce::ColourGradient jewel (on ? juce::Colour (0xffffd0a0) : juce::Colour (0xff8a2a14), j.x - 2, j.y - 3,
                                on ? juce::Colour (0xffff5a1c) : juce::Colour (0xff3a0c06), j.x + 7, j.y + 7, true);
    g.setGradientFill (jewel);
    g.fillEllipse (j.x - 7.5f, j.y - 7.5f, 15, 15);
    g.setColour (juce::Colours::black.withAlpha (0.25f));
    // Six facet lines, 60 degrees apart and 7 units long, stay within the 7.5 unit jewel.
    for (int i = 0; i < 6; ++i)
    {
        const float a = (float) i * juce::MathConstants<float>::pi / 3.0f;
        g.drawLine (j.x, j.y, j.x + std::cos (a) * 7.0f, j.y + std::sin (a) * 7.0f, 0.6f);
    }
    if (on)
        glow (g, j, 34, juce::Colour (0xffff7a2c).withAlpha (0.6f));
}

// Takes no Look, because nothing on the cabinet lights up or turns: a lit and an unlit pass paint
// it alike.
void drawCab (juce::Graphics& g)
{
    const R box { 0, 0, cabW, cabH };
    juce::Path outline;
    outline.addRoundedRectangle (box, 8.0f);
    dropShadow (g, outline, 14.0f, juce::Colours::black.withAlpha (0.75f), { 4.0f, 10.0f });
    fillTolex (g, outline, box, juce::Colour (0xff222120), 61);
    bevel (g, box, 8.0f, 3.0f, 0.22f);
    const R grille = cabGrille();
    juce::Path cloth;
    cloth.addRoundedRectangle (grille, 4.0f);
    fillGrilleCloth (g, cloth, grille, juce::Colour (0xff5d4b33), 63);
    // The speaker behind the cloth shows as a faint ring.
    const auto c = grille.getCentre();
    // Darkness rises slowly to 5% at 91 units from the centre and then quickly to 28% at 130, so
    // only the rim stands out. The circle is not clipped, so the grille must have room for a
    // radius of 130.
    juce::ColourGradient cone (juce::Colours::black.withAlpha (0.0f), c.x, c.y, juce::Colours::black.withAlpha (0.28f), c.x + 130, c.y, true);
    cone.addColour (0.7, juce::Colours::black.withAlpha (0.05f));
    g.setGradientFill (cone);
    g.fillEllipse (c.x - 130, c.y - 130, 260, 260);
    glow (g, { grille.getX() + 70, grille.getY() + 50 }, 180, juce::Colours::white.withAlpha (0.06f));
    g.setColour (juce::Colour (0xffd8c9a8).withAlpha (0.65f));
    g.drawRoundedRectangle (grille, 4.0f, 2.0f);
    // Corners.
    for (auto p : { P { 0, 0 }, P { cabW - 22, 0 }, P { 0, cabH - 22 }, P { cabW - 22, cabH - 22 } })
    {
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xffd0d0cc), p.x, p.y, juce::Colour (0xff505050), p.x + 22, p.y + 22, false));
        g.fillRoundedRectangle ({ p.x, p.y, 22, 22 }, 6.0f);
    }
    // Logo plate.
    g.setColour (juce::Colour (0xffb89a5e));
    g.fillRoundedRectangle ({ cabW - 96, cabH - 50, 64, 14 }, 2.0f);
    smallText (g, "VANTORO", { cabW - 96, cabH - 50, 64, 14 }, labelFont (11.0f), juce::Colour (0xff2a2118));
}

// A pressed button sits lower: its shadow shrinks and moves closer, the face darkens, and an amber
// glow and warmer lettering appear. The glow is painted before the label, which stays readable on
// top.
void drawMeterButton (juce::Graphics& g, R b, const char* label, bool pressed)
{
    dropShadow (g, [&] { juce::Path p; p.addRoundedRectangle (b, 3.0f); return p; }(), pressed ? 0.8f : 2.0f,
                juce::Colours::black.withAlpha (0.7f), { 0.0f, pressed ? 0.4f : 1.4f });
    fillRounded (g, b, 3.0f, pressed ? juce::Colour (0xff3a3d42) : juce::Colour (0xff5a5e66),
                 pressed ? juce::Colour (0xff202226) : juce::Colour (0xff2a2c30));
    if (pressed)
        glow (g, b.getCentre(), b.getWidth() * 0.7f, juce::Colour (0xffffb347).withAlpha (0.35f));
    smallText (g, label, b.reduced (2), textFont (7.0f), pressed ? juce::Colour (0xffffd49a) : juce::Colour (0xffe0dccf));
}

// With the lamps on, all steps of both ladders light at once, whatever the level. Single steps can
// then be cut from that picture as separate patches, as the view from above does.
void drawMeter (juce::Graphics& g, const Look& look)
{
    const R box { 0, 0, meterW, meterH };
    juce::Path outline;
    outline.addRoundedRectangle (box, 7.0f);
    dropShadow (g, outline, 8.0f, juce::Colours::black.withAlpha (0.7f), { 2.0f, 6.0f });
    fillBrushedMetal (g, outline, box, juce::Colour (0xff2c2e33), 71);
    bevel (g, box, 7.0f, 2.0f, 0.3f);
    const auto ink = juce::Colour (0xffd9d3c4);
    smallText (g, "AUDIO STATION", { 18, 6, 120, 12 }, labelFont (11.0f), ink, juce::Justification::centredLeft);
    // LED window.
    g.setColour (juce::Colour (0xff0b0b0c));
    g.fillRoundedRectangle ({ 14, 26, 148, 48 }, 3.0f);
    for (int ladder = 0; ladder < 2; ++ladder)
    {
        // The height comes from the row's first LED, so the label follows if the ladder is moved.
        smallText (g, ladder == 0 ? "IN" : "OUT", { 162.5f, meterLed (ladder == 1, 0).y - 4, 12, 8 }, textFont (4.6f), ink.withAlpha (0.7f));
        for (int s = 0; s < meterSteps; ++s)
        {
            const auto c = meterLed (ladder == 1, s);
            // The highest limit is tested first: steps 0 to 7 are green, 8 and 9 amber, 10 and
            // above red. Testing for 8 first would turn the red steps amber.
            const auto colour = s >= 10 ? juce::Colour (0xffff2f10) : s >= 8 ? juce::Colour (0xffff9e1a) : juce::Colour (0xff29d94d);
            const bool on = look.lit && ! look.dark;
            const float r = meterLedRadius();
            g.setColour (on ? colour : mix (colour, juce::Colour (0xff0c0c0c), 0.82f));
            // Each segment is taller than wide: with `r` 3 it measures 6 by 8.4, centred on the
            // LED.
            g.fillRoundedRectangle ({ c.x - r, c.y - r * 1.4f, 2 * r, 2.8f * r }, 1.0f);
            if (on)
                glow (g, c, r * 3.2f, colour.withAlpha (0.5f));
        }
    }
    for (const auto& k : meterKnobs())
    {
        drawKnobShadow (g, { k.x, k.y }, k.r);
        const float v = look.value (k.param);
        drawKnob (g, { k.x, k.y }, k.r, KnobStyle::meter, look.pointers ? &v : nullptr);
        smallText (g, k.caption, { k.x - 18, k.y + k.r + 2, 36, 7 }, textFont (6.0f), ink);
    }
    // The meter is painted with both buttons released.
    drawMeterButton (g, meterButton (false), "AUDIO", false);
    drawMeterButton (g, meterButton (true), "RESET", false);
    for (auto s : { P { 8, 8 }, P { meterW - 8, 8 }, P { 8, meterH - 8 }, P { meterW - 8, meterH - 8 } })
        screw (g, s, 2.6f);
}

} // namespace artgen

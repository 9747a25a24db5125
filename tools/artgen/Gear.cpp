#include "Gear.h"

#include <cmath>

namespace artgen
{
namespace
{
const juce::Colour cream (0xfff2e8d6);

void fillRounded (juce::Graphics& g, R r, float corner, juce::Colour top, juce::Colour bottom)
{
    g.setGradientFill (juce::ColourGradient (top, r.getX(), r.getY(), bottom, r.getX(), r.getBottom(), false));
    g.fillRoundedRectangle (r, corner);
}

void bevel (juce::Graphics& g, R r, float corner, float width, float amount)
{
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (amount), r.getX(), r.getY(),
                                             juce::Colours::black.withAlpha (amount * 1.4f), r.getX(), r.getBottom(), false));
    g.drawRoundedRectangle (r.reduced (width * 0.5f), corner, width);
}

void screw (juce::Graphics& g, P c, float r)
{
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffd8d8d4), c.x - r, c.y - r, juce::Colour (0xff606060), c.x + r, c.y + r, false));
    g.fillEllipse (c.x - r, c.y - r, 2 * r, 2 * r);
    g.setColour (juce::Colour (0xff303030));
    g.drawLine (c.x - r * 0.7f, c.y + r * 0.2f, c.x + r * 0.7f, c.y - r * 0.2f, r * 0.3f);
}

// Text at fractional positions: drawn at 10x through a transform so small local sizes stay crisp.
void smallText (juce::Graphics& g, const juce::String& s, R r, juce::Font f, juce::Colour c,
                juce::Justification j = juce::Justification::centred)
{
    constexpr float k = 10.0f;
    g.saveState();
    g.addTransform (juce::AffineTransform::scale (1.0f / k));
    g.setColour (c);
    g.setFont (f.withHeight (f.getHeight() * k));
    locked (g)->drawFittedText (s, (r * k).toNearestInt(), j, 1, 0.7f);
    g.restoreState();
}
} // namespace

float knobAngle (float value)
{
    return value * 4.886922f - 2.443461f;
}

void drawKnobShadow (juce::Graphics& g, P c, float r)
{
    juce::Path p;
    p.addEllipse (c.x - r, c.y - r, 2 * r, 2 * r);
    dropShadow (g, p, r * 0.35f, juce::Colours::black.withAlpha (0.6f), { r * 0.12f, r * 0.22f });
}

void drawKnob (juce::Graphics& g, P c, float r, KnobStyle style, const float* value)
{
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
    for (int i = 0; i < 36; ++i)
    {
        const float a = (float) i * juce::MathConstants<float>::twoPi / 36.0f;
        g.drawLine (c.x + std::sin (a) * r * 0.86f, c.y - std::cos (a) * r * 0.86f,
                    c.x + std::sin (a) * r * 0.99f, c.y - std::cos (a) * r * 0.99f, juce::jmax (0.3f, r * 0.05f));
    }

    // Cap with a soft top-left highlight.
    const float cr = r * 0.76f;
    juce::ColourGradient cap (capTop, c.x - cr * 0.5f, c.y - cr * 0.7f, capBottom, c.x + cr * 0.4f, c.y + cr, true);
    g.setGradientFill (cap);
    g.fillEllipse (c.x - cr, c.y - cr, 2 * cr, 2 * cr);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.drawEllipse (c.x - cr, c.y - cr, 2 * cr, 2 * cr, juce::jmax (0.3f, r * 0.04f));
    glow (g, { c.x - cr * 0.35f, c.y - cr * 0.45f }, cr * 0.55f, juce::Colours::white.withAlpha (0.13f));

    if (value != nullptr)
    {
        const float a = knobAngle (*value);
        const P d { std::sin (a), -std::cos (a) };
        const float w = juce::jmax (0.8f, r * 0.15f);
        g.setColour (juce::Colours::black.withAlpha (0.45f));
        g.drawLine (juce::Line<float> (c + d * (r * 0.22f) + P { w * 0.3f, w * 0.4f }, c + d * (r * 0.94f) + P { w * 0.3f, w * 0.4f }), w * 1.2f);
        g.setColour (pointer);
        g.drawLine (juce::Line<float> (c + d * (r * 0.22f), c + d * (r * 0.94f)), w);
    }
}

void drawLed (juce::Graphics& g, P c, float r, juce::Colour colour, bool lit)
{
    g.setColour (juce::Colour (0xff1a1a1a));
    g.fillEllipse (c.x - r * 1.5f, c.y - r * 1.5f, r * 3, r * 3);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffb8b8b8), c.x, c.y - r * 1.4f, juce::Colour (0xff3c3c3c), c.x, c.y + r * 1.4f, false));
    g.drawEllipse (c.x - r * 1.3f, c.y - r * 1.3f, r * 2.6f, r * 2.6f, r * 0.3f);
    const auto body = lit ? colour : colour.darker (2.2f).withSaturation (0.6f);
    g.setGradientFill (juce::ColourGradient (lit ? juce::Colours::white : body.brighter (0.4f), c.x - r * 0.3f, c.y - r * 0.3f, body, c.x + r, c.y + r, true));
    g.fillEllipse (c.x - r, c.y - r, 2 * r, 2 * r);
    if (lit)
        glow (g, c, r * 5.0f, colour.withAlpha (0.55f));
    else
    {
        g.setColour (juce::Colours::white.withAlpha (0.35f));
        g.fillEllipse (c.x - r * 0.45f, c.y - r * 0.55f, r * 0.45f, r * 0.35f);
    }
}

void drawPedal (juce::Graphics& g, const PedalDef& p, const Look& look)
{
    const juce::Colour base (p.colour);
    const R body { 3, 3, pedalW - 6, pedalH - 6 };
    juce::Path outline;
    outline.addRoundedRectangle (body, 9.0f);
    dropShadow (g, outline, 6.0f, juce::Colours::black.withAlpha (0.75f), { 2.0f, 4.0f });

    fillRounded (g, body, 9.0f, base.brighter (0.25f), base.darker (0.45f));
    // Powder-coat speckle and a soft sheen.
    fillTolex (g, outline, body, base, 11);
    g.setColour (base.withAlpha (0.55f));
    g.fillRoundedRectangle (body, 9.0f);
    glow (g, { 28, 22 }, 70, juce::Colours::white.withAlpha (0.10f));
    bevel (g, body, 9.0f, 2.0f, 0.35f);

    const bool lightFace = base.getPerceivedBrightness() > 0.6f;
    const auto ink = lightFace ? juce::Colour (0xff242424) : juce::Colour (0xfff1ebdf);

    // Top jack block and screws.
    g.setColour (juce::Colour (0xff202020).withAlpha (0.6f));
    g.fillRoundedRectangle ({ 30, 3, 40, 5 }, 1.5f);
    for (auto s : { P { 11, 11 }, P { 89, 11 }, P { 11, 139 }, P { 89, 139 } })
        screw (g, s, 2.2f);

    // Controls.
    for (const auto& k : p.knobs)
    {
        drawKnobShadow (g, { k.x, k.y }, k.r);
        const float v = look.value (k.param);
        drawKnob (g, { k.x, k.y }, k.r, KnobStyle::pedal, look.pointers ? &v : nullptr);
        smallText (g, k.caption, { k.x - 16, k.y + k.r + 0.5f, 32, 5.5f }, textFont (5.2f), ink.withAlpha (0.9f));
    }
    for (const auto& f : p.faders)
    {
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
    nut.addPolygon (sc, 6, sr * 1.05f, 0.0f);
    dropShadow (g, nut, 2.5f, juce::Colours::black.withAlpha (0.6f), { 0.8f, 1.6f });
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffcfcfcf), sc.x - sr, sc.y - sr, juce::Colour (0xff555555), sc.x + sr, sc.y + sr, false));
    g.fillPath (nut);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xfff4f4f2), sc.x - sr * 0.4f, sc.y - sr * 0.5f, juce::Colour (0xff6d6d6d), sc.x + sr * 0.6f, sc.y + sr * 0.8f, true));
    g.fillEllipse (sc.x - sr * 0.72f, sc.y - sr * 0.72f, sr * 1.44f, sr * 1.44f);
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    g.drawEllipse (sc.x - sr * 0.72f, sc.y - sr * 0.72f, sr * 1.44f, sr * 1.44f, 0.4f);
}

void drawBoard (juce::Graphics& g, const Look& look)
{
    const R frame { 0, 0, boardW, boardH };
    juce::Path outline;
    outline.addRoundedRectangle (frame, 10.0f);
    dropShadow (g, outline, 12.0f, juce::Colours::black.withAlpha (0.7f), { 4.0f, 10.0f });
    fillBrushedMetal (g, outline, frame, juce::Colour (0xff3a3b3e), 41);
    // Loop carpet top.
    juce::Path carpet;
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
        const auto a = boardPedal (i).map (pedalW - 4, 10), b = boardPedal (i + 1).map (4, 10);
        drawCable (g, { a, { a.x + 6, 2 }, { b.x - 6, 2 }, b }, 3.0f);
    }
    for (int i = 0; i < (int) pedals().size(); ++i)
    {
        g.saveState();
        g.addTransform (boardPedal (i).transform());
        drawPedal (g, pedals()[(size_t) i], look);
        g.restoreState();
    }
}

void drawAmpHead (juce::Graphics& g, const Look& look)
{
    const R box { 0, 0, ampW, ampH };
    // Handle on top.
    g.setColour (juce::Colour (0xff151515));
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
        smallText (g, k.caption, { k.x - 20, panel.getY() + 2, 40, 8 }, textFont (6.5f), ink);
    }
    // Input jack and power toggle.
    g.setColour (juce::Colour (0xff101010));
    g.fillEllipse (30, 94, 12, 12);
    g.setColour (juce::Colour (0xffc8c8c8));
    g.drawEllipse (30, 94, 12, 12, 1.6f);
    smallText (g, "INPUT", { 16, panel.getY() + 2, 40, 8 }, textFont (6.5f), ink);
    g.setColour (juce::Colour (0xff1c1c1c));
    g.fillRoundedRectangle ({ 62, 92, 10, 16 }, 2.0f);
    g.setColour (juce::Colour (0xffdedede));
    g.fillRoundedRectangle ({ 64, look.dark ? 101.0f : 93.0f, 6, 6 }, 1.5f);
    smallText (g, "POWER", { 47, panel.getY() + 2, 40, 8 }, textFont (6.5f), ink);

    // Jewel lamp.
    const auto j = ampJewel();
    const bool on = look.lit && ! look.dark;
    g.setColour (juce::Colour (0xffc9c9c9));
    g.fillEllipse (j.x - 10, j.y - 10, 20, 20);
    juce::ColourGradient jewel (on ? juce::Colour (0xffffd0a0) : juce::Colour (0xff8a2a14), j.x - 2, j.y - 3,
                                on ? juce::Colour (0xffff5a1c) : juce::Colour (0xff3a0c06), j.x + 7, j.y + 7, true);
    g.setGradientFill (jewel);
    g.fillEllipse (j.x - 7.5f, j.y - 7.5f, 15, 15);
    g.setColour (juce::Colours::black.withAlpha (0.25f));
    for (int i = 0; i < 6; ++i)
    {
        const float a = (float) i * juce::MathConstants<float>::pi / 3.0f;
        g.drawLine (j.x, j.y, j.x + std::cos (a) * 7.0f, j.y + std::sin (a) * 7.0f, 0.6f);
    }
    if (on)
        glow (g, j, 34, juce::Colour (0xffff7a2c).withAlpha (0.6f));
}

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
        smallText (g, ladder == 0 ? "IN" : "OUT", { 162.5f, meterLed (ladder == 1, 0).y - 4, 12, 8 }, textFont (4.6f), ink.withAlpha (0.7f));
        for (int s = 0; s < meterSteps; ++s)
        {
            const auto c = meterLed (ladder == 1, s);
            const auto colour = s >= 10 ? juce::Colour (0xffff2f10) : s >= 8 ? juce::Colour (0xffff9e1a) : juce::Colour (0xff29d94d);
            const bool on = look.lit && ! look.dark;
            const float r = meterLedRadius();
            g.setColour (on ? colour : mix (colour, juce::Colour (0xff0c0c0c), 0.82f));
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
    drawMeterButton (g, meterButton (false), "AUDIO", false);
    drawMeterButton (g, meterButton (true), "RESET", false);
    for (auto s : { P { 8, 8 }, P { meterW - 8, 8 }, P { 8, meterH - 8 }, P { meterW - 8, meterH - 8 } })
        screw (g, s, 2.6f);
}

void drawMetronome (juce::Graphics& g, const Look& look, bool runPressed, bool tapPressed)
{
    juce::Path body;
    body.startNewSubPath (36, 6);
    body.lineTo (84, 6);
    body.lineTo (118, metroH);
    body.lineTo (2, metroH);
    body.closeSubPath();
    dropShadow (g, body, 8.0f, juce::Colours::black.withAlpha (0.7f), { 4.0f, 4.0f });
    fillWood (g, body, { 0, 0, metroW, metroH }, juce::Colour (0xff8a4b24), 81, true);
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.18f), 20, 0, juce::Colours::black.withAlpha (0.3f), 110, 0, false));
    g.fillPath (body);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.strokePath (body, juce::PathStrokeType (1.2f));
    // Face plate.
    juce::Path face;
    face.startNewSubPath (38, 24);
    face.lineTo (82, 24);
    face.lineTo (100, 112);
    face.lineTo (20, 112);
    face.closeSubPath();
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffe9dfc8), 60, 24, juce::Colour (0xffb9ab8c), 60, 112, false));
    g.fillPath (face);
    // Screen bezel and glass.
    const auto q = metronomeScreen();
    juce::Path screen;
    screen.startNewSubPath (q[0]);
    for (int i = 1; i < 4; ++i)
        screen.lineTo (q[(size_t) i]);
    screen.closeSubPath();
    g.setColour (juce::Colour (0xff1a1a18));
    g.strokePath (screen, juce::PathStrokeType (4.0f, juce::PathStrokeType::curved));
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff1e2a22), 60, 54, juce::Colour (0xff0d1410), 60, 84, false));
    g.fillPath (screen);
    smallText (g, "TEMPO", { 40, 100, 40, 8 }, labelFont (7.0f), juce::Colour (0xff3a2a1c));
    drawLed (g, metronomeLed(), 3.2f, juce::Colour (0xffff3a20), look.lit && ! look.dark);
    drawMeterButton (g, metronomeButton (false), "RUN", runPressed);
    drawMeterButton (g, metronomeButton (true), "TAP", tapPressed);
}

void drawTapeDeck (juce::Graphics& g, const Look& look, bool withLevelKnob)
{
    const R box { 0, 0, tapeW, tapeH };
    juce::Path outline;
    outline.addRoundedRectangle (box, 8.0f);
    dropShadow (g, outline, 8.0f, juce::Colours::black.withAlpha (0.7f), { 3.0f, 5.0f });
    fillBrushedMetal (g, outline, box, juce::Colour (0xffa9a59c), 91);
    bevel (g, box, 8.0f, 2.0f, 0.35f);
    // Cassette window with two reels.
    const R window { 12, 12, 54, 44 };
    g.setColour (juce::Colour (0xff17150f));
    g.fillRoundedRectangle (window, 4.0f);
    for (float x : { 26.0f, 52.0f })
    {
        g.setColour (juce::Colour (0xff4a3626));
        g.fillEllipse (x - 10, 24, 20, 20);
        g.setColour (juce::Colour (0xffe8e2d2));
        g.fillEllipse (x - 4, 30, 8, 8);
        g.setColour (juce::Colour (0xff17150f));
        for (int i = 0; i < 6; ++i)
        {
            const float a = (float) i * juce::MathConstants<float>::pi / 3.0f;
            g.fillEllipse (x + std::cos (a) * 2.6f - 0.8f, 34 + std::sin (a) * 2.6f - 0.8f, 1.6f, 1.6f);
        }
    }
    glow (g, { 24, 18 }, 30, juce::Colours::white.withAlpha (0.08f));
    // Display glass.
    const auto q = tapeScreen();
    const R glass { q[0].x, q[0].y, q[2].x - q[0].x, q[2].y - q[0].y };
    g.setColour (juce::Colour (0xff111312));
    g.fillRoundedRectangle (glass.expanded (3), 3.0f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff1b2320), 0, glass.getY(), juce::Colour (0xff0b0f0d), 0, glass.getBottom(), false));
    g.fillRect (glass);
    // Loop lamp.
    drawLed (g, tapeLamp(), 3.0f, juce::Colour (0xff35e060), look.lit && ! look.dark);
    smallText (g, "LOOP", { tapeLamp().x - 12, tapeLamp().y + 6, 24, 7 }, textFont (5.5f), juce::Colour (0xff2a2722));
    // Transport keys.
    const char* keys[] = { "REW", "PLAY", "STOP", "FF", "REC" };
    for (int i = 0; i < 5; ++i)
    {
        const R k { 14.0f + (float) i * 32.0f, 66, 28, 18 };
        fillRounded (g, k, 3.0f, juce::Colour (0xff3a3a3a), juce::Colour (0xff161616));
        smallText (g, keys[i], k.reduced (1), textFont (6.0f), i == 4 ? juce::Colour (0xffff6a50) : juce::Colour (0xffe8e2d2));
    }
    smallText (g, "VANTORO  TAPE", { 14, 92, 120, 12 }, labelFont (10.0f), juce::Colour (0xff2a2722), juce::Justification::centredLeft);
    if (withLevelKnob)
    {
        const auto k = tapeLevelKnob();
        drawKnobShadow (g, { k.x, k.y }, k.r);
        const float v = look.value ("LEVEL");
        drawKnob (g, { k.x, k.y }, k.r, KnobStyle::pedal, look.pointers ? &v : nullptr);
        smallText (g, k.caption, { k.x - 16, k.y + k.r + 1, 32, 7 }, textFont (6.0f), juce::Colour (0xff2a2722));
    }
}

void drawClock (juce::Graphics& g)
{
    const R box { 0, 0, clockW, clockH };
    juce::Path outline;
    outline.addRoundedRectangle (box, 10.0f);
    dropShadow (g, outline, 8.0f, juce::Colours::black.withAlpha (0.6f), { 3.0f, 6.0f });
    fillRounded (g, box, 10.0f, juce::Colour (0xff2e2c2a), juce::Colour (0xff121110));
    bevel (g, box, 10.0f, 2.0f, 0.3f);
    const R screen = clockScreen();
    g.setColour (juce::Colour (0xff060303));
    g.fillRoundedRectangle (screen.expanded (3), 4.0f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff2a0a08), 0, screen.getY(), juce::Colour (0xff120403), 0, screen.getBottom(), false));
    g.fillRect (screen);
    g.setColour (juce::Colours::white.withAlpha (0.07f));
    g.fillRect (screen.withHeight (screen.getHeight() * 0.4f));
    smallText (g, "PRACTICE TIMER", { 14, 92, 182, 12 }, labelFont (9.0f), juce::Colour (0xffb9b2a6));
}

void drawMagazines (juce::Graphics& g)
{
    const juce::uint32 covers[] = { 0xff8c2f2f, 0xff2e5e8c, 0xffe0b84a, 0xff3d7a4a, 0xffe9e3d5 };
    for (int i = 0; i < 5; ++i)
    {
        const float y = magsH - 14.0f - (float) i * 13.0f;
        const float dx = (float) ((i * 37) % 17) - 8.0f;
        const R m { 8 + dx, y, magsW - 24, 12 };
        juce::Path p;
        p.addRoundedRectangle (m, 1.5f);
        dropShadow (g, p, 3.0f, juce::Colours::black.withAlpha (0.55f), { 1.0f, 2.0f });
        fillRounded (g, m, 1.5f, juce::Colour (covers[i]).brighter (0.15f), juce::Colour (covers[i]).darker (0.3f));
        g.setColour (juce::Colour (0xfff3efe6));
        g.fillRect (m.withTrimmedTop (8).withTrimmedLeft (2).withTrimmedRight (2));
        const char* titles[] = { "AMP NOTES", "FRETWORK MONTHLY", "SIX STRINGS", "PLAYING LIVE", "TONE QUARTERLY" };
        smallText (g, titles[i],
                   m.withHeight (8).reduced (4, 0), labelFont (6.5f),
                   juce::Colour (covers[i]).getPerceivedBrightness() > 0.6f ? juce::Colour (0xff2a2420) : juce::Colour (0xfff3efe6),
                   juce::Justification::centredLeft);
    }
}

void drawFrame (juce::Graphics& g, const FrameDef& f)
{
    g.saveState();
    g.addTransform (frameRotation (f));
    juce::Path outer;
    outer.addRectangle (f.outer);
    dropShadow (g, outer, 7.0f, juce::Colours::black.withAlpha (0.55f), { 3.0f, 6.0f });
    const juce::Colour wood (f.wood);
    fillWood (g, outer, f.outer, wood, (int) f.outer.getX());
    const float moulding = f.mat * 0.55f;
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.22f), f.outer.getX(), f.outer.getY(),
                                             juce::Colours::black.withAlpha (0.35f), f.outer.getRight(), f.outer.getBottom(), false));
    g.drawRect (f.outer, 2.0f);
    const R mat = f.outer.reduced (moulding);
    g.setColour (juce::Colour (0xffefe9dc));
    g.fillRect (mat);
    g.setColour (juce::Colours::black.withAlpha (0.3f));
    g.drawRect (mat, 1.0f);
    const R pic = framePicture (f);
    g.setColour (juce::Colour (0xff2d2b29));
    g.fillRect (pic);
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    g.drawRect (pic, 1.0f);
    g.restoreState();
}

void drawNotePaper (juce::Graphics& g, R box, float degrees, juce::Colour paper, int seed)
{
    const auto c = box.getCentre();
    const R sheet = box.reduced (box.getWidth() * 0.06f);
    g.saveState();
    g.addTransform (juce::AffineTransform::rotation (degrees * juce::MathConstants<float>::pi / 180.0f, c.x, c.y));
    juce::Path p;
    p.startNewSubPath (sheet.getTopLeft());
    p.lineTo (sheet.getTopRight());
    p.lineTo (sheet.getRight(), sheet.getBottom() - sheet.getHeight() * 0.08f);
    p.quadraticTo (sheet.getRight() - sheet.getWidth() * 0.04f, sheet.getBottom(), sheet.getRight() - sheet.getWidth() * 0.12f, sheet.getBottom());
    p.lineTo (sheet.getBottomLeft());
    p.closeSubPath();
    dropShadow (g, p, sheet.getWidth() * 0.05f, juce::Colours::black.withAlpha (0.45f), { sheet.getWidth() * 0.02f, sheet.getWidth() * 0.04f });
    g.setGradientFill (juce::ColourGradient (paper.brighter (0.08f), sheet.getX(), sheet.getY(), paper.darker (0.12f), sheet.getRight(), sheet.getBottom(), false));
    g.fillPath (p);
    // The adhesive strip is a touch darker.
    g.setColour (paper.darker (0.08f).withAlpha (0.6f));
    g.fillRect (sheet.withHeight (sheet.getHeight() * 0.16f));
    g.setColour (juce::Colours::black.withAlpha (0.04f + 0.02f * hash2 (seed, 1, 3)));
    g.fillRect (sheet.withTrimmedTop (sheet.getHeight() * 0.5f));
    g.restoreState();
}

void drawSign (juce::Graphics& g, R box, bool lit)
{
    juce::Path board;
    board.addRoundedRectangle (box, 8.0f);
    dropShadow (g, board, 8.0f, juce::Colours::black.withAlpha (0.6f), { 3.0f, 6.0f });
    fillWood (g, board, box, juce::Colour (0xff3a2417), 101);
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    g.fillRoundedRectangle (box, 8.0f);
    g.setColour (juce::Colour (0xffb89a5e));
    g.drawRoundedRectangle (box.reduced (5), 6.0f, 1.5f);
    // Marquee bulbs along the edge.
    const int n = 14;
    for (int i = 0; i < n; ++i)
    {
        const float t = (float) i / (float) (n - 1);
        for (float y : { box.getY() + 11.0f, box.getBottom() - 11.0f })
        {
            const P c { box.getX() + 16 + t * (box.getWidth() - 32), y };
            g.setColour (lit ? juce::Colour (0xfffff0c8) : juce::Colour (0xff8d7a5a));
            g.fillEllipse (c.x - 2.6f, c.y - 2.6f, 5.2f, 5.2f);
            if (lit)
                glow (g, c, 10, juce::Colour (0xffffc870).withAlpha (0.5f));
        }
    }
    const R words = box.reduced (16, 18);
    g.setFont (labelFont (words.getHeight() * 0.95f));
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    locked (g)->drawText ("THE RIG", words.translated (1.5f, 2.0f), juce::Justification::centred);
    g.setColour (lit ? juce::Colour (0xffffe3a6) : juce::Colour (0xffd9b877));
    locked (g)->drawText ("THE RIG", words, juce::Justification::centred);
}

void drawGuitar (juce::Graphics& g, R box)
{
    // An upright electric guitar on an A-frame stand; box is the whole guitar.
    const float s = box.getHeight() / 560.0f;
    g.saveState();
    g.addTransform (juce::AffineTransform::scale (s).translated (box.getX(), box.getY()));
    // Stand legs behind.
    g.setColour (juce::Colour (0xff141414));
    g.drawLine (98, 400, 40, 560, 7);
    g.drawLine (98, 400, 156, 560, 7);
    // Body: one outline from a width profile (upper bout, waist, lower bout), smooth all round.
    juce::Path body;
    {
        auto halfWidth = [] (float y) {
            auto lobe = [] (float y, float cy, float ry, float rx) {
                const float t = (y - cy) / ry;
                return t * t >= 1.0f ? 0.0f : rx * std::sqrt (1.0f - t * t);
            };
            const float a = lobe (y, 372, 56, 56), b = lobe (y, 458, 86, 78);
            const float k = 14.0f; // soft maximum: a smooth waist between the bouts
            return k * std::log (std::exp (a / k) + std::exp (b / k) - 1.0f + 1e-6f);
        };
        std::vector<P> right, left;
        for (float y = 316.5f; y <= 543.5f; y += 1.5f)
        {
            const float w = juce::jmax (0.0f, halfWidth (y));
            right.push_back ({ 98 + w, y });
            left.push_back ({ 98 - w, y });
        }
        body.startNewSubPath (right.front());
        for (const auto& p : right)
            body.lineTo (p);
        for (auto it = left.rbegin(); it != left.rend(); ++it)
            body.lineTo (*it);
        body.closeSubPath();
    }
    dropShadow (g, body, 12, juce::Colours::black.withAlpha (0.6f), { 8, 10 });
    juce::ColourGradient burst (juce::Colour (0xfff2b040), 98, 450, juce::Colour (0xff2a0e06), 190, 450, true);
    burst.addColour (0.45, juce::Colour (0xffd9702a));
    burst.addColour (0.8, juce::Colour (0xff5a1c0c));
    g.setGradientFill (burst);
    g.fillPath (body);
    glow (g, { 70, 400 }, 60, juce::Colours::white.withAlpha (0.12f));
    g.setColour (juce::Colour (0xfff0e8d8));
    g.strokePath (body, juce::PathStrokeType (2.0f));
    // Pickguard, pickups, bridge and knobs.
    juce::Path guard;
    guard.startNewSubPath (112, 352);
    guard.cubicTo (150, 360, 170, 420, 160, 470);
    guard.cubicTo (152, 500, 130, 500, 124, 486);
    guard.lineTo (124, 372);
    guard.closeSubPath();
    g.setColour (juce::Colour (0xff161210).withAlpha (0.92f));
    g.fillPath (guard);
    g.setColour (juce::Colours::white.withAlpha (0.25f));
    g.strokePath (guard, juce::PathStrokeType (1.0f));
    for (float y : { 392.0f, 432.0f })
    {
        g.setColour (juce::Colour (0xff121212));
        g.fillRoundedRectangle (72, y, 52, 20, 4);
        g.setColour (juce::Colour (0xff9a9a9a));
        for (int i = 0; i < 6; ++i)
            g.fillEllipse (76.0f + (float) i * 8.2f, y + 8, 3, 3);
    }
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffe6e6e6), 70, 470, juce::Colour (0xff7a7a7a), 126, 484, false));
    g.fillRoundedRectangle (70, 470, 56, 12, 3);
    for (auto k : { P { 146, 470 }, P { 146, 498 }, P { 122, 512 } })
    {
        g.setColour (juce::Colour (0xffe0c060));
        g.fillEllipse (k.x - 7, k.y - 7, 14, 14);
        g.setColour (juce::Colour (0xff7a5a20));
        g.drawEllipse (k.x - 7, k.y - 7, 14, 14, 1);
    }
    // Output jack near the lower edge.
    g.setColour (juce::Colour (0xffc8c8c8));
    g.fillEllipse (93, 529, 10, 10);
    // Neck, frets, headstock and tuners.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff5a3418), 88, 0, juce::Colour (0xff3a1e0c), 110, 0, false));
    g.fillRoundedRectangle (87, 70, 24, 300, 4);
    g.setColour (juce::Colour (0xffc0c0bc));
    for (int i = 0; i < 20; ++i)
    {
        const float y = 330.0f - 250.0f * (1.0f - std::pow (0.944f, (float) i)) / (1.0f - std::pow (0.944f, 20.0f));
        g.drawLine (87, y, 111, y, 1.1f);
    }
    for (float y : { 120.0f, 160.0f, 196.0f, 230.0f, 300.0f })
    {
        g.setColour (juce::Colour (0xffeae2cf));
        g.fillEllipse (97, y, 4, 4);
    }
    juce::Path head;
    head.startNewSubPath (86, 72);
    head.lineTo (80, 8);
    head.quadraticTo (99, -2, 118, 8);
    head.lineTo (112, 72);
    head.closeSubPath();
    g.setColour (juce::Colour (0xff1a0e08));
    g.fillPath (head);
    g.setColour (juce::Colour (0xffd8c9a8));
    g.setFont (labelFont (9));
    for (int i = 0; i < 3; ++i)
        for (float x : { 74.0f, 118.0f })
        {
            g.setGradientFill (juce::ColourGradient (juce::Colour (0xffeeeeee), x - 4, 0, juce::Colour (0xff8a8a8a), x + 4, 0, false));
            g.fillEllipse (x - 5, 18.0f + (float) i * 16.0f, 10, 8);
        }
    // Strings.
    g.setColour (juce::Colour (0xffdedad0).withAlpha (0.85f));
    for (int i = 0; i < 6; ++i)
    {
        const float x0 = 90.0f + (float) i * 3.6f, x1 = 76.0f + (float) i * 8.2f + 1.5f;
        g.drawLine (x0, 70, x0 + (x1 - x0) * 0.1f, 330, 0.7f);
        g.drawLine (x0 + (x1 - x0) * 0.1f, 330, x1, 474, 0.7f);
    }
    // Stand cradle in front of the body.
    g.setColour (juce::Colour (0xff1b1b1b));
    g.fillRoundedRectangle (50, 528, 96, 10, 4);
    g.restoreState();
}

void drawCable (juce::Graphics& g, const std::vector<P>& points, float width)
{
    if (points.size() < 2)
        return;
    juce::Path p;
    p.startNewSubPath (points.front());
    if (points.size() == 4)
        p.cubicTo (points[1], points[2], points[3]);
    else
        for (size_t i = 1; i < points.size(); ++i)
            p.lineTo (points[i]);
    const juce::PathStrokeType stroke (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    juce::Path shadow;
    stroke.createStrokedPath (shadow, p);
    dropShadow (g, shadow, width * 1.2f, juce::Colours::black.withAlpha (0.6f), { width * 0.4f, width * 1.0f });
    g.setColour (juce::Colour (0xff141414));
    g.strokePath (p, stroke);
    g.setColour (juce::Colours::white.withAlpha (0.16f));
    g.strokePath (p, juce::PathStrokeType (width * 0.3f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded),
                  juce::AffineTransform::translation (-width * 0.18f, -width * 0.2f));
}

void drawPaperSheet (juce::Graphics& g, const std::vector<P>& q, int seed)
{
    juce::Path p;
    p.startNewSubPath (q[0]);
    for (size_t i = 1; i < q.size(); ++i)
        p.lineTo (q[i]);
    p.closeSubPath();
    dropShadow (g, p, 5, juce::Colours::black.withAlpha (0.5f), { 2, 4 });
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xfff7f1e3), q[0].x, q[0].y, juce::Colour (0xffd9cfb8), q[2].x, q[2].y, false));
    g.fillPath (p);
    // Faint ruled lines across the sheet.
    g.setColour (juce::Colour (0xff8aa0c0).withAlpha (0.35f));
    for (int i = 1; i < 12; ++i)
    {
        const float t = (float) i / 12.0f;
        const auto a = q[0] + (q[3] - q[0]) * t, b = q[1] + (q[2] - q[1]) * t;
        g.drawLine (juce::Line<float> (a + (b - a) * 0.06f, b - (b - a) * 0.06f), 0.5f + 0.2f * hash2 (i, seed, 1));
    }
}
} // namespace artgen

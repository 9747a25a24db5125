#include "Art.h"

#include <cmath>

namespace artgen
{
namespace
{
void paintWallAndFloor (juce::Image& image)
{
    // Wallpaper: a warm olive with soft vertical bands and a fine fleck; floor: oak planks that narrow
    // toward the wall.
    const juce::Colour wallA (0xff5b5a45), wallB (0xff6d6a50), oakDark (0xff4a2c17), oakLight (0xff8a5a32);
    fillPixels (image, { 0, 0, plateW, plateH }, [&] (int x, int y) -> juce::Colour {
        const float fx = (float) x, fy = (float) y;
        if (fy < floorLine)
        {
            const float band = 0.5f + 0.5f * std::sin (fx * 0.105f);
            const float damask = 0.5f + 0.5f * std::sin (fx * 0.035f + std::sin (fy * 0.02f) * 2.0f) * std::sin (fy * 0.03f);
            const float fleck = hash2 (x, y, 7);
            const float stain = fbm (fx * 0.004f, fy * 0.004f, 9, 4);
            auto c = mix (wallA, wallB, 0.35f * band + 0.3f * damask + 0.35f * stain);
            return shade (c, (fleck - 0.5f) * 0.06f);
        }
        const float depth = (fy - floorLine) / (plateH - floorLine);          // 0 at the wall, 1 at the front
        const float plank = 26.0f + depth * 60.0f;
        const float row = (fy - floorLine) / (6.0f + depth * 22.0f);
        const int rowIndex = (int) row;
        const float offset = hash2 (rowIndex, 3, 11) * 400.0f;
        const float gx = (fx - 950.0f) / (0.6f + depth * 0.9f) + 950.0f + offset;
        const float grain = fbm (gx * 0.01f, row * 3.0f, 13 + rowIndex, 3);
        const float seam = row - (float) rowIndex < 0.08f ? 0.55f : 1.0f;
        const float butt = std::fmod (gx + 10000.0f, plank * 14.0f) < 2.0f ? 0.6f : 1.0f;
        auto c = mix (oakDark, oakLight, grain * 0.8f + hash2 (rowIndex, 5, 17) * 0.25f);
        return c.withMultipliedBrightness (seam * butt);
    });
}

void paintSkirting (juce::Graphics& g)
{
    juce::Path p;
    p.addRectangle (0, floorLine - 26, plateW, 26);
    fillWood (g, p, { 0, floorLine - 26, plateW, 26 }, juce::Colour (0xff3b2414), 3);
    g.setColour (juce::Colours::white.withAlpha (0.1f));
    g.drawLine (0, floorLine - 26, plateW, floorLine - 26, 2);
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    g.fillRect (0.0f, floorLine, (float) plateW, 6.0f);
}

void paintWindow (juce::Graphics& g)
{
    // An evening window on the right wall with heavy curtains.
    const R window { 1530, 214, 300, 250 };
    juce::Path outer;
    outer.addRectangle (window.expanded (14));
    dropShadow (g, outer, 10, juce::Colours::black.withAlpha (0.5f), { 4, 8 });
    juce::Path frame;
    frame.setUsingNonZeroWinding (false);
    frame.addRectangle (window.expanded (14));
    frame.addRectangle (window);
    juce::ColourGradient sky (juce::Colour (0xff2a3a66), 0, window.getY(), juce::Colour (0xffe39a5a), 0, window.getBottom(), false);
    sky.addColour (0.6, juce::Colour (0xffb0708a));
    g.setGradientFill (sky);
    g.fillRect (window);
    // Far rooftops.
    juce::Path roofs;
    roofs.startNewSubPath (window.getX(), window.getBottom());
    float x = window.getX();
    for (int i = 0; x < window.getRight(); ++i)
    {
        const float w = 30 + 40 * hash2 (i, 1, 71), h = 30 + 60 * hash2 (i, 2, 71);
        roofs.lineTo (x, window.getBottom() - h);
        roofs.lineTo (juce::jmin (window.getRight(), x + w), window.getBottom() - h);
        x += w;
    }
    roofs.lineTo (window.getRight(), window.getBottom());
    roofs.closeSubPath();
    g.setColour (juce::Colour (0xff1c1a26));
    g.fillPath (roofs);
    g.setColour (juce::Colour (0xffffd08a));
    for (int i = 0; i < 9; ++i)
        g.fillRect (window.getX() + 20 + 31.0f * (float) i, window.getBottom() - 24 - 20 * hash2 (i, 4, 71), 5.0f, 7.0f);
    g.setColour (juce::Colour (0xffe2dccb));
    g.fillPath (frame);
    g.setColour (juce::Colours::black.withAlpha (0.25f));
    g.drawRect (window, 2.0f);
    g.setColour (juce::Colour (0xffe2dccb));
    g.fillRect (window.getCentreX() - 4, window.getY(), 8.0f, window.getHeight());
    g.fillRect (window.getX(), window.getCentreY() - 4, window.getWidth(), 8.0f);
    // Curtains on a rod.
    g.setColour (juce::Colour (0xff2a2018));
    g.fillRoundedRectangle (window.getX() - 60, window.getY() - 34, window.getWidth() + 120, 8, 4);
    for (int side = 0; side < 2; ++side)
    {
        const float x0 = side == 0 ? window.getX() - 56 : window.getRight() - 30;
        juce::Path c;
        c.addRectangle (x0, window.getY() - 30, 86, window.getHeight() + 80);
        juce::ColourGradient folds (juce::Colour (0xff6a2430), x0, 0, juce::Colour (0xff3a1218), x0 + 86, 0, false);
        for (int k = 1; k < 6; ++k)
            folds.addColour (k / 6.0, k % 2 ? juce::Colour (0xff4a1820) : juce::Colour (0xff7a2c38));
        dropShadow (g, c, 8, juce::Colours::black.withAlpha (0.5f), { side == 0 ? 4.0f : -4.0f, 6 });
        g.setGradientFill (folds);
        g.fillPath (c);
    }
}

void paintFloorLamp (juce::Graphics& g)
{
    // A tall lamp in the left corner, its shade glowing.
    g.setColour (juce::Colour (0xff1a1a1a));
    g.fillEllipse (18, 1000, 90, 22);
    g.drawLine (62, 1010, 62, 190, 7);
    juce::Path shade;
    shade.startNewSubPath (20, 110);
    shade.lineTo (104, 110);
    shade.lineTo (124, 196);
    shade.lineTo (0, 196);
    shade.closeSubPath();
    glow (g, { 62, 160 }, 330, juce::Colour (0xffffc880).withAlpha (0.32f));
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xfff7e2b8), 62, 110, juce::Colour (0xffd9a060), 62, 196, false));
    g.fillPath (shade);
    glow (g, { 62, 200 }, 90, juce::Colour (0xfffff0d0).withAlpha (0.6f));
}

void paintRug (juce::Graphics& g)
{
    juce::Path rug;
    rug.startNewSubPath (420, 770);
    rug.lineTo (1480, 770);
    rug.lineTo (1560, 1050);
    rug.lineTo (340, 1050);
    rug.closeSubPath();
    dropShadow (g, rug, 6, juce::Colours::black.withAlpha (0.5f), { 0, 3 });
    fillGrilleCloth (g, rug, { 340, 770, 1220, 280 }, juce::Colour (0xff6a2a22), 21);
    g.setColour (juce::Colour (0xffc89a5a).withAlpha (0.55f));
    juce::Path border;
    border.startNewSubPath (446, 784);
    border.lineTo (1456, 784);
    border.lineTo (1528, 1050);
    border.lineTo (370, 1050);
    border.closeSubPath();
    g.strokePath (border, juce::PathStrokeType (5));
}

void paintSideTable (juce::Graphics& g)
{
    // A small wooden table for the metronome, and a crate in front carrying the tone paper.
    juce::Path top;
    top.addRoundedRectangle (150, 636, 300, 18, 3);
    dropShadow (g, top, 10, juce::Colours::black.withAlpha (0.55f), { 4, 12 });
    for (float x : { 166.0f, 420.0f })
    {
        juce::Path leg;
        leg.addRectangle (x, 650, 14, 200);
        fillWood (g, leg, { x, 650, 14, 200 }, juce::Colour (0xff5a3520), 31, true);
    }
    fillWood (g, top, { 150, 636, 300, 18 }, juce::Colour (0xff6d4226), 33);
    g.setColour (juce::Colours::white.withAlpha (0.12f));
    g.drawLine (152, 637, 448, 637, 1.5f);

    juce::Path crateTop;
    crateTop.startNewSubPath (118, 846);
    crateTop.lineTo (356, 840);
    crateTop.lineTo (374, 930);
    crateTop.lineTo (98, 938);
    crateTop.closeSubPath();
    juce::Path crateFront;
    crateFront.startNewSubPath (98, 938);
    crateFront.lineTo (374, 930);
    crateFront.lineTo (374, 1050);
    crateFront.lineTo (98, 1050);
    crateFront.closeSubPath();
    dropShadow (g, crateFront, 12, juce::Colours::black.withAlpha (0.6f), { 6, 4 });
    fillWood (g, crateFront, { 98, 930, 276, 120 }, juce::Colour (0xff8c6238), 35);
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    for (float y : { 968.0f, 1006.0f })
        g.drawLine (98, y, 374, y - 2, 2.5f);
    fillWood (g, crateTop, { 98, 840, 276, 98 }, juce::Colour (0xff9c7040), 37);
    g.setColour (juce::Colours::black.withAlpha (0.18f));
    g.fillPath (crateTop);
}

void paintCabinet (juce::Graphics& g)
{
    // A low cabinet on the right: tape deck on top, magazines on the shelf, the audio station below.
    const R body { 1480, 640, 320, 410 };
    juce::Path p;
    p.addRectangle (body);
    dropShadow (g, p, 16, juce::Colours::black.withAlpha (0.6f), { -8, 8 });
    fillWood (g, p, body, juce::Colour (0xff5e3a22), 41, true);
    for (const R shelf : { R { 1496, 662, 288, 120 }, R { 1496, 800, 288, 188 } })
    {
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff1c120b), 0, shelf.getY(), juce::Colour (0xff3a2616), 0, shelf.getBottom(), false));
        g.fillRect (shelf);
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        g.drawRect (shelf, 2.0f);
    }
    g.setColour (juce::Colours::white.withAlpha (0.1f));
    g.drawLine (body.getX(), body.getY() + 1, body.getRight(), body.getY() + 1, 2);
}

void paintLight (juce::Image& image, bool lampOn)
{
    // A warm ceiling spot over the amp and a dim vignette toward the corners.
    juce::Image::BitmapData bits (image, juce::Image::BitmapData::readWrite);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = bits.getPixelColour (x, y);
            const float dx = ((float) x - 1000.0f) / 900.0f, dy = ((float) y - 380.0f) / 620.0f;
            const float spot = std::exp (-(dx * dx + dy * dy) * 1.6f);
            const float vx = ((float) x - 950.0f) / 950.0f, vy = ((float) y - 525.0f) / 525.0f;
            const float vignette = 1.0f - 0.38f * (vx * vx * 0.8f + vy * vy * 0.6f);
            const float k = (lampOn ? 0.78f + 0.45f * spot : 0.5f) * vignette;
            bits.setPixelColour (x, y, juce::Colour::fromFloatRGBA (juce::jmin (1.0f, c.getFloatRed() * k * 1.04f),
                                                                    juce::jmin (1.0f, c.getFloatGreen() * k),
                                                                    juce::jmin (1.0f, c.getFloatBlue() * k * 0.9f), 1.0f));
        }
}

juce::var knobEntry (const juce::var& strip, const juce::String& pedal, const juce::String& param, P px, R mask)
{
    auto* o = strip.getDynamicObject();
    o->setProperty ("pedal", pedal);
    o->setProperty ("param", param);
    o->setProperty ("px", point (px));
    o->setProperty ("mask", box (mask));
    return strip;
}
} // namespace

juce::Image renderRoom (const Look& look)
{
    juce::Image image (juce::Image::RGB, plateW, plateH, false);
    paintWallAndFloor (image);
    {
        juce::Graphics g (image);
        paintSkirting (g);
        paintWindow (g);
        paintFloorLamp (g);
        for (const auto& f : frames())
            drawFrame (g, f);
        drawSign (g, roomSign(), true);
        auto inPlace = [&] (const Placement& p, auto&& draw) {
            g.saveState();
            g.addTransform (p.transform());
            draw();
            g.restoreState();
        };
        inPlace (roomClock(), [&] { drawClock (g); });
        paintRug (g);
        paintSideTable (g);
        inPlace (roomMetronome(), [&] { drawMetronome (g, look); });
        drawPaperSheet (g, roomPaperQuad(), 5);
        paintCabinet (g);
        inPlace (roomTape(), [&] { drawTapeDeck (g, look, false); });
        inPlace (roomMagazines(), [&] { drawMagazines (g); });
        inPlace (roomMeter(), [&] { drawMeter (g, look); });
        inPlace (roomCab(), [&] { drawCab (g); });
        inPlace (roomAmp(), [&] { drawAmpHead (g, look); });
        drawGuitar (g, roomGuitar());
        const auto cables = roomCables();
        drawCable (g, cables[0], 6);
        inPlace (roomBoard(), [&] { drawBoard (g, look); });
        drawCable (g, cables[1], 6);
    }
    paintLight (image, true);
    return image;
}

juce::var writeKnobStrip (const juce::File& file, const juce::String& fileName, P centre, float r, KnobStyle style,
                          const Placement& place, P localCentre, float localR, int count)
{
    const int tile = (int) std::ceil (r * 2.0f + 6.0f);
    const juce::Point<int> origin ((int) std::floor (centre.x - (float) tile * 0.5f), (int) std::floor (centre.y - (float) tile * 0.5f));
    juce::Image strip (juce::Image::ARGB, tile, tile * count, true);
    {
        juce::Graphics g (strip);
        for (int i = 0; i < count; ++i)
        {
            const float v = (float) i / (float) (count - 1);
            g.saveState();
            g.addTransform (place.transform().translated ((float) -origin.x, (float) (i * tile - origin.y)));
            drawKnob (g, localCentre, localR, style, &v);
            g.restoreState();
        }
    }
    writePng (strip, file);
    auto o = object();
    o->setProperty ("file", fileName);
    o->setProperty ("count", count);
    o->setProperty ("tile", tile);
    o->setProperty ("origin", juce::Array<juce::var> { origin.x, origin.y });
    return o.get();
}

juce::var writePatch (const juce::Image& lit, R area, const juce::File& file, const juce::String& relative)
{
    const auto a = area.getSmallestIntegerContainer();
    writePng (crop (lit, a), file);
    auto o = object();
    o->setProperty ("file", relative);
    o->setProperty ("box", box (a.toFloat()));
    return o.get();
}

juce::Image backdrop (const juce::Image& roomPlate, R focus, float dim)
{
    // Blow the area up to the plate, then soften it by a down- and up-scale.
    const float aspect = (float) plateW / (float) plateH;
    auto area = focus.withSizeKeepingCentre (juce::jmax (focus.getWidth(), focus.getHeight() * aspect),
                                             juce::jmax (focus.getHeight(), focus.getWidth() / aspect));
    area = area.constrainedWithin (roomPlate.getBounds().toFloat());
    const int smallW = 190, smallH = 105;
    juce::Image small (juce::Image::RGB, smallW, smallH, true);
    {
        juce::Graphics g (small);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.drawImage (roomPlate, 0, 0, smallW, smallH, (int) area.getX(), (int) area.getY(), (int) area.getWidth(), (int) area.getHeight());
    }
    juce::Image out (juce::Image::RGB, plateW, plateH, true);
    juce::Graphics g (out);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImage (small, 0, 0, plateW, plateH, 0, 0, smallW, smallH);
    g.setColour (juce::Colours::black.withAlpha (dim));
    g.fillAll();
    juce::ColourGradient vignette (juce::Colours::transparentBlack, 950, 525, juce::Colours::black.withAlpha (0.55f), 0, 0, true);
    g.setGradientFill (vignette);
    g.fillAll();
    return out;
}

void makeRoom (const Tree& tree, Manifest& manifest, const juce::Image& plate)
{
    const auto ui = tree.ui();
    writePng (plate, ui.getChildFile ("room.png"));
    // Powered off: the gear's lamps out and the room much darker and cooler.
    writePng (scaled (plate, 0.34f, juce::Colour (0xff3a4a66), 0.22f), ui.getChildFile ("room_off.png"));
    writeJpeg (scaled (plate, 0.16f, juce::Colour (0xff201a16), 0.3f), ui.getChildFile ("boot.jpg"), 0.85f);

    // Light map for the frame pictures: neutral 184, brighter under the spot, dimmer at the edges.
    juce::Image light (juce::Image::RGB, plateW, plateH, false);
    fillPixels (light, light.getBounds(), [] (int x, int y) {
        const float dx = ((float) x - 1000.0f) / 900.0f, dy = ((float) y - 380.0f) / 620.0f;
        const float v = 150.0f + 60.0f * std::exp (-(dx * dx + dy * dy) * 1.6f);
        const auto b = (juce::uint8) juce::jlimit (0.0f, 255.0f, v);
        return juce::Colour (b, b, (juce::uint8) (b * 0.97f));
    });
    writePng (light, ui.getChildFile ("room_light.png"));

    Look litLook;
    litLook.lit = true;
    const auto lit = renderRoom (litLook);

    // Grille overlay for the speaker's breath.
    const auto grille = roomCab().map (cabGrille()).getSmallestIntegerContainer();
    writePng (crop (plate, grille), ui.getChildFile ("grille_front.png"));
    auto grilleJson = object();
    grilleJson->setProperty ("origin", juce::Array<juce::var> { grille.getX(), grille.getY() });
    writeJson (grilleJson.get(), ui.getChildFile ("grille_front.json"));

    auto scene = object();

    // Lamps lit over the room: the metronome's beat, the tape loop, and every meter step.
    auto lamps = object();
    lamps->setProperty ("metronome", writePatch (lit, R {}.withCentre (roomMetronome().map (metronomeLed())).withSizeKeepingCentre (22, 22),
                                                 ui.getChildFile ("patches/metronome.png"), "patches/metronome.png"));
    lamps->setProperty ("tape", writePatch (lit, R {}.withCentre (roomTape().map (tapeLamp())).withSizeKeepingCentre (22, 22),
                                            ui.getChildFile ("patches/tape.png"), "patches/tape.png"));
    for (int ladder = 0; ladder < 2; ++ladder)
        for (int s = 0; s < meterSteps; ++s)
        {
            const auto name = juce::String (ladder == 0 ? "meter_IN" : "meter_OUT") + juce::String (s);
            const auto c = roomMeter().map (meterLed (ladder == 1, s));
            lamps->setProperty (name, writePatch (lit, R (c.x - 6, c.y - 7, 12, 14), ui.getChildFile ("patches/" + name + ".png"),
                                                  "patches/" + name + ".png"));
        }
    scene->setProperty ("lamp_patches", lamps.get());
    scene->setProperty ("rendered_knob_strips", false);

    auto pedalsJson = object();
    for (int i = 0; i < (int) pedals().size(); ++i)
    {
        const auto& p = pedals()[(size_t) i];
        const auto place = roomPedal (i);
        auto o = object();
        o->setProperty ("box", box (place.map (R { 0, 0, pedalW, pedalH })));
        auto sw = object();
        sw->setProperty ("box", box (place.map (p.switchBox())));
        o->setProperty ("switches", juce::Array<juce::var> { sw.get() });
        juce::Array<juce::var> leds;
        for (const auto& l : p.leds)
        {
            auto led = object();
            led->setProperty ("key", l.key);
            led->setProperty ("px", point (place.map (l.x, l.y)));
            led->setProperty ("radius", l.r * place.sx / 900.0);
            leds.add (led.get());
        }
        o->setProperty ("leds", leds);
        if (! p.faders.empty())
        {
            juce::Array<juce::var> faders;
            for (const auto& f : p.faders)
            {
                auto t = object();
                t->setProperty ("param", f.param);
                t->setProperty ("lo", point (place.map (f.x, f.yLo)));
                t->setProperty ("hi", point (place.map (f.x, f.yHi)));
                t->setProperty ("w", f.w * place.sx);
                faders.add (t.get());
                manifest.add ("faders", juce::String (p.name) + "_" + f.param);
            }
            o->setProperty ("faders", faders);
        }
        pedalsJson->setProperty (p.name, o.get());
        manifest.add ("pedals", p.name);
    }
    scene->setProperty ("pedals", pedalsJson.get());

    auto amp = object();
    auto jewel = object();
    jewel->setProperty ("px", point (roomAmp().map (ampJewel())));
    amp->setProperty ("jewel", jewel.get());
    amp->setProperty ("panel", box (roomAmp().map (ampPanel())));
    scene->setProperty ("amp", amp.get());

    auto meter = object();
    meter->setProperty ("box", box (roomMeter().map (R { 0, 0, meterW, meterH })));
    juce::Array<juce::var> meterLeds, meterKnobPoints;
    for (int ladder = 0; ladder < 2; ++ladder)
        for (int s = 0; s < meterSteps; ++s)
        {
            auto led = object();
            led->setProperty ("px", point (roomMeter().map (meterLed (ladder == 1, s))));
            led->setProperty ("radius", meterLedRadius() * roomMeter().sx / 900.0);
            meterLeds.add (led.get());
        }
    for (const auto& k : meterKnobs())
    {
        auto o = object();
        o->setProperty ("px", point (roomMeter().map (k.x, k.y)));
        meterKnobPoints.add (o.get());
    }
    meter->setProperty ("leds", meterLeds);
    meter->setProperty ("knobs", meterKnobPoints);
    scene->setProperty ("meter", meter.get());

    auto pointsOf = [] (const std::vector<P>& q, const Placement& place) {
        juce::Array<juce::var> a;
        for (auto p : q)
            a.add (point (place.map (p)));
        return a;
    };
    auto metro = object();
    metro->setProperty ("box", box (roomMetronome().map (R { 0, 0, metroW, metroH })));
    metro->setProperty ("screen", pointsOf (metronomeScreen(), roomMetronome()));
    metro->setProperty ("led", point (roomMetronome().map (metronomeLed())));
    scene->setProperty ("metronome", metro.get());

    auto tape = object();
    tape->setProperty ("box", box (roomTape().map (R { 0, 0, tapeW, tapeH })));
    tape->setProperty ("screen", pointsOf (tapeScreen(), roomTape()));
    scene->setProperty ("tape", tape.get());

    auto paper = object();
    paper->setProperty ("box", box (roomPaper()));
    scene->setProperty ("paper", paper.get());
    auto table = object();
    table->setProperty ("box", box (roomTable()));
    scene->setProperty ("table", table.get());

    auto clock = object();
    clock->setProperty ("screen", box (roomClock().map (clockScreen())));
    clock->setProperty ("case", box (roomClock().map (R { 0, 0, clockW, clockH })));
    scene->setProperty ("clock", clock.get());

    juce::Array<juce::var> targets;
    auto target = [&] (const juce::String& name, R b, const juce::var& q) {
        auto t = object();
        t->setProperty ("name", name);
        t->setProperty ("box", box (b));
        t->setProperty ("kind", "art");
        if (! q.isVoid())
            t->setProperty ("quad", q);
        targets.add (t.get());
    };
    target ("guitar", roomGuitar(), {});
    target ("above", roomSign(), {});
    target ("amp_head", roomAmp().map (R { 0, 0, ampW, ampH }), {});
    for (size_t i = 0; i < frames().size(); ++i)
    {
        const auto& f = frames()[i];
        target ("wall_picture_" + juce::String ((int) i), f.outer.transformedBy (frameRotation (f)), quadOf (framePicture (f), frameRotation (f)));
    }
    scene->setProperty ("targets", targets);

    auto cab = object();
    cab->setProperty ("grille", box (roomCab().map (cabGrille())));
    scene->setProperty ("cab", cab.get());

    juce::Array<juce::var> cables;
    for (const auto& c : roomCables())
    {
        auto o = object();
        juce::Array<juce::var> pts;
        for (auto p : c)
            pts.add (point (p));
        o->setProperty ("points", pts);
        cables.add (o.get());
    }
    scene->setProperty ("cables", cables);
    writeJson (scene.get(), ui.getChildFile ("scene.json"));

    // Sticky notes: papers the size of their boxes, and the text quad on each.
    auto noteJson = object();
    for (const auto& n : notes())
    {
        const auto b = n.box.getSmallestIntegerContainer();
        juce::Image paperImage (juce::Image::ARGB, b.getWidth(), b.getHeight(), true);
        {
            juce::Graphics g (paperImage);
            drawNotePaper (g, n.box.withPosition (0, 0), n.degrees, juce::Colour (n.paper), (int) n.box.getX());
        }
        writePng (paperImage, ui.getChildFile ("note_" + juce::String (n.colour) + ".png"));
        auto o = object();
        o->setProperty ("box", juce::Array<juce::var> { b.getX(), b.getY(), b.getRight(), b.getBottom() });
        const auto rot = juce::AffineTransform::rotation (n.degrees * juce::MathConstants<float>::pi / 180.0f,
                                                          n.box.getCentreX(), n.box.getCentreY());
        o->setProperty ("quad", quadOf (n.box.reduced (n.box.getWidth() * 0.1f), rot));
        noteJson->setProperty (n.colour, o.get());
        manifest.add ("notes", n.colour);
    }
    writeJson (noteJson.get(), ui.getChildFile ("note.json"));

    // Room knob strips and lit LEDs.
    const auto sprites = ui.getChildFile ("sprites");
    auto knobs = object();
    for (int i = 0; i < (int) pedals().size(); ++i)
    {
        const auto& p = pedals()[(size_t) i];
        const auto place = roomPedal (i);
        for (const auto& k : p.knobs)
        {
            const auto id = juce::String (p.name) + "_" + k.param;
            const auto c = place.map (k.x, k.y);
            const float r = k.r * juce::jmax (place.sx, place.sy);
            auto strip = writeKnobStrip (sprites.getChildFile (id + ".png"), id + ".png", c, r, KnobStyle::pedal, place, { k.x, k.y }, k.r, 31);
            knobs->setProperty (id, knobEntry (strip, p.name, k.param, c, R (c.x - r, c.y - r, 2 * r, 2 * r)));
            manifest.add ("knobs", id);
        }
    }
    auto addKnobs = [&] (const char* pedalName, const std::vector<KnobDef>& defs, const Placement& place, KnobStyle style) {
        for (const auto& k : defs)
        {
            const auto id = juce::String (pedalName) + "_" + k.param;
            const auto c = place.map (k.x, k.y);
            const float r = k.r * place.sx;
            auto strip = writeKnobStrip (sprites.getChildFile (id + ".png"), id + ".png", c, r, style, place, { k.x, k.y }, k.r, 31);
            knobs->setProperty (id, knobEntry (strip, pedalName, k.param, c, R (c.x - r, c.y - r, 2 * r, 2 * r)));
            manifest.add ("knobs", id);
        }
    };
    addKnobs ("amp", ampKnobs(), roomAmp(), KnobStyle::amp);
    addKnobs ("meter", meterKnobs(), roomMeter(), KnobStyle::meter);

    auto ledson = object();
    auto ledStrip = [&] (const juce::String& name, P c, int tile) {
        const juce::Rectangle<int> a ((int) std::floor (c.x - (float) tile * 0.5f), (int) std::floor (c.y - (float) tile * 0.5f), tile, tile);
        writePng (crop (lit, a), sprites.getChildFile ("led_" + name + ".png"));
        auto o = object();
        o->setProperty ("file", "led_" + name + ".png");
        o->setProperty ("tile", tile);
        o->setProperty ("origin", juce::Array<juce::var> { a.getX(), a.getY() });
        ledson->setProperty (name, o.get());
    };
    ledStrip ("amp", roomAmp().map (ampJewel()), 48);
    for (int i = 0; i < (int) pedals().size(); ++i)
        for (const auto& l : pedals()[(size_t) i].leds)
            ledStrip (l.key, roomPedal (i).map (l.x, l.y), 22);

    auto index = object();
    index->setProperty ("knobs", knobs.get());
    index->setProperty ("ledson", ledson.get());
    writeJson (index.get(), sprites.getChildFile ("index.json"));
    manifest.add ("files", "render/ui/room.png");
}
} // namespace artgen

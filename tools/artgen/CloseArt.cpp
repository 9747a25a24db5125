#include "Art.h"

#include <cmath>

namespace artgen
{
namespace
{
const R plateArea { 0, 0, (float) plateW, (float) plateH };

juce::var knobSpot (const juce::String& key, P c, float r)
{
    auto o = object();
    o->setProperty ("key", key);
    o->setProperty ("px", point (c));
    o->setProperty ("r", std::round (r * 100.0f) / 100.0);
    o->setProperty ("ex", point ({ r, 0 }));
    o->setProperty ("ey", point ({ 0, -r }));
    return o.get();
}

juce::Array<juce::var> pointsOf (const std::vector<P>& q, const Placement& place)
{
    juce::Array<juce::var> a;
    for (auto p : q)
        a.add (point (place.map (p)));
    return a;
}

// One close-up being written: its plate, its lit render, its scene file and its strips.
struct CloseUp
{
    const Tree& tree;
    Manifest& manifest;
    juce::String view;
    juce::Image plate, lit;
    juce::DynamicObject::Ptr json = object();
    juce::DynamicObject::Ptr strips = object();

    juce::File folder() const { return tree.close(); }

    juce::var patch (R area, const juce::String& name)
    {
        const auto file = "_" + view + "_" + name + ".png";
        return writePatch (lit, area, folder().getChildFile (file), file);
    }

    void strip (const juce::String& id, const Placement& place, const KnobDef& k, KnobStyle style)
    {
        const auto dir = folder().getChildFile ("sprites/" + view);
        manifest.add ("close_knobs", view + "/" + id);
        strips->setProperty (id, writeKnobStrip (dir.getChildFile (id + ".png"), id + ".png", place.map (k.x, k.y),
                                                 k.r * place.sx, style, place, { k.x, k.y }, k.r, 31));
    }

    void finish()
    {
        writePng (plate, folder().getChildFile (view + ".png"));
        writeJson (json.get(), folder().getChildFile (view + ".json"));
        if (! strips->getProperties().isEmpty())
        {
            auto index = object();
            index->setProperty ("knobs", strips.get());
            writeJson (index.get(), folder().getChildFile ("sprites/" + view + "/index.json"));
        }
        manifest.add ("views", view);
    }
};

// Paints the backdrop and then the object through its placement, once plain and once lit.
template <typename Draw>
void render (CloseUp& c, const juce::Image& room, R focus, float dim, const Placement& place, Draw&& draw)
{
    for (int pass = 0; pass < 2; ++pass)
    {
        auto image = backdrop (room, focus, dim);
        {
            juce::Graphics g (image);
            g.addTransform (place.transform());
            Look look;
            look.pointers = false;
            look.lit = pass == 1;
            draw (g, look);
        }
        (pass == 0 ? c.plate : c.lit) = image;
    }
}

void pedalView (CloseUp& c, const juce::Image& room)
{
    int index = 0;
    for (; index < (int) pedals().size(); ++index)
        if (c.view == pedals()[(size_t) index].name)
            break;
    const auto& p = pedals()[(size_t) index];
    const auto place = Placement::fit (pedalW, pedalH, { 0, 50, (float) plateW, 950 });
    render (c, room, roomPedal (index).map (R { 0, 0, pedalW, pedalH }).expanded (30), 0.35f, place,
            [&] (juce::Graphics& g, const Look& look) { drawPedal (g, p, look); });

    juce::Array<juce::var> knobs;
    for (const auto& k : p.knobs)
    {
        const auto id = c.view + "_" + k.param;
        knobs.add (knobSpot (id, place.map (k.x, k.y), k.r * place.sx));
        c.strip (id, place, k, KnobStyle::pedal);
    }
    c.json->setProperty ("knobs", knobs);
    if (! p.faders.empty())
    {
        juce::Array<juce::var> faders;
        for (const auto& f : p.faders)
        {
            auto t = object();
            t->setProperty ("key", c.view + "_" + f.param);
            t->setProperty ("lo", point (place.map (f.x, f.yLo)));
            t->setProperty ("hi", point (place.map (f.x, f.yHi)));
            t->setProperty ("w", f.w * place.sx);
            faders.add (t.get());
        }
        c.json->setProperty ("faders", faders);
    }
    c.json->setProperty ("switch", box (place.map (p.switchBox())));
    // The pedal's own on-lamp is its first LED; the gate's reduction LED is driven separately.
    const auto& led = p.leds.front();
    const auto ledCentre = place.map (led.x, led.y);
    const float ledR = led.r * place.sx;
    c.json->setProperty ("leds", juce::Array<juce::var> { point (ledCentre) });
    c.json->setProperty ("ledr", std::round (ledR * 10.0f) / 10.0);
    const auto ledFile = c.view + "_ledon.png";
    c.json->setProperty ("ledon", writePatch (c.lit, R {}.withCentre (ledCentre).withSizeKeepingCentre (ledR * 9, ledR * 9),
                                              c.folder().getChildFile (ledFile), ledFile));
    c.json->setProperty ("body", box (place.map (R { 3, 3, pedalW - 6, pedalH - 6 })));
}

void pedalboardView (CloseUp& c, const juce::Image& room)
{
    const auto place = Placement::fit (boardW, boardH, { 30, 180, 1840, 700 });
    render (c, room, roomBoard().map (R { 0, 0, boardW, boardH }).expanded (40), 0.3f, place,
            [&] (juce::Graphics& g, const Look& look) { drawBoard (g, look); });

    auto outline = [] (const Placement& p) {
        const auto b = p.map (R { 0, 0, boardW, boardH });
        return juce::Array<juce::var> { point (b.getTopLeft()), point (b.getTopRight()), point (b.getBottomRight()), point (b.getBottomLeft()) };
    };
    c.json->setProperty ("room_outline", outline (roomBoard()));
    c.json->setProperty ("board_outline", outline (place));
    auto switches = object();
    auto lamps = object();
    juce::Array<juce::var> knobs, faders;
    for (int i = 0; i < (int) pedals().size(); ++i)
    {
        const auto& p = pedals()[(size_t) i];
        const auto pp = boardPedal (i).then (place);
        switches->setProperty (p.name, box (pp.map (p.switchBox())));
        for (const auto& k : p.knobs)
            knobs.add (knobSpot (juce::String (p.name) + "_" + k.param, pp.map (k.x, k.y), k.r * pp.sx));
        for (const auto& f : p.faders)
        {
            auto t = object();
            t->setProperty ("key", juce::String (p.name) + "_" + f.param);
            t->setProperty ("lo", point (pp.map (f.x, f.yLo)));
            t->setProperty ("hi", point (pp.map (f.x, f.yHi)));
            t->setProperty ("w", f.w * pp.sx);
            faders.add (t.get());
        }
        for (const auto& l : p.leds)
        {
            const auto name = juce::String (p.name) == "gate" ? juce::String (l.key) : juce::String (p.name);
            lamps->setProperty (name, c.patch (R {}.withCentre (pp.map (l.x, l.y)).withSizeKeepingCentre (l.r * pp.sx * 9, l.r * pp.sx * 9), name));
        }
    }
    c.json->setProperty ("switches", switches.get());
    c.json->setProperty ("knobs", knobs);
    c.json->setProperty ("faders", faders);
    c.json->setProperty ("lamp_patches", lamps.get());
    c.json->setProperty ("body", box (place.map (R { 0, 0, boardW, boardH })));
}

void ampView (CloseUp& c, const juce::Image& room)
{
    const auto place = Placement::fit (ampW, ampH + 12, { 60, 160, 1780, 760 }).then ({ 0, 12 * 4.9f, 1, 1 });
    render (c, room, roomAmp().map (R { 0, 0, ampW, ampH }).expanded (60), 0.3f, place,
            [&] (juce::Graphics& g, const Look& look) { drawAmpHead (g, look); });
    juce::Array<juce::var> knobs;
    for (const auto& k : ampKnobs())
    {
        const auto id = "amp_" + juce::String (k.param);
        knobs.add (knobSpot (id, place.map (k.x, k.y), k.r * place.sx));
        c.strip (id, place, k, KnobStyle::amp);
    }
    c.json->setProperty ("knobs", knobs);
    const auto j = place.map (ampJewel());
    c.json->setProperty ("leds", juce::Array<juce::var> { point (j) });
    c.json->setProperty ("ledr", std::round (7.5f * place.sx * 10.0f) / 10.0);
    c.json->setProperty ("ledon", writePatch (c.lit, R {}.withCentre (j).withSizeKeepingCentre (60 * place.sx, 60 * place.sx),
                                              c.folder().getChildFile ("amp_ledon.png"), "amp_ledon.png"));
    c.json->setProperty ("body", box (place.map (R { 0, 0, ampW, ampH })));
}

void meterView (CloseUp& c, const juce::Image& room)
{
    const auto place = Placement::fit (meterW, meterH, { 80, 120, 1740, 820 });
    render (c, room, roomMeter().map (R { 0, 0, meterW, meterH }).expanded (40), 0.35f, place,
            [&] (juce::Graphics& g, const Look& look) { drawMeter (g, look); });
    juce::Array<juce::var> knobs, leds;
    for (const auto& k : meterKnobs())
    {
        const auto id = "meter_" + juce::String (k.param);
        knobs.add (knobSpot (id, place.map (k.x, k.y), k.r * place.sx));
        c.strip (id, place, k, KnobStyle::meter);
    }
    c.json->setProperty ("knobs", knobs);
    auto lamps = object();
    const float r = meterLedRadius() * place.sx;
    for (int ladder = 0; ladder < 2; ++ladder)
        for (int s = 0; s < meterSteps; ++s)
        {
            const auto p = place.map (meterLed (ladder == 1, s));
            leds.add (point (p));
            const auto name = juce::String (ladder == 0 ? "meter_IN" : "meter_OUT") + juce::String (s);
            lamps->setProperty (name, c.patch (R {}.withCentre (p).withSizeKeepingCentre (r * 3.2f, r * 3.6f), name));
        }
    c.json->setProperty ("leds", leds);
    c.json->setProperty ("ledr", std::round (r * 10.0f) / 10.0);
    c.json->setProperty ("lamp_patches", lamps.get());
    auto buttons = object();
    auto art = object();
    juce::Image pressed = c.plate.createCopy();
    {
        juce::Graphics g (pressed);
        g.addTransform (place.transform());
        drawMeterButton (g, meterButton (false), "AUDIO", true);
        drawMeterButton (g, meterButton (true), "RESET", true);
    }
    for (bool reset : { false, true })
    {
        const auto name = juce::String (reset ? "reset" : "audio");
        const auto b = place.map (meterButton (reset));
        buttons->setProperty (name, box (b));
        const auto file = "_meter_button_" + name + "_pressed.png";
        art->setProperty (name + "_pressed", writePatch (pressed, b.expanded (4), c.folder().getChildFile (file), file));
    }
    c.json->setProperty ("buttons", buttons.get());
    c.json->setProperty ("button_art", art.get());
    c.json->setProperty ("body", box (place.map (R { 0, 0, meterW, meterH })));
}

void metronomeView (CloseUp& c, const juce::Image& room)
{
    const auto place = Placement::fit (metroW, metroH, { 0, 50, (float) plateW, 950 });
    render (c, room, roomMetronome().map (R { 0, 0, metroW, metroH }).expanded (50), 0.35f, place,
            [&] (juce::Graphics& g, const Look& look) { drawMetronome (g, look); });
    const auto q = metronomeScreen();
    c.json->setProperty ("metro_screen", pointsOf (q, place));
    auto buttons = object();
    auto art = object();
    juce::Image pressed = c.plate.createCopy();
    {
        juce::Graphics g (pressed);
        g.addTransform (place.transform());
        drawMeterButton (g, metronomeButton (false), "RUN", true);
        drawMeterButton (g, metronomeButton (true), "TAP", true);
    }
    for (bool tap : { false, true })
    {
        const auto name = juce::String (tap ? "tap" : "run");
        const auto b = place.map (metronomeButton (tap));
        buttons->setProperty (name, box (b));
        for (const char* suffix : { "_pressed", "_on" })
        {
            if (tap && juce::String (suffix) == "_on")
                continue;
            const auto file = "_metronome_button_" + name + suffix + ".png";
            art->setProperty (name + suffix, writePatch (pressed, b.expanded (6), c.folder().getChildFile (file), file));
        }
    }
    c.json->setProperty ("buttons", buttons.get());
    c.json->setProperty ("button_art", art.get());
    auto lamps = object();
    const auto led = place.map (metronomeLed());
    lamps->setProperty ("metronome", c.patch (R {}.withCentre (led).withSizeKeepingCentre (30 * place.sx, 30 * place.sx), "beat"));
    c.json->setProperty ("lamp_patches", lamps.get());
    c.json->setProperty ("body", box (place.map (R { 0, 0, metroW, metroH })));
}

void tapeView (CloseUp& c, const juce::Image& room)
{
    const auto place = Placement::fit (tapeW, tapeH, { 60, 110, 1780, 830 });
    render (c, room, roomTape().map (R { 0, 0, tapeW, tapeH }).expanded (40), 0.35f, place,
            [&] (juce::Graphics& g, const Look& look) { drawTapeDeck (g, look, true); });
    c.json->setProperty ("tape_screen", pointsOf (tapeScreen(), place));
    const auto k = tapeLevelKnob();
    c.json->setProperty ("knobs", juce::Array<juce::var> { knobSpot ("tape_LEVEL", place.map (k.x, k.y), k.r * place.sx) });
    c.strip ("tape_LEVEL", place, k, KnobStyle::pedal);
    auto lamps = object();
    lamps->setProperty ("tape", c.patch (R {}.withCentre (place.map (tapeLamp())).withSizeKeepingCentre (26 * place.sx, 26 * place.sx), "loop"));
    c.json->setProperty ("lamp_patches", lamps.get());
    c.json->setProperty ("body", box (place.map (R { 0, 0, tapeW, tapeH })));
}

void clockView (CloseUp& c, const juce::Image& room)
{
    const auto place = Placement::fit (clockW, clockH, { 250, 120, 1400, 800 });
    render (c, room, roomClock().map (R { 0, 0, clockW, clockH }).expanded (60), 0.4f, place,
            [&] (juce::Graphics& g, const Look&) { drawClock (g); });
    c.json->setProperty ("screen", box (place.map (clockScreen())));
    c.json->setProperty ("body", box (place.map (R { 0, 0, clockW, clockH })));
}

void magazinesView (CloseUp& c, const juce::Image& room)
{
    const auto place = Placement::fit (magsW, magsH, { 150, 200, 1600, 650 });
    render (c, room, roomTable().expanded (60), 0.35f, place, [&] (juce::Graphics& g, const Look&) { drawMagazines (g); });
    c.json->setProperty ("body", box (place.map (R { 0, 0, magsW, magsH })));
}

void guitarView (CloseUp& c, const juce::Image& room)
{
    // The tuner face on the left (its live area is fixed), the guitar leaning on the right.
    const R face { 80, 120, 640, 720 };
    c.plate = backdrop (room, roomGuitar().expanded (80), 0.35f);
    {
        juce::Graphics g (c.plate);
        drawGuitar (g, { 956, 110, 1680.0f * 196.0f / 560.0f, 1680 });
        const R device = face.expanded (34, 40);
        juce::Path body;
        body.addRoundedRectangle (device, 36);
        dropShadow (g, body, 24, juce::Colours::black.withAlpha (0.75f), { 10, 18 });
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff34363a), device.getX(), device.getY(), juce::Colour (0xff121315), device.getRight(), device.getBottom(), false));
        g.fillPath (body);
        g.setColour (juce::Colours::white.withAlpha (0.12f));
        g.drawRoundedRectangle (device.reduced (3), 33, 3);
        g.setColour (juce::Colour (0xff050607));
        g.fillRoundedRectangle (face.expanded (6), 14);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff101418), face.getX(), face.getY(), juce::Colour (0xff07090b), face.getX(), face.getBottom(), false));
        g.fillRoundedRectangle (face, 10);
        g.setColour (juce::Colour (0xffb9b2a6));
        g.setFont (labelFont (26));
        locked (g)->drawText ("VANTORO TUNER", device.withTrimmedTop (device.getHeight() - 40), juce::Justification::centred);
        // Clip jaw reaching to the headstock.
        g.setColour (juce::Colour (0xff1b1c1e));
        g.fillRoundedRectangle ({ device.getRight() - 10, 196, 452, 56 }, 24);
        g.setColour (juce::Colours::white.withAlpha (0.08f));
        g.drawRoundedRectangle ({ device.getRight() - 10, 196, 452, 56 }, 24, 2);
    }
    c.lit = c.plate;
    c.json->setProperty ("screen", box (face));
    c.json->setProperty ("body", box (face.expanded (34, 40)));
}

void paperView (CloseUp& c, const juce::Image& room)
{
    const R sheet { 635, 79.5f, 630, 891 };
    c.plate = backdrop (room, roomPaper().expanded (60), 0.3f);
    {
        juce::Graphics g (c.plate);
        drawPaperSheet (g, { sheet.getTopLeft(), sheet.getTopRight(), sheet.getBottomRight(), sheet.getBottomLeft() }, 9);
    }
    c.json->setProperty ("screenquad", quadOf (sheet));
    c.json->setProperty ("body", box (sheet));
}

void frameView (CloseUp& c, const juce::Image& room, int slot)
{
    const auto& f = frames()[(size_t) slot];
    const auto place = Placement::fit (f.outer.getWidth(), f.outer.getHeight(), { 300, 90, 1300, 870 });
    // The same frame, enlarged about its own corner.
    const FrameDef big { place.map (R { 0, 0, f.outer.getWidth(), f.outer.getHeight() }), f.degrees, f.mat * place.sx, f.wood };
    c.plate = backdrop (room, f.outer.expanded (40), 0.25f);
    {
        juce::Graphics g (c.plate);
        drawFrame (g, big);
    }
    c.json->setProperty ("screenquad", quadOf (framePicture (big), frameRotation (big)));
    c.json->setProperty ("body", box (big.outer.transformedBy (frameRotation (big))));
    juce::Image light (juce::Image::RGB, plateW, plateH, false);
    fillPixels (light, light.getBounds(), [] (int x, int y) {
        const float dx = ((float) x - 900.0f) / 1100.0f, dy = ((float) y - 300.0f) / 900.0f;
        const auto v = (juce::uint8) (160.0f + 40.0f * std::exp (-(dx * dx + dy * dy) * 2.0f));
        return juce::Colour (v, v, (juce::uint8) (v * 0.97f));
    });
    writePng (light, c.folder().getChildFile (c.view + "_light.png"));
}

void noteView (CloseUp& c, const juce::Image& room, const NoteDef& n)
{
    const R big { 590, 165, 720, 720 };
    c.plate = backdrop (room, n.box.expanded (80), 0.3f);
    {
        juce::Graphics g (c.plate);
        drawNotePaper (g, big, n.degrees, juce::Colour (n.paper), (int) n.box.getX());
    }
    const auto rot = juce::AffineTransform::rotation (n.degrees * juce::MathConstants<float>::pi / 180.0f, big.getCentreX(), big.getCentreY());
    c.json->setProperty ("screenquad", quadOf (big.reduced (big.getWidth() * 0.1f), rot));
    c.json->setProperty ("body", box (big));
}

// The rig from above: board, amplifier, meter, metronome and tape deck on the floor.
void aboveView (CloseUp& c, const Tree& tree, Manifest& manifest)
{
    const auto board = Placement::fit (boardW, boardH, { 200, 560, 1500, 400 });
    const Placement amp { 700, 150, 1.4f, 1.4f }, meter { 120, 300, 1.3f, 1.3f }, metro { 1300, 110, 1.3f, 1.3f }, tape { 1500, 200, 1.3f, 1.3f };
    for (int pass = 0; pass < 2; ++pass)
    {
        juce::Image image (juce::Image::RGB, plateW, plateH, true);
        {
            juce::Graphics g (image);
            juce::Path floor;
            floor.addRectangle (plateArea);
            fillWood (g, floor, plateArea, juce::Colour (0xff6a4024), 111);
            juce::ColourGradient pool (juce::Colours::transparentBlack, 950, 520, juce::Colours::black.withAlpha (0.6f), 0, 0, true);
            g.setGradientFill (pool);
            g.fillAll();
            Look look;
            look.lit = pass == 1;
            auto at = [&] (const Placement& p, auto&& draw) {
                g.saveState();
                g.addTransform (p.transform());
                draw();
                g.restoreState();
            };
            at (board, [&] { drawBoard (g, look); });
            at (amp, [&] { drawAmpHead (g, look); });
            at (meter, [&] { drawMeter (g, look); });
            at (metro, [&] { drawMetronome (g, look); });
            at (tape, [&] { drawTapeDeck (g, look, false); });
        }
        (pass == 0 ? c.plate : c.lit) = image;
    }
    auto lamps = object();
    for (int i = 0; i < (int) pedals().size(); ++i)
    {
        const auto& p = pedals()[(size_t) i];
        const auto pp = boardPedal (i).then (board);
        for (const auto& l : p.leds)
        {
            const auto name = juce::String (p.name) == "gate" ? juce::String (l.key) : juce::String (p.name);
            lamps->setProperty (name, c.patch (R {}.withCentre (pp.map (l.x, l.y)).withSizeKeepingCentre (l.r * pp.sx * 9, l.r * pp.sx * 9), name));
        }
    }
    lamps->setProperty ("amp", c.patch (R {}.withCentre (amp.map (ampJewel())).withSizeKeepingCentre (70, 70), "amp"));
    for (int ladder = 0; ladder < 2; ++ladder)
        for (int s = 0; s < meterSteps; ++s)
        {
            const auto name = juce::String (ladder == 0 ? "meter_IN" : "meter_OUT") + juce::String (s);
            lamps->setProperty (name, c.patch (R {}.withCentre (meter.map (meterLed (ladder == 1, s))).withSizeKeepingCentre (12, 14), name));
        }
    lamps->setProperty ("metronome", c.patch (R {}.withCentre (metro.map (metronomeLed())).withSizeKeepingCentre (30, 30), "metronome"));
    lamps->setProperty ("tape", c.patch (R {}.withCentre (tape.map (tapeLamp())).withSizeKeepingCentre (30, 30), "tape"));
    c.json->setProperty ("lamp_patches", lamps.get());
    c.json->setProperty ("body", box (board.map (R { 0, 0, boardW, boardH })));

    // The same view with the gear switched off.
    writePng (scaled (c.plate, 0.3f, juce::Colour (0xff2a3448), 0.25f), tree.close().getChildFile ("above_off.png"));
    manifest.add ("views", "above_off");
}
} // namespace

juce::StringArray closeUpViews()
{
    juce::StringArray views { "pedalboard", "gate", "comp", "drive", "eq", "delay", "reverb", "amp", "guitar", "above",
                              "metronome", "tape", "meter", "paper", "table", "clock" };
    for (int i = 0; i < 8; ++i)
        views.add ("frame" + juce::String (i));
    for (const auto& n : notes())
        views.add ("note_" + juce::String (n.colour));
    return views;
}

void makeCloseUp (const Tree& tree, Manifest& manifest, const juce::String& view, const juce::Image& room)
{
    CloseUp c { tree, manifest, view, {}, {} };
    if (view == "pedalboard")
        pedalboardView (c, room);
    else if (view == "amp")
        ampView (c, room);
    else if (view == "meter")
        meterView (c, room);
    else if (view == "metronome")
        metronomeView (c, room);
    else if (view == "tape")
        tapeView (c, room);
    else if (view == "clock")
        clockView (c, room);
    else if (view == "table")
        magazinesView (c, room);
    else if (view == "guitar")
        guitarView (c, room);
    else if (view == "paper")
        paperView (c, room);
    else if (view == "above")
        aboveView (c, tree, manifest);
    else if (view.startsWith ("frame"))
        frameView (c, room, view.getTrailingIntValue());
    else if (view.startsWith ("note_"))
    {
        for (const auto& n : notes())
            if (view == "note_" + juce::String (n.colour))
                noteView (c, room, n);
    }
    else
        pedalView (c, room);
    c.finish();
}
} // namespace artgen

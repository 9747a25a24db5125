/*
 * Turns the rendered room into the images and JSON stored in the UI folder. makeRoom drives the
 * work: it renders the room a second time with the lamps lit and cuts the glowing patches and LED
 * sprites out of that image. Positions start in a piece of gear's own units and pass through its
 * Placement to plate pixels, so a crop and the coordinates stored beside it must come from the
 * same mapping. The small writers save a PNG and return a JSON object, which makeRoom gathers into
 * its index files while reporting names to the manifest.
 */
#include "Art.h"

#include <cmath>

namespace artgen
{
namespace
{
// Extends the object that writeKnobStrip returned instead of a copy: a juce::var shares its
// DynamicObject, so strip and the returned value are the same entry. strip must hold an object,
// since getDynamicObject gives null for any other kind of var.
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

// Draws count frames of one knob, stacked top to bottom, running from value 0 to 1. centre and r
// are in plate pixels and settle the tile, while localCentre and localR are in the gear's own
// units and are what gets drawn, so both pairs must describe the same knob. count has to be at
// least 2, because the step divides by count - 1.
juce::var writeKnobStrip (const juce::File& file, const juce::String& fileName, P centre, float r, KnobStyle style,
                          const Placement& place, P localCentre, float localR, int count)
{
    // The diameter plus 6 px leaves about 3 px free around the knob: r = 20 gives a 46 px tile. No
    // clip is set per frame here, so drawing that reached past the margin would land in the
    // neighbouring frame.
    const int tile = (int) std::ceil (r * 2.0f + 6.0f);
    // Flooring puts the tile on whole plate pixels while the knob keeps its fraction: with a 46 px
    // tile and centre.x = 300.6, 277.6 becomes 277 and the knob sits at 23.6 inside the tile.
    const juce::Point<int> origin ((int) std::floor (centre.x - (float) tile * 0.5f), (int) std::floor (centre.y - (float) tile * 0.5f));
    juce::Image strip (juce::Image::ARGB, tile, tile * count, true);
    {
        // The inner scope ends the Graphics before the strip is saved, so that its drawing is
        // complete by then.
        juce::Graphics g (strip);
        for (int i = 0; i < count; ++i)
        {
            const float v = (float) i / (float) (count - 1);
            g.saveState();
            // The placement takes local units to the plate, then the shift brings the tile's
            // origin to the top of frame i. With origin.y = 400 and a 46 px tile, frame 2 moves by
            // 92 - 400 = -308, so plate row 400 lands on strip row 92.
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
    // Rounds outward to whole pixels, and the same rectangle goes into the JSON, so the patch can
    // be laid back exactly where it was cut: 10.4 to 20.2 becomes 10 to 21.
    const auto a = area.getSmallestIntegerContainer();
    writePng (crop (lit, a), file);
    auto o = object();
    o->setProperty ("file", relative);
    o->setProperty ("box", box (a.toFloat()));
    return o.get();
}

juce::var writeLightPatch (const juce::Image& lit, R area, Lens lens, const juce::File& file, const juce::String& relative)
{
    const auto a = area.getSmallestIntegerContainer();
    // The lens centre is taken from the unrounded area and made relative to the patch. An area
    // from 100.5 to 122.5 is cut as 100 to 123, and the light is centred at 11.5, where the lamp
    // really is.
    writePng (featherLight (crop (lit, a), area.getCentre() - a.getTopLeft().toFloat(), lens), file);
    auto o = object();
    o->setProperty ("file", relative);
    o->setProperty ("box", box (a.toFloat()));
    return o.get();
}

juce::Image backdrop (const juce::Image& roomPlate, R focus, float dim)
{
    // Blow the area up to the plate, then soften it by a down- and up-scale.
    const float aspect = (float) plateW / (float) plateH;
    // Widens or heightens focus about its centre until it has the plate's proportions, without
    // cutting any of it off. At an aspect of 1.8, 200 x 200 grows to 360 x 200, and 360 x 100 to
    // 360 x 200.
    auto area = focus.withSizeKeepingCentre (juce::jmax (focus.getWidth(), focus.getHeight() * aspect),
                                             juce::jmax (focus.getHeight(), focus.getWidth() / aspect));
    // Growing may push the area over the plate's edge. This slides it back inside and shrinks it
    // only if it is larger than the plate.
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
    // A radial gradient: clear at (950, 525) and reaching its full 0.55 black about 1085 px away,
    // at the top left corner. The centre is a fixed pixel, so it doesn't follow a change of plateW
    // or plateH.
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
    // Uses the same centre, spreads and falloff as the spot in paintLight, so the two need to
    // change together. The level is 210 at (1000, 380) and sinks toward 150; at x = 1900 on that
    // row it is 150 + 60 * exp(-1.6), about 162. Blue is held 3% lower for a slightly warm tint.
    fillPixels (light, light.getBounds(), [] (int x, int y) {
        const float dx = ((float) x - 1000.0f) / 900.0f, dy = ((float) y - 380.0f) / 620.0f;
        const float v = 150.0f + 60.0f * std::exp (-(dx * dx + dy * dy) * 1.6f);
        const auto b = (juce::uint8) juce::jlimit (0.0f, 255.0f, v);
        return juce::Colour (b, b, (juce::uint8) (b * 0.97f));
    });
    writePng (light, ui.getChildFile ("room_light.png"));

    // This one lit render is the source of the lamp patches and LED sprites below. It has to match
    // plate in everything but the lamps, or the patches would show their edges when laid over the
    // room.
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
    const auto metroAt = roomMetronome(), tapeAt = roomTape();
    // An empty rectangle is moved to the lamp's centre and then grown to 22 x 22 around it. The
    // saved patch can be a pixel larger: a centre at 300.5 spans 289.5 to 311.5, which rounds out
    // to 23 px.
    lamps->setProperty ("metronome", writeLightPatch (lit, R {}.withCentre (metroAt.map (metronomeLed())).withSizeKeepingCentre (22, 22),
                                                      ledLens (metronomeLedRadius, metroAt.sx, metroAt.sy),
                                                      ui.getChildFile ("patches/metronome.png"), "patches/metronome.png"));
    lamps->setProperty ("tape", writeLightPatch (lit, R {}.withCentre (tapeAt.map (tapeLamp())).withSizeKeepingCentre (22, 22),
                                                 ledLens (tapeLampRadius, tapeAt.sx, tapeAt.sy),
                                                 ui.getChildFile ("patches/tape.png"), "patches/tape.png"));
    // Ladder 0 is IN and ladder 1 is OUT, and the step number is appended to the name, as in
    // meter_OUT3. That name is both the JSON key and the PNG's file name.
    for (int ladder = 0; ladder < 2; ++ladder)
        for (int s = 0; s < meterSteps; ++s)
        {
            const auto name = juce::String (ladder == 0 ? "meter_IN" : "meter_OUT") + juce::String (s);
            const auto c = roomMeter().map (meterLed (ladder == 1, s));
            lamps->setProperty (name, writeLightPatch (lit, R (c.x - 6, c.y - 7, 12, 14), meterStepLens (roomMeter().sx),
                                                       ui.getChildFile ("patches/" + name + ".png"), "patches/" + name + ".png"));
        }
    scene->setProperty ("lamp_patches", lamps.get());
    scene->setProperty ("rendered_knob_strips", false);

    auto pedalsJson = object();
    for (int i = 0; i < (int) pedals().size(); ++i)
    {
        // The index ties a pedal's definition to its place in the room, so pedals() and roomPedal
        // must keep the same order.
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
            // The radius is scaled to plate pixels and then divided by 900, so 9 px is stored as
            // 0.01. The meter LEDs below use the same divisor.
            led->setProperty ("radius", l.r * place.sx / 900.0);
            leds.add (led.get());
        }
        o->setProperty ("leds", leds);
        // A pedal without faders gets no "faders" key at all, unlike "leds", which is written even
        // when the list is empty.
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
        // The name is the key, so two pedals sharing a name would leave just the later one in the
        // scene.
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
    // Both ladders go into one flat list, IN first: step s of OUT sits at index meterSteps + s.
    // Readers depend on this order, as the entries carry no name.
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
        // Passing {} gives a void var, which leaves the "quad" key out. Wall pictures are the
        // targets that supply one.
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
        // Transforming the outer rectangle yields the upright box around the tilted frame, while
        // the quad keeps the tilted corners of the picture itself. The number in the name is the
        // position in frames(), so reordering that list renames the targets.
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
    // Saved once the sections above have been attached; a property set on scene after this point
    // would not reach the file.
    writeJson (scene.get(), ui.getChildFile ("scene.json"));

    // Sticky notes: papers the size of their boxes, and the text quad on each.
    auto noteJson = object();
    for (const auto& n : notes())
    {
        const auto b = n.box.getSmallestIntegerContainer();
        juce::Image paperImage (juce::Image::ARGB, b.getWidth(), b.getHeight(), true);
        {
            juce::Graphics g (paperImage);
            // Draws with the box moved to (0, 0), as the image covers just the note. The paper's
            // tilt is drawn in, so the PNG is placed upright at the stored box.
            drawNotePaper (g, n.box.withPosition (0, 0), n.degrees, juce::Colour (n.paper), (int) n.box.getX());
        }
        writePng (paperImage, ui.getChildFile ("note_" + juce::String (n.colour) + ".png"));
        auto o = object();
        // Stored as left, top, right, bottom rather than with a size: a 100 x 80 note at (40, 60)
        // becomes 40, 60, 140, 140.
        o->setProperty ("box", juce::Array<juce::var> { b.getX(), b.getY(), b.getRight(), b.getBottom() });
        // Turns the text quad about the centre of the note in plate pixels, using the same angle
        // that was given to the paper. Changing one without the other would leave the text askew.
        const auto rot = juce::AffineTransform::rotation (n.degrees * juce::MathConstants<float>::pi / 180.0f,
                                                          n.box.getCentreX(), n.box.getCentreY());
        // A tenth of the width comes off all four sides, so a 100 x 80 note keeps an 80 x 60 text
        // area.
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
            // A pedal may be scaled unevenly, so the larger factor is taken to make the tile hold
            // the stretched knob. For k.r = 10 at scales 0.5 and 0.6, r is 6.
            const float r = k.r * juce::jmax (place.sx, place.sy);
            auto strip = writeKnobStrip (sprites.getChildFile (id + ".png"), id + ".png", c, r, KnobStyle::pedal, place, { k.x, k.y }, k.r, 31);
            // The mask is the square right around the knob, without the strip's margin: r = 20
            // gives a 40 px mask in a 46 px tile.
            knobs->setProperty (id, knobEntry (strip, p.name, k.param, c, R (c.x - r, c.y - r, 2 * r, 2 * r)));
            manifest.add ("knobs", id);
        }
    }
    // Does the same for gear outside pedals(), but takes the radius from sx alone; a placement
    // with a larger sy would need the larger factor, as above. The pedal name and param together
    // form the id, which must be unique because it names the PNG and keys the index.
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
    // One frame each, laid over the room at the LED's level: feathered so a half-lit room shows a glow.
    auto ledStrip = [&] (const juce::String& name, P c, int tile, Lens lens) {
        // The tile starts on a whole pixel and the lens gets the fractional centre within it: c.x
        // = 300.7 with a 22 px tile starts at 289 and glows around 11.7.
        const juce::Rectangle<int> a ((int) std::floor (c.x - (float) tile * 0.5f), (int) std::floor (c.y - (float) tile * 0.5f), tile, tile);
        writePng (featherLight (crop (lit, a), c - a.getTopLeft().toFloat(), lens), sprites.getChildFile ("led_" + name + ".png"));
        auto o = object();
        o->setProperty ("file", "led_" + name + ".png");
        o->setProperty ("tile", tile);
        o->setProperty ("origin", juce::Array<juce::var> { a.getX(), a.getY() });
        ledson->setProperty (name, o.get());
    };
    ledStrip ("amp", roomAmp().map (ampJewel()), 48, jewelLens (roomAmp().sx));
    for (int i = 0; i < (int) pedals().size(); ++i)
    {
        const auto place = roomPedal (i);
        // Sprites are named by the LED's key without the pedal's name, so keys must differ across
        // pedals and from "amp", or a later sprite replaces an earlier one.
        for (const auto& l : pedals()[(size_t) i].leds)
            ledStrip (l.key, place.map (l.x, l.y), 22, ledLens (l.r, place.sx, place.sy));
    }

    auto index = object();
    index->setProperty ("knobs", knobs.get());
    index->setProperty ("ledson", ledson.get());
    writeJson (index.get(), sprites.getChildFile ("index.json"));
    manifest.add ("files", "render/ui/room.png");
}
} // namespace artgen

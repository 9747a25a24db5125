/*
 * Makes close-up pictures and their JSON layout, one view per makeCloseUp call, which picks a view
 * function by name. Each function here fits its gear to the plate, calls render with the room and
 * a drawing lambda, then maps the gear's own coordinates through the same placement to record
 * knobs, lamps, buttons and outlines. The layout gathers in c.json. Patches read c.lit and
 * c.plate, so render comes before them and c.finish comes last, after the view has set its
 * properties.
 */
#include "CloseUp.h"

#include <cmath>

namespace artgen
{
namespace close
{
// Draws a single pedal, chosen by c.view. makeCloseUp sends any view name here that its other
// branches do not take, so the name has to be one in pedals(); the index found is used without a
// further check.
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
        // c.view is the pedal's name here, so a control gets the same id as in pedalboardView,
        // which builds it from p.name. Keep the two in step.
        const auto id = c.view + "_" + k.param;
        knobs.add (knobSpot (id, place.map (k.x, k.y), k.r * place.sx));
        c.strip (id, place, k, KnobStyle::pedal);
    }
    c.json->setProperty ("knobs", knobs);
    // A pedal without faders gets no "faders" property at all, while the pedalboard writes the
    // list even when it is empty.
    if (! p.faders.empty())
    {
        juce::Array<juce::var> faders;
        for (const auto& f : p.faders)
        {
            auto t = object();
            t->setProperty ("key", c.view + "_" + f.param);
            // Both ends share one x, so the fader's travel is vertical: lo is the position for yLo
            // and hi the one for yHi, in plate pixels.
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
    // front() above needs a pedal with at least one LED; on an empty list it is undefined.
    const auto ledCentre = place.map (led.x, led.y);
    const float ledR = led.r * place.sx;
    c.json->setProperty ("leds", juce::Array<juce::var> { point (ledCentre) });
    // Rounded to one decimal: a radius of 7.46 becomes round (74.6) / 10 = 7.5.
    c.json->setProperty ("ledr", std::round (ledR * 10.0f) / 10.0);
    const auto ledFile = c.view + "_ledon.png";
    // The square is 9 radii wide, 4.5 to each side of the LED, which leaves room for the glow
    // around the lens. ledR is already in plate pixels, while ledLens takes the local radius and
    // the scales. The file name goes in twice: as the place to write and as the relative name for
    // the returned entry.
    c.json->setProperty ("ledon", writeLightPatch (c.lit, R {}.withCentre (ledCentre).withSizeKeepingCentre (ledR * 9, ledR * 9),
                                                   ledLens (led.r, place.sx, place.sy), c.folder().getChildFile (ledFile), ledFile));
    // Further LEDs (the gate's reduction LED) get a lamp patch by their key, lit as in the room.
    if (p.leds.size() > 1)
    {
        auto lamps = object();
        // Starts at 1 because the first LED has just been written as "ledon".
        for (size_t i = 1; i < p.leds.size(); ++i)
        {
            const auto& l = p.leds[i];
            const float size = l.r * place.sx * 9;
            lamps->setProperty (l.key, c.patch (R {}.withCentre (place.map (l.x, l.y)).withSizeKeepingCentre (size, size),
                                                ledLens (l.r, place.sx, place.sy), l.key));
        }
        c.json->setProperty ("lamp_patches", lamps.get());
    }
    // Leaves 3 units off each side: the box runs from 3 to pedalW - 3 and from 3 to pedalH - 3
    // before it is mapped.
    c.json->setProperty ("body", box (place.map (R { 3, 3, pedalW - 6, pedalH - 6 })));
}

// Draws the whole board in one render, then goes through the pedals and records the controls of
// each in board-wide lists. Entries for switches and lamps are keyed by name, so names have to be
// unique across the board.
void pedalboardView (CloseUp& c, const juce::Image& room)
{
    const auto place = Placement::fit (boardW, boardH, { 30, 180, 1840, 700 });
    render (c, room, roomBoard().map (R { 0, 0, boardW, boardH }).expanded (40), 0.3f, place,
            [&] (juce::Graphics& g, const Look& look) { drawBoard (g, look); });

    // Lists the board's corners clockwise from the top left. Using one function for the room and
    // the close-up keeps the points of the two outlines in matching order.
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
        // Chains two placements: pedal units to board units, then board units to plate pixels.
        // Sizes below use pp.sx for the same reason; place.sx alone would leave out the pedal's
        // scale on the board.
        const auto pp = boardPedal (i).then (place);
        switches->setProperty (p.name, box (pp.map (p.switchBox())));
        for (const auto& k : p.knobs)
        {
            const auto id = juce::String (p.name) + "_" + k.param;
            knobs.add (knobSpot (id, pp.map (k.x, k.y), k.r * pp.sx));
            c.strip (id, pp, k, KnobStyle::pedal);
        }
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
            // The gate's lamps go by their own keys, other pedals' by the pedal name. A second LED
            // on another pedal would therefore replace the first one's entry, since setProperty
            // overwrites an equal name.
            const auto name = juce::String (p.name) == "gate" ? juce::String (l.key) : juce::String (p.name);
            lamps->setProperty (name, c.patch (R {}.withCentre (pp.map (l.x, l.y)).withSizeKeepingCentre (l.r * pp.sx * 9, l.r * pp.sx * 9),
                                               ledLens (l.r, pp.sx, pp.sy), name));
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
    // The fit reserves 12 units more height than the head has. The head is drawn from 0, 0, so
    // that spare height would all lie below it; the second placement shifts the result by 12 * 4.9
    // = 58.8 pixels and leaves the scale alone.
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
    // The jewel's radius is 7.5 local units, so the 60 unit patch below is 8 radii wide.
    c.json->setProperty ("ledr", std::round (7.5f * place.sx * 10.0f) / 10.0);
    c.json->setProperty ("ledon", writeLightPatch (c.lit, R {}.withCentre (j).withSizeKeepingCentre (60 * place.sx, 60 * place.sx),
                                                   jewelLens (place.sx), c.folder().getChildFile ("amp_ledon.png"), "amp_ledon.png"));
    c.json->setProperty ("body", box (place.map (R { 0, 0, ampW, ampH })));
    // The POWER toggle answers a click a little around its body, as the strip's POWER does.
    auto buttons = object();
    // The margin of 4 is added in amp units before mapping, so it grows and shrinks with the view.
    buttons->setProperty ("power", box (place.map (ampPowerSwitch().expanded (4.0f))));
    c.json->setProperty ("buttons", buttons.get());
}

// Records two ladders of step lamps, the knobs and two push buttons. The pressed buttons are drawn
// over a copy of the finished plate instead of rendering the meter again.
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
    // The IN ladder comes first, then OUT, so step s sits at index ladder * meterSteps + s in
    // "leds". The patch names follow the same order, from meter_IN0 upward.
    for (int ladder = 0; ladder < 2; ++ladder)
        for (int s = 0; s < meterSteps; ++s)
        {
            const auto p = place.map (meterLed (ladder == 1, s));
            leds.add (point (p));
            const auto name = juce::String (ladder == 0 ? "meter_IN" : "meter_OUT") + juce::String (s);
            // r is already scaled to plate pixels. The patch reaches 1.6 radii to the sides and
            // 1.8 up and down, much tighter than the 4.5 around a pedal's LED.
            lamps->setProperty (name, c.patch (R {}.withCentre (p).withSizeKeepingCentre (r * 3.2f, r * 3.6f), meterStepLens (place.sx), name));
        }
    c.json->setProperty ("leds", leds);
    c.json->setProperty ("ledr", std::round (r * 10.0f) / 10.0);
    c.json->setProperty ("lamp_patches", lamps.get());
    auto buttons = object();
    auto art = object();
    // juce::Image shares its pixels when assigned, so without createCopy the pressed buttons would
    // be drawn into c.plate itself.
    juce::Image pressed = c.plate.createCopy();
    {
        // The scope ends the drawing before patches are cut from the image.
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
        // The patch takes 4 plate pixels around the button, while the box in "buttons" stays
        // exact. Both buttons are pressed in this one copy, so a margin wide enough to reach the
        // other would show that one pressed as well.
        art->setProperty (name + "_pressed", writePatch (pressed, b.expanded (4), c.folder().getChildFile (file), file));
    }
    c.json->setProperty ("buttons", buttons.get());
    c.json->setProperty ("button_art", art.get());
    c.json->setProperty ("body", box (place.map (R { 0, 0, meterW, meterH })));
}

// Records the screen, the RUN and TAP buttons and the beat lamp. The screen's quad is stored under
// two names with the same points, so a change to one belongs in both.
void metronomeView (CloseUp& c, const juce::Image& room)
{
    const auto place = Placement::fit (metroW, metroH, { 0, 50, (float) plateW, 950 });
    render (c, room, roomMetronome().map (R { 0, 0, metroW, metroH }).expanded (50), 0.35f, place,
            [&] (juce::Graphics& g, const Look& look) { drawMetronome (g, look); });
    const auto q = metronomeScreen();
    c.json->setProperty ("metro_screen", pointsOf (q, place));
    c.json->setProperty ("screenquad", pointsOf (q, place)); // the metronome close view's own screen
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
        // RUN gets "_pressed" and "_on", TAP only "_pressed", which makes three files. Both RUN
        // patches are cut from the same image and so look alike.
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
    // The JSON entry is keyed "metronome", while the patch itself is named "beat"; the two names
    // are separate arguments.
    lamps->setProperty ("metronome", c.patch (R {}.withCentre (led).withSizeKeepingCentre (24 * place.sx, 24 * place.sx),
                                                ledLens (metronomeLedRadius, place.sx, place.sy), "beat"));
    c.json->setProperty ("lamp_patches", lamps.get());
    c.json->setProperty ("leds", juce::Array<juce::var> { point (led) }); // the beat lamp
    c.json->setProperty ("ledr", std::round (metronomeLedRadius * place.sx * 10.0f) / 10.0);
    c.json->setProperty ("body", box (place.map (R { 0, 0, metroW, metroH })));
}

// Records the deck's screen, level knob, loop lamp, reels and transport keys. Key art is made one
// key and one state at a time, with a fresh plate copy for each.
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
    lamps->setProperty ("tape", c.patch (R {}.withCentre (place.map (tapeLamp())).withSizeKeepingCentre (26 * place.sx, 26 * place.sx),
                                           ledLens (tapeLampRadius, place.sx, place.sy), "loop"));
    c.json->setProperty ("lamp_patches", lamps.get());
    c.json->setProperty ("body", box (place.map (R { 0, 0, tapeW, tapeH })));
    c.json->setProperty ("leds", juce::Array<juce::var> { point (place.map (tapeLamp())) });
    juce::Array<juce::var> hubs;
    for (const auto& reel : tapeReels())
    {
        const auto centre = place.map (reel.x, reel.y);
        // Each hub is x, y and radius in plate pixels. The values go in as they are, without the
        // rounding that point() does.
        hubs.add (juce::Array<juce::var> { centre.x, centre.y, reel.r * place.sx });
    }
    c.json->setProperty ("hubs", hubs);
    const auto q = tapeScreen();
    // Pushes each corner of the screen 4 units outward, taking q as top left, top right, bottom
    // right, bottom left. With another corner order the window would come out twisted instead of
    // larger.
    c.json->setProperty ("window", pointsOf ({ { q[0].x - 4, q[0].y - 4 }, { q[1].x + 4, q[1].y - 4 }, { q[2].x + 4, q[2].y + 4 },
                                               { q[3].x - 4, q[3].y + 4 } }, place));
    // The transport keys: their boxes and their pressed and lit art, cut from copies of the plate.
    auto buttons = object();
    auto art = object();
    for (const auto& key : tapeKeys())
    {
        const auto name = juce::String (key.name);
        const auto b = place.map (key.box);
        buttons->setProperty (name, box (b));
        for (const char* suffix : { "_pressed", "_on" })
        {
            // The suffix decides both flags of drawTapeKey, so a key is drawn either pressed or
            // lit, not both. The loop key gives loop_pressed and loop_on; a key outside the three
            // named below gives only its pressed file.
            const bool pressed = juce::String (suffix) == "_pressed";
            if (! pressed && name != "play" && name != "loop" && name != "rec")
                continue; // only these three have an "on" state
            // Each key alone in its state, cut within half the gap so no neighbour shows in the patch.
            juce::Image keyImage = c.plate.createCopy();
            {
                juce::Graphics g (keyImage);
                g.addTransform (place.transform());
                drawTapeKey (g, key, pressed, ! pressed);
            }
            const auto file = "_tape_button_" + name + suffix + ".png";
            // The margin of 0.7 is in deck units, so multiplying by place.sx keeps it the same
            // share of the gap between keys at any size.
            art->setProperty (name + suffix, writePatch (keyImage, b.expanded (0.7f * place.sx), c.folder().getChildFile (file), file));
        }
    }
    c.json->setProperty ("buttons", buttons.get());
    c.json->setProperty ("button_art", art.get());
}

void clockView (CloseUp& c, const juce::Image& room)
{
    const auto place = Placement::fit (clockW, clockH, { 250, 120, 1400, 800 });
    // The lambda ignores the look, so the clock is drawn the same way whichever one it is given.
    render (c, room, roomClock().map (R { 0, 0, clockW, clockH }).expanded (60), 0.4f, place,
            [&] (juce::Graphics& g, const Look&) { drawClock (g); });
    c.json->setProperty ("screen", box (place.map (clockScreen())));
    c.json->setProperty ("body", box (place.map (R { 0, 0, clockW, clockH })));
}

void magazinesView (CloseUp& c, const juce::Image& room)
{
    const auto place = Placement::fit (magsW, magsH, { 150, 200, 1600, 650 });
    // roomTable () is used directly as the area in the room, where the other views here map their
    // gear's box through a room placement. The drawing ignores the look, as the clock's does.
    render (c, room, roomTable().expanded (60), 0.35f, place, [&] (juce::Graphics& g, const Look&) { drawMagazines (g); });
    c.json->setProperty ("body", box (place.map (R { 0, 0, magsW, magsH })));
}

} // namespace close

// Lists the names to pass to makeCloseUp: 16 fixed ones, frame0 to frame7, and one per note
// colour. A new name here needs a branch there, unless it is the name of a pedal.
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

// The gate, comp, drive, eq, delay and reverb views match none of the named branches and reach
// pedalView through the last else. The room is the finished room plate, so it has to be rendered
// before this call.
void makeCloseUp (const Tree& tree, Manifest& manifest, const juce::String& view, const juce::Image& room)
{
    using namespace close;
    // Each call builds its own CloseUp, so the json and images of one view do not mix with those
    // of another.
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
        // Finds the note by rebuilding its view name, in the same form as closeUpViews does. A
        // colour that matches no note draws nothing here, and c.finish still runs.
        for (const auto& n : notes())
            if (view == "note_" + juce::String (n.colour))
                noteView (c, room, n);
    }
    else
        pedalView (c, room);
    // Runs for every branch, after the view function has filled c.json; a property set later would
    // come too late for it.
    c.finish();
}
} // namespace artgen

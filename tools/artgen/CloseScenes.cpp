/*
 * Paints five close-up scenes and records, in each scene's JSON, where the live areas lie. Four
 * views lay a dimmed piece of the room into `c.plate` and draw one enlarged object over it; the
 * view from above paints its own floor and draws the gear twice, unlit and lit. Each function only
 * fills the CloseUp: `finish()` later writes plate, light map and JSON, so fields such as
 * `c.light` must be set before it runs. Lamp patches are cut from `c.lit`, so they come after the
 * lit pass.
 */
#include "CloseUp.h"

#include <cmath>

// Close-ups of things that are not gear: the tuner at the headstock, the tone paper, the frames, the notes
// and the rig seen from above.
namespace artgen::close
{
void guitarView (CloseUp& c, const juce::Image& room)
{
    // The tuner face on the left (its live area is fixed), the guitar leaning on the right.
    const R face { 80, 120, 640, 720 };
    c.plate = backdrop (room, roomGuitar().expanded (80), 0.35f);
    {
        juce::Graphics g (c.plate);
        // The width keeps the guitar's 196:560 proportion: 1680 high gives 588 wide, from x 956 to
        // 1544.
        drawGuitar (g, { 956, 110, 1680.0f * 196.0f / 560.0f, 1680 });
        // The casing is the face grown by 34 sideways and 40 up and down, here 46, 80, 708 by 800.
        // The "body" box below repeats these two numbers, so change both together.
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
        // The bottom 40 px of the casing are exactly the margin under the face, y 840 to 880, so
        // the lettering stays off the live area.
        locked (g)->drawText ("VANTORO TUNER", device.withTrimmedTop (device.getHeight() - 40), juce::Justification::centred);
        // Clip jaw reaching to the headstock.
        g.setColour (juce::Colour (0xff1b1c1e));
        // Starts 10 px inside the casing so that no gap shows, and ends at x 1196, over the
        // guitar, which is why it is painted after both.
        g.fillRoundedRectangle ({ device.getRight() - 10, 196, 452, 56 }, 24);
        g.setColour (juce::Colours::white.withAlpha (0.08f));
        g.drawRoundedRectangle ({ device.getRight() - 10, 196, 452, 56 }, 24, 2);
    }
    // Nothing lights up here, so both renders are one picture. Copying a juce::Image shares its
    // pixels: drawing into the plate after this would change the lit image too.
    c.lit = c.plate;
    c.json->setProperty ("screen", box (face));
    c.json->setProperty ("body", box (face.expanded (34, 40)));
}

void paperView (CloseUp& c, const juce::Image& room)
{
    // A4 proportions at 3 px per millimetre: 210 by 297 becomes 630 by 891.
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
    // Only the frame's size goes in, so its place on the room's wall has no effect here. The tilt
    // is kept as it is, while the mat width grows with the horizontal scale. `slot` must be a
    // valid index into `frames()`, as the lookup above does not check it.
    const auto place = Placement::fit (f.outer.getWidth(), f.outer.getHeight(), { 300, 90, 1300, 870 });
    // The same frame, enlarged about its own corner.
    const FrameDef big { place.map (R { 0, 0, f.outer.getWidth(), f.outer.getHeight() }), f.degrees, f.mat * place.sx, f.wood };
    c.plate = backdrop (room, f.outer.expanded (40), 0.25f);
    {
        juce::Graphics g (c.plate);
        drawFrame (g, big);
    }
    c.json->setProperty ("screenquad", quadOf (framePicture (big), frameRotation (big)));
    // transformedBy returns the upright bounding box of the tilted frame, so this is a little
    // larger than the frame: 1000 by 800 at 2 degrees gives about 1027 wide.
    c.json->setProperty ("body", box (big.outer.transformedBy (frameRotation (big))));
    // Frames hang on the wall: the light falls from the upper left of the close-up.
    c.light = { 900, 300 };
}

void noteView (CloseUp& c, const juce::Image& room, const NoteDef& n)
{
    const R big { 590, 165, 720, 720 };
    c.plate = backdrop (room, n.box.expanded (80), 0.3f);
    {
        juce::Graphics g (c.plate);
        drawNotePaper (g, big, n.degrees, juce::Colour (n.paper), (int) n.box.getX());
    }
    // The quad has to turn by the same angle as the painted paper, about the square's centre, or
    // the writing would not line up with it. AffineTransform takes radians, hence the conversion.
    const auto rot = juce::AffineTransform::rotation (n.degrees * juce::MathConstants<float>::pi / 180.0f, big.getCentreX(), big.getCentreY());
    // A tenth is taken off every side before turning: 72 px each, leaving a 576 px square to write
    // on.
    c.json->setProperty ("screenquad", quadOf (big.reduced (big.getWidth() * 0.1f), rot));
    c.json->setProperty ("body", box (big));
}

// The rig from above: board, amplifier, meter, metronome and tape deck on the floor.
void aboveView (CloseUp& c, const Tree& tree, Manifest& manifest)
{
    const auto board = Placement::fit (boardW, boardH, { 200, 560, 1500, 400 });
    // The lamp patches further down map through these same placements, so moving a device here
    // moves its lamps with it.
    const Placement amp { 700, 150, 1.4f, 1.4f }, meter { 120, 300, 1.3f, 1.3f }, metro { 1270, 100, 1.3f, 1.3f }, tape { 1530, 180, 1.3f, 1.3f };
    // The passes differ in `look.lit` alone and the floor uses fixed seeds, so only lamp light
    // separates the two images.
    for (int pass = 0; pass < 2; ++pass)
    {
        // A fresh image for each pass, because plate and lit would otherwise share one set of
        // pixels.
        juce::Image image (juce::Image::RGB, plateW, plateH, true);
        // Oak planks seen from above: 72 px boards, staggered butt joints, grain along the boards.
        const juce::Colour oakDark (0xff4a2c17), oakLight (0xff8a5a32);
        fillPixels (image, image.getBounds(), [&] (int x, int y) {
            // Inside this lambda `board` is the plank's index and hides the Placement of the same
            // name.
            const int board = x / 72;
            // One shift per plank staggers the joints. With a shift of 350, rows up to 349 are
            // piece 0 and row 350 starts piece 1, where the remainder falls to 0 and draws a 2 px
            // seam.
            const float joint = hash2 (board, 7, 113) * 700.0f;
            const int piece = (int) std::floor (((float) y + joint) / 700.0f);
            // The noise runs 15 times slower down the plank than across it, which stretches it
            // into grain. The offset per plank and piece breaks the grain at each joint.
            const float grain = fbm ((float) x * 0.06f, (float) y * 0.004f + (float) (board * 13 + piece * 7), 117, 4);
            const float tone = hash2 (board, piece, 119);
            const bool seam = x % 72 < 2 || std::fmod ((float) y + joint, 700.0f) < 2.0f;
            return mix (oakDark, oakLight, 0.25f + 0.55f * grain + 0.25f * tone).withMultipliedBrightness (seam ? 0.55f : 1.0f);
        });
        {
            juce::Graphics g (image);
            // Clear at the middle and darkest about 1083 px out, the distance to the top left
            // corner. It is laid before the gear, so it shades only the floor.
            juce::ColourGradient pool (juce::Colours::transparentBlack, 950, 520, juce::Colours::black.withAlpha (0.6f), 0, 0, true);
            g.setGradientFill (pool);
            g.fillAll();
            Look look;
            look.lit = pass == 1;
            // Saving and restoring the state makes every device start from plate coordinates
            // instead of adding to the previous transform.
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
        // Pedal units go to board units first and then to the plate, the same nesting drawBoard
        // uses when it paints the pedals.
        const auto pp = boardPedal (i).then (board);
        for (const auto& l : p.leds)
        {
            // The name is both the JSON key and part of the file name, so it must be unique. Only
            // "gate" takes it from the LED's key; any other pedal can have just one LED, or the
            // last would replace the rest.
            const auto name = juce::String (p.name) == "gate" ? juce::String (l.key) : juce::String (p.name);
            // An empty rectangle is set on the lamp and then grown about its centre to nine radii:
            // radius 2 at scale 3 gives 54 px.
            lamps->setProperty (name, c.patch (R {}.withCentre (pp.map (l.x, l.y)).withSizeKeepingCentre (l.r * pp.sx * 9, l.r * pp.sx * 9),
                                               ledLens (l.r, pp.sx, pp.sy), name));
        }
    }
    // Sizes from here on are plate pixels and do not follow the placement's scale, so a rescaled
    // device needs them adjusted by hand.
    lamps->setProperty ("amp", c.patch (R {}.withCentre (amp.map (ampJewel())).withSizeKeepingCentre (70, 70), jewelLens (amp.sx), "amp"));
    for (int ladder = 0; ladder < 2; ++ladder)
        for (int s = 0; s < meterSteps; ++s)
        {
            // Keys run from meter_IN0 and meter_OUT0 upwards, one for every step of each ladder.
            const auto name = juce::String (ladder == 0 ? "meter_IN" : "meter_OUT") + juce::String (s);
            lamps->setProperty (name, c.patch (R {}.withCentre (meter.map (meterLed (ladder == 1, s))).withSizeKeepingCentre (12, 14),
                                               meterStepLens (meter.sx), name));
        }
    lamps->setProperty ("metronome", c.patch (R {}.withCentre (metro.map (metronomeLed())).withSizeKeepingCentre (30, 30),
                                                ledLens (metronomeLedRadius, metro.sx, metro.sy), "metronome"));
    lamps->setProperty ("tape", c.patch (R {}.withCentre (tape.map (tapeLamp())).withSizeKeepingCentre (30, 30),
                                           ledLens (tapeLampRadius, tape.sx, tape.sy), "tape"));
    c.json->setProperty ("lamp_patches", lamps.get());
    // Covers the pedalboard only, not the devices standing behind it.
    c.json->setProperty ("body", box (board.map (R { 0, 0, boardW, boardH })));

    // The same view with the gear switched off.
    writePng (scaled (c.plate, 0.3f, juce::Colour (0xff2a3448), 0.25f), tree.close().getChildFile ("above_off.png"));
    manifest.add ("views", "above_off");
}
} // namespace artgen::close

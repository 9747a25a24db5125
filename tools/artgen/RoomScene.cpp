/*
 * Paints the whole room into one plate-sized image, from back to front, so whatever is drawn later
 * covers what came before. renderRoom sets the order: wall and floor pixel by pixel, then
 * furniture at fixed plate coordinates, with most gear drawn in its own units through a Placement.
 * The given Look reaches the gear that has lamps, which is how a lit and an unlit room can share
 * one scene. The ceiling light comes last, as a pass over the finished pixels, so it tints
 * everything alike.
 */
#include "Art.h"

#include <cmath>

// The room itself: wall, floor, furniture and gear in place, lit by a ceiling spot.
namespace artgen
{
namespace
{
// Computes each pixel from its position with fixed noise seeds, since the plate and the lit render
// must agree wherever no lamp shines.
void paintWallAndFloor (juce::Image& image)
{
    // Wallpaper: a warm olive with soft vertical bands and a fine fleck; floor: oak planks that narrow
    // toward the wall.
    const juce::Colour wallA (0xff5b5a45), wallB (0xff6d6a50), oakDark (0xff4a2c17), oakLight (0xff8a5a32);
    fillPixels (image, { 0, 0, plateW, plateH }, [&] (int x, int y) -> juce::Colour {
        const float fx = (float) x, fy = (float) y;
        if (fy < floorLine)
        {
            // Bands repeat about every 60 px (2 pi / 0.105), and the damask below about every 180
            // px, bent sideways by the inner sine.
            const float band = 0.5f + 0.5f * std::sin (fx * 0.105f);
            const float damask = 0.5f + 0.5f * std::sin (fx * 0.035f + std::sin (fy * 0.02f) * 2.0f) * std::sin (fy * 0.03f);
            const float fleck = hash2 (x, y, 7);
            const float stain = fbm (fx * 0.004f, fy * 0.004f, 9, 4);
            // The three weights add up to 1, so the blend stays between wallA and wallB as long as
            // its inputs lie in 0 to 1.
            auto c = mix (wallA, wallB, 0.35f * band + 0.3f * damask + 0.35f * stain);
            return shade (c, (fleck - 0.5f) * 0.06f);
        }
        const float depth = (fy - floorLine) / (plateH - floorLine);          // 0 at the wall, 1 at the front
        const float plank = 26.0f + depth * 60.0f;
        // The divisor grows from 6 to 28 with depth, so rows start about 6 px high at the wall and
        // widen steadily, to roughly 130 px at the front edge. The whole part numbers the board,
        // and the fraction is the position across it.
        const float row = (fy - floorLine) / (6.0f + depth * 22.0f);
        const int rowIndex = (int) row;
        // Shifts each row sideways by its own amount so that the butt joints of neighbouring
        // boards don't line up.
        const float offset = hash2 (rowIndex, 3, 11) * 400.0f;
        // Spreads the grain out from x = 950 as the floor comes nearer. At the wall, 60 px from
        // the centre counts as 100 units; at the front, it takes 150 px to cover the same 100.
        const float gx = (fx - 950.0f) / (0.6f + depth * 0.9f) + 950.0f + offset;
        const float grain = fbm (gx * 0.01f, row * 3.0f, 13 + rowIndex, 3);
        // The first 8% of a row is the dark gap between boards. Where it meets a butt joint both
        // factors apply, 0.55 * 0.6 = 0.33.
        const float seam = row - (float) rowIndex < 0.08f ? 0.55f : 1.0f;
        // Adding 10000 keeps the argument positive: gx falls to about -633 at the left edge by the
        // wall, and fmod of a negative number is negative, which would pass the < 2 test and
        // darken that whole stretch.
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
    // Even-odd filling turns the inner rectangle into a hole, so the frame can be painted over the
    // sky and roofs without hiding them.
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
    // Ends on x, not on i, which just seeds the sizes. Roofs are 30 to 70 px wide, so the 300 px
    // window takes 5 to 10 of them, and the jmin below cuts the last one at the frame.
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
        // Either curtain is 86 px wide and overlaps the glass by 30 px: the left one runs from
        // 1474 to 1560, the right one from 1800 to 1886. The shadow offset changes sign with the
        // side so that it falls toward the glass.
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
    // The wide glow goes under the shade, which keeps its outline crisp; the small bright one at
    // the lower rim goes on top.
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
    // The top's shadow is laid before the legs and its wood after them. The legs begin at y = 650
    // and the top reaches down to 654, so it hides their upper ends.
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
    // Shares the corners (98, 938) and (374, 930) with the crate's top, so the two faces meet
    // without a gap. Move them in both paths.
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
    // Two recesses set 16 px in from the sides, with an 18 px strip of wood between them. They are
    // left empty here; renderRoom draws what stands in them afterwards.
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
    // Multiplies each pixel by the spot and the vignette. At (1000, 380) the factor is about 1.21;
    // in the top left corner it is about 0.38, from (0.78 + 0.45 * 0.076) * 0.468. With lampOn
    // false, a flat 0.5 replaces the spot.
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = bits.getPixelColour (x, y);
            const float dx = ((float) x - 1000.0f) / 900.0f, dy = ((float) y - 380.0f) / 620.0f;
            const float spot = std::exp (-(dx * dx + dy * dy) * 1.6f);
            const float vx = ((float) x - 950.0f) / 950.0f, vy = ((float) y - 525.0f) / 525.0f;
            const float vignette = 1.0f - 0.38f * (vx * vx * 0.8f + vy * vy * 0.6f);
            const float k = (lampOn ? 0.78f + 0.45f * spot : 0.5f) * vignette;
            // Red is raised by 4% and blue cut by 10% for warmth. Factors above 1 can overshoot on
            // bright pixels, hence the cap at 1.
            bits.setPixelColour (x, y, juce::Colour::fromFloatRGBA (juce::jmin (1.0f, c.getFloatRed() * k * 1.04f),
                                                                    juce::jmin (1.0f, c.getFloatGreen() * k),
                                                                    juce::jmin (1.0f, c.getFloatBlue() * k * 0.9f), 1.0f));
        }
}

} // namespace

juce::Image renderRoom (const Look& look)
{
    // Left uncleared, because paintWallAndFloor fills the whole plate first.
    juce::Image image (juce::Image::RGB, plateW, plateH, false);
    paintWallAndFloor (image);
    {
        // This scope closes the Graphics before paintLight opens the raw pixels, so that all
        // drawing has reached the image by then.
        juce::Graphics g (image);
        paintSkirting (g);
        paintWindow (g);
        paintFloorLamp (g);
        for (const auto& f : frames())
            drawFrame (g, f);
        drawSign (g, roomSign(), true);
        // Lets a draw function work in its own units. Restoring the state matters because the rug,
        // paper, guitar and cables in between are drawn straight in plate coordinates.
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
        // The board is drawn between the two cables, so it covers the first and the second lies
        // over it. roomCables must therefore return at least two, in this order.
        drawCable (g, cables[0], 6);
        inPlace (roomBoard(), [&] { drawBoard (g, look); });
        drawCable (g, cables[1], 6);
    }
    paintLight (image, true);
    return image;
}

} // namespace artgen

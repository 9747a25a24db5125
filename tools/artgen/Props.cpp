/*
 * Draws the smaller props, each as a separate function that paints into the Graphics it is given
 * and keeps nothing between calls. Most follow one pattern: build an outline, drop its shadow,
 * fill the material, then add details on top, so the order of the calls decides what is visible.
 * Switchable parts arrive as arguments or through Look, and screens are left as empty glass.
 * Functions that rotate or scale the context save its state first and restore it at the end, so
 * later props are not affected.
 */
#include "Gear.h"

#include <cmath>

// The room's smaller gear and furnishings, each in its own local units or in room pixels.
namespace artgen
{
// Draws in local units from (0, 0) to (metroW, metroH), so the caller sets position and scale on
// the context. The pressed flags change only the two buttons, which are painted last.
void drawMetronome (juce::Graphics& g, const Look& look, bool runPressed, bool tapPressed)
{
    // A wooden desk wedge with a wide screen, two keys and the beat lamp.
    juce::Path body;
    // The top edge is 10 units shorter at each end than the bottom, which gives the wedge shape.
    // The shadow, wood, shading and outline all use the rounded copy made from this path, so they
    // share one edge.
    body.startNewSubPath (10, 0);
    body.lineTo (metroW - 10, 0);
    body.lineTo (metroW, metroH);
    body.lineTo (0, metroH);
    body.closeSubPath();
    const auto rounded = body.createPathWithRoundedCorners (6.0f);
    dropShadow (g, rounded, 8.0f, juce::Colours::black.withAlpha (0.7f), { 4.0f, 5.0f });
    fillWood (g, rounded, { 0, 0, metroW, metroH }, juce::Colour (0xff8a4b24), 81, true);
    // One gradient lightens the top and darkens the bottom, laid over the wood so that the grain
    // still shows through.
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.16f), 0, 0, juce::Colours::black.withAlpha (0.28f), 0, metroH, false));
    g.fillPath (rounded);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.strokePath (rounded, juce::PathStrokeType (1.0f));
    // Face plate and screen glass.
    const R face { 12, 8, metroW - 24, metroH - 14 };
    fillRounded (g, face, 5.0f, juce::Colour (0xffe9dfc8), juce::Colour (0xffb9ab8c));
    bevel (g, face, 5.0f, 1.2f, 0.3f);
    const auto q = metronomeScreen();
    // Only corners 0 and 2 are used, as top left and bottom right. That is exact for an upright
    // rectangle, and a tilted screen quad would lose its slant here.
    const R glass { q[0].x, q[0].y, q[2].x - q[0].x, q[2].y - q[0].y };
    g.setColour (juce::Colour (0xff1a1a18));
    g.fillRoundedRectangle (glass.expanded (3), 3.0f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff1e2a22), 0, glass.getY(), juce::Colour (0xff0d1410), 0, glass.getBottom(), false));
    g.fillRect (glass);
    g.setColour (juce::Colours::white.withAlpha (0.05f));
    g.fillRect (glass.withHeight (glass.getHeight() * 0.35f));
    // The lamp needs look.lit set and look.dark clear, so dark wins when both are set. The tape
    // deck lamp follows the same rule.
    drawLed (g, metronomeLed(), metronomeLedRadius, juce::Colour (0xffff3a20), look.lit && ! look.dark);
    smallText (g, "BEAT", { metronomeLed().x - 10, metronomeLed().y + 5, 20, 5 }, textFont (4.0f), juce::Colour (0xff3a2a1c));
    drawMeterButton (g, metronomeButton (false), "RUN", runPressed);
    drawMeterButton (g, metronomeButton (true), "TAP", tapPressed);
}

// Paints the deck at rest: keys are drawn neither pressed nor lit, and the reels stand at a fixed
// angle. Without withLevelKnob the knob, its shadow and its caption are all left out.
void drawTapeDeck (juce::Graphics& g, const Look& look, bool withLevelKnob)
{
    // A brushed deck whose wide screen carries the whole transport, drawn live.
    const R box { 0, 0, tapeW, tapeH };
    juce::Path outline;
    outline.addRoundedRectangle (box, 8.0f);
    dropShadow (g, outline, 8.0f, juce::Colours::black.withAlpha (0.7f), { 3.0f, 5.0f });
    fillBrushedMetal (g, outline, box, juce::Colour (0xffa9a59c), 91);
    bevel (g, box, 8.0f, 2.0f, 0.35f);
    const auto q = tapeScreen();
    const R glass { q[0].x, q[0].y, q[2].x - q[0].x, q[2].y - q[0].y };
    g.setColour (juce::Colour (0xff111312));
    // The surround reaches 4 units beyond the glass and has to be filled first, so that only a rim
    // of it remains visible.
    g.fillRoundedRectangle (glass.expanded (4), 4.0f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff1b2320), 0, glass.getY(), juce::Colour (0xff0b0f0d), 0, glass.getBottom(), false));
    g.fillRect (glass);
    g.setColour (juce::Colours::white.withAlpha (0.05f));
    g.fillRect (glass.withHeight (glass.getHeight() * 0.3f));
    for (auto s : { P { 8, 8 }, P { tapeW - 8, 8 }, P { 8, tapeH - 8 }, P { tapeW - 8, tapeH - 8 } })
        screw (g, s, 2.2f);
    smallText (g, "VANTORO  TAPE", { 80, 102, 62, 9 }, labelFont (7.0f), juce::Colour (0xff2a2722), juce::Justification::centredLeft);
    // Two reels behind a smoked window; the spokes show them turning once the close view rotates them.
    const auto window = tapeReelWindow();
    g.setColour (juce::Colour (0xff141311));
    g.fillRoundedRectangle (window, 3.0f);
    for (const auto& reel : tapeReels())
    {
        // Each reel is built from the outside in: a dark disc, a light hub at 0.45 of the radius,
        // the spokes, then a spindle at 0.12 that covers the inner ends of the spokes.
        const P c { reel.x, reel.y };
        g.setColour (juce::Colour (0xff3a3630));
        g.fillEllipse (c.x - reel.r, c.y - reel.r, 2 * reel.r, 2 * reel.r);
        g.setColour (juce::Colour (0xffd8d0c0));
        g.fillEllipse (c.x - 0.45f * reel.r, c.y - 0.45f * reel.r, 0.9f * reel.r, 0.9f * reel.r);
        g.setColour (juce::Colour (0xff1a1814));
        for (int i = 0; i < 3; ++i)
        {
            // Angle 0 points straight up because x uses the sine and y subtracts the cosine, and
            // the other two spokes follow at 120 and 240 degrees. On a reel of radius 20 each
            // spoke runs from 2.4 to 17 units from the centre.
            const float a = (float) i * juce::MathConstants<float>::twoPi / 3.0f;
            g.drawLine (c.x + 0.12f * reel.r * std::sin (a), c.y - 0.12f * reel.r * std::cos (a),
                        c.x + 0.85f * reel.r * std::sin (a), c.y - 0.85f * reel.r * std::cos (a), 1.2f);
        }
        g.fillEllipse (c.x - 0.12f * reel.r, c.y - 0.12f * reel.r, 0.24f * reel.r, 0.24f * reel.r);
    }
    g.setColour (juce::Colours::white.withAlpha (0.06f));
    // The pale sheen comes after the reels so that they appear to sit behind the glass.
    g.fillRoundedRectangle (window.withHeight (window.getHeight() * 0.4f), 3.0f);
    for (const auto& key : tapeKeys())
        drawTapeKey (g, key, false, false);
    drawLed (g, tapeLamp(), tapeLampRadius, juce::Colour (0xff35e060), look.lit && ! look.dark);
    smallText (g, "LOOP", { tapeLamp().x - 12, tapeLamp().y + 6, 24, 7 }, textFont (5.5f), juce::Colour (0xff2a2722));
    if (withLevelKnob)
    {
        const auto k = tapeLevelKnob();
        drawKnobShadow (g, { k.x, k.y }, k.r);
        const float v = look.value ("LEVEL");
        // A null pointer asks for the knob without a value, used when look.pointers is off. The
        // address is that of a local, so it is valid only during this call.
        drawKnob (g, { k.x, k.y }, k.r, KnobStyle::pedal, look.pointers ? &v : nullptr);
        smallText (g, k.caption, { k.x - 30, k.y - 4, 14, 8 }, textFont (5.5f), juce::Colour (0xff2a2722));
    }
}

// Draws one key in deck units, so a caller can repaint a single key in another state over the
// deck, which has it at rest. pressed and lit are independent, and both may be set.
void drawTapeKey (juce::Graphics& g, const TapeKeyDef& key, bool pressed, bool lit)
{
    const R b = key.box;
    // The lambda is called on the spot just to build the shadow outline. A pressed key gets a
    // tighter shadow, offset by 0.2 instead of 0.8, which makes it look lower.
    dropShadow (g, [&] { juce::Path p; p.addRoundedRectangle (b, 1.5f); return p; }(), pressed ? 0.4f : 1.0f,
                juce::Colours::black.withAlpha (0.7f), { 0.0f, pressed ? 0.2f : 0.8f });
    const bool red = juce::String (key.name) == "rec";
    fillRounded (g, b, 1.5f, pressed ? juce::Colour (0xff35383d) : juce::Colour (0xff5a5e66),
                 pressed ? juce::Colour (0xff1c1e22) : juce::Colour (0xff2a2c30));
    // When a key is both pressed and lit the lit strength of 0.55 is used, and 0.3 applies only to
    // a key that is pressed but not lit.
    if (lit || pressed)
        glow (g, b.getCentre(), b.getWidth() * 0.7f, (red ? juce::Colour (0xffff3a20) : juce::Colour (0xffffb347)).withAlpha (lit ? 0.55f : 0.3f));
    // The record key keeps its red ink in all states. The others turn from pale to amber when lit
    // or pressed.
    const auto ink = red ? juce::Colour (0xffff6a50) : lit || pressed ? juce::Colour (0xffffd49a) : juce::Colour (0xffe0dccf);
    smallText (g, key.label, b.reduced (1.0f), textFont (4.0f), ink);
}

void drawClock (juce::Graphics& g)
{
    const R box { 0, 0, clockW, clockH };
    juce::Path outline;
    outline.addRoundedRectangle (box, 10.0f);
    dropShadow (g, outline, 8.0f, juce::Colours::black.withAlpha (0.6f), { 3.0f, 6.0f });
    fillRounded (g, box, 10.0f, juce::Colour (0xff2e2c2a), juce::Colour (0xff121110));
    bevel (g, box, 10.0f, 2.0f, 0.3f);
    // The glass is left without digits. Its box comes from clockScreen(), so anything shown on it
    // later should use the same box.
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
        // The first magazine lies at the bottom and each next one sits 13 units higher. They are
        // 12 thick, which leaves a gap of one unit.
        const float y = magsH - 14.0f - (float) i * 13.0f;
        // A fixed sideways shift stands in for randomness, so the pile looks the same each time.
        // For i = 0 to 4 it gives -8, -5, -2, 1 and 4, which puts the left edges at 0, 3, 6, 9 and
        // 12.
        const float dx = (float) ((i * 37) % 17) - 8.0f;
        const R m { 8 + dx, y, magsW - 24, 12 };
        juce::Path p;
        p.addRoundedRectangle (m, 1.5f);
        dropShadow (g, p, 3.0f, juce::Colours::black.withAlpha (0.55f), { 1.0f, 2.0f });
        fillRounded (g, m, 1.5f, juce::Colour (covers[i]).brighter (0.15f), juce::Colour (covers[i]).darker (0.3f));
        g.setColour (juce::Colour (0xfff3efe6));
        // Leaves the lower 4 of the 12 units as a strip of page edges, while the title uses the
        // upper 8.
        g.fillRect (m.withTrimmedTop (8).withTrimmedLeft (2).withTrimmedRight (2));
        const char* titles[] = { "AMP NOTES", "FRETWORK MONTHLY", "SIX STRINGS", "PLAYING LIVE", "TONE QUARTERLY" };
        smallText (g, titles[i],
                   m.withHeight (8).reduced (4, 0), labelFont (6.5f),
                   juce::Colour (covers[i]).getPerceivedBrightness() > 0.6f ? juce::Colour (0xff2a2420) : juce::Colour (0xfff3efe6),
                   juce::Justification::centredLeft);
    }
}

// Paints an empty frame in room pixels: the opening gets a flat dark fill and the picture itself
// is not drawn here. The rectangles are upright and frameRotation turns them together, so anything
// placed in the opening needs the same transform.
void drawFrame (juce::Graphics& g, const FrameDef& f)
{
    g.saveState();
    g.addTransform (frameRotation (f));
    juce::Path outer;
    outer.addRectangle (f.outer);
    dropShadow (g, outer, 7.0f, juce::Colours::black.withAlpha (0.55f), { 3.0f, 6.0f });
    const juce::Colour wood (f.wood);
    // The left position doubles as the grain seed, so frames at different whole x positions get
    // different seeds and moving a frame sideways changes its wood.
    fillWood (g, outer, f.outer, wood, (int) f.outer.getX());
    // The wood takes 0.55 of the mat value from the edge inwards. With a mat of 20 it is 11 wide,
    // and the cream card starts there and is covered in the middle by the opening.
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

// Draws a tilted sheet inside box, turning about the box centre. makeOffice exports quads that
// assume this same centre and direction, so a change to either has to be made there too.
void drawNotePaper (juce::Graphics& g, R box, float degrees, juce::Colour paper, int seed)
{
    const auto c = box.getCentre();
    // The margin gives the corners room to turn when the image is no larger than the box. In a 100
    // by 100 box the sheet is 88 wide, and at 6 degrees its corners reach about 48.4 from the
    // centre, within the 50 available.
    const R sheet = box.reduced (box.getWidth() * 0.06f);
    g.saveState();
    g.addTransform (juce::AffineTransform::rotation (degrees * juce::MathConstants<float>::pi / 180.0f, c.x, c.y));
    juce::Path p;
    p.startNewSubPath (sheet.getTopLeft());
    p.lineTo (sheet.getTopRight());
    // The right edge stops 8 percent short of the bottom and a curve joins the bottom edge 12
    // percent in, so the corner looks slightly lifted. For a square sheet of 88 that is about 7 up
    // and 10.6 in.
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
    // The seed affects nothing but this shade over the lower half, which goes from 0.04 to 0.06 as
    // the hash runs from 0 to 1.
    g.setColour (juce::Colours::black.withAlpha (0.04f + 0.02f * hash2 (seed, 1, 3)));
    g.fillRect (sheet.withTrimmedTop (sheet.getHeight() * 0.5f));
    g.restoreState();
}

// Draws in the caller's coordinates at the given box. lit changes the bulbs, their glow and the
// lettering, while the board stays the same in both states.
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
        // Dividing by n - 1 puts the first and last bulbs exactly 16 units from the two ends. On a
        // box 240 wide the fourteen bulbs sit 208 / 13 = 16 apart.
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
    // Bulbs reach 11 + 2.6 = 13.6 units in from the top and bottom, so an inset of 18 keeps the
    // lettering box clear of both rows.
    const R words = box.reduced (16, 18);
    g.setFont (labelFont (words.getHeight() * 0.95f));
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    locked (g)->drawText ("THE RIG", words.translated (1.5f, 2.0f), juce::Justification::centred);
    g.setColour (lit ? juce::Colour (0xffffe3a6) : juce::Colour (0xffd9b877));
    locked (g)->drawText ("THE RIG", words, juce::Justification::centred);
}

// The drawing is laid out in a space 560 units high with its centre line near x = 98. Only the
// height and top left corner of box are used, and the width follows from the height.
void drawGuitar (juce::Graphics& g, R box)
{
    // An upright electric guitar on an A-frame stand; box is the whole guitar.
    const float s = box.getHeight() / 560.0f;
    g.saveState();
    // Scales about the origin first and moves second, so the box position is not scaled. With a
    // box 280 high, s is 0.5 and the centre line lands 49 units right of the box edge.
    g.addTransform (juce::AffineTransform::scale (s).translated (box.getX(), box.getY()));
    // Stand legs behind.
    g.setColour (juce::Colour (0xff141414));
    // The legs come first so that the body covers where they meet, while the cradle bar is drawn
    // last to sit in front.
    g.drawLine (98, 400, 40, 560, 7);
    g.drawLine (98, 400, 156, 560, 7);
    // Body: one outline from a width profile (upper bout, waist, lower bout), smooth all round.
    juce::Path body;
    {
        auto halfWidth = [] (float y) {
            auto lobe = [] (float y, float cy, float ry, float rx) {
                const float t = (y - cy) / ry;
                // Gives the half width of an ellipse at height y, and 0 above or below it, where
                // the square root would have no real value.
                return t * t >= 1.0f ? 0.0f : rx * std::sqrt (1.0f - t * t);
            };
            const float a = lobe (y, 372, 56, 56), b = lobe (y, 458, 86, 78);
            const float k = 14.0f; // soft maximum: a smooth waist between the bouts
            // Blends the two lobes instead of taking the larger, which would leave a sharp notch
            // at the waist. Subtracting 1 cancels the contribution of a lobe that is 0, so a
            // single lobe passes through nearly unchanged. Two lobes of 40 give about 49. The tiny
            // constant keeps the logarithm just above zero when both are 0.
            return k * std::log (std::exp (a / k) + std::exp (b / k) - 1.0f + 1e-6f);
        };
        std::vector<P> right, left;
        // The lobes together span y = 316 to 544, and the samples stay just inside that range. The
        // outline goes down the right side and back up the left in reverse order, so it does not
        // cross itself.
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
    // The gradient is radial, from the centre at (98, 450) to a radius of 92, so the added colours
    // sit about 41 and 74 units out and the edge goes nearly black.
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
    // Drawn after the body, which starts near y = 316, so the neck overlaps it down to y = 370.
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
        // x0 is the string's place at the top and x1 its place at the bridge. Only a tenth of the
        // sideways spread is used down to y = 330, which keeps the strings on the neck from 87 to
        // 111, and the rest happens over the body. The outer strings start 18 units apart and end
        // 41 apart.
        const float x0 = 90.0f + (float) i * 3.6f, x1 = 76.0f + (float) i * 8.2f + 1.5f;
        g.drawLine (x0, 70, x0 + (x1 - x0) * 0.1f, 330, 0.7f);
        g.drawLine (x0 + (x1 - x0) * 0.1f, 330, x1, 474, 0.7f);
    }
    // Stand cradle in front of the body.
    g.setColour (juce::Colour (0xff1b1b1b));
    g.fillRoundedRectangle (50, 528, 96, 10, 4);
    g.restoreState();
}

// Exactly four points are read as a cubic curve, with the middle two pulling the cable without
// lying on it. Other counts are joined by straight lines through each point, so adding a fifth
// point to a curve changes its whole shape.
void drawCable (juce::Graphics& g, const std::vector<P>& points, float width)
{
    // A single point gives no line to draw, and an empty list would make front() invalid.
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
    // Turns the centre line into an outline of the cable's real thickness. Using the open centre
    // line for the shadow would shade the area enclosed by the curve instead.
    stroke.createStrokedPath (shadow, p);
    dropShadow (g, shadow, width * 1.2f, juce::Colours::black.withAlpha (0.6f), { width * 0.4f, width * 1.0f });
    g.setColour (juce::Colour (0xff141414));
    g.strokePath (p, stroke);
    g.setColour (juce::Colours::white.withAlpha (0.16f));
    // A thinner pale stroke is shifted up and left as a highlight. For a width of 10 it is 3 wide
    // and moves 1.8 left and 2 up, which keeps it within the cable.
    g.strokePath (p, juce::PathStrokeType (width * 0.3f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded),
                  juce::AffineTransform::translation (-width * 0.18f, -width * 0.2f));
}

// q must hold at least four corners in order around the sheet, since q[2] and q[3] are read
// without a check. Points 0 and 3 form one side and 1 and 2 the opposite one.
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
        // Both ends move along their own side by the same fraction, so the rules follow the slant
        // of a skewed sheet. With sides 240 long they are 20 apart, and i from 1 to 11 leaves the
        // two outer edges free.
        const auto a = q[0] + (q[3] - q[0]) * t, b = q[1] + (q[2] - q[1]) * t;
        // Each rule stops 6 percent short of both sides, and the seed varies only its thickness.
        g.drawLine (juce::Line<float> (a + (b - a) * 0.06f, b - (b - a) * 0.06f), 0.5f + 0.2f * hash2 (i, seed, 1));
    }
}
} // namespace artgen

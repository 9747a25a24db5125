// The control strip along the bottom-left edge (power, mono/stereo, audio, office, help, note badge),
// the room's darkening without a lights-off plate, the halo glow and the live region of a close view.
#include "room/RoomHelpers.h"
#include "room/VantView.h"

#include <cmath>

namespace
{
using ZB::RoomHelpers::alphaByte;

// Each channel is 255 minus its d value times k, so a smaller k moves the colour towards white.
// Callers lower k as the hover glow rises: (115, 122, 135) gives (140, 133, 120) at k = 1, and red
// 172 at k = 1 / 1.4.
juce::Colour shade (float k, int dr, int dg, int db)
{
    return juce::Colour ((juce::uint8) (255 - dr * k), (juce::uint8) (255 - dg * k), (juce::uint8) (255 - db * k));
}

const juce::Colour accentColour (0xffd6a14d), neutralBorder (0xff3a3540), lightText (0xfff0ddbc), powerOrange (0xffff7a2c);
} // namespace

// Draws the box only and returns how many pixels the caller must shift its icon and text down: 1
// while the press flash is above one half, otherwise 0. The box itself stays in place.
int paintStripButton (juce::Graphics& g, juce::Rectangle<float> area, float hoverGlow, float pressFlash,
                      juce::Colour border, juce::Colour accent)
{
    // A press cancels the hover glow, so a button at full flash is drawn darkened and not lit.
    const float e = hoverGlow * (1.0f - pressFlash);
    if (e > 0.01f)
    {
        g.setColour (accent.withAlpha (alphaByte (e * 0.22f)));
        g.fillRoundedRectangle (area.expanded (3.0f), 8.0f);
    }
    const juce::Colour face (0xff17171a);
    auto channel = [&] (juce::uint8 c) {
        // Hover shrinks the channel's distance to white, then a press divides the result. For 23
        // (0x17): full hover gives 255 - 232 / 1.35, cut to 83; full press gives 23 / 1.45, cut to
        // 15.
        const int lifted = (int) (255.0f - (255.0f - c) / (1.0f + 0.35f * e));
        return (juce::uint8) (int) ((float) lifted / (1.0f + 0.45f * pressFlash));
    };
    g.setColour (juce::Colour (channel (face.getRed()), channel (face.getGreen()), channel (face.getBlue()), (juce::uint8) 235));
    g.fillRoundedRectangle (area, 6.0f);
    // Only the colour blend is clamped to 0..1. The outline width follows e directly, from 1.2 at
    // rest to 1.6 at full hover.
    g.setColour (border.interpolatedWith (accent, juce::jlimit (0.0f, 1.0f, e)));
    g.drawRoundedRectangle (area, 6.0f, 1.2f + 0.4f * e);
    return pressFlash > 0.5f ? 1 : 0;
}

// Lays out the strip from left to right while drawing it, storing each button's rectangle in its
// member as it goes. Each button starts 8 pixels after the one before it, so changing one width
// moves all that follow.
void VantView::paintControlStrip (juce::Graphics& g)
{
    const float W = (float) getWidth(), H = (float) getHeight();
    // This has to come before the strip's clip below, or only the bottom rows would darken. The
    // black reaches 88 percent at light level 0 and is skipped from 0.998 up.
    if (! roomOffPlate.isValid() && ! forceLit && lightLevel < 0.998f)
        g.fillAll (juce::Colours::black.withAlpha (alphaByte (0.88f * (1.0f - lightLevel))));

    // The strip's buttons, their glows and the badge lie in the bottom 42 pixels. A paint of other boxes
    // leaves the button areas as the last paint that drew them left them.
    const ClipToBox strip (g, juce::Rectangle<int> (0, juce::roundToInt (H) - 42, juce::roundToInt (W), 42));
    if (! strip.visible)
        return;
    // These four are assigned only in some states, so they are emptied first and a button that is
    // not drawn keeps no old rectangle. The badge also reads an empty helpButtonArea as "no help
    // button".
    audioButtonArea = helpButtonArea = noteBadgeArea = noteBadgeCloseArea = {};
    g.setFont (12.0f);

    // Power.
    powerButtonArea = { 16.0f, H - 36.0f, 112.0f, 31.0f };
    {
        const auto a = powerButtonArea;
        // Glow and flash share one slot number per button: 1 power, 2 office, 3 audio, 4 help, 5
        // mono/stereo.
        const float glow = stripGlow[1];
        const int dy = paintStripButton (g, a, glow, stripFlash[1], juce::Colour (powered ? 0xff6d5a34 : 0xff33333a),
                                         juce::Colour (powered ? 0xffb08a48 : 0xff6a6a74));
        const juce::Point<float> c (a.getX() + 17.0f, a.getCentreY() + (float) dy);
        if (powered)
        {
            // The gradient is fully transparent 18 pixels from the centre, inside the ellipse's
            // radius of 19, so the ellipse shows no edge.
            g.setGradientFill (juce::ColourGradient (powerOrange.withAlpha ((juce::uint8) 115), c, powerOrange.withAlpha ((juce::uint8) 0),
                                                     c.translated (18.0f, 0.0f), true));
            g.fillEllipse (c.x - 19.0f, c.y - 19.0f, 38.0f, 38.0f);
        }
        juce::Path icon;
        // JUCE measures arc angles clockwise from the top. Running from 0.69 to 5.59 radians
        // leaves a gap of about 79 degrees, centred at the top, for the stem to pass through.
        icon.addCentredArc (c.x, c.y, 7.0f, 7.0f, 0.0f, 0.691150367f, 5.59203482f, true);
        icon.startNewSubPath (c.x, c.y - 8.5f);
        icon.lineTo (c.x, c.y - 1.0f);
        const float k = 1.0f / (1.0f + 0.4f * glow);
        g.setColour (powered ? powerOrange : shade (k, 115, 122, 135));
        g.strokePath (icon, juce::PathStrokeType (1.9f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        const float kl = 1.0f / (1.0f + 0.3f * glow);
        g.setColour (powered ? shade (kl, 39, 51, 75) : shade (kl, 76, 84, 99));
        g.drawText (powered ? "POWER ON" : "POWER OFF", a.withTrimmedLeft (32.0f).translated (0.0f, (float) dy),
                    juce::Justification::centredLeft, true);
    }

    // Mono / stereo.
    monoButtonArea = { powerButtonArea.getRight() + 8.0f, powerButtonArea.getY(), 98.0f, 31.0f };
    {
        const auto a = monoButtonArea;
        const float glow = stripGlow[5];
        const int dy = paintStripButton (g, a, glow, stripFlash[5], juce::Colour (monoShown ? 0xff6d5a34 : 0xff3a3540), accentColour);
        const float k = 1.0f / (1.0f + 0.5f * glow);
        g.setColour (monoShown ? shade (k, 39, 51, 75) : shade (k, 101, 108, 87));
        // Half of the 11 pixel circle is taken off the button's middle. The single circle and the
        // overlapping pair are both centred 20 pixels from the left edge, so the icon does not
        // jump when the mode changes.
        const float top = a.getCentreY() - 5.5f + (float) dy;
        if (monoShown)
            g.drawEllipse (a.getX() + 14.5f, top, 11.0f, 11.0f, 1.6f);
        else
        {
            g.drawEllipse (a.getX() + 11.0f, top, 11.0f, 11.0f, 1.5f);
            g.drawEllipse (a.getX() + 18.0f, top, 11.0f, 11.0f, 1.5f);
        }
        g.drawText (monoShown ? "MONO" : "STEREO", a.withTrimmedLeft (34.0f).translated (0.0f, (float) dy),
                    juce::Justification::centredLeft, true);
    }

    auto labelButton = [&] (juce::Rectangle<float> a, int slot, juce::Colour border, const char* text) {
        const float glow = stripGlow[(size_t) slot];
        const int dy = paintStripButton (g, a, glow, stripFlash[(size_t) slot], border, accentColour);
        g.setColour (shade (1.0f / (1.0f + 0.5f * glow), 101, 108, 87));
        g.drawText (text, a.translated (0.0f, (float) dy), juce::Justification::centred, true);
    };

    // Tracks the right edge of the last button placed. As a plug-in there is no audio button and
    // office takes its place: it starts at x = 242 instead of 322.
    float right = monoButtonArea.getRight();
    if (! isPlugin)
    {
        audioButtonArea = { right + 8.0f, powerButtonArea.getY(), 72.0f, 31.0f };
        labelButton (audioButtonArea, 3, neutralBorder, "AUDIO");
        right = audioButtonArea.getRight();
    }
    officeButtonArea = { right + 8.0f, powerButtonArea.getY(), 72.0f, 31.0f };
    labelButton (officeButtonArea, 2, noteWaiting ? accentColour : neutralBorder, "OFFICE");

    // Help is offered only in the whole-room view with the power on.
    if (currentView.isEmpty() && powered)
    {
        helpButtonArea = { officeButtonArea.getRight() + 8.0f, powerButtonArea.getY(), 31.0f, 31.0f };
        const auto a = helpButtonArea;
        // While help is shown the button stays at full glow without a hover; a press still dims it
        // through paintStripButton.
        const float glow = helpShown ? 1.0f : stripGlow[4];
        const int dy = paintStripButton (g, a, glow, stripFlash[4], helpShown ? accentColour : neutralBorder, accentColour);
        const float cx = a.getX() + 15.5f, cy = a.getY() + 15.5f + (float) dy;
        if (helpShown)
        {
            g.setColour (lightText);
            g.drawLine (cx - 5, cy - 5, cx + 5, cy + 5, 1.8f);
            g.drawLine (cx - 5, cy + 5, cx + 5, cy - 5, 1.8f);
        }
        else
        {
            g.setColour (shade (1.0f / (1.0f + 0.5f * glow), 101, 108, 87));
            g.drawEllipse (cx - 8.0f, cy - 8.0f, 16.0f, 16.0f, 1.6f);
            g.fillEllipse (cx - 1.2f, cy - 4.8f, 2.4f, 2.4f);
            g.fillRoundedRectangle (cx - 1.0f, cy - 1.2f, 2.0f, 6.0f, 1.0f);
        }
    }

    if (noteWaiting)
    {
        g.setColour (juce::Colour (0xffefb556));
        g.fillEllipse (officeButtonArea.getRight() - 13.0f, officeButtonArea.getY() + 6.0f, 5.0f, 5.0f);
        // The badge follows the last button drawn. With help ending at 433, a view 800 wide leaves
        // 335 and the badge gets its limit of 302; a view 520 wide leaves 55, too little, so only
        // the dot on the office button shows.
        const float from = helpButtonArea.isEmpty() ? officeButtonArea.getRight() : helpButtonArea.getRight();
        const float N = juce::jmin (W - from - 32.0f, 302.0f);
        if (N > 80.0f)
        {
            noteBadgeArea = { from + 12.0f, officeButtonArea.getY(), N, 31.0f };
            // The rightmost 30 pixels form the close area. The text ends 42 pixels before the
            // badge's right edge, so it cannot run under the cross.
            noteBadgeCloseArea = noteBadgeArea.withTrimmedLeft (N - juce::jmin (N, 30.0f));
            // The badge shares the office button's glow slot. Its flash is fixed at 0, so the
            // returned shift is always 0 and can be ignored.
            paintStripButton (g, noteBadgeArea, stripGlow[2], 0.0f, juce::Colour (0xffa47d40), accentColour);
            g.setColour (lightText);
            g.drawFittedText ("A note is waiting in the Office.",
                              juce::Rectangle<float> (std::round (noteBadgeArea.getX() + 10.0f), std::round (noteBadgeArea.getY()),
                                                      std::round (juce::jmax (juce::jmax (N - 32.0f, 0.0f) - 20.0f, 0.0f)), 31.0f)
                                  .toNearestInt(),
                              juce::Justification::centredLeft, 1);
            const auto c = noteBadgeCloseArea.getCentre();
            g.drawLine (c.x - 3, c.y - 3, c.x + 3, c.y + 3, 1.4f);
            g.drawLine (c.x - 3, c.y + 3, c.x + 3, c.y - 3, 1.4f);
        }
    }
}

// Centre and radius are in plate coordinates and are converted to view pixels here; level is
// clamped to 0..1.
void VantView::paintHaloGlow (juce::Graphics& g, juce::Point<float> centre, float radius, juce::Colour colour, float level)
{
    const auto c = centre.transformedBy (fitTransform);
    const float r = radius * fitScale;
    // Written as a negated test so that a NaN radius returns as well as zero and negative ones.
    if (! (r > 0.0f))
        return;
    const ClipToBox local (g, juce::Rectangle<float> (c.x - r, c.y - r, 2 * r, 2 * r).getSmallestIntegerContainer().expanded (1));
    if (! local.visible)
        return;
    const float l = juce::jlimit (0.0f, 1.0f, level);
    juce::ColourGradient glow (colour.withAlpha (alphaByte (l)), c, colour.withAlpha ((juce::uint8) 0), c.translated (r, 0.0f), true);
    // The extra stop makes the glow fall quickly near the centre: with a radius of 100 pixels it
    // is down to 45 percent at 35 pixels, then fades slowly to nothing.
    glow.addColour (0.35, colour.withAlpha (alphaByte (0.45f * l)));
    g.setGradientFill (glow);
    g.fillEllipse (c.x - r, c.y - r, 2 * r, 2 * r);
}

// Gathers the current view's moving parts into one bounding rectangle in view pixels. The margins
// are added before the transform, so they are plate units and scale with the view.
juce::Rectangle<int> VantView::liveRegion() const
{
    const auto& view = currentView;
    juce::Rectangle<float> area;
    auto add = [&] (juce::Rectangle<float> plateRect) {
        if (plateRect.isEmpty())
            return;
        const auto r = plateRect.transformedBy (fitTransform);
        area = area.isEmpty() ? r : area.getUnion (r);
    };
    // Takes the upright bounding box of the four corners. Each corner counts as a 1 x 1 box
    // because getUnion ignores empty rectangles, and a bare point would be lost.
    auto addQuad = [&] (const SceneQuad& q) {
        juce::Rectangle<float> b (q.p0, q.p0 + juce::Point<float> (1, 1));
        for (auto p : { q.p1, q.p2, q.p3 })
            b = b.getUnion ({ p.x, p.y, 1.0f, 1.0f });
        add (b.expanded (12.0f));
    };
    // The slash keeps similar names apart: for "guitar", a patch named "guitar/x" matches but
    // "guitar2" does not.
    for (const auto& [name, patch] : patches)
        if (name == view || name.startsWith (view + "/"))
            add (patch.box.expanded (64.0f));
    if (view == "guitar")
        add ({ 80.0f, 120.0f, 640.0f, 720.0f });
    if (auto s = viewScreens.find (view); s != viewScreens.end())
        add (s->second.expanded (12.0f));
    for (const auto* map : { &viewScreenQuads, &viewMetroScreens, &viewTapeScreens, &viewWindows })
        if (auto q = map->find (view); q != map->end())
            addQuad (q->second);
    if (auto b = viewButtons.find (view); b != viewButtons.end())
        for (const auto& [name, box] : b->second)
            add (box.expanded (8.0f));
    if (auto hubs = viewHubs.find (view); hubs != viewHubs.end())
        for (const auto& hub : hubs->second)
            add (juce::Rectangle<float> (hub.x - hub.r, hub.y - hub.r, 2 * hub.r, 2 * hub.r).expanded (4.0f));
    if (area.isEmpty())
        return {};
    // Rounds outwards so that partly covered edge pixels are included: 10.3 to 50.2 becomes 10 to
    // 51. The result is then cut to the component.
    const int x0 = (int) std::floor (area.getX()), y0 = (int) std::floor (area.getY());
    const int x1 = (int) std::ceil (area.getRight()), y1 = (int) std::ceil (area.getBottom());
    return juce::Rectangle<int>::leftTopRightBottom (x0, y0, x1, y1).getIntersection (getLocalBounds());
}

// A view without live parts requests no repaint at all, rather than one of the whole component.
void VantView::repaintLiveRegion()
{
    const auto r = liveRegion();
    if (! r.isEmpty())
        repaint (r);
}

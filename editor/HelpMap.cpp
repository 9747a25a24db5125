/*
 * Lays out and draws a fixed set of labelled boxes from map-space tables. paint takes one fit for
 * the component's size, and the positions and text sizes of the entries follow from it, so labels
 * stay with the things they name when the window changes. Leaders, boxes and then the hint are
 * painted, each over the one before. The owner sets mode, onClose and hintAnchor as plain fields,
 * which repaints nothing by itself.
 */
#include "editor/HelpMap.h"

#include "room/EmbeddedResources.h"

namespace
{
const juce::Colour gold (0xffd6a14d), boxFill (0xf517171a), titleInk (0xfff0ddbc), textInk (0xffaaa396);

juce::Font titleFont (float height)
{
    // Without the embedded face the default font stands in, so the text can still be measured and
    // drawn.
    auto face = ZB::Embedded::hanken600();
    juce::Font f = face != nullptr ? juce::Font (face) : juce::Font();
    f.setHeight (height);
    return f;
}

juce::Font textFont (float height)
{
    auto face = ZB::Embedded::hanken400();
    juce::Font f = face != nullptr ? juce::Font (face) : juce::Font();
    f.setHeight (height);
    return f;
}
} // namespace

HelpMap::HelpMap() { setVisible (false); }

// Function-local statics: built once on first use, and C++ guards the build against a second one.
const std::vector<HelpMap::Entry>& HelpMap::roomTable()
{
    // An empty subtitle gives the lower box with the title alone. An entry with two anchors, such
    // as the pedals, gets two leaders from one box.
    static const std::vector<Entry> table {
        { { 317.5f, 312.5f }, "Picture frames", "Hang your own photos", { { 410.0f, 270.0f } } },
        { { 856.25f, 127.5f }, "The sign", "See the rig from above", { { 950.0f, 202.5f } } },
        { { 1505.0f, 57.5f }, "Practice timer", {}, { { 1582.5f, 115.0f } } },
        { { 1162.5f, 368.75f }, "Amp", "Tone and volume", { { 1070.0f, 397.5f } } },
        { { 525.0f, 587.5f }, "Guitar", "Tuner", { { 755.0f, 616.25f } } },
        { { 225.0f, 500.0f }, "Metronome", {}, { { 291.25f, 577.5f } } },
        { { 1547.5f, 490.0f }, "Tape deck", "Play along with songs", { { 1635.0f, 582.5f } } },
        { { 1375.0f, 667.5f }, "Magazines", "Take a closer look", { { 1657.5f, 707.5f } } },
        { { 710.0f, 718.75f }, "Pedals & pedalboard", "Click a pedal to tweak it, or the board to see them all from above",
          { { 862.5f, 820.0f }, { 942.5f, 927.5f } } },
        { { 1537.5f, 745.0f }, "Audio Station", "Interface and latency", { { 1627.5f, 895.0f } } },
        { { 118.75f, 757.5f }, "Presets", "Save and load your sounds", { { 227.5f, 895.0f } } },
    };
    return table;
}

const std::vector<HelpMap::Entry>& HelpMap::officeTable()
{
    static const std::vector<Entry> table {
        { { 456.25f, 425.0f }, "Phone", "Manual, what's new, support, website", { { 602.5f, 620.0f } } },
        { { 545.0f, 762.5f }, "Notes", "A note appears on the phone when there is news", { { 731.25f, 597.5f } } },
    };
    return table;
}

HelpMap::Fit HelpMap::fitFor (float w, float h)
{
    // The larger of the two ratios fills the area and lets the other axis overflow equally on both
    // sides. An area of 1900 x 2100 takes e = 2, which makes the map 3800 wide, so ox is -950 and
    // oy is 0; a negative offset is normal.
    const float e = juce::jmax (w / mapWidth, h / mapHeight);
    return { e, (w - mapWidth * e) / 2.0f, (h - mapHeight * e) / 2.0f };
}

juce::Rectangle<float> HelpMap::labelBox (const Entry& entry, const Fit& fit)
{
    // The box is measured from its text: the wider line plus 12 k on each side. At e = 0.8, k is 1
    // and the box is 46 high with a subtitle and 30 without.
    const float k = 1.25f * fit.e;
    const float A = fit.ox + fit.e * entry.labelPoint.x, B = fit.oy + fit.e * entry.labelPoint.y;
    float widest = titleFont (15.0f * k).getStringWidthFloat (entry.title);
    if (entry.subtitle.isNotEmpty())
        widest = juce::jmax (widest, textFont (12.0f * k).getStringWidthFloat (entry.subtitle));
    return { A, B, widest + 24.0f * k, (entry.subtitle.isNotEmpty() ? 46.0f : 30.0f) * k };
}

bool HelpMap::hitTest (int, int) { return false; }

bool HelpMap::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    if (key.getKeyCode() == juce::KeyPress::escapeKey && ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown())
    {
        // Escape counts as used even when onClose is not set.
        if (onClose)
            onClose();
        return true;
    }
    return false;
}

void HelpMap::paint (juce::Graphics& g)
{
    const float W = (float) getWidth(), H = (float) getHeight();
    if (W < 1.0f || H < 1.0f)
        return;
    const auto fit = fitFor (W, H);
    const float k = 1.25f * fit.e;
    const auto& entries = table();

    // Leaders first, so every box lies above every line.
    for (const auto& entry : entries)
    {
        const auto box = labelBox (entry, fit);
        const float A = box.getX(), B = box.getY(), bw = box.getWidth(), bh = box.getHeight();
        const float cx = box.getCentreX(), cy = box.getCentreY();
        for (auto anchor : entry.anchors)
        {
            const float F = fit.ox + fit.e * anchor.x, G = fit.oy + fit.e * anchor.y;
            juce::Point<float> start, control;
            // The leader leaves the middle of the edge that faces the dot, and above or below wins
            // over the sides. For a box at (100, 100) of 120 x 46 and a dot at (300, 200), it
            // starts at (160, 146) with the control point 0.7 of the way down, at (160, 183.8), so
            // the line sets off straight and then bends. A dot inside the box falls to the last
            // case.
            if (G < B)
                start = { cx, B }, control = { cx, B + 0.7f * (G - B) };
            else if (G > B + bh)
                start = { cx, B + bh }, control = { cx, B + bh + 0.7f * (G - B - bh) };
            else if (F < A)
                start = { A, cy }, control = { A + 0.7f * (F - A), cy };
            else
                start = { A + bw, cy }, control = { A + bw + 0.7f * (F - A - bw), cy };
            juce::Path leader;
            leader.startNewSubPath (start);
            leader.quadraticTo (control, { F, G });
            g.setColour (gold.withAlpha (0.78f));
            g.strokePath (leader, juce::PathStrokeType (1.4f * k, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
            // A dark disc under a smaller gold one leaves a rim 1.5 k wide that sets the dot off
            // from the picture.
            g.setColour (juce::Colour (0x96141416));
            g.fillEllipse (F - 5.0f * k, G - 5.0f * k, 10.0f * k, 10.0f * k);
            g.setColour (gold.withAlpha (0.75f));
            g.fillEllipse (F - 3.5f * k, G - 3.5f * k, 7.0f * k, 7.0f * k);
        }
    }

    for (const auto& entry : entries)
    {
        const auto box = labelBox (entry, fit);
        g.setColour (boxFill);
        g.fillRoundedRectangle (box, 7.0f * k);
        g.setColour (gold);
        g.drawRoundedRectangle (box, 7.0f * k, 1.0f);
        g.setColour (titleInk);
        g.setFont (titleFont (15.0f * k));
        // The area is 12 k wider than the widest measured line, so a title that fits is not cut to
        // an ellipsis.
        g.drawText (entry.title, juce::Rectangle<float> (box.getX() + 12.0f * k, box.getY() + k, box.getWidth() - 12.0f * k, 30.0f * k),
                    juce::Justification::centredLeft, true);
        if (entry.subtitle.isNotEmpty())
        {
            g.setColour (textInk);
            g.setFont (textFont (12.0f * k));
            g.drawText (entry.subtitle,
                        juce::Rectangle<float> (box.getX() + 12.0f * k, box.getY() + 24.0f * k, box.getWidth() - 12.0f * k, 18.0f * k),
                        juce::Justification::centredLeft, true);
        }
    }

    if (! hintAnchor)
        return;
    const auto anchor = hintAnchor();
    if (anchor.getWidth() <= 0.0f || anchor.getHeight() <= 0.0f)
        return;
    // The hint keeps its size whatever the window's: it sits beside a control of fixed size.
    const juce::String line1 ("Anything marked can be clicked. Walk up to it and explore."), line2 ("Click anywhere else to go back.");
    const auto font = textFont (12.0f);
    const float tw = juce::jmax (font.getStringWidthFloat (line1), font.getStringWidthFloat (line2));
    // The hint's bottom lines up with its anchor's. Two lines of 16, starting 5 down, end at 37
    // and leave 5 below them in the height of 42.
    const juce::Rectangle<float> hint (anchor.getRight() + 8.0f, anchor.getBottom() - 42.0f, tw + 24.0f, 42.0f);
    g.setColour (boxFill);
    g.fillRoundedRectangle (hint, 6.0f);
    g.setColour (gold);
    g.drawRoundedRectangle (hint, 6.0f, 1.0f);
    g.setFont (font);
    g.setColour (titleInk);
    g.drawText (line1, juce::Rectangle<float> (hint.getX() + 12.0f, hint.getY() + 5.0f, tw, 16.0f), juce::Justification::centredLeft, true);
    g.setColour (textInk);
    g.drawText (line2, juce::Rectangle<float> (hint.getX() + 12.0f, hint.getY() + 21.0f, tw, 16.0f), juce::Justification::centredLeft, true);
}

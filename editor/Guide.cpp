/*
 * Places and draws the hint pill, or makes way for the dialogue card, with dialogueMode and
 * pillShown as the switch between the two. showPill and showDialogue set both flags and make the
 * guide visible, while hiding it again is left to the caller. A new target goes through resized,
 * which works out pillArea, and paint only reads the result. hitTest claims points for the card
 * alone, so the room beneath keeps the other clicks.
 */
#include "editor/Guide.h"

#include "room/EmbeddedResources.h"

Guide::Guide()
{
    addChildComponent (dialogueCard);
    setAlwaysOnTop (true);
    setInterceptsMouseClicks (true, true);
    setVisible (false);
}

void Guide::showPill (juce::Rectangle<float> targetArea)
{
    pillShown = true;
    dialogueMode = false;
    // A card left visible would still be drawn, since child components paint whatever the mode.
    if (dialogueCard.isVisible())
        dialogueCard.reset();
    target = targetArea;
    setVisible (true);
    resized();
    repaint();
}

void Guide::setTarget (juce::Rectangle<float> targetArea)
{
    if (targetArea == target)
        return;
    target = targetArea;
    resized();
    repaint();
}

void Guide::showDialogue()
{
    pillShown = false;
    dialogueMode = true;
    setVisible (true);
}

juce::Rectangle<float> Guide::placePill (juce::Rectangle<float> t, float W, float H)
{
    const float d = juce::jmin (190.0f, W - 40.0f), f = 38.0f;
    const juce::Rectangle<float> fallback (24.0f, 48.0f, d, f);
    if (t.getWidth() <= 0.0f || t.getHeight() <= 0.0f)
        return fallback;
    // The target padded by 14 on each side, as left L, top T, width C and height G.
    const float L = t.getX() - 14.0f, T = t.getY() - 14.0f;
    const float C = juce::jmax (t.getWidth() + 28.0f, 0.0f), G = juce::jmax (t.getHeight() + 28.0f, 0.0f);
    const juce::Point<float> candidates[] = { { L + C / 2.0f - d / 2.0f, T - 34.0f - f },
                                              { L + C + 34.0f, T + G / 2.0f - f / 2.0f },
                                              { L - 34.0f - d, T + G / 2.0f - f / 2.0f },
                                              { L + C / 2.0f - d / 2.0f, T + G + 34.0f } };
    for (auto p : candidates)
    {
        // The overlap test uses the clamped position, because the clamp can push the pill back
        // over the target. For a target at (100, 40) of 50 x 50 in a 1000 x 600 guide, the place
        // above is clamped from y -46 to 16 and overlaps, so the pill goes to the right, at (198,
        // 46).
        const float x = p.x < 16.0f ? 16.0f : juce::jmin (p.x, W - d - 16.0f);
        const float y = p.y < 16.0f ? 16.0f : juce::jmin (p.y, H - f - 16.0f);
        const bool clear = x + d <= L || y + f <= T || x >= L + C || y >= T + G || d <= 0.0f || f <= 0.0f || C <= 0.0f
                        || G <= 0.0f;
        if (clear)
            return { x, y, d, f };
    }
    return fallback;
}

void Guide::resized()
{
    pillArea = placePill (target, (float) getWidth(), (float) getHeight());
    dialogueCard.setBounds (getLocalBounds());
}

bool Guide::hitTest (int x, int y)
{
    if (! dialogueMode)
        return false;
    return dialogueCard.isVisible() && dialogueCard.hitTest (x, y);
}

void Guide::paint (juce::Graphics& g)
{
    if (dialogueMode || ! pillShown)
        return;
    const auto pill = pillArea;
    const juce::Colour ink (0xffe5b772);
    g.setColour (juce::Colour (0xf0191713));
    g.fillRoundedRectangle (pill, 7.0f);
    g.setColour (ink);
    g.drawRoundedRectangle (pill, 7.0f, 1.0f);
    g.setFont (ZB::Embedded::namedFont ({}, 16.0f));
    g.drawText ("Turn the lights on",
                juce::Rectangle<float> (pill.getX() + 12.0f, pill.getY() + 5.0f, juce::jmax (pill.getWidth() - 24.0f, 0.0f),
                                        juce::jmax (pill.getHeight() - 10.0f, 0.0f)),
                juce::Justification::centred, true);

    // The arrow leaves the pill's edge nearest the target's top middle.
    const juce::Point<float> tip (target.getX() + target.getWidth() / 2.0f, target.getY() - 3.0f);
    // With the pill at (30, 16), 190 x 38, and the tip at (125, 97), the arrow starts at (125,
    // 54).
    const juce::Point<float> tail (juce::jlimit (pill.getX(), pill.getRight(), tip.x), juce::jlimit (pill.getY(), pill.getBottom(), tip.y));
    juce::Path arrow;
    arrow.addArrow ({ tail, tip }, 1.5f, 7.0f, 6.0f);
    g.fillPath (arrow);
}

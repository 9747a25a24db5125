/*
 * Draws a note's handwriting into square transparent textures and maps pointer positions back onto
 * them. renderHeadline draws the large text alone, renderDetail the body, footnote and actions.
 * For the pointer, texturePoint turns a screen point into texture coordinates, which are what
 * hitTest expects; its 1 and 2 are the numbers by which hover picks the highlighted action.
 * cacheKey changes with the texts, the colour and hover, so it can tell when a drawn texture is
 * out of date.
 */
#include "room/NoteSurface.h"

#include "room/EmbeddedResources.h"
#include "room/QuadTransform.h"

#include <cmath>

namespace
{
const juce::Colour ink (0xff2b2418);
}

juce::Font makeNoteFont (float height, bool bold)
{
    auto face = bold ? ZB::Embedded::caveat700() : ZB::Embedded::caveat500();
    // Without the embedded face the text falls back to JUCE's default font.
    juce::Font font = face != nullptr ? juce::Font (face) : juce::Font();
    // Heights are scaled by 1.22, so a request for 50 sets a font height of 61.
    return font.withHeight (height * 1.22f);
}

NoteSurface::~NoteSurface() = default;

void NoteSurface::clear()
{
    colour = 1;
    headline.clear();
    body.clear();
    firstAction.clear();
    secondAction.clear();
    footnote.clear();
    hover = 0;
}

juce::String NoteSurface::colourName (int c)
{
    // Values other than 0 and 1 all count as pink.
    return c == 0 ? "yellow" : c == 1 ? "blue" : "pink";
}

juce::String NoteSurface::cacheKey() const
{
    return headline + "|" + body + "|" + firstAction + "|" + secondAction + "|" + footnote + "|" + colourName (colour)
           + "|" + juce::String (hover);
}

juce::Image NoteSurface::renderHeadline() const
{
    juce::Image image (juce::Image::ARGB, textureSize, textureSize, true);
    juce::Graphics g (image);
    g.setColour (ink);
    g.setFont (makeNoteFont (150.0f, false));
    // At most three lines, squeezed to no less than 85 % of their width before the text is cut
    // short.
    g.drawFittedText (headline, { 70, 120, 580, 440 }, juce::Justification::centred, 3, 0.85f);
    return image;
}

juce::Image NoteSurface::renderDetail() const
{
    juce::Image image (juce::Image::ARGB, textureSize, textureSize, true);
    juce::Graphics g (image);

    g.setColour (ink);
    g.setFont (makeNoteFont (44.0f, false));
    g.drawFittedText (body, { 60, 60, 600, 390 }, juce::Justification::topLeft, 7, 0.9f);

    if (footnote.isNotEmpty())
    {
        g.setColour (ink.withAlpha ((juce::uint8) 217));
        g.setFont (makeNoteFont (38.0f, false));
        g.drawFittedText (footnote, { 64, 460, 592, 90 }, juce::Justification::topLeft, 2, 0.9f);
    }

    // The underlines slope down 4 px to the right, like a hand-drawn stroke.
    if (firstAction.isNotEmpty())
    {
        const bool hot = hover == 1;
        const auto font = makeNoteFont (hot ? 53.0f : 50.0f, true);
        g.setColour (juce::Colour (hot ? 0xff0b63c4 : 0xff1d4a8a));
        g.setFont (font);
        g.drawText (firstAction, juce::Rectangle<int> (60, 560, 340, 90), juce::Justification::centredLeft, false);
        // The underline follows the measured width of the text in the current font, so it grows
        // with the larger hover font, and runs 6 px past the end.
        g.drawLine (60.0f, 636.0f, 66.0f + font.getStringWidthFloat (firstAction), 640.0f, hot ? 5.0f : 3.0f);
    }
    if (secondAction.isNotEmpty())
    {
        const bool hot = hover == 2;
        const auto font = makeNoteFont (hot ? 47.0f : 44.0f, false);
        g.setColour (ink.withAlpha ((juce::uint8) (hot ? 255 : 204)));
        g.setFont (font);
        g.drawText (secondAction, juce::Rectangle<int> (330, 560, 200, 90), juce::Justification::centredRight, false);
        // This text is right-aligned to x = 530, so the line's start is worked out from the right,
        // 4 px before the text begins.
        if (hot)
            g.drawLine (526.0f - font.getStringWidthFloat (secondAction), 636.0f, 532.0f, 640.0f, 3.0f);
    }
    return image;
}

// The two areas overlap from x = 310 to 420, where the first action wins: (400, 600) gives 1, or 2
// when there is no first action. An action without text cannot be hit.
int NoteSurface::hitTest (juce::Point<float> p) const
{
    const bool inRow = p.y >= 540.0f && p.y < 670.0f;
    if (firstAction.isNotEmpty() && inRow && p.x >= 40.0f && p.x < 420.0f)
        return 1;
    if (secondAction.isNotEmpty() && inRow && p.x >= 310.0f && p.x < 550.0f)
        return 2;
    return 0;
}

// Leaves out untouched when the quad is unusable or the point lies off the note.
bool NoteSurface::texturePoint (juce::Point<float> screenPoint, const SceneQuad& quad, juce::Point<float>& out)
{
    const QuadTransform transform (quad.p0, quad.p1, quad.p2, quad.p3);
    double u = 0, v = 0;
    if (! transform.valid || ! transform.toUnitSquare (screenPoint, u, v))
        return false;
    // Written so that a value that is not a number fails too.
    if (! (u >= 0.0 && u <= 1.0 && v >= 0.0 && v <= 1.0))
        return false;
    out = { (float) (u * textureSize), (float) (v * textureSize) };
    return true;
}

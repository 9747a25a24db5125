// The sticky note of the room: one note at a time on the wall spot of its colour, showing its headline;
// clicked, its own close view shows the body and up to two actions.
#include "room/VantView.h"

namespace
{
// Keeps the corner order, which paintImageInQuad and texturePoint are handed as p0 to p3.
SceneQuad mapped (const SceneQuad& q, const juce::AffineTransform& t)
{
    return { q.p0.transformedBy (t), q.p1.transformedBy (t), q.p2.transformedBy (t), q.p3.transformedBy (t) };
}

// Takes the extremes of all four corners, so a tilted or turned quad is covered too. clickNote
// uses it as the wall note's click area.
juce::Rectangle<float> boundingBox (const SceneQuad& q)
{
    const float left = juce::jmin (q.p0.x, q.p1.x, q.p2.x, q.p3.x), right = juce::jmax (q.p0.x, q.p1.x, q.p2.x, q.p3.x);
    const float top = juce::jmin (q.p0.y, q.p1.y, q.p2.y, q.p3.y), bottom = juce::jmax (q.p0.y, q.p1.y, q.p2.y, q.p3.y);
    return { left, top, right - left, bottom - top };
}
} // namespace

// Replaces the one note without opening its view. held marks a note that showMessageNote may
// neither replace nor clear and that the second action leaves in place.
void VantView::showNote (int colour, const juce::String& headline, const juce::String& body,
                         const juce::String& firstAction, const juce::String& secondAction, bool held)
{
    // The standalone program sets its status every 100 ms: the same note again changes no pixel.
    if (note.colour == colour && note.headline == headline && note.body == body && note.firstAction == firstAction
        && note.secondAction == secondAction && noteHeld == held && note.footnote.isEmpty())
        return;
    note.colour = colour;
    note.headline = headline;
    note.body = body;
    note.firstAction = firstAction;
    note.secondAction = secondAction;
    noteHeld = held;
    // An open note view follows a change of colour.
    if (currentView.startsWith ("note_") && currentView != noteViewName())
        currentView = noteViewName();
    repaint();
}

// An empty text takes away a note that is not held. Any other text becomes a note unless a held
// one is up, in which case the message is dropped, not queued.
void VantView::showMessageNote (const juce::String& text)
{
    if (text.isEmpty())
    {
        if (note.hasText() && ! noteHeld)
        {
            note.clear();
            repaint();
        }
        return;
    }
    if (noteHeld)
        return;

    // The headline is cut at the first " - " and then at the first ". " of what remains: "Disk
    // full. Free space - then retry" gives "Disk full". The body keeps the whole text.
    auto headline = text.contains (" - ") ? text.upToFirstOccurrenceOf (" - ", false, false) : text;
    if (headline.contains (". "))
        headline = headline.upToFirstOccurrenceOf (". ", false, false);
    showNote (2, headline, text, {}, "ok", false);
}

// The "note_" prefix is what the painters and the mouse handlers test to recognise an open note
// view, so it must stay the same in all of them.
juce::String VantView::noteViewName() const
{
    return "note_" + NoteSurface::colourName (note.colour);
}

// Gives the wall note's corners in view pixels. On false, for no text or no spot of that colour,
// out is left as it was.
bool VantView::roomNoteQuad (SceneQuad& out) const
{
    if (! note.hasText())
        return false;
    const auto spot = noteSpots.find (NoteSurface::colourName (note.colour));
    if (spot == noteSpots.end())
        return false;
    out = mapped (spot->second.quad, fitTransform);
    return true;
}

// Both textures are rendered together under one key, so wall and close view show the same note. An
// invalid headline texture is rendered again on the next call even if the key matches.
void VantView::ensureNoteTextures()
{
    const auto key = note.cacheKey();
    if (key == noteTextureKey && noteFarTexture.isValid())
        return;
    noteTextureKey = key;
    noteFarTexture = note.renderHeadline();
    noteNearTexture = note.renderDetail();
}

void VantView::paintRoomNote (juce::Graphics& g)
{
    if (! note.hasText() || zoom > 0.98f)
        return;
    const auto spot = noteSpots.find (NoteSurface::colourName (note.colour));
    if (spot == noteSpots.end() || ! spot->second.image.isValid())
        return;

    const auto& box = spot->second.box;
    {
        const ClipToBox state (g, box.toFloat().withSize ((float) spot->second.image.getWidth(), (float) spot->second.image.getHeight())
                                      .transformedBy (fitTransform).getSmallestIntegerContainer().expanded (2));
        // The paper keeps 0.55 of its opacity when the room is dark, and fades out as the view
        // walks in.
        g.setOpacity ((0.55f + 0.45f * lightLevel) * (1.0f - zoom));
        g.drawImageTransformed (spot->second.image,
                                juce::AffineTransform::translation ((float) box.getX(), (float) box.getY()).followedBy (fitTransform));
    }
    ensureNoteTextures();
    const auto q = mapped (spot->second.quad, fitTransform);
    // The "|w" here and the "|c" in paintNoteView set the two warps' keys apart. The textures must
    // be up to date first, as the key is taken from the note and not from the image.
    paintImageInQuad (g, noteFarTexture, q.p0, q.p1, q.p2, q.p3, noteWallWarp, noteWallWarpKey, note.cacheKey() + "|w",
                      (0.5f + 0.5f * lightLevel) * (1.0f - zoom));
}

void VantView::paintNoteView (juce::Graphics& g)
{
    if (! note.hasText() || ! currentView.startsWith ("note_") || zoom < 0.02f)
        return;
    const auto quad = objectQuad (currentView);
    // Equal opposite corners mean the view has no usable quad to warp into.
    if (quad.p0 == quad.p2)
        return;
    ensureNoteTextures();
    const auto q = mapped (quad, fitTransform);
    paintImageInQuad (g, noteNearTexture, q.p0, q.p1, q.p2, q.p3, noteViewWarp, noteViewWarpKey, note.cacheKey() + "|c", zoom);
}

// Expects view pixels and returns true when the click was used. With the note open every click is
// used, even one on the paper outside both actions; at zoom exactly 0.5 neither branch applies.
bool VantView::clickNote (juce::Point<float> p)
{
    if (! note.hasText())
        return false;

    if (currentView.startsWith ("note_") && zoom > 0.5f)
    {
        juce::Point<float> t;
        if (NoteSurface::texturePoint (p, mapped (objectQuad (currentView), fitTransform), t))
        {
            const int zone = note.hitTest (t);
            if (zone == 1)
            {
                if (onNoteAction)
                    onNoteAction (true);
            }
            else if (zone == 2)
            {
                // The view is closed before the callback runs, so the callback already finds the
                // room as the current view.
                currentView.clear();
                if (onNoteAction)
                    onNoteAction (false);
                if (! noteHeld)
                    note.clear();
            }
        }
        else
        {
            currentView.clear(); // a click beside the note walks back to the room
        }
        repaint();
        return true;
    }

    // From the room: anywhere within 6 px of the wall note opens it.
    SceneQuad q;
    // roomNoteQuad fills q and must run before boundingBox reads it; the && order ensures that.
    if (zoom < 0.5f && hasView (noteViewName()) && roomNoteQuad (q) && boundingBox (q).expanded (6.0f).contains (p))
    {
        currentView = noteViewName();
        repaint();
        return true;
    }
    return false;
}

bool VantView::hoverNote (juce::Point<float> p)
{
    if (currentView.startsWith ("note_") && zoom > 0.5f && note.hasText())
    {
        juce::Point<float> t;
        // A point off the paper gives zone 0 without asking hitTest, as t is then not a point on
        // the texture.
        const int zone = NoteSurface::texturePoint (p, mapped (objectQuad (currentView), fitTransform), t) ? note.hitTest (t) : 0;
        if (zone != note.hover)
        {
            note.hover = zone;
            repaint();
        }
        setMouseCursor (zone != 0 ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
        return true;
    }
    // Leaving the paper's view drops a leftover highlight. False tells the caller that the note
    // did not set the cursor.
    if (note.hover != 0)
    {
        note.hover = 0;
        repaint();
    }
    return false;
}

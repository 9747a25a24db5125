// The tone paper: a ruled, hole-punched 630 x 891 sheet with handwritten text, its hotspots, hover
// and cursor, the one-line name field (caret, selection, scroll, blink), its keys, and the cached
// sheet warped into the room.
#include "room/EmbeddedResources.h"
#include "room/VantView.h"

#include <cmath>

namespace
{
// Opaque base inks. The drawing code thins them with withAlpha for rules, washes and outlines, so
// a change here shifts each of those tints together.
const juce::Colour inkRed (0xff962d23), inkBlue (0xff263a78), brown (0xff5c4e3f), lightBrown (0xff8c7c6a),
    darkBrown (0xff30271d), ruleBlue (0xff7896be), marginRed (juce::Colour::fromRGB (200, 90, 90)),
    hole (juce::Colour::fromRGB (60, 45, 35)), rowShade (juce::Colour::fromRGB (60, 45, 30));

// The handwriting faces resolve through the face map to the embedded script face.
juce::Font paperTitleFont() { return ZB::Embedded::namedFont ("Segoe Script", 74.0f); }
juce::Font paperHandFont (float h) { return ZB::Embedded::namedFont ("Ink Free", h); }

// Single-line text at an integer start point, y on the baseline.
void drawPaperText (juce::Graphics& g, const juce::String& text, float x, float y, const juce::Font& font, juce::Colour colour,
                    juce::Justification justification)
{
    if (text.isEmpty())
        return;
    g.setFont (font);
    g.setColour (colour);
    g.drawSingleLineText (text, (int) x, (int) y, justification);
}

// The button is a faint wash, a strong outer border and a pale inner one 4 units in. Hovering only
// raises the wash from 0.11 to 0.2 alpha. The label is upper-cased here, so callers pass ordinary
// text such as "Save over".
void drawPaperButton (juce::Graphics& g, juce::Colour ink, juce::Rectangle<float> r, const juce::String& label, bool hovered)
{
    g.setColour (ink.withAlpha (hovered ? 0.2f : 0.11f));
    g.fillRoundedRectangle (r, 6.0f);
    g.setColour (ink.withAlpha (0.84f));
    g.drawRoundedRectangle (r, 6.0f, 1.7f);
    const auto inner = r.reduced (4.0f);
    g.setColour (ink.withAlpha (0.35f));
    g.drawRoundedRectangle (inner.withSize (juce::jmax (0.0f, inner.getWidth()), juce::jmax (0.0f, inner.getHeight())), 4.0f, 1.0f);
    g.setColour (ink);
    g.setFont (ZB::Embedded::namedFont ("Palatino Linotype", 16.0f, juce::Font::bold).withExtraKerningFactor (0.08f));
    g.drawText (label.toUpperCase(), r.translated (0.0f, 1.0f), juce::Justification::centred, false);
}

bool isSpace (juce::juce_wchar c) { return juce::CharacterFunctions::isWhitespace (c); }

// One part of the cache key, length-prefixed so no two states give the same key.
void keyPart (juce::String& key, const juce::String& part)
{
    // For example "ab" and "c" give "2:ab;1:c;" while "a" and "bc" give "1:a;2:bc;". Text typed by
    // the user may hold colons or semicolons without two states running together.
    key << part.length() << ":" << part << ";";
}
} // namespace

// View rectangle to repaint for a caret blink. It is empty when no caret is drawn: off the paper,
// without focus, or while a selection is open (caret and anchor differ). It relies on
// paper.nameScroll as the last renderPaper left it, so it matches the caret on the cached sheet.
juce::Rectangle<int> VantView::paperCaretBox() const
{
    if (currentView != "paper" || ! paper.nameFieldFocused || nameField.caret != nameField.anchor)
        return {};
    const auto q = objectQuad ("paper");
    const QuadTransform t (q.p0.transformedBy (fitTransform), q.p1.transformedBy (fitTransform), q.p2.transformedBy (fitTransform),
                           q.p3.transformedBy (fitTransform));
    if (! t.valid || q.p0 == q.p2)
        return {};
    // The caret's bar (paper units, as the sheet draws it), with a margin for the warp's filtering.
    const float x = 108.0f + paperTextWidth (nameField.caret) - paper.nameScroll + 1.0f;
    // The drawn caret is 1.5 wide and spans y 240 to 266, so this bar leaves 2 units at each side
    // and 3 above and below. The limits on x keep it about the field's clip, which runs from 108
    // to 436.
    const juce::Rectangle<float> bar (juce::jlimit (106.0f, 438.0f, x - 2.0f), 237.0f, 5.5f, 32.0f);
    juce::Point<float> corners[4];
    int n = 0;
    for (auto corner : { bar.getTopLeft(), bar.getTopRight(), bar.getBottomLeft(), bar.getBottomRight() })
        corners[n++] = t.fromUnitSquare (corner.x / 630.0, corner.y / 891.0).toFloat();
    // Under perspective the bar becomes a general quadrilateral, so the repaint area is the box
    // around its four mapped corners, rounded outwards and widened by 2 view pixels.
    const auto box = juce::Rectangle<float>::findAreaContainingPoints (corners, 4);
    return box.getSmallestIntegerContainer().expanded (2).getIntersection (getLocalBounds());
}

// Inverse of the mapping used for painting: a view point goes back through the fitted quad to the
// unit square, then to 630 x 891 paper units. On false, out is left untouched and must not be
// read.
bool VantView::toPaperPoint (juce::Point<float> viewPoint, juce::Point<float>& out) const
{
    const auto q = objectQuad ("paper");
    const QuadTransform t (q.p0.transformedBy (fitTransform), q.p1.transformedBy (fitTransform), q.p2.transformedBy (fitTransform),
                           q.p3.transformedBy (fitTransform));
    double u = 0, v = 0;
    if (! t.toUnitSquare (viewPoint, u, v))
        return false;
    out = { (float) (u * 630.0), (float) (v * 891.0) };
    return true;
}

// Clickable areas in paper units, rebuilt from the current state at each call. Ids from 0 up are
// tone rows, -1000 - a saves over tone a and -2000 - a deletes it, so a must stay below 1000 for
// the ranges to keep apart. The small fixed negatives are the field, buttons and links, and -1 is
// kept for no hit. The rectangles repeat positions used in renderPaper, so the two must be moved
// together.
std::vector<VantView::PaperHotspot> VantView::paperHotspots() const
{
    const auto& p = paper;
    std::vector<PaperHotspot> spots;
    if (p.pendingToneAction != 0)
    {
        // While a question is open only its confirm (-17) and cancel (-18) areas exist, which
        // keeps rows, paging and the name field from being hit until it is answered.
        spots.push_back ({ { 108, 691, 190, 36 }, -17 });
        spots.push_back ({ { 318, 691, 90, 36 }, -18 });
        return spots;
    }
    const int count = p.toneFiles.size();
    for (int i = 0; i < 6; ++i)
    {
        // Index into the whole list, not the page: on page 1 the third row (i = 2) is tone 8, with
        // ids 8, -1008 and -2008.
        const int a = p.tonePage * 6 + i;
        if (a >= count)
            break;
        const float y = 38.0f * (float) i;
        // The two action areas lie inside the row's own area and must be added before it, because
        // paperHotspotAt returns the first match. With the row first, a click on delete would
        // count as a click on the row.
        spots.push_back ({ { 424, 388 + y, 104, 34 }, -1000 - a });
        spots.push_back ({ { 532, 388 + y, 64, 34 }, -2000 - a });
        spots.push_back ({ { 96, 386 + y, 504, 38 }, a });
    }
    if (p.tonePage > 0)
        spots.push_back ({ { 330, 768, 110, 34 }, -15 });
    // True only if a tone exists beyond this page: with 12 tones page 1 is the last (12 < 12
    // fails), with 13 there is a page 2.
    if (p.tonePage * 6 + 6 < count)
        spots.push_back ({ { 460, 768, 136, 34 }, -16 });
    spots.push_back ({ { 96, 230, 352, 44 }, -10 });
    spots.push_back ({ { 458, 235, 134, 36 }, -11 });
    return spots;
}

int VantView::paperHotspotAt (juce::Point<float> pt) const
{
    for (const auto& s : paperHotspots())
        if (s.area.contains (pt))
            return s.id;
    return -1;
}

// Dispatches on the id ranges from paperHotspots. The -2000 test must come before the -1000 test,
// since every delete id also satisfies id <= -1000. A click on bare paper gives -1, falls through
// to the last branch and only ends the name entry.
void VantView::clickPaper (juce::Point<float> pt, bool shift)
{
    auto& p = paper;
    const int id = paperHotspotAt (pt);
    if (id >= 0)
        clickToneRow (id);
    else if (id <= -2000)
        startToneAction (3, -2000 - id);
    else if (id <= -1000)
        startToneAction (2, -1000 - id);
    else if (id == -10)
    {
        // The caret is shown at once instead of waiting for the next blink. It is placed by the
        // click's x in paper units, and selectingName marks that a selection by mouse has begun.
        p.nameFieldFocused = p.caretVisible = true;
        nameField.moveCaret (paperCaretAt (pt.x), shift);
        p.selectingName = true;
    }
    else if (id == -11)
        saveToneFromPaper();
    else if (id == -15 || id == -16)
    {
        // The page needs no range check here, because the back and next hotspots exist only when
        // there is a page to go to.
        p.tonePage += id == -15 ? -1 : 1;
        p.nameFieldFocused = false;
    }
    else if (id == -18)
        cancelToneAction();
    else if (id == -17)
        runPendingToneAction (p.pendingToneFile);
    else
        p.nameFieldFocused = false;
}

void VantView::updatePaperHover (const juce::MouseEvent& e)
{
    auto& p = paper;
    juce::Point<float> pt;
    const int id = toPaperPoint (e.position, pt) ? paperHotspotAt (pt) : -1;
    // The hovered id is part of the sheet's cache key, so a repaint is asked for only when it
    // changes. Moving the mouse within one hotspot costs no new rendering.
    if (id != p.paperHover)
    {
        p.paperHover = id;
        p.paperHovering = id != -1;
        repaint();
    }
    setMouseCursor (id == -10 ? juce::MouseCursor::IBeamCursor
                    : id == -1 ? juce::MouseCursor::NormalCursor
                               : juce::MouseCursor::PointingHandCursor);
}

// Width of the first n characters in the 27-unit face that renderPaper draws the name with. Caret,
// selection, scrolling and click positions all use this measure, so the size must be changed in
// both places or they drift off the letters.
float VantView::paperTextWidth (int n) const
{
    return paperHandFont (27.0f).getStringWidthFloat (nameField.text.substring (0, n));
}

// Turns a paper x into a caret index by passing each character whose midpoint lies at or left of
// x. With prefix widths 0, 10 and 24 the midpoints are 5 and 17, so a click 12 units into the text
// gives caret 1. Positions before the text give 0, those past its end give the length.
int VantView::paperCaretAt (float x) const
{
    const float a = x + paper.nameScroll - 108.0f;
    const int length = nameField.text.length();
    int i = 0;
    while (i < length && a >= (paperTextWidth (i) + paperTextWidth (i + 1)) / 2.0f)
        ++i;
    return i;
}

// Joins the state renderPaper draws from; anything new it reads must be added here, or the old
// sheet stays on screen. With withCaret false the blink phase is left out, so both phases give the
// same key.
juce::String VantView::paperCacheKey (bool withCaret) const
{
    const auto& p = paper;
    juce::String key;
    keyPart (key, p.toneFiles.joinIntoString ("\n"));
    for (const auto& part : { juce::String (p.nameFieldFocused ? 1 : 0), nameField.text, juce::String (withCaret && p.caretVisible ? 1 : 0),
                              juce::String (nameField.caret), juce::String (nameField.anchor), juce::String (p.pendingToneAction),
                              juce::String (p.pendingToneIndex), p.pendingToneName, p.paperMessage, juce::String (p.paperHover),
                              juce::String (p.paperHovering ? 1 : 0), juce::String (p.tonePage), p.selectedTone, p.playingTone })
        keyPart (key, part);
    return key;
}

// Draws the whole sheet in paper units onto the image paintPaper provides, filling no background,
// so the areas between the ink stay transparent. It also updates paper.nameScroll, which
// paperCaretAt and paperCaretBox read afterwards.
void VantView::renderPaper (juce::Graphics& g)
{
    auto& p = paper;
    const auto left = juce::Justification::left, right = juce::Justification::right;

    // Eighteen rules from y 196 to 842 at a pitch of 38, the same pitch as the tone rows, so each
    // row's band (386 to 424 for the first) fits exactly between two rules.
    g.setColour (ruleBlue.withAlpha (0.47f));
    for (int k = 0; k < 18; ++k)
        g.drawLine (0.0f, 196.0f + 38.0f * (float) k, 630.0f, 196.0f + 38.0f * (float) k, 0.9f);
    g.setColour (marginRed.withAlpha (0.6f));
    g.drawLine (92.0f, 0.0f, 92.0f, 891.0f, 1.0f);
    g.setColour (hole.withAlpha (0.27f));
    for (float c : { 120.0f, 445.0f, 770.0f })
        g.fillEllipse (22.0f, c - 11.0f, 22.0f, 22.0f);

    drawPaperText (g, "Setlist", 108, 112, paperTitleFont(), inkRed, left);
    drawPaperText (g, "VANTORO", 592, 104, ZB::Embedded::namedFont ("Georgia", 12.0f, juce::Font::bold), brown, right);
    drawPaperText (g, "Save the tone you're playing now", 108, 226, paperHandFont (28.0f), inkRed, left);

    // The name field: scroll so the caret stays inside the 324-unit window.
    const int caret = nameField.caret, anchor = nameField.anchor;
    if (p.nameFieldFocused)
    {
        // A caret left of the window pulls the scroll back, and one beyond 324 units pushes it on.
        // With a text 400 wide and the caret at its end, scroll 0 becomes 76; moving the caret to
        // 50 then makes it 50. The final limit stops a shortened text from leaving a gap at the
        // right.
        const float c = paperTextWidth (caret), t = paperTextWidth (nameField.text.length());
        float s = juce::jmin (p.nameScroll, c);
        if (c > s + 324.0f)
            s = c - 324.0f;
        p.nameScroll = juce::jlimit (0.0f, juce::jmax (t - 324.0f, 0.0f), s);
    }
    else
        p.nameScroll = 0.0f;

    if (p.nameFieldFocused || p.paperHover == -10)
    {
        g.setColour (inkBlue.withAlpha (0.05f));
        g.fillRect (96.0f, 230.0f, 352.0f, 44.0f);
    }
    g.setColour (darkBrown.withAlpha (p.nameFieldFocused ? 0.8f : 0.58f));
    g.drawLine (108.0f, 268.0f, 440.0f, 268.0f, p.nameFieldFocused ? 1.6f : 1.3f);
    {
        juce::Graphics::ScopedSaveState save (g);
        // The clip is 4 units wider than the scroll window so that a caret at its far end, drawn
        // from 433 to 434.5, is not cut off. The saved state is restored before the Save button,
        // which lies outside this clip.
        g.reduceClipRegion (108, 235, 328, 34);
        if (p.nameFieldFocused && caret != anchor)
        {
            const float a = paperTextWidth (juce::jmin (caret, anchor)), b = paperTextWidth (juce::jmax (caret, anchor));
            g.setColour (inkBlue.withAlpha (0.18f));
            g.fillRect (108.0f + a - p.nameScroll, 235.0f, b - a, 34.0f);
        }
        if (nameField.text.isNotEmpty())
            drawPaperText (g, nameField.text, 108.0f - p.nameScroll, 264, paperHandFont (27.0f), inkBlue, left);
        else
            drawPaperText (g, "name it...", 108, 264, paperHandFont (26.0f), lightBrown, left);
        if (p.nameFieldFocused && p.caretVisible && caret == anchor)
        {
            g.setColour (inkBlue);
            g.fillRect (108.0f + paperTextWidth (caret) - p.nameScroll + 1.0f, 240.0f, 1.5f, 26.0f);
        }
    }
    drawPaperButton (g, inkRed, { 458, 235, 134, 36 }, "Save", p.paperHover == -11);
    drawPaperText (g, p.paperMessage, 108, 302, paperHandFont (22.0f), inkRed.withAlpha (0.85f), left);

    const auto titleFont = paperHandFont (28.0f);
    drawPaperText (g, "My tones", 108, 378, titleFont, inkRed, left);
    g.setColour (inkRed.withAlpha (0.8f));
    g.drawLine (108.0f, 383.0f, 108.0f + titleFont.getStringWidthFloat ("My tones"), 383.0f, 1.2f);

    const int count = p.toneFiles.size();
    if (count == 0)
    {
        // An empty list ends the drawing here, with these two lines in place of the rows, the hint
        // and the page links.
        drawPaperText (g, "No tones yet.", 108, 416, paperHandFont (29.0f), inkBlue, left);
        drawPaperText (g, "Name the tone you're playing and press SAVE.", 108, 454, paperHandFont (22.0f), lightBrown, left);
        return;
    }

    const bool pending = p.pendingToneAction != 0;
    for (int i = 0; i < 6; ++i)
    {
        const int a = p.tonePage * 6 + i;
        if (a >= count)
            break;
        const float y = 416.0f + 38.0f * (float) i;
        // With a question open, the row it concerns stays marked wherever the mouse is. Otherwise
        // a row is marked when the mouse is on it or on either of its actions, since those have
        // ids of their own.
        const bool marked = pending ? p.pendingToneIndex == a
                                    : (p.paperHover == a || p.paperHover == -1000 - a || p.paperHover == -2000 - a);
        if (marked)
        {
            g.setColour (rowShade.withAlpha (0.07f));
            g.fillRect (96.0f, 386.0f + 38.0f * (float) i, 504.0f, 38.0f);
        }
        drawPaperText (g, juce::String (a + 1) + ".", 80, y, paperHandFont (25.0f), brown, right);

        const auto font = paperHandFont (29.0f);
        auto name = toneDisplayName (p.toneFiles[a]);
        // A marked row shows its actions from x 424, so its name is held to 310 units; starting at
        // 107 to 109 it ends by 419. Characters are dropped until the name fits with its dots, but
        // at least one is kept.
        const float limit = marked ? 310.0f : 470.0f;
        if (font.getStringWidthFloat (name) > limit)
        {
            while (name.length() >= 2 && font.getStringWidthFloat (name + "...") > limit)
                name = name.dropLastCharacters (1);
            name << "...";
        }
        drawPaperText (g, name, 107.0f + (float) (i % 3), y, font, inkBlue, left);
        const float w = font.getStringWidthFloat (name);

        if (p.toneFiles[a].equalsIgnoreCase (p.playingTone))
        {
            g.setColour (inkRed.withAlpha (0.82f));
            g.drawEllipse (96.0f, y - 30.0f, w + 26.0f, 38.0f, 1.8f);
            // The note starts 12 units beyond the ellipse's right end. It is left out on a marked
            // row, where the actions take that space, and after names of 330 units or more, where
            // it would run towards the sheet's edge.
            if (! marked && w < 330.0f)
                drawPaperText (g, "<- playing", w + 134.0f, y, paperHandFont (23.0f), inkRed, left);
        }
        if (marked)
        {
            const bool overHovered = p.paperHover == -1000 - a, deleteHovered = p.paperHover == -2000 - a;
            const auto actionFont = paperHandFont (23.0f);
            drawPaperText (g, "save over", 524, y, actionFont, overHovered ? inkBlue : brown, right);
            drawPaperText (g, "|", 530, y, actionFont, lightBrown, right);
            drawPaperText (g, "delete", 592, y, actionFont, deleteHovered ? inkRed : inkRed.withAlpha (0.75f), right);
            if (overHovered)
            {
                g.setColour (inkBlue.withAlpha (0.7f));
                g.drawLine (430.0f, y + 4.0f, 524.0f, y + 4.0f, 1.1f);
            }
            if (deleteHovered)
            {
                g.setColour (inkRed.withAlpha (0.7f));
                g.drawLine (538.0f, y + 4.0f, 592.0f, y + 4.0f, 1.1f);
            }
        }
    }

    if (pending)
    {
        // Action 3 is delete and any other pending action is worded as save over. The question
        // takes the place of the hint and page links, matching paperHotspots, which offers neither
        // link at this time.
        const bool isDelete = p.pendingToneAction == 3;
        const auto question = isDelete ? "Delete \"" + p.pendingToneName + "\"?"
                                       : "Save over \"" + p.pendingToneName + "\" with the tone you're playing now?";
        drawPaperText (g, question, 108, 682, paperHandFont (23.0f), darkBrown, left);
        drawPaperButton (g, inkRed, { 108, 691, 190, 36 }, isDelete ? "Delete" : "Save over", p.paperHover == -17);
        drawPaperText (g, "cancel", 363, 716, paperHandFont (24.0f), p.paperHover == -18 ? inkBlue : brown,
                       juce::Justification::horizontallyCentred);
        return;
    }
    drawPaperText (g, "click a tone to play it", 108, 796, paperHandFont (23.0f), lightBrown, left);
    if (p.tonePage > 0)
        drawPaperText (g, "<- back", 436, 796, paperHandFont (25.0f), p.paperHover == -15 ? inkBlue : darkBrown, right);
    if (p.tonePage * 6 + 6 < count)
        drawPaperText (g, "next page ->", 592, 796, paperHandFont (25.0f), p.paperHover == -16 ? inkBlue : darkBrown, right);
}

// Three stages, each redone only when needed: the flat sheet when its key changes, the warped copy
// when the sheet or its bounds change, and the blit on each paint.
void VantView::paintPaper (juce::Graphics& g)
{
    auto& p = paper;
    if (currentView != "paper" || zoom < 0.5f)
        return;
    const auto q = objectQuad ("paper");
    const juce::Point<float> c[4] = { q.p0.transformedBy (fitTransform), q.p1.transformedBy (fitTransform),
                                      q.p2.transformedBy (fitTransform), q.p3.transformedBy (fitTransform) };
    const QuadTransform map (c[0], c[1], c[2], c[3]);
    if (c[0] == c[2] || ! map.valid)
        return;

    const auto key = paperCacheKey();
    juce::Image before;
    if (! p.paperImage.isValid() || key != p.paperImageKey)
    {
        // The old sheet is kept and a new image allocated instead of drawing over it, because the
        // partial warp below compares the two to find what changed.
        before = p.paperImage;
        p.paperImageKey = key;
        p.paperImage = juce::Image (juce::Image::ARGB, 630, 891, true, juce::SoftwareImageType());
        juce::Graphics pg (p.paperImage);
        renderPaper (pg);
    }
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (const auto& pt : c)
    {
        x0 = juce::jmin (x0, pt.x);
        x1 = juce::jmax (x1, pt.x);
        y0 = juce::jmin (y0, pt.y);
        y1 = juce::jmax (y1, pt.y);
    }
    const auto bounds = juce::Rectangle<int>::leftTopRightBottom ((int) std::floor (x0), (int) std::floor (y0), (int) std::ceil (x1),
                                                                 (int) std::ceil (y1))
                            .expanded (2);
    // New bounds need a complete warp, as the cached pixels belong to the old rectangle. This also
    // covers the first paint, when there is no warped image to update.
    if (! p.paperWarped.isValid() || bounds != p.paperWarpedBounds)
    {
        p.paperWarped = warpImageToQuad (p.paperImage, map, bounds);
        p.paperWarpedBounds = bounds;
    }
    else if (before.isValid())
    {
        // A changed sheet (a caret blink, a hover) re-warps only the pixels that read its changes.
        for (const auto& region : warpAreasReadingChanges (before, p.paperImage, map, bounds))
            rewarpImageRegion (p.paperImage, map, bounds, p.paperWarped, region);
    }
    if (g.getClipBounds().isEmpty())
        return;
    blitImage (g, p.paperWarped, bounds.getX(), bounds.getY(), zoom);
}

// Returns true only for keys it used. An open question takes a plain Escape before the name field
// sees it; after that, keys matter only while the field has focus.
bool VantView::keyPaper (const juce::KeyPress& key)
{
    auto& p = paper;
    if (currentView != "paper")
        return false;
    const auto mods = key.getModifiers();
    const bool plain = ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown() && ! mods.isCommandDown();
    const int code = key.getKeyCode();
    if (p.pendingToneAction != 0 && code == juce::KeyPress::escapeKey && plain)
    {
        cancelToneAction();
        repaint();
        return true;
    }
    if (! p.nameFieldFocused)
        return false;
    if (code == juce::KeyPress::escapeKey && plain)
    {
        // Escape discards the typed name as well as the focus, unlike a click elsewhere on the
        // paper, which keeps the text.
        p.nameFieldFocused = false;
        nameField.clear();
    }
    else if (code == juce::KeyPress::returnKey && plain)
        saveToneFromPaper();
    else if (! nameField.keyPressed (key))
        return false;
    // Runs after every handled key, so caret and anchor lie within the text whatever the key or
    // the save did to it. Restarting the blink count keeps the caret steady while typing.
    nameField.clampSelection();
    p.caretVisible = true;
    p.caretBlinkTicks = 0;
    repaint();
    return true;
}

// Drops focus and any mouse selection once another view is showing, so the field does not stay
// active out of sight. The typed text is kept.
void VantView::endNameFieldOffPaper()
{
    if (currentView == "paper" || ! paper.nameFieldFocused)
        return;
    paper.nameFieldFocused = false;
    paper.selectingName = false;
}

void VantView::tickPaper()
{
    auto& p = paper;
    const auto now = ZB::UiClock::nowMs();
    // The list is rescanned at most once a second, and not during typing or an open question. The
    // pending row is remembered by its index, which a changed list could shift to another tone.
    if (currentView == "paper" && ! p.nameFieldFocused && p.pendingToneAction == 0 && now - p.lastToneScanMs >= 1000)
        rescanTones();
    // The counter advances only while the field has focus and flips the caret every 15 ticks. Only
    // the caret's box is repainted, and paintPaper then re-warps just the pixels the blink
    // changed.
    if (currentView == "paper" && p.nameFieldFocused && ++p.caretBlinkTicks % 15 == 0)
    {
        p.caretVisible = ! p.caretVisible;
        repaint (paperCaretBox());
    }
    // The signed difference keeps the comparison right when a 32-bit millisecond count wraps: a
    // deadline of 0xFFFFFFF0 and a time of 5 give 21, so the message has expired.
    if (p.paperMessage.isNotEmpty() && (juce::int32) (now - p.paperMessageUntilMs) > 0)
    {
        p.paperMessage.clear();
        repaint();
    }
}

// Word selection on a double click in the name field.
void VantView::doubleClickScreens (const juce::MouseEvent& e)
{
    juce::Point<float> pt;
    // The bounds are those of the name field's hotspot (96, 230, 352 x 44) and must follow it if
    // it moves.
    if (currentView != "paper" || ! toPaperPoint (e.position, pt) || ! (pt.x >= 96 && pt.x < 448 && pt.y >= 230 && pt.y < 274))
        return;
    nameField.moveCaret (paperCaretAt (pt.x), false);
    nameField.clampSelection();
    const auto& text = nameField.text;
    const int length = text.length();
    int at = nameField.caret;
    // A caret after the last character is moved back onto it, so a double click past the end takes
    // the last word: in "big lead" 8 becomes 7 and the selection runs from 4 to 8. On the space at
    // 3 the word before it is taken, 0 to 3. An empty text leaves both ends at 0.
    if (at == length && length > 0)
        --at;
    int start = at, end = at;
    while (start > 0 && ! isSpace (text[start - 1]))
        --start;
    while (end < length && ! isSpace (text[end]))
        ++end;
    nameField.anchor = start;
    nameField.caret = end;
    paper.caretVisible = true;
    repaint();
}

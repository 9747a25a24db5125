#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

// The lit room at rest drawn from a standing picture: the room's layers under the dust motes at the
// view's size, made again only where one of them changed. A paint of boxes the tick asked for copies
// the standing picture into the composed one box by box, blends the motes' discs and the warm light's
// pixels straight in there, and blits the composed picture: the small boxes in one tiled fill of the
// paint's clip, the big ones each on its own, so the renderer walks the paint's list of boxes a few
// times instead of for every drawing call. Only the motes and the warm light count as drawn over it
// (their boxes leave it as it is): a repaint someone else asks for in the same paint (a note written,
// a picture loaded) lies within the boxes of the parts that are made again in it, or reaches outside
// the asked boxes and sends the paint the ordinary way, unless it fits inside a mote's or the warm
// light's box (the view's own repaints besides the tick's are of the whole view or of its bottom
// strip, which this never paints; a child's repaint changes none of the room's pixels).
// Message thread only (VantView::paintRestingRoom).
struct RestingRoom
{
    // View-sized and opaque (RGB: a blit of it copies); `composed` holds meaning only in the boxes just painted.
    juce::Image standing, composed;
    juce::Rectangle<int> size;
    juce::AffineTransform fit;
    bool lit = false;
    bool wholeStale = true;               // the standing picture must be made whole
    juce::RectangleList<int> stale;       // where it may differ from what its layers draw now
    std::vector<juce::Rectangle<int>> pending; // the boxes the tick asked for since the last paint
    int composedPaints = 0;               // paints drawn this way (tests count them)
    juce::Path discPath;                  // a mote's outline, kept for its storage
    std::vector<std::pair<juce::Rectangle<int>, size_t>> motes; // a paint's drawn motes: box, index (kept for its storage)
    std::vector<size_t> touchingMotes;    // those a composed box touches (kept for its storage)
    std::vector<juce::Rectangle<int>> bigBoxes; // a paint's boxes blitted one by one (kept for its storage)

    // A decision asked for `changed`; `standing` are the boxes of those parts that are not on top.
    void asked (const std::vector<juce::Rectangle<int>>& changed, const std::vector<juce::Rectangle<int>>& standingBoxes,
                juce::Rectangle<int> bounds)
    {
        for (const auto& r : changed)
            if (const auto b = r.getIntersection (bounds); ! b.isEmpty())
                pending.push_back (b);
        for (const auto& r : standingBoxes)
            markStale (r.getIntersection (bounds));
    }
    // The boxes with those that overlap joined into one (their bounds): a mote that moved asks for its
    // old and its new box, nearly the same pixels, and a joined box is asked for, composed and blitted
    // once (the window system then gets one rectangle, not the pieces of two).
    static std::vector<juce::Rectangle<int>> joined (std::vector<juce::Rectangle<int>> boxes);

    // The whole view was asked for: nothing of the standing picture is known to hold.
    void forget()
    {
        pending.clear();
        wholeStale = true;
    }
    // A paint drawn the ordinary way: whatever changed there (a hover, a picture loaded) is made again
    // in the standing picture before it is used.
    void paintedOtherwise (juce::Rectangle<int> clipBounds)
    {
        pending.clear();
        markStale (clipBounds);
    }
    void markStale (juce::Rectangle<int> box)
    {
        if (! box.isEmpty())
            stale.add (box);
        if (stale.getNumRectangles() > 32) // a long list costs more in checks than the pixels it spares
            stale = juce::RectangleList<int> (stale.getBounds());
    }
};

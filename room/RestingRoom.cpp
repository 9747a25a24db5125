// The lit room at rest painted from its standing picture (RestingRoom): what it draws is what the
// room's layers draw there, in the same order; only the renderer's work per box changes.
#include "room/RestingRoom.h"
#include "room/VantView.h"

#include <algorithm>
#include <cstring>

namespace
{
// A mote's disc blended straight into the composed RGB picture under a clip of `box`, with the pixels
// Graphics::fillEllipse gives there: the same edge table, filled by the renderer's own solid-colour
// filler, without the saved state, clip and shape region a drawing call makes for each mote. The
// table reaches only over the disc's box (its coverage inside does not depend on how far it reaches
// past the disc), not over the whole composed box. `path` is kept between motes for its storage.
void blendDisc (juce::Image::BitmapData& rgb, juce::Path& path, juce::Rectangle<int> box, juce::Rectangle<int> discBox,
                juce::Rectangle<float> disc, juce::Colour colour)
{
    const auto area = box.getIntersection (discBox).getIntersection ({ rgb.width, rgb.height });
    if (area.isEmpty() || rgb.pixelFormat != juce::Image::RGB)
        return;
    path.clear();
    path.addEllipse (disc);
    juce::EdgeTable table (area, path, {});
    juce::RenderingHelpers::EdgeTableFillers::SolidColour<juce::PixelRGB, false> fill (rgb, colour.getPixelARGB());
    table.iterate (fill);
}
} // namespace

std::vector<juce::Rectangle<int>> RestingRoom::joined (std::vector<juce::Rectangle<int>> boxes)
{
    // Sorted by their left edges, a box meets only those that start before its right edge; a joined
    // box may grow to meet one it passed, so the passes repeat until none joins.
    const auto byLeft = [] (const juce::Rectangle<int>& a, const juce::Rectangle<int>& b) { return a.getX() < b.getX(); };
    for (bool merged = true; merged;)
    {
        merged = false;
        std::sort (boxes.begin(), boxes.end(), byLeft);
        for (size_t i = 0; i < boxes.size(); ++i)
            for (size_t j = i + 1; j < boxes.size() && boxes[j].getX() < boxes[i].getRight();)
                if (boxes[i].intersects (boxes[j]))
                {
                    boxes[i] = boxes[i].getUnion (boxes[j]); // its left edge stays: the order holds
                    boxes.erase (boxes.begin() + (std::ptrdiff_t) j);
                    merged = true;
                }
                else
                    ++j;
    }
    return boxes;
}

bool VantView::paintRestingRoom (juce::Graphics& g)
{
    auto& r = resting;
    if (r.pending.empty() || ! paintCache.restingPicture || ! paintCache.moteSteps || ! roomPlate.isValid() || ! currentView.isEmpty()
        || zoom != 0.0f || fadeIn < 1.0f || ! paintCache.skipBackdrop || g.getInternalContext().getPhysicalPixelScaleFactor() != 1.0f)
        return false;
    const bool lit = forceLit || lightLevel >= 0.998f;
    if (! lit && lightLevel > 0.002f) // the plates' blend follows the light by less than the parts show
        return false;
    // The control strip's buttons lie in the bottom 42 pixels and set their hit areas as they draw.
    const auto bounds = getLocalBounds();
    if (g.getClipBounds().getBottom() > bounds.getHeight() - 42)
        return false;
    {
        // Only boxes the tick asked for: anything else may have changed in ways its parts do not show.
        const juce::Graphics::ScopedSaveState save (g);
        for (const auto& box : r.pending)
            g.excludeClipRegion (box);
        if (! g.isClipEmpty())
            return false;
    }

    if (r.size != bounds || r.fit != fitTransform || r.lit != lit || ! r.standing.isValid())
    {
        r.standing = juce::Image (juce::Image::RGB, juce::jmax (1, bounds.getWidth()), juce::jmax (1, bounds.getHeight()), false,
                                  juce::SoftwareImageType());
        r.composed = juce::Image (juce::Image::RGB, r.standing.getWidth(), r.standing.getHeight(), false, juce::SoftwareImageType());
        r.size = bounds;
        r.fit = fitTransform;
        r.lit = lit;
        r.wholeStale = true;
    }
    if (r.wholeStale || ! r.stale.isEmpty())
    {
        juce::Graphics sg (r.standing);
        if (! r.wholeStale)
            sg.reduceClipRegion (r.stale);
        paintRoomStanding (sg);
        r.wholeStale = false;
        r.stale.clear();
    }

    // The motes as paintDustMotes draws them.
    const float L = lightLevel;
    auto& motes = r.motes;
    motes.clear();
    if (fadeIn >= 0.35f && L >= 0.04f)
    {
        if (shownMotes.size() != dustMotes.size() || shownMotesFit != fitTransform)
            placeMotes();
        for (size_t i = 0; i < shownMotes.size(); ++i)
            if (shownMotes[i].alpha > 0.0f)
                motes.emplace_back (shownMotes[i].box(), i);
    }
    // Sorted by their left edges, a box finds the few motes it may touch without a look at all of them.
    const auto byLeft = [] (const auto& a, const auto& b) { return a.first.getX() < b.first.getX(); };
    std::sort (motes.begin(), motes.end(), byLeft);
    int widestMote = 0;
    for (const auto& m : motes)
        widestMote = juce::jmax (widestMote, m.first.getWidth());

    const auto boxes = RestingRoom::joined (r.pending); // (more than one decision may have asked)
    {
        const juce::Image::BitmapData from (r.standing, juce::Image::BitmapData::readOnly);
        juce::Image::BitmapData to (r.composed, juce::Image::BitmapData::readWrite);
        const auto light = warmLightNow (L);
        for (const auto& box : boxes)
        {
            for (int y = box.getY(); y < box.getBottom(); ++y)
                std::memcpy (to.getPixelPointer (box.getX(), y), from.getPixelPointer (box.getX(), y),
                             (size_t) box.getWidth() * (size_t) from.pixelStride);
            // In the order paintDustMotes draws them (where two overlap, the later is blended over).
            auto& touching = r.touchingMotes;
            touching.clear();
            const std::pair<juce::Rectangle<int>, size_t> leftmost { { box.getX() - widestMote, 0, 0, 0 }, 0 };
            for (auto m = std::lower_bound (motes.begin(), motes.end(), leftmost, byLeft); m != motes.end() && m->first.getX() < box.getRight(); ++m)
                if (m->first.intersects (box))
                    touching.push_back (m->second);
            std::sort (touching.begin(), touching.end());
            for (const auto i : touching)
                blendDisc (to, r.discPath, box, shownMotes[i].box(), shownMotes[i].disc(), shownMotes[i].colour());
            // Blended straight in: a drawing call per box cost more than its few pixels.
            if (light && ! paintCache.warmLight.blendInto (to, box, warmLightSprite, light->level, light->at.x, light->at.y))
            {
                juce::Graphics cg (r.composed);
                cg.reduceClipRegion (box);
                paintWarmLight (cg, L);
            }
        }
    }
    // The paint's clip is made of these boxes. The small ones (the motes', some tens) go in one fill
    // of the clip with the composed picture as a tile at the view's origin: one walk of the clip's
    // list, where a blit of each piece cuts its edge table by every box of the list (that tile fill
    // takes a remainder per pixel, more than the big boxes save: each of those is blitted on its own).
    auto& big = r.bigBoxes;
    big.clear();
    for (const auto& box : boxes)
        if (box.getWidth() * box.getHeight() > 1024)
            big.push_back (box);
    if (big.size() < boxes.size())
    {
        const juce::Graphics::ScopedSaveState save (g);
        for (const auto& box : big)
            g.excludeClipRegion (box);
        if (! g.isClipEmpty())
        {
            g.setTiledImageFill (r.composed, 0, 0, 1.0f);
            g.fillAll();
        }
    }
    for (const auto& box : big)
        g.drawImageAt (r.composed.getClippedImage (box), box.getX(), box.getY());
    r.pending.clear();
    ++r.composedPaints;
    return true;
}

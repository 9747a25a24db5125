// The live screens of the room (metronome panel, tape deck) warped into their quads on the plate
// shown, with one cached warp per call site and one reduced copy per screen.
#include "core/MetronomeEngine.h"
#include "room/VantView.h"
#include "screens/PanelReduction.h"

#include <cmath>
#include <optional>

namespace
{
// The smallest integer rectangle around the four view-space corners.
juce::Rectangle<int> enclosingBounds (const juce::Point<float> (&c)[4])
{
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (const auto& p : c)
    {
        x0 = juce::jmin (x0, p.x);
        x1 = juce::jmax (x1, p.x);
        y0 = juce::jmin (y0, p.y);
        y1 = juce::jmax (y1, p.y);
    }
    const int left = (int) std::floor (x0), top = (int) std::floor (y0);
    const int right = (int) std::ceil (x1), bottom = (int) std::ceil (y1);
    return { left, top, right - left, bottom - top };
}

// Whether every pixel of the area (inside the image) is fully opaque.
bool allOpaque (const juce::Image& image, juce::Rectangle<int> area)
{
    area = area.getIntersection (image.getBounds());
    if (area.isEmpty() || image.getFormat() != juce::Image::ARGB)
        return area.isEmpty();
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        const auto* p = reinterpret_cast<const juce::PixelARGB*> (data.getLinePointer (y)) + area.getX();
        for (int x = 0; x < area.getWidth(); ++x)
            if (p[x].getAlpha() != 255)
                return false;
    }
    return true;
}

// The warp's pixels two in from its border when they are all opaque (an upright screen of an
// opaque panel), else empty.
juce::Rectangle<int> opaqueInterior (const juce::Image& warp)
{
    const auto inner = warp.getBounds().reduced (2);
    return ! inner.isEmpty() && allOpaque (warp, inner) ? inner : juce::Rectangle<int>();
}
} // namespace

bool VantView::isScreenQuadVisible (juce::Graphics& g, const SceneQuad& quad) const
{
    if (quad.p0 == quad.p2)
        return false;
    const juce::Point<float> c[4] = { quad.p0.transformedBy (fitTransform), quad.p1.transformedBy (fitTransform),
                                      quad.p2.transformedBy (fitTransform), quad.p3.transformedBy (fitTransform) };
    auto r = enclosingBounds (c).expanded (2);
    r.setSize (juce::jmax (0, r.getWidth()), juce::jmax (0, r.getHeight()));
    return g.clipRegionIntersects (r);
}

std::optional<VantView::ScreenWarp> VantView::screenWarpOf (const SceneQuad& quad) const
{
    if (quad.p0 == quad.p2)
        return std::nullopt;
    const juce::Point<float> c[4] = { quad.p0.transformedBy (fitTransform), quad.p1.transformedBy (fitTransform),
                                      quad.p2.transformedBy (fitTransform), quad.p3.transformedBy (fitTransform) };
    const QuadTransform map (c[0], c[1], c[2], c[3]);
    const auto area = enclosingBounds (c).expanded (1);
    if (! map.valid || area.getWidth() <= 0 || area.getHeight() <= 0 || area.getWidth() > 8000 || area.getHeight() > 8000)
        return std::nullopt;
    return ScreenWarp { map, area };
}

juce::Rectangle<int> VantView::screenAreaReading (const SceneQuad& quad, int panelWidth, int panelHeight,
                                                 juce::Rectangle<int> panelArea) const
{
    // The pixels a partial re-warp of that panel area would draw, where paintScreenQuad warps.
    const auto w = screenWarpOf (quad);
    if (! w)
        return {};
    return warpAreaReading (w->map, w->area, panelWidth, panelHeight, panelArea) + w->area.getPosition();
}

void VantView::paintScreenQuad (juce::Graphics& g, const SceneQuad& quad, float opacity, const juce::Image& source,
                                const juce::String& sourceKey, ScreenImageSlot& warp, ScreenImageSlot& scaled,
                                bool onlyUncovered)
{
    if (opacity < 0.02f || ! source.isValid())
        return;
    const auto w = screenWarpOf (quad);
    if (! w)
        return;
    const auto& map = w->map;
    const auto& area = w->area;

    const auto warpKey = sourceKey + "|" + juce::String (area.getX()) + " " + juce::String (area.getY()) + " "
                       + juce::String (area.getWidth()) + " " + juce::String (area.getHeight()) + "|"
                       + juce::String (map.a, 3) + "," + juce::String (map.e, 3) + "," + juce::String (map.g, 6) + ","
                       + juce::String (map.h, 6);
    if (warpKey != warp.key || ! warp.image.isValid())
    {
        if (auto* twin = screenSlots.sameWarp (warpKey, warp, scaled))
            warp = *twin; // the pictures share their pixels until one of them changes
        else
            refreshWarp (warp, scaled, source, sourceKey, warpKey, map, area);
    }

    juce::Graphics::ScopedSaveState save (g);
    if (onlyUncovered && ! warp.opaque.isEmpty())
        g.excludeClipRegion (warp.opaque + area.getPosition());
    blitImage (g, warp.image, area.getX(), area.getY(), opacity);
}

void VantView::refreshWarp (ScreenImageSlot& warp, ScreenImageSlot& scaled, const juce::Image& source,
                            const juce::String& sourceKey, const juce::String& warpKey, const QuadTransform& map,
                            juce::Rectangle<int> area)
{
    warp.key = warpKey;
    const float ratio = (float) area.getWidth() / (float) source.getWidth();
    const juce::Image* from = &source;
    if (ratio < 0.5f)
    {
        // Read a source about twice the output's width so the bilinear warp does not alias.
        const float scale = 2.0f * ratio;
        const int w = juce::jmax (8, juce::roundToInt ((float) source.getWidth() * scale));
        const int h = juce::jmax (8, juce::roundToInt ((float) source.getHeight() * scale));
        const auto scaledKey = sourceKey + "|" + juce::String (w) + "x" + juce::String (h);
        if (scaledKey != scaled.key || ! scaled.image.isValid())
        {
            scaled.key = scaledKey;
            reducePanel (scaled, source, w, h);
        }
        from = &scaled.image;
    }

    const bool sameGeometry = warp.image.isValid() && warp.source.isValid() && warp.area == area
                           && warp.image.getBounds() == area.withZeroOrigin() && warp.map.valid && warp.map.a == map.a
                           && warp.map.b == map.b && warp.map.c == map.c && warp.map.d == map.d && warp.map.e == map.e
                           && warp.map.f == map.f && warp.map.g == map.g && warp.map.h == map.h;
    if (sameGeometry && from != &source && warp.source.getPixelData() == from->getPixelData())
    {
        // The reduced panel this warp was made from, unchanged (a shared reduction is copied
        // before it is drawn into): the panel's key moved without a pixel changing.
    }
    else if (sameGeometry)
    {
        // Only the pixels that read a changed part of the panel are warped again: a running
        // countdown or a fading touch changes a few boxes of the panel, not the whole picture.
        auto regions = warpAreasReadingChanges (warp.source, *from, map, area);
        // Pieces that fill most of their box (a new page) re-warp faster as that one box.
        juce::int64 pieces = 0;
        for (const auto& region : regions)
            pieces += (juce::int64) region.getWidth() * region.getHeight();
        const auto box = regions.getBounds();
        if (regions.getNumRectangles() > 1 && 2 * pieces >= (juce::int64) box.getWidth() * box.getHeight())
            regions = juce::RectangleList<int> (box);
        if (! regions.isEmpty())
        {
            if (warp.image.getReferenceCount() > 1) // shared with another call site's slot
                warp.image = warp.image.createCopy();
            for (const auto& region : regions)
            {
                rewarpImageRegion (*from, map, area, warp.image, region);
                if (! allOpaque (warp.image, warp.opaque.getIntersection (region)))
                    warp.opaque = {};
            }
            ++screenSlots.warpsMade;
        }
    }
    else
    {
        warp.image = warpImageToQuad (*from, map, area);
        warp.opaque = opaqueInterior (warp.image);
        ++screenSlots.warpsMade;
    }
    warp.source = *from;
    warp.map = map;
    warp.area = area;
}

ScreenImageSlot* ScreenSlots::sameWarp (const juce::String& key, const ScreenImageSlot& self, const ScreenImageSlot& scaled)
{
    ScreenImageSlot* metronome[] = { &metronomeRoomWarp, &metronomeCloseWarp, &metronomeViewWarp };
    ScreenImageSlot* tape[] = { &tapeRoomWarp, &tapeCloseWarp, &tapeViewWarp };
    const auto find = [&] (auto& slots) -> ScreenImageSlot* {
        for (auto* slot : slots)
            if (slot != &self && slot->key == key && slot->image.isValid())
                return slot;
        return nullptr;
    };
    if (&scaled == &metronomeScaledPanel)
        return find (metronome);
    if (&scaled == &tapeScaledPanel)
        return find (tape);
    return nullptr;
}

void VantView::paintMetronomeScreen (juce::Graphics& g, const SceneQuad& quad, float opacity, ScreenImageSlot& warp)
{
    // Presence, opacity and visibility first: a hidden screen never re-renders its panel.
    if (metronome == nullptr || opacity < 0.02f || ! isScreenQuadVisible (g, quad))
        return;
    const auto [image, key] = currentMetronomePanel();
    paintScreenQuad (g, quad, opacity, image, key, warp, screenSlots.metronomeScaledPanel,
                     &warp == &screenSlots.metronomeCloseWarp && metronomeViewCovers (quad));
}

bool VantView::metronomeViewCovers (const SceneQuad& quad) const
{
    // The metronome close view draws its own screen later in the frame, at zoom x light, from the
    // same warp when the quads are equal: at full strength (alpha 255) its opaque pixels hide the
    // close-up's screen below, so only the anti-aliased ring of the lower one needs drawing.
    if (! screenSlots.skipCoveredScreen || currentView != "metronome" || zoom * lightLevel < 0.999f)
        return false;
    const auto own = objectQuad ("metronome");
    return own.p0 == quad.p0 && own.p1 == quad.p1 && own.p2 == quad.p2 && own.p3 == quad.p3;
}

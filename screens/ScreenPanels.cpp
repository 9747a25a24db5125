// The live screens of the room (metronome panel, tape deck) warped into their quads on the plate
// shown, with one cached warp per call site and one reduced copy per screen.
#include "core/MetronomeEngine.h"
#include "room/VantView.h"

#include <cmath>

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

void VantView::paintScreenQuad (juce::Graphics& g, const SceneQuad& quad, float opacity, const juce::Image& source,
                                const juce::String& sourceKey, ScreenImageSlot& warp, ScreenImageSlot& scaled)
{
    if (opacity < 0.02f || quad.p0 == quad.p2)
        return;
    const juce::Point<float> c[4] = { quad.p0.transformedBy (fitTransform), quad.p1.transformedBy (fitTransform),
                                      quad.p2.transformedBy (fitTransform), quad.p3.transformedBy (fitTransform) };
    const QuadTransform map (c[0], c[1], c[2], c[3]);
    if (! map.valid || ! source.isValid())
        return;
    const auto area = enclosingBounds (c).expanded (1);
    if (area.getWidth() <= 0 || area.getHeight() <= 0 || area.getWidth() > 8000 || area.getHeight() > 8000)
        return;

    const auto warpKey = sourceKey + "|" + juce::String (area.getX()) + " " + juce::String (area.getY()) + " "
                       + juce::String (area.getWidth()) + " " + juce::String (area.getHeight()) + "|"
                       + juce::String (map.a, 3) + "," + juce::String (map.e, 3) + "," + juce::String (map.g, 6) + ","
                       + juce::String (map.h, 6);
    if (warpKey != warp.key || ! warp.image.isValid())
    {
        warp.key = warpKey;
        const float ratio = (float) area.getWidth() / (float) source.getWidth();
        if (ratio >= 0.5f)
        {
            warp.image = warpImageToQuad (source, map, area);
        }
        else
        {
            // Read a source about twice the output's width so the bilinear warp does not alias.
            const float scale = 2.0f * (float) area.getWidth() / (float) source.getWidth();
            const int w = juce::jmax (8, juce::roundToInt ((float) source.getWidth() * scale));
            const int h = juce::jmax (8, juce::roundToInt ((float) source.getHeight() * scale));
            const auto scaledKey = sourceKey + "|" + juce::String (w) + "x" + juce::String (h);
            if (scaledKey != scaled.key || ! scaled.image.isValid())
            {
                scaled.key = scaledKey;
                scaled.image = source.rescaled (w, h, juce::Graphics::highResamplingQuality);
            }
            warp.image = warpImageToQuad (scaled.image, map, area);
        }
    }

    juce::Graphics::ScopedSaveState save (g);
    g.setOpacity (opacity);
    g.drawImageAt (warp.image, area.getX(), area.getY());
}

void VantView::paintMetronomeScreen (juce::Graphics& g, const SceneQuad& quad, float opacity, ScreenImageSlot& warp)
{
    // Presence, opacity and visibility first: a hidden screen never re-renders its panel.
    if (metronome == nullptr || opacity < 0.02f || ! isScreenQuadVisible (g, quad))
        return;
    const auto [image, key] = currentMetronomePanel();
    paintScreenQuad (g, quad, opacity, image, key, warp, screenSlots.metronomeScaledPanel);
}

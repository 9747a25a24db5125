#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstring>
#include <functional>
#include <vector>

// What each moving part of a view showed at the last look: the box it covers (component pixels) and a
// key of everything its pixels depend on. A look collects the parts afresh; a part whose key or box
// changed needs its old and its new box repainted, a part that appeared its box, and a part that is
// gone its old box. Equal keys must mean equal pixels: a key holds the values the painter draws from,
// at the resolution the painter uses them (an opacity byte, a text, a position). Message thread only.
class ShownParts
{
public:
    // A 64-bit key or id built from values (FNV-1a over their bytes).
    class Key
    {
    public:
        Key& add (juce::uint64 v) noexcept
        {
            for (int i = 0; i < 8; ++i, v >>= 8)
                hash = (hash ^ (v & 0xffu)) * 0x100000001b3ull;
            return *this;
        }
        Key& add (int v) noexcept { return add ((juce::uint64) (juce::uint32) v); }
        Key& add (bool v) noexcept { return add ((juce::uint64) (v ? 1 : 0)); }
        Key& add (float v) noexcept
        {
            juce::uint32 bits;
            static_assert (sizeof (bits) == sizeof (v));
            std::memcpy (&bits, &v, sizeof (bits));
            return add ((juce::uint64) bits);
        }
        Key& add (double v) noexcept
        {
            juce::uint64 bits;
            std::memcpy (&bits, &v, sizeof (bits));
            return add (bits);
        }
        Key& add (const juce::String& s) noexcept { return add ((juce::uint64) s.hashCode64()).add (s.length()); }
        Key& add (const char* s) noexcept
        {
            for (; *s != 0; ++s)
                hash = (hash ^ (juce::uint8) *s) * 0x100000001b3ull;
            return add (0);
        }
        juce::uint64 value() const noexcept { return hash; }

    private:
        juce::uint64 hash = 0xcbf29ce484222325ull;
    };

    // Starts a look.
    void begin() { now.clear(); }
    // A part `onTop` is drawn over the view's standing picture (VantView::RestingRoom): a change of it
    // leaves that picture as it is.
    void add (juce::uint64 id, juce::Rectangle<int> box, juce::uint64 key, bool onTop = false)
    {
        now.push_back ({ id, box, key, onTop });
    }
    // Ends the look: the areas whose pixels changed since the last one, in component pixels (they may
    // overlap). Those of the parts not on top are also added to `standing` when given.
    std::vector<juce::Rectangle<int>> finish (std::vector<juce::Rectangle<int>>* standing = nullptr);
    // Forgets the last look: the next one counts every part it finds as new.
    void forget() { last.clear(); }
    size_t size() const { return last.size(); }

private:
    struct Part
    {
        juce::uint64 id;
        juce::Rectangle<int> box;
        juce::uint64 key;
        bool onTop;
    };
    // The last look's parts in the order they came. A look usually finds the same parts in the same
    // order, compared one by one; only a look whose parts differ matches them by id.
    std::vector<Part> now, last;
    void finishById (const std::function<void (juce::Rectangle<int>, bool)>& change);
};

// Narrows the clip to a small drawing's box for the scope: the renderer turns the whole clip into an
// edge table for every shape or transformed image it fills, so under a clip of many small repainted
// boxes a drawing first keeps only the boxes it can touch. `visible` is false when none.
struct ClipToBox
{
    ClipToBox (juce::Graphics& graphics, juce::Rectangle<int> box)
        : save (graphics), visible (graphics.clipRegionIntersects (box) && graphics.reduceClipRegion (box))
    {
    }
    juce::Graphics::ScopedSaveState save;
    const bool visible;
};

// g.drawImageAt (image, x, y) at the opacity, with the same pixels. The renderer makes an edge table of
// the whole image and cuts the clip's boxes out of it, a cost that grows with the boxes times the
// image's size; the image goes in tiles of 256 x 32 instead, each tile that touches the clip drawn
// from the piece of the image under the boxes it holds, so a few small repainted boxes cost about what
// they cover. (Each tile is checked against every box of the clip: narrower tiles cost more in checks
// than a wider piece costs in pixels.)
inline void blitImage (juce::Graphics& g, const juce::Image& image, int x, int y, float opacity = 1.0f)
{
    constexpr int tileWidth = 256, tileHeight = 32;
    const auto bounds = g.getClipBounds().getIntersection ({ x, y, image.getWidth(), image.getHeight() }) - juce::Point<int> (x, y);
    for (int top = bounds.getY() - bounds.getY() % tileHeight; top < bounds.getBottom(); top += tileHeight)
        for (int left = bounds.getX() - bounds.getX() % tileWidth; left < bounds.getRight(); left += tileWidth)
        {
            const auto tile = juce::Rectangle<int> (left, top, tileWidth, tileHeight).getIntersection (image.getBounds());
            if (! g.clipRegionIntersects (tile.translated (x, y)))
                continue;
            const juce::Graphics::ScopedSaveState save (g);
            g.reduceClipRegion (tile.translated (x, y));
            // Only the piece under the boxes the tile holds: the edge table then has nothing to cut.
            const auto piece = g.getClipBounds().translated (-x, -y).getIntersection (tile);
            g.setOpacity (opacity);
            if (piece == image.getBounds())
                g.drawImageAt (image, x, y);
            else if (! piece.isEmpty())
                g.drawImageAt (image.getClippedImage (piece), x + piece.getX(), y + piece.getY());
        }
}

// A picture of what stands still (a card with its shadow), made again only when its key changes: the
// room moving beneath it then costs a blit, not the drawing. Message thread only.
struct CachedPicture
{
    // Makes the picture of the area (component pixels) with paint when the key differs from the last.
    template <typename Paint>
    void update (const juce::String& newKey, juce::Rectangle<int> area, Paint&& paint)
    {
        if (newKey == key && image.isValid())
            return;
        image = juce::Image (juce::Image::ARGB, juce::jmax (1, area.getWidth()), juce::jmax (1, area.getHeight()), true,
                             juce::SoftwareImageType());
        juce::Graphics pg (image);
        pg.setOrigin (-area.getPosition());
        paint (pg);
        at = area.getPosition();
        key = newKey;
        ++renders;
    }
    void blit (juce::Graphics& g) const { blitImage (g, image, at.x, at.y); }

    juce::Image image;
    juce::Point<int> at;
    juce::String key;
    int renders = 0; // how often the picture was made (tests count them)
};

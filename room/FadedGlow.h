#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

// A soft glow sprite (premultiplied ARGB, mostly transparent corners) drawn at a low opacity.
//
// The software renderer blends an image at opacity byte a by scaling each source component by
// (255 (a + 1) >> 8) / 256 (rounded down) before the usual source-over blend. This keeps a copy of
// the sprite with that scaling already done for the current byte, cut into bands trimmed to where the
// copy is not wholly transparent; drawing the bands at full opacity writes the same pixels as drawing
// the sprite at that opacity (the renderer scales the first pixel of each clipped row by a + 1, so
// that one pixel may be one level darker), without visiting the pixels the glow cannot change.
// The copy is rebuilt when the sprite or the opacity byte changes (the glows change byte every few
// seconds at most).
//
// Message thread only (painting).
class FadedGlow
{
public:
    // Draws `sprite` with its top-left at (x, y) as g.setOpacity (opacity), g.drawImageAt and
    // g.setOpacity (1.0f) would; g is left at full opacity.
    void draw (juce::Graphics& g, const juce::Image& sprite, float opacity, int x, int y);

    // The same pixels draw() gives under a clip of `box`, blended straight into an RGB picture as the
    // renderer's full-opacity image fill blends each pixel (PixelRGB::blend): no drawing call, clip or
    // image piece per box. False, with nothing drawn, where draw() would draw the sprite itself.
    bool blendInto (juce::Image::BitmapData& rgb, juce::Rectangle<int> box, const juce::Image& sprite, float opacity, int x, int y);

    // Off: draw the sprite itself every time (the reference the renders are checked against).
    bool enabled = true;

    // The opacity byte the renderer uses for a float opacity.
    static int opacityByte (float opacity);

private:
    void rebuild (const juce::Image& sprite, int alpha);

    // Bands of 32 rows of the scaled copy (the tiled blit's height), each cut to the columns where
    // some row of it is not transparent.
    struct Band
    {
        juce::Image image;
        juce::Rectangle<int> area; // in the sprite (its top-left, the image's size)
    };
    juce::Image faded; // the scaled copy, same size as the sprite
    // The scaled copy as an RGB picture's bytes run (its red, green and blue in PixelRGB's order), and
    // beside each byte 255 - its pixel's alpha: what blendInto blends byte by byte. Written only
    // within the bands (sprite-sized, rows of width * 3 bytes).
    std::vector<juce::uint8> rgbSource, rgbKeep;
    std::vector<Band> bands;
    juce::ImagePixelData::Ptr source;         // the sprite the copy was made from
    int fadedAlpha = -1;
};

// The room's per-frame painting shortcuts: the two soft glows drawn over the room every frame, and
// the backdrop fill the plate covers.
struct RoomPaintCache
{
    FadedGlow warmLight, ampGlow;
    bool skipBackdrop = true; // the room's plate covers the view: no backdrop fill under it
    // The warm light drawn where it was until it has moved a step (VantView::WarmLightPlace); off: drawn
    // where it is on every frame.
    bool warmLightSteps = true;
    // The dust motes drawn where they were until they moved a visible step (VantView::placeMotes); off:
    // drawn where they are on every frame.
    bool moteSteps = true;
    // The lit room at rest composed from its standing picture (VantView::paintRestingRoom); off: every
    // paint draws every layer.
    bool restingPicture = true;
    // Off: every layer is drawn from its sources (the reference the cached frames are checked against).
    void setEnabled (bool on)
    {
        warmLight.enabled = ampGlow.enabled = skipBackdrop = warmLightSteps = moteSteps = restingPicture = on;
    }
};

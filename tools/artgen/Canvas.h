#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <mutex>

// Drawing helpers of the art generator: deterministic noise, procedural surfaces, soft shadows, glows,
// image files and JSON shapes. Everything is plain software rendering into juce::Image.
namespace artgen
{
using P = juce::Point<float>;
using R = juce::Rectangle<float>;

constexpr int plateW = 1900, plateH = 1050;

// Hash noise in 0..1, repeatable for a given seed.
float hash2 (int x, int y, int seed) noexcept;
// Smooth value noise in 0..1 at a scale of one cell per unit.
float valueNoise (float x, float y, int seed) noexcept;
// Sum of octaves of value noise, 0..1.
float fbm (float x, float y, int seed, int octaves = 4) noexcept;

juce::Colour mix (juce::Colour a, juce::Colour b, float t) noexcept;
// Lightens toward white (t > 0) or darkens toward black (t < 0).
juce::Colour shade (juce::Colour c, float t) noexcept;

// Fills `area` (in image pixels) of an RGB or ARGB image per pixel from a function of (x, y).
template <typename Fn>
void fillPixels (juce::Image& image, juce::Rectangle<int> area, Fn&& colourAt)
{
    area = area.getIntersection (image.getBounds());
    juce::Image::BitmapData bits (image, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                  juce::Image::BitmapData::readWrite);
    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x)
            bits.setPixelColour (x, y, colourAt (area.getX() + x, area.getY() + y));
}

// Surfaces, each drawn through the graphics context's transform into the given path.
void fillWood (juce::Graphics& g, const juce::Path& area, R grainBox, juce::Colour base, int seed,
               bool vertical = false);
void fillBrushedMetal (juce::Graphics& g, const juce::Path& area, R box, juce::Colour base, int seed);
void fillTolex (juce::Graphics& g, const juce::Path& area, R box, juce::Colour base, int seed);
void fillGrilleCloth (juce::Graphics& g, const juce::Path& area, R box, juce::Colour base, int seed);

// A soft shadow of `shape` (already in image pixels), blurred by `radius` pixels.
void dropShadow (juce::Graphics& g, const juce::Path& shape, float radius, juce::Colour colour,
                 P offset = { 0.0f, 0.0f });
// A radial glow (light pool) at c.
void glow (juce::Graphics& g, P c, float radius, juce::Colour colour);

// Small pieces shared by the gear: a vertical-gradient rounded box, its bevel, a slotted screw, and
// text at fractional local sizes (drawn large through a scale so small labels stay crisp).
void fillRounded (juce::Graphics& g, R r, float corner, juce::Colour top, juce::Colour bottom);
void bevel (juce::Graphics& g, R r, float corner, float width, float amount);
void screw (juce::Graphics& g, P c, float r);
void smallText (juce::Graphics& g, const juce::String& s, R r, juce::Font f, juce::Colour c,
                juce::Justification j = juce::Justification::centred);

// Image files. PNG for plates and strips, JPEG for photographs.
void writePng (const juce::Image& image, const juce::File& file);
void writeJpeg (const juce::Image& image, const juce::File& file, float quality = 0.9f);
void writeJson (const juce::var& value, const juce::File& file);

// JSON shapes: box [x0, y0, x1, y1], point [x, y], quad [[x, y] x 4].
juce::var box (R r);
juce::var point (P p);
juce::var quad (P a, P b, P c, P d);
juce::var quadOf (R r, const juce::AffineTransform& t = {});
juce::DynamicObject::Ptr object();

// Whole-image operations.
juce::Image scaled (const juce::Image& image, float gain, juce::Colour tint, float tintAmount);
juce::Image crop (const juce::Image& image, juce::Rectangle<int> area); // as ARGB

// The lit part of a lamp, in pixels around its centre: half-width, half-height and the superellipse
// exponent of its outline (2 round, 4 a rounded bar).
struct Lens
{
    float rx = 1.0f, ry = 1.0f, exponent = 2.0f;
    static Lens round (float r) { return { r, r, 2.0f }; }
};

// A lit patch with a round, feathered alpha: opaque over the lens around `centre` (patch pixels),
// fading smoothly to fully clear at 94 % of the way to the nearest patch edge along each ray, so the
// patch's edges and corners are always clear and a lamp lit over a darker plate shows as a glow, not
// as a square of the lit render.
juce::Image featherLight (const juce::Image& patch, P centre, Lens lens);

// Text is drawn one call at a time across all jobs: the typefaces and their glyph caches are shared by
// every job's thread, and serialising them keeps the output independent of thread timing.
// locked (g)->drawText (...) holds the lock for that one call.
class LockedGraphics
{
public:
    explicit LockedGraphics (juce::Graphics& graphics) : lock (textMutex()), g (graphics) {}
    juce::Graphics* operator->() const noexcept { return &g; }
    static std::recursive_mutex& textMutex();

private:
    std::unique_lock<std::recursive_mutex> lock;
    juce::Graphics& g;
};
inline LockedGraphics locked (juce::Graphics& g) { return LockedGraphics (g); }

// Typefaces read from the repository's font folder when present, else the default sans.
void loadFonts (const juce::File& fontFolder);
juce::Font labelFont (float height);   // display face for gear labels
juce::Font textFont (float height);    // plain face
juce::Font handFont (float height);    // handwriting
} // namespace artgen

/*
 * Draws the generator's procedural surfaces, shadows, glows and small text in software, and writes
 * images and JSON to disk. The noise depends only on coordinates and seed, so surfaces come out
 * the same on whichever thread draws them; each fill samples it per pixel in local coordinates and
 * lays the texture through the context's transform. Shadows go through an offscreen mask and a
 * blur. The typefaces are shared and loadFonts sets them without a lock, so it has to finish
 * before a job makes a font. The file writers throw std::runtime_error on failure.
 */
#include "Canvas.h"

#include <png.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace artgen
{
namespace
{
// Smoothstep for t in 0..1. The slope is 0 at both ends, so noise cells and feathered rims join
// without a crease: smooth (0.25) = 0.0625 * 2.5 = 0.156.
float smooth (float t) noexcept { return t * t * (3.0f - 2.0f * t); }

float scaleOf (juce::Graphics& g)
{
    return juce::jlimit (0.05f, 16.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
}

// Renders a texture covering `box` at the context's resolution and fills `area` with it.
template <typename Fn>
void fillTexture (juce::Graphics& g, const juce::Path& area, R box, Fn&& colourAt)
{
    // The texture follows the context's resolution until its longer side reaches about 1400
    // pixels: a box 2800 units wide at scale 1 is rendered at s = 0.5 and stretched back when
    // drawn.
    const float s = juce::jmin (scaleOf (g), 1400.0f / juce::jmax (box.getWidth(), box.getHeight()));
    const int w = juce::jmax (2, (int) std::ceil (box.getWidth() * s));
    const int h = juce::jmax (2, (int) std::ceil (box.getHeight() * s));
    juce::Image tex (juce::Image::RGB, w, h, false);
    fillPixels (tex, tex.getBounds(), [&] (int x, int y) {
        return colourAt (box.getX() + ((float) x + 0.5f) / s, box.getY() + ((float) y + 0.5f) / s);
    });
    g.saveState();
    // Undoes the sampling above: texture pixels are divided by s and moved to the box's corner.
    // Change one without the other and the pattern slips against the shape.
    g.setFillType (juce::FillType (tex, juce::AffineTransform::scale (1.0f / s).translated (box.getX(), box.getY())));
    g.fillPath (area);
    g.restoreState();
}

// Blurs a w by h plane in place with three box passes, which come close to a Gaussian. Each pass
// goes along the rows into tmp, then down the columns back into v. Samples past an edge repeat the
// edge value, so borders do not darken.
void boxBlur (std::vector<float>& v, int w, int h, int r)
{
    if (r < 1)
        return;
    std::vector<float> tmp (v.size());
    const float norm = 1.0f / (float) (2 * r + 1);
    for (int pass = 0; pass < 3; ++pass)
    {
        for (int y = 0; y < h; ++y)
        {
            float acc = 0;
            const float* row = v.data() + (size_t) y * (size_t) w;
            for (int x = -r; x <= r; ++x)
                acc += row[juce::jlimit (0, w - 1, x)];
            for (int x = 0; x < w; ++x)
            {
                tmp[(size_t) y * (size_t) w + (size_t) x] = acc * norm;
                // Slides the running sum one step, so the cost per pixel does not grow with r.
                // With r = 2, going from x = 5 to 6 adds sample 8 and drops sample 3.
                acc += row[juce::jmin (w - 1, x + r + 1)] - row[juce::jmax (0, x - r)];
            }
        }
        for (int x = 0; x < w; ++x)
        {
            float acc = 0;
            for (int y = -r; y <= r; ++y)
                acc += tmp[(size_t) juce::jlimit (0, h - 1, y) * (size_t) w + (size_t) x];
            for (int y = 0; y < h; ++y)
            {
                v[(size_t) y * (size_t) w + (size_t) x] = acc * norm;
                // The same slide down a column. It has to read tmp, because v is being overwritten
                // with the result.
                acc += tmp[(size_t) juce::jmin (h - 1, y + r + 1) * (size_t) w + (size_t) x]
                       - tmp[(size_t) juce::jmax (0, y - r) * (size_t) w + (size_t) x];
            }
        }
    }
}

juce::Typeface::Ptr displayFace, plainFace, handFace;
} // namespace

// Works in unsigned arithmetic, where overflow wraps by definition, so negative coordinates are
// fine and the value repeats on each run. The low 24 bits are kept because a float holds them
// exactly; both 0 and 1 can come out.
float hash2 (int x, int y, int seed) noexcept
{
    std::uint32_t h = (std::uint32_t) x * 374761393u + (std::uint32_t) y * 668265263u + (std::uint32_t) seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return (float) (h & 0xffffffu) / (float) 0xffffffu;
}

float valueNoise (float x, float y, int seed) noexcept
{
    // floor rather than a cast, so -0.3 falls in cell -1 with a fraction of 0.7 and the noise has
    // no seam at zero.
    const float fx = std::floor (x), fy = std::floor (y);
    const int ix = (int) fx, iy = (int) fy;
    const float tx = smooth (x - fx), ty = smooth (y - fy);
    const float a = hash2 (ix, iy, seed), b = hash2 (ix + 1, iy, seed);
    const float c = hash2 (ix, iy + 1, seed), d = hash2 (ix + 1, iy + 1, seed);
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

// Each octave has about twice the frequency, half the weight and its own seed. Dividing by the
// summed weights keeps the result in 0..1: three octaves weigh 0.5 + 0.25 + 0.125 = 0.875. Needs
// at least one octave, or it divides zero by zero.
float fbm (float x, float y, int seed, int octaves) noexcept
{
    float sum = 0, amp = 0.5f, norm = 0;
    for (int o = 0; o < octaves; ++o)
    {
        sum += amp * valueNoise (x, y, seed + o * 131);
        norm += amp;
        x *= 2.03f;
        y *= 2.03f;
        amp *= 0.5f;
    }
    return sum / norm;
}

juce::Colour mix (juce::Colour a, juce::Colour b, float t) noexcept
{
    return a.interpolatedWith (b, juce::jlimit (0.0f, 1.0f, t));
}

// White and black take on c's own alpha, so the opacity is kept while the colour moves. Beyond 1
// or -1 the result stays at white or black.
juce::Colour shade (juce::Colour c, float t) noexcept
{
    return t >= 0.0f ? c.interpolatedWith (juce::Colours::white.withAlpha (c.getFloatAlpha()), juce::jmin (t, 1.0f))
                     : c.interpolatedWith (juce::Colours::black.withAlpha (c.getFloatAlpha()), juce::jmin (-t, 1.0f));
}

// The noise changes slowly in x and fast in y, which stretches it into grain along x. Rings give
// 35 % of the tone and streaks 65 %.
void fillWood (juce::Graphics& g, const juce::Path& area, R grainBox, juce::Colour base, int seed, bool vertical)
{
    const auto dark = base.darker (0.55f), light = base.brighter (0.25f);
    fillTexture (g, area, grainBox, [&] (float x, float y) {
        // Exchanging the coordinates turns the grain upright; x and y are this call's own copies.
        if (vertical)
            std::swap (x, y);
        const float warp = fbm (x * 0.004f, y * 0.05f, seed, 3) * 9.0f;
        const float ring = 0.5f + 0.5f * std::sin ((y * 0.22f + warp) * 1.7f);
        const float streak = fbm (x * 0.02f, y * 0.6f, seed + 7, 3);
        const float t = 0.35f * ring + 0.65f * streak;
        auto c = mix (dark, light, t);
        return shade (c, (hash2 ((int) x, (int) y, seed) - 0.5f) * 0.08f);
    });
}

void fillBrushedMetal (juce::Graphics& g, const juce::Path& area, R box, juce::Colour base, int seed)
{
    fillTexture (g, area, box, [&] (float x, float y) {
        const float streak = fbm (x * 0.01f, y * 1.3f, seed, 3);
        // Across the box the cosine runs from 0 to 3 radians, just short of half a turn, so the
        // sheen falls from 1 at the left edge to almost 0 at the right.
        const float sheen = 0.5f + 0.5f * std::cos ((x - box.getX()) / box.getWidth() * 3.0f);
        return shade (base, (streak - 0.5f) * 0.3f + (sheen - 0.5f) * 0.2f);
    });
}

// Pebbles about one unit across over slow patches some 50 units wide. Together they move base by
// at most 0.11 either way.
void fillTolex (juce::Graphics& g, const juce::Path& area, R box, juce::Colour base, int seed)
{
    fillTexture (g, area, box, [&] (float x, float y) {
        const float pebble = valueNoise (x * 0.9f, y * 0.9f, seed);
        const float broad = fbm (x * 0.02f, y * 0.02f, seed + 3, 3);
        return shade (base, (pebble - 0.5f) * 0.12f + (broad - 0.5f) * 0.1f);
    });
}

void fillGrilleCloth (juce::Graphics& g, const juce::Path& area, R box, juce::Colour base, int seed)
{
    fillTexture (g, area, box, [&] (float x, float y) {
        // Two diagonal waves cross to form the weave. The sum stays in 0..1, so 0.5 is the neutral
        // shade.
        const float weave = 0.5f + 0.25f * std::sin ((x + y) * 1.6f) + 0.25f * std::sin ((x - y) * 1.6f);
        const float fleck = hash2 ((int) (x * 2), (int) (y * 2), seed);
        const float broad = fbm (x * 0.015f, y * 0.015f, seed + 5, 3);
        return shade (base, (weave - 0.5f) * 0.25f + (fleck - 0.5f) * 0.08f + (broad - 0.5f) * 0.12f);
    });
}

void dropShadow (juce::Graphics& g, const juce::Path& shape, float radius, juce::Colour colour, P offset)
{
    const float s = juce::jmin (scaleOf (g), 4.0f);
    // Leaves room for the blur to fade out. Three box passes spread by about 3 / 1.7 = 1.76 radii,
    // inside this margin of 2 radii plus 2, so the shadow is not cut off.
    const auto bounds = shape.getBounds().expanded (radius * 2.0f + 2.0f).translated (offset.x, offset.y);
    const int w = juce::jmax (1, (int) std::ceil (bounds.getWidth() * s));
    const int h = juce::jmax (1, (int) std::ceil (bounds.getHeight() * s));
    juce::Image mask (juce::Image::SingleChannel, w, h, true);
    {
        juce::Graphics mg (mask);
        mg.setColour (juce::Colours::white);
        // Moves the offset shape to the mask's origin in local units first and scales afterwards;
        // the other order would leave the shift short by the factor s.
        mg.fillPath (shape, juce::AffineTransform::translation (offset.x - bounds.getX(), offset.y - bounds.getY()).scaled (s));
    }
    std::vector<float> v ((size_t) w * (size_t) h);
    {
        const juce::Image::BitmapData bits (mask, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                v[(size_t) y * (size_t) w + (size_t) x] = (float) *bits.getPixelPointer (x, y) / 255.0f;
    }
    // A radius of 10 at s = 2 gives round (11.76) = 12 pixels per pass. The minimum of 1 softens
    // the edge even for a zero radius.
    boxBlur (v, w, h, juce::jmax (1, (int) std::round (radius * s / 1.7f)));
    juce::Image shadow (juce::Image::ARGB, w, h, true);
    fillPixels (shadow, shadow.getBounds(), [&] (int x, int y) {
        return colour.withMultipliedAlpha (v[(size_t) y * (size_t) w + (size_t) x]);
    });
    g.drawImageTransformed (shadow, juce::AffineTransform::scale (1.0f / s).translated (bounds.getX(), bounds.getY()));
}

// The outer stop is the same colour at zero alpha, so the light fades without a dark rim. It is
// down to 45 % at 35 % of the radius, which leaves a bright core and a long tail.
void glow (juce::Graphics& g, P c, float radius, juce::Colour colour)
{
    juce::ColourGradient grad (colour, c.x, c.y, colour.withAlpha (0.0f), c.x + radius, c.y, true);
    grad.addColour (0.35, colour.withMultipliedAlpha (0.45f));
    g.setGradientFill (grad);
    g.fillEllipse (c.x - radius, c.y - radius, radius * 2.0f, radius * 2.0f);
}

void fillRounded (juce::Graphics& g, R r, float corner, juce::Colour top, juce::Colour bottom)
{
    g.setGradientFill (juce::ColourGradient (top, r.getX(), r.getY(), bottom, r.getX(), r.getBottom(), false));
    g.fillRoundedRectangle (r, corner);
}

void bevel (juce::Graphics& g, R r, float corner, float width, float amount)
{
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (amount), r.getX(), r.getY(),
                                             juce::Colours::black.withAlpha (amount * 1.4f), r.getX(), r.getBottom(), false));
    // Inset by half the line width, so the stroke ends at r's edge and does not spill over it.
    g.drawRoundedRectangle (r.reduced (width * 0.5f), corner, width);
}

void screw (juce::Graphics& g, P c, float r)
{
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffd8d8d4), c.x - r, c.y - r, juce::Colour (0xff606060), c.x + r, c.y + r, false));
    g.fillEllipse (c.x - r, c.y - r, 2 * r, 2 * r);
    g.setColour (juce::Colour (0xff303030));
    g.drawLine (c.x - r * 0.7f, c.y + r * 0.2f, c.x + r * 0.7f, c.y - r * 0.2f, r * 0.3f);
}

// Enlarges everything ten times inside a context scaled to a tenth. drawFittedText takes
// whole-number boxes, so this also places text to a tenth of a unit: x = 3.14 becomes 31 and lands
// at 3.1. The text stays on one line and may be squeezed to 70 % of its width.
void smallText (juce::Graphics& g, const juce::String& s, R r, juce::Font f, juce::Colour c, juce::Justification j)
{
    constexpr float k = 10.0f;
    g.saveState();
    g.addTransform (juce::AffineTransform::scale (1.0f / k));
    g.setColour (c);
    g.setFont (f.withHeight (f.getHeight() * k));
    locked (g)->drawFittedText (s, (r * k).toNearestInt(), j, 1, 0.7f);
    g.restoreState();
}

// The art is written by several threads at once, and two of them may make the same folder's parents at
// the same moment. A folder another thread has just made is no failure here; JUCE's createDirectory
// reports it as one and leaves the inner folder unmade, so the next file could not be written.
static void makeParentFolder (const juce::File& file)
{
    const auto folder = file.getParentDirectory();
    std::error_code ignored;
    // This overload reports through the error code instead of throwing. What counts is whether the
    // folder exists afterwards, whichever thread made it.
    std::filesystem::create_directories (folder.getFullPathName().toStdString(), ignored);
    if (! folder.isDirectory())
        throw std::runtime_error ("cannot make the folder " + folder.getFullPathName().toStdString());
}

void writePng (const juce::Image& image, const juce::File& file)
{
    // libpng straight, with light compression: the tree is rebuilt on every art change, so speed
    // matters more than a few percent of size.
    makeParentFolder (file);
    const bool alpha = image.hasAlphaChannel();
    const int w = image.getWidth(), h = image.getHeight(), channels = alpha ? 4 : 3;
    // Rows are packed without padding: a 1900 by 1050 plate takes 5,985,000 bytes as RGB and
    // 7,980,000 as RGBA.
    std::vector<png_byte> rows ((size_t) w * (size_t) h * (size_t) channels);
    {
        const juce::Image::BitmapData bits (image, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < h; ++y)
        {
            auto* out = rows.data() + (size_t) y * (size_t) w * (size_t) channels;
            for (int x = 0; x < w; ++x)
            {
                const auto c = bits.getPixelColour (x, y); // unpremultiplied
                *out++ = c.getRed();
                *out++ = c.getGreen();
                *out++ = c.getBlue();
                if (alpha)
                    *out++ = c.getAlpha();
            }
        }
    }
    std::FILE* f = std::fopen (file.getFullPathName().toRawUTF8(), "wb");
    if (f == nullptr)
        throw std::runtime_error ("cannot write " + file.getFullPathName().toStdString());
    png_structp png = png_create_write_struct (PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct (png);
    // libpng reports an error by jumping back to this setjmp, so one branch handles failed
    // creation and later write errors. png is tested before png_jmpbuf uses it. The jump runs no
    // destructors, so create no owning C++ object from here to the final png_destroy_write_struct;
    // rows already exists by now.
    if (png == nullptr || info == nullptr || setjmp (png_jmpbuf (png)))
    {
        png_destroy_write_struct (&png, &info);
        std::fclose (f);
        throw std::runtime_error ("cannot encode " + file.getFullPathName().toStdString());
    }
    png_init_io (png, f);
    png_set_compression_level (png, 3);
    png_set_filter (png, 0, PNG_FILTER_SUB | PNG_FILTER_UP);
    png_set_IHDR (png, info, (png_uint_32) w, (png_uint_32) h, 8, alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB,
                  PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info (png, info);
    for (int y = 0; y < h; ++y)
        png_write_row (png, rows.data() + (size_t) y * (size_t) w * (size_t) channels);
    png_write_end (png, nullptr);
    png_destroy_write_struct (&png, &info);
    // Buffered bytes go out at the close, so a full disk may only show up here.
    if (std::fclose (f) != 0)
        throw std::runtime_error ("cannot write " + file.getFullPathName().toStdString());
}

void writeJpeg (const juce::Image& image, const juce::File& file, float quality)
{
    makeParentFolder (file);
    // juce::FileOutputStream appends to an existing file, so an old picture has to go first or the
    // new one would land behind it.
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::JPEGImageFormat jpeg;
    jpeg.setQuality (quality);
    if (! out.openedOk() || ! jpeg.writeImageToStream (image, out))
        throw std::runtime_error ("cannot write " + file.getFullPathName().toStdString());
}

void writeJson (const juce::var& value, const juce::File& file)
{
    makeParentFolder (file);
    if (! file.replaceWithText (juce::JSON::toString (value, false, 2) + "\n"))
        throw std::runtime_error ("cannot write " + file.getFullPathName().toStdString());
}

static double round2 (float v) { return std::round ((double) v * 100.0) / 100.0; }

// Gives corners, not a size: x 10, y 20, width 30, height 40 becomes [10, 20, 40, 60].
juce::var box (R r)
{
    return juce::Array<juce::var> { round2 (r.getX()), round2 (r.getY()), round2 (r.getRight()), round2 (r.getBottom()) };
}

juce::var point (P p)
{
    return juce::Array<juce::var> { round2 (p.x), round2 (p.y) };
}

juce::var quad (P a, P b, P c, P d)
{
    return juce::Array<juce::var> { point (a), point (b), point (c), point (d) };
}

// Maps the corners one by one, clockwise from the top left, so a rotated or skewed rectangle keeps
// its true outline.
juce::var quadOf (R r, const juce::AffineTransform& t)
{
    return quad (r.getTopLeft().transformedBy (t), r.getTopRight().transformedBy (t),
                 r.getBottomRight().transformedBy (t), r.getBottomLeft().transformedBy (t));
}

// Callers hand .get() to a juce::var, which takes its own reference, so the object outlives the
// local pointer.
juce::DynamicObject::Ptr object()
{
    return new juce::DynamicObject();
}

// Tints first, then applies the gain; alpha comes from the source pixel. Channels above 1 are
// clipped: 0.8 at a gain of 1.5 would be 1.2 and ends at full.
juce::Image scaled (const juce::Image& image, float gain, juce::Colour tint, float tintAmount)
{
    juce::Image out (image.getFormat(), image.getWidth(), image.getHeight(), false);
    const juce::Image::BitmapData src (image, juce::Image::BitmapData::readOnly);
    fillPixels (out, out.getBounds(), [&] (int x, int y) {
        const auto c = src.getPixelColour (x, y);
        auto d = mix (c, tint.withAlpha (c.getFloatAlpha()), tintAmount);
        return juce::Colour::fromFloatRGBA (d.getFloatRed() * gain, d.getFloatGreen() * gain,
                                            d.getFloatBlue() * gain, c.getFloatAlpha());
    });
    return out;
}

// out starts cleared, so any part of the area outside the image stays transparent.
juce::Image crop (const juce::Image& image, juce::Rectangle<int> area)
{
    juce::Image out (juce::Image::ARGB, area.getWidth(), area.getHeight(), true);
    juce::Graphics g (out);
    g.drawImageAt (image, -area.getX(), -area.getY());
    return out;
}

juce::Image featherLight (const juce::Image& patch, P centre, Lens lens)
{
    // convertedToFormat can return the same shared pixels when the patch is already ARGB; the copy
    // keeps the caller's image unchanged.
    auto out = patch.convertedToFormat (juce::Image::ARGB).createCopy();
    const int w = out.getWidth(), h = out.getHeight();
    // Distances to the nearest edge, so an off-centre lamp still leaves every edge clear.
    const float hx = juce::jmax (0.5f, juce::jmin (centre.x, (float) w - centre.x)) * 0.94f;
    const float hy = juce::jmax (0.5f, juce::jmin (centre.y, (float) h - centre.y)) * 0.94f;
    const float rx = juce::jmax (0.5f, lens.rx), ry = juce::jmax (0.5f, lens.ry), p = juce::jmax (1.0f, lens.exponent);
    auto norm = [p] (float a, float b) { return std::pow (std::pow (std::abs (a), p) + std::pow (std::abs (b), p), 1.0f / p); };
    juce::Image::BitmapData bits (out, juce::Image::BitmapData::readWrite);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const float dx = (float) x + 0.5f - centre.x, dy = (float) y + 0.5f - centre.y;
            const float edge = norm (dx / hx, dy / hy);        // 1 where the patch must be clear
            const float inLens = norm (dx / rx, dy / ry);       // 1 on the lens outline
            float keep = 1.0f;
            if (edge >= 1.0f)
                keep = 0.0f;
            else if (inLens > 1.0f)
            {
                // Along the ray from the centre through this pixel: 0 on the lens outline, 1 at the clear rim.
                const float t = (1.0f - 1.0f / inLens) / (1.0f / edge - 1.0f / inLens);
                // In a 90 pixel square patch with centre 45 and lens radius 10, a point 20 to the
                // right has edge = 20 / 42.3 = 0.473 and inLens = 2. That gives t = 0.5 / (2.115 -
                // 0.5) = 0.31 and keep = 0.77. In this branch 1 / edge is above 1 and 1 / inLens
                // below 1, so the divisor is positive.
                keep = 1.0f - smooth (juce::jlimit (0.0f, 1.0f, t));
            }
            auto* px = reinterpret_cast<juce::PixelARGB*> (bits.getPixelPointer (x, y));
            if (keep <= 0.0f)
                px->setARGB (0, 0, 0, 0);
            else if (keep < 1.0f)
                px->multiplyAlpha (keep); // premultiplied: scales the colour with the alpha
        }
    return out;
}

// One mutex for the whole program, created on first use, which C++ makes thread-safe. It is
// recursive, so a thread already holding a LockedGraphics can make another without deadlock.
std::recursive_mutex& LockedGraphics::textMutex()
{
    static std::recursive_mutex m;
    return m;
}

void loadFonts (const juce::File& fontFolder)
{
    auto load = [&] (const char* name) -> juce::Typeface::Ptr {
        juce::MemoryBlock data;
        if (fontFolder.getChildFile (name).loadFileAsData (data))
            return juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
        return nullptr;
    };
    displayFace = load ("BigShoulders-800.ttf");
    plainFace = load ("Hanken-600.ttf");
    handFace = load ("Caveat-700.ttf");
}

// style counts only for the fallback; a loaded face brings its own weight and slant. A font file
// that cannot be read leaves its face null and ends up here too.
static juce::Font fontFrom (const juce::Typeface::Ptr& face, float height, int style)
{
    if (face != nullptr)
        return juce::Font (face).withHeight (height);
    return juce::Font (juce::Font::getDefaultSansSerifFontName(), height, style);
}

juce::Font labelFont (float height) { return fontFrom (displayFace, height, juce::Font::bold); }
juce::Font textFont (float height) { return fontFrom (plainFace, height, juce::Font::plain); }
juce::Font handFont (float height) { return fontFrom (handFace, height, juce::Font::italic); }
} // namespace artgen

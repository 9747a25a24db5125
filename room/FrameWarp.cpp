// A frame picture warped in perspective into its quad and lit by the plate's light map.
#include "room/QuadTransform.h"
#include "room/SceneTypes.h"

#include <cmath>

namespace
{
// The scale terms get the tighter tolerance because they are multiplied by coordinates: 1e-6 at x
// = 1900 moves a point by 0.0019 pixels, about what the offsets are allowed.
bool sameTransform (const juce::AffineTransform& a, const juce::AffineTransform& b)
{
    return std::abs (a.mat00 - b.mat00) <= 1e-6f && std::abs (a.mat01 - b.mat01) <= 1e-6f
           && std::abs (a.mat10 - b.mat10) <= 1e-6f && std::abs (a.mat11 - b.mat11) <= 1e-6f
           && std::abs (a.mat02 - b.mat02) <= 0.001f && std::abs (a.mat12 - b.mat12) <= 0.001f;
}

// A light value of about 184 leaves the colour as it is; 212 and above brighten it by the full 15 %.
inline float lightGain (juce::uint8 light) { return juce::jmin ((float) light * 0.005446623f, 1.15f); }

inline juce::uint8 litChannel (juce::uint8 value, float gain)
{
    // The cast rounds down and the limit catches overflow: 240 at gain 1.15 gives 276 and becomes
    // 255.
    const int v = (int) ((float) value / 255.0f * gain * 255.0f);
    return (juce::uint8) juce::jlimit (0, 255, v);
}
} // namespace

// Works backwards: each output pixel is mapped into the quad's unit square and takes the picture's
// colour there, so the result has no holes however the quad is stretched.
void FrameWarp::render (const juce::Image& picture, const SceneQuad& quad, const juce::AffineTransform& t,
                        const juce::Image& lightMap)
{
    // Only the transform is compared. After a change of picture, quad or light map, image has to
    // be cleared first, or the old rendering stays.
    if (image.isValid() && sameTransform (t, transform))
        return;
    // Cleared before the checks, so an early return leaves a null image and the next call tries
    // again.
    image = {};
    bounds = {};

    const juce::Point<float> c[4] = { quad.p0.transformedBy (t), quad.p1.transformedBy (t), quad.p2.transformedBy (t),
                                      quad.p3.transformedBy (t) };
    // Corners that are not finite would make the later conversions to int undefined.
    for (const auto& p : c)
        if (! std::isfinite (p.x) || ! std::isfinite (p.y))
            return;
    const QuadTransform m (c[0], c[1], c[2], c[3]);
    if (! m.valid || ! picture.isValid())
        return;

    // The plate's own area, moved by the same transform as the quad, limits the work to what can
    // show on the plate.
    const auto clip = (lightMap.isValid() ? juce::Rectangle<float> (0, 0, (float) lightMap.getWidth(), (float) lightMap.getHeight())
                                          : juce::Rectangle<float> (0, 0, 1900, 1050))
                          .transformedBy (t);
    const auto corners = juce::Rectangle<float>::findAreaContainingPoints (c, 4);
    const auto area = corners.getIntersection (clip);
    if (area.isEmpty())
        return;
    const auto box = area.getSmallestIntegerContainer();

    juce::Image out (juce::Image::ARGB, juce::jmax (1, box.getWidth()), juce::jmax (1, box.getHeight()), true,
                     juce::SoftwareImageType());
    // The loop reads raw PixelARGB values, so other formats are converted first.
    const auto source = picture.getFormat() == juce::Image::ARGB ? picture : picture.convertedToFormat (juce::Image::ARGB);
    const juce::Image::BitmapData src (source, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData dst (out, juce::Image::BitmapData::writeOnly);
    std::unique_ptr<juce::Image::BitmapData> light;
    if (lightMap.isValid())
        light = std::make_unique<juce::Image::BitmapData> (lightMap, juce::Image::BitmapData::readOnly);
    // Leads from output pixels back to the light map, which is laid out in plate pixels.
    const auto inverse = t.inverted();
    const int W = src.width, H = src.height;

    for (int y = 0; y < out.getHeight(); ++y)
        for (int x = 0; x < out.getWidth(); ++x)
        {
            // Samples at the pixel's centre, hence the half.
            const juce::Point<float> q ((float) box.getX() + (float) x + 0.5f, (float) box.getY() + (float) y + 0.5f);
            double u = 0, v = 0;
            // The range test is written positively so that a value that is not a number fails it.
            // Pixels outside the quad stay transparent, as the image was created cleared.
            if (! m.toUnitSquare (q, u, v) || ! (u >= 0.0 && u < 1.0 && v >= 0.0 && v < 1.0))
                continue;
            // Takes the nearest pixel: u = 0.5 in a picture 700 wide reads column 350.
            const int sx = juce::jlimit (0, W - 1, (int) std::floor (u * W));
            const int sy = juce::jlimit (0, H - 1, (int) std::floor (v * H));
            const auto pixel = reinterpret_cast<const juce::PixelARGB*> (src.getPixelPointer (sx, sy))->getUnpremultiplied();
            juce::uint8 r = pixel.getRed(), g = pixel.getGreen(), b = pixel.getBlue();
            if (light != nullptr)
            {
                const auto lp = q.transformedBy (inverse);
                const int lx = juce::jlimit (0, light->width - 1, (int) lp.x);
                const int ly = juce::jlimit (0, light->height - 1, (int) lp.y);
                const auto l = light->getPixelColour (lx, ly);
                r = litChannel (r, lightGain (l.getRed()));
                g = litChannel (g, lightGain (l.getGreen()));
                b = litChannel (b, lightGain (l.getBlue()));
            }
            // With alpha 255 premultiplied and plain colours are the same, so the lit values can
            // be stored directly.
            reinterpret_cast<juce::PixelARGB*> (dst.getPixelPointer (x, y))->setARGB (255, r, g, b);
        }

    image = out;
    bounds = box;
    transform = t;
}

// Works in two stages: the costly perspective warp is done once in plate pixels, and a change of
// view only redraws that result through an affine transform.
void FrameWarp::update (juce::Image& screen, juce::Rectangle<int>& screenBounds, juce::AffineTransform& screenTransform,
                        FrameWarp& plate, const juce::Image& picture, const SceneQuad& quad,
                        const juce::AffineTransform& view, const juce::Image& lightMap)
{
    if (screen.isValid() && screenTransform == view)
        return;
    plate.render (picture, quad, {}, lightMap); // plate pixels: once, the identity never changes
    // The screen image is null after this, so the next call does not stop at the first check and
    // tries the plate again.
    if (! plate.image.isValid())
    {
        screen = {};
        return;
    }
    const auto box = plate.bounds.toFloat().transformedBy (view).getSmallestIntegerContainer();
    const int w = juce::jmax (1, box.getWidth()), h = juce::jmax (1, box.getHeight());
    if (! screen.isValid() || screen.getWidth() != w || screen.getHeight() != h)
        screen = juce::Image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
    else
        screen.clear (screen.getBounds());
    {
        juce::Graphics g (screen);
        g.setImageResamplingQuality (juce::Graphics::mediumResamplingQuality);
        // Plate image to plate, plate to view, view to this image. With the plate bounds at (100,
        // 50), a view scaling by 2 and the box at (200, 100), pixel (0, 0) goes to (100, 50),
        // (200, 100) and back to (0, 0).
        g.drawImageTransformed (plate.image,
                                juce::AffineTransform::translation ((float) plate.bounds.getX(), (float) plate.bounds.getY())
                                    .followedBy (view)
                                    .translated ((float) -box.getX(), (float) -box.getY()));
    }
    screenBounds = box;
    screenTransform = view;
}

/*
 * Paints eight square landscapes from a table of colours and positions, and builds the splash
 * image and icon from one shared routine. A table index selects the scene, its noise seed, its
 * file name and its credit entry, so the order of the table is part of the output. Each landscape
 * is built back to front: sky, sun or moon, hills and water, trees, then a vignette over
 * everything.
 */
#include "Art.h"

#include <cmath>

namespace artgen
{
namespace
{
constexpr int pictureSide = 700;

// One painted landscape: a sky gradient, a sun or moon, stars at night, and layered hills.
struct Scene
{
    // Colours are ARGB values. sunX and sunY are fractions of the picture side while sunR is in
    // pixels, so the first scene puts its sun at (476, 364) with a radius of 60 on the 700 pixel
    // square.
    juce::uint32 skyTop, skyBottom, sun, hillNear, hillFar;
    float sunX, sunY, sunR;
    bool night, water;
    const char* title;
};

// The position in this table is the number in the donut file names. The credits loop counts to a
// literal 8, so adding or removing a scene means changing that loop too.
const Scene scenes[] = {
    { 0xff2b3a67, 0xfff4a261, 0xfffff1c1, 0xff2d1e2f, 0xff6b4a5e, 0.68f, 0.52f, 60, false, false, "Dusk over the hills" },
    { 0xff0b1026, 0xff2a3a6a, 0xfff4f1de, 0xff0a0f1c, 0xff1d2b4a, 0.28f, 0.22f, 42, true, false, "Moonrise" },
    { 0xff7ec8e3, 0xfff7f3e3, 0xfffff8dc, 0xff3f6f3a, 0xff8fb18a, 0.8f, 0.2f, 50, false, true, "Lake morning" },
    { 0xff5a2a4a, 0xffff9e5e, 0xffffe3a6, 0xff3a1f2a, 0xffa0504a, 0.5f, 0.6f, 90, false, true, "Red coast" },
    { 0xff1e3d59, 0xff9ad1d4, 0xfffdfcdc, 0xff1b3a2f, 0xff4e7f6a, 0.2f, 0.3f, 36, false, false, "Pines" },
    { 0xff120c1f, 0xff53307a, 0xffffd6a5, 0xff0e0a16, 0xff2e1f44, 0.72f, 0.3f, 30, true, true, "Violet night" },
    { 0xffe9c46a, 0xfff4efe1, 0xffffffff, 0xff8a5a2b, 0xffc9a26b, 0.35f, 0.25f, 70, false, false, "Desert noon" },
    { 0xff264653, 0xffe76f51, 0xfffff0c0, 0xff1d2d35, 0xff2a9d8f, 0.58f, 0.48f, 75, false, true, "Harbour sunset" },
};

// The seed feeds the clouds, stars, hills, glints and trees, so one scene with another seed keeps
// its colours and sun but changes its shapes.
juce::Image paintScene (const Scene& s, int seed)
{
    const float side = (float) pictureSide;
    juce::Image image (juce::Image::RGB, pictureSide, pictureSide, false);
    const juce::Colour top (s.skyTop), bottom (s.skyBottom);
    fillPixels (image, image.getBounds(), [&] (int x, int y) {
        const float t = (float) y / side;
        // A power below 1 brings in the lower colour sooner: half way down, 0.5 becomes about
        // 0.57.
        auto c = mix (top, bottom, std::pow (t, 0.8f));
        const float cloud = fbm ((float) x * 0.006f, (float) y * 0.02f, seed, 5);
        // Noise below 0.58 gives clear sky, and the last factor fades clouds out towards the
        // bottom. A noise value of 0.78 half way down mixes in 0.2 * 1.4 * 0.5 = 0.14 of the cloud
        // colour.
        c = mix (c, s.night ? juce::Colour (0xff3a4060) : juce::Colours::white, juce::jmax (0.0f, cloud - 0.58f) * 1.4f * (1.0f - t));
        // Comes after the cloud mix so that stars stay pure white, and stops at 0.6 of the height,
        // which is y = 420.
        if (s.night && hash2 (x, y, seed) > 0.9985f && t < 0.6f)
            c = juce::Colours::white.withAlpha (1.0f);
        return c;
    });
    juce::Graphics g (image);
    const P sun { s.sunX * side, s.sunY * side };
    glow (g, sun, s.sunR * 4.0f, juce::Colour (s.sun).withAlpha (0.45f));
    g.setColour (juce::Colour (s.sun));
    g.fillEllipse (sun.x - s.sunR, sun.y - s.sunR, s.sunR * 2, s.sunR * 2);
    if (s.night)
    {
        // A second disc of the same size in the sky colour, moved right by 0.45 and up by 0.1 of
        // the radius, covers most of the moon and leaves a crescent on its left side.
        g.setColour (juce::Colour (s.skyTop).withAlpha (0.9f));
        g.fillEllipse (sun.x - s.sunR * 0.55f, sun.y - s.sunR * 1.1f, s.sunR * 2, s.sunR * 2);
    }
    // Hill layers from far to near.
    for (int layer = 0; layer < 4; ++layer)
    {
        const float t = (float) layer / 3.0f;
        const auto colour = mix (juce::Colour (s.hillFar), juce::Colour (s.hillNear), t);
        // The base lines fall at y = 385, 469, 553 and 637, while the possible rise shrinks from
        // 0.28 to 0.16 of the side. Distant hills therefore stand higher and nearer ones overlap
        // them.
        const float base = side * (0.55f + 0.12f * (float) layer);
        juce::Path hill;
        hill.startNewSubPath (0, side);
        for (int x = 0; x <= pictureSide; x += 6)
        {
            const float n = fbm ((float) x * 0.004f * (1.0f + (float) layer * 0.6f), (float) layer * 3.1f, seed + layer, 4);
            hill.lineTo ((float) x, base - n * side * (0.28f - 0.04f * (float) layer));
        }
        hill.lineTo (side, side);
        hill.closeSubPath();
        // In water scenes the third layer is replaced by a flat surface starting at 553 - 14 =
        // 539. The continue skips its hill, and the nearest hill is still drawn over the water
        // afterwards.
        if (s.water && layer == 2)
        {
            // Water: the sky mirrored and darkened, with glints under the sun.
            const float waterTop = base - side * 0.02f;
            g.setGradientFill (juce::ColourGradient (juce::Colour (s.skyBottom).darker (0.3f), 0, waterTop, juce::Colour (s.skyTop).darker (0.6f), 0, side, false));
            g.fillRect (0.0f, waterTop, side, side - waterTop);
            g.setColour (juce::Colour (s.sun).withAlpha (0.5f));
            for (int i = 0; i < 28; ++i)
            {
                // Glints are 8 pixels apart from y = 545, so those from the twentieth step on (i =
                // 20, y = 705) fall below the picture and are clipped.
                const float y = waterTop + 6.0f + (float) i * 8.0f;
                const float w = s.sunR * (1.6f - (float) i * 0.04f) * (0.6f + hash2 (i, seed, 3));
                g.fillRect (sun.x - w * 0.5f + (hash2 (i, seed, 4) - 0.5f) * 30.0f, y, w, 2.0f);
            }
            continue;
        }
        g.setColour (colour);
        g.fillPath (hill);
    }
    // A few trees on the nearest ridge.
    g.setColour (juce::Colour (s.hillNear).darker (0.5f));
    for (int i = 0; i < 7; ++i)
    {
        const float x = side * hash2 (i, seed, 9);
        const float h = 40.0f + 60.0f * hash2 (i, seed, 10);
        juce::Path tree;
        // Tree feet share the fixed line y = 634. A height of 100 gives a half width of 22.
        tree.addTriangle (x, side * 0.9f - h, x - h * 0.22f, side * 0.9f + 4, x + h * 0.22f, side * 0.9f + 4);
        g.fillPath (tree);
    }
    // A soft vignette like an old print.
    g.setGradientFill (juce::ColourGradient (juce::Colours::transparentBlack, side * 0.5f, side * 0.5f, juce::Colours::black.withAlpha (0.35f), 0, 0, true));
    g.fillAll();
    return image;
}
} // namespace

// index must be 0 to 7, since it reads the table directly. Seeds step by 77, which keeps the seed
// + layer values of one picture apart from those of the next: 1000 to 1003, then 1077 to 1080.
void makePicture (const Tree& tree, Manifest& manifest, int index)
{
    const auto image = paintScene (scenes[index], 1000 + index * 77);
    writeJpeg (image, tree.pictures.getChildFile ("donut" + juce::String (index) + ".jpg"), 0.9f);
    manifest.add ("pictures", "donut" + juce::String (index) + "_jpg");
}

void makeSourcesAndAssets (const Tree& tree, Manifest& manifest)
{
    juce::Array<juce::var> credits;
    for (int i = 0; i < 8; ++i)
    {
        auto o = object();
        o->setProperty ("file", "donut" + juce::String (i) + ".jpg");
        o->setProperty ("title", scenes[i].title);
        o->setProperty ("source", "Drawn by the project's own art generator (tools/artgen)");
        o->setProperty ("licence", "Same terms as the program");
        credits.add (o.get());
    }
    writeJson (credits, tree.pictures.getChildFile ("SOURCES.json"));

    // Splash and icon: the name on a warm amp-grille field.
    auto splashAndIcon = [] (int w, int h, bool withName) {
        // Starts transparent so the area outside the rounded field stays see-through. withName
        // chooses the corner radius, the text and the margins, and other sizes scale with w or h.
        juce::Image image (juce::Image::ARGB, w, h, true);
        juce::Graphics g (image);
        const R area { 0, 0, (float) w, (float) h };
        juce::Path p;
        p.addRoundedRectangle (area.reduced ((float) w * 0.02f), (float) w * (withName ? 0.03f : 0.18f));
        fillGrilleCloth (g, p, area, juce::Colour (0xff5d4b33), 301);
        g.setGradientFill (juce::ColourGradient (juce::Colours::transparentBlack, area.getCentreX(), area.getCentreY(),
                                                 juce::Colours::black.withAlpha (0.6f), 0, 0, true));
        // Filling the path rather than the whole image keeps the darkening off the transparent
        // corners.
        g.fillPath (p);
        g.setColour (juce::Colour (0xffd8c9a8).withAlpha (0.8f));
        g.strokePath (p, juce::PathStrokeType ((float) w * 0.012f));
        const auto text = withName ? juce::String ("VANTORO") : juce::String ("V");
        // For the 900 by 500 splash this leaves 720 by 200, and the font height is taken from that
        // 200.
        const R words = area.reduced ((float) w * 0.1f, (float) h * (withName ? 0.3f : 0.12f));
        g.setFont (labelFont (words.getHeight()));
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        // The dark copy goes first, 5.4 right and 7.2 down on the splash, so the gold text lands
        // on top of its shadow.
        locked (g)->drawText (text, words.translated ((float) w * 0.006f, (float) w * 0.008f), juce::Justification::centred);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xfff6e3b0), 0, words.getY(), juce::Colour (0xffb8924a), 0, words.getBottom(), false));
        locked (g)->drawText (text, words, juce::Justification::centred);
        return image;
    };
    writePng (splashAndIcon (900, 500, true), tree.assets().getChildFile ("splash.png"));
    writePng (splashAndIcon (256, 256, false), tree.assets().getChildFile ("icon_256.png"));
    manifest.add ("files", "assets/splash.png");
}
} // namespace artgen

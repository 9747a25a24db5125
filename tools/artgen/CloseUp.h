#pragma once

#include "Art.h"

#include <cmath>

// One close-up being written (its plate, lit render, scene file and strips) and the helpers the
// close-up painters share.
namespace artgen::close
{
inline const R plateArea { 0, 0, (float) plateW, (float) plateH };

inline juce::var knobSpot (const juce::String& key, P c, float r)
{
    auto o = object();
    o->setProperty ("key", key);
    o->setProperty ("px", point (c));
    o->setProperty ("r", std::round (r * 100.0f) / 100.0);
    o->setProperty ("ex", point ({ r, 0 }));
    o->setProperty ("ey", point ({ 0, -r }));
    return o.get();
}

inline juce::Array<juce::var> pointsOf (const std::vector<P>& q, const Placement& place)
{
    juce::Array<juce::var> a;
    for (auto p : q)
        a.add (point (place.map (p)));
    return a;
}

// One close-up being written: its plate, its lit render, its scene file and its strips.
struct CloseUp
{
    const Tree& tree;
    Manifest& manifest;
    juce::String view;
    juce::Image plate, lit;
    juce::DynamicObject::Ptr json = object();
    juce::DynamicObject::Ptr strips = object();

    juce::File folder() const { return tree.close(); }

    // A lamp patch centred on the lamp, feathered round its lens.
    juce::var patch (R area, Lens lens, const juce::String& name)
    {
        const auto file = "_" + view + "_" + name + ".png";
        return writeLightPatch (lit, area, lens, folder().getChildFile (file), file);
    }

    void strip (const juce::String& id, const Placement& place, const KnobDef& k, KnobStyle style)
    {
        const auto dir = folder().getChildFile ("sprites/" + view);
        manifest.add ("close_knobs", view + "/" + id);
        strips->setProperty (id, writeKnobStrip (dir.getChildFile (id + ".png"), id + ".png", place.map (k.x, k.y),
                                                 k.r * place.sx, style, place, { k.x, k.y }, k.r, 31));
    }

    P light { 950, 420 }; // where the close-up's light is brightest

    void finish()
    {
        writePng (plate, folder().getChildFile (view + ".png"));
        // Light map for pictures shown in this close-up: neutral 184, brighter toward the light.
        juce::Image map (juce::Image::RGB, plateW, plateH, false);
        const auto centre = light;
        fillPixels (map, map.getBounds(), [centre] (int x, int y) {
            const float dx = ((float) x - centre.x) / 1100.0f, dy = ((float) y - centre.y) / 900.0f;
            const auto v = (juce::uint8) (160.0f + 40.0f * std::exp (-(dx * dx + dy * dy) * 2.0f));
            return juce::Colour (v, v, (juce::uint8) ((float) v * 0.97f));
        });
        writePng (map, folder().getChildFile (view + "_light.png"));
        writeJson (json.get(), folder().getChildFile (view + ".json"));
        if (! strips->getProperties().isEmpty())
        {
            auto index = object();
            index->setProperty ("knobs", strips.get());
            writeJson (index.get(), folder().getChildFile ("sprites/" + view + "/index.json"));
        }
        manifest.add ("views", view);
    }
};

// Paints the backdrop and then the object through its placement, once plain and once lit.
template <typename Draw>
void render (CloseUp& c, const juce::Image& room, R focus, float dim, const Placement& place, Draw&& draw)
{
    for (int pass = 0; pass < 2; ++pass)
    {
        auto image = backdrop (room, focus, dim);
        {
            juce::Graphics g (image);
            g.addTransform (place.transform());
            Look look;
            look.pointers = false;
            look.lit = pass == 1;
            draw (g, look);
        }
        (pass == 0 ? c.plate : c.lit) = image;
    }
}


void guitarView (CloseUp& c, const juce::Image& room);
void paperView (CloseUp& c, const juce::Image& room);
void frameView (CloseUp& c, const juce::Image& room, int slot);
void noteView (CloseUp& c, const juce::Image& room, const NoteDef& n);
void aboveView (CloseUp& c, const Tree& tree, Manifest& manifest);
} // namespace artgen::close

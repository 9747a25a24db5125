#pragma once

#include "Gear.h"

#include <mutex>

// The art tree and the jobs that write it.
namespace artgen
{
struct Tree
{
    juce::File root;      // holds render/ui and assets
    juce::File pictures;  // the default frame pictures that are compiled in

    juce::File ui() const { return root.getChildFile ("render/ui"); }
    juce::File close() const { return ui().getChildFile ("close"); }
    juce::File assets() const { return root.getChildFile ("assets"); }
};

// What the generator emitted, for the tests: views, control ids and files. Filled from several jobs.
class Manifest
{
public:
    void add (const char* group, const juce::String& name)
    {
        std::lock_guard<std::mutex> lock (mutex);
        entries[group].addIfNotAlreadyThere (name);
    }
    juce::var toVar() const;

private:
    mutable std::mutex mutex;
    std::map<juce::String, juce::StringArray> entries;
};

// The room drawn in plate pixels; the same scene gives the plate, the lit plate and the backdrops.
juce::Image renderRoom (const Look& look);

void makeRoom (const Tree& tree, Manifest& manifest, const juce::Image& plate);
void makeCloseUp (const Tree& tree, Manifest& manifest, const juce::String& view, const juce::Image& roomPlate);
juce::StringArray closeUpViews();
void makeOffice (const Tree& tree, Manifest& manifest);
void makePicture (const Tree& tree, Manifest& manifest, int index);
void makeSourcesAndAssets (const Tree& tree, Manifest& manifest);

// Film strips: `count` frames of a knob at values 0..1, stacked vertically; each frame is `tile`
// square with its top-left at `origin` on the plate. Written to `file`; returns the index entry.
juce::var writeKnobStrip (const juce::File& file, const juce::String& fileName, P centre, float r, KnobStyle style,
                          const Placement& place, P localCentre, float localR, int count);

// A patch cut from a lit render around `area`, written to `file`; returns {"file", "box"}.
juce::var writePatch (const juce::Image& lit, R area, const juce::File& file, const juce::String& relative);
// The same for a lamp centred in `area`: its alpha is feathered round the lens (featherLight), so
// only the lamp and its glow are laid over the plate.
juce::var writeLightPatch (const juce::Image& lit, R area, Lens lens, const juce::File& file, const juce::String& relative);

// The room's backdrop under a close-up: the room around `focus`, blown up, softened and dimmed.
juce::Image backdrop (const juce::Image& roomPlate, R focus, float dim);
} // namespace artgen

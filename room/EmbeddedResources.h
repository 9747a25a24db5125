#pragma once

#include <juce_graphics/juce_graphics.h>

// Resources compiled into both deliverables, so they work without the resource folder: the fonts of the
// notes, cards, help map and dialogue, and eight default pictures for the picture frames.
namespace ZB::Embedded
{
// The default frame pictures and their credits, looked up by identifier: "donut0_jpg" to "donut7_jpg"
// (700 x 700 JPEG) and "SOURCES_json". A null, empty or unknown name gives nullptr and a size of 0.
const char* getNamedResource (const char* resourceName, int& dataSizeInBytes);

// The embedded typefaces, each made once on first use and held until JUCE shuts down (a plug-in library
// may be unloaded after that, so no face outlives JUCE's font engine); a call after shutdown makes them
// again. Null only if the compiled-in font cannot be read.
juce::Typeface::Ptr caveat500();      // handwriting on notes and the tone paper
juce::Typeface::Ptr caveat700();      // bold handwriting
juce::Typeface::Ptr hanken400();      // office, help map, dialogue and card text
juce::Typeface::Ptr hanken500();
juce::Typeface::Ptr hanken600();      // office, help map, dialogue and card titles
juce::Typeface::Ptr bigShoulders800(); // dialogue and card headings

// The one face map: every system font name the screens ask for ("Consolas", "Georgia", "Palatino
// Linotype", the handwriting lists, the default sans-serif) resolves to an embedded face, so every
// machine draws the same text. Monospace names give Inconsolata, serif names Noto Serif, Palatino-like
// names TeX Gyre Pagella, handwriting names Caveat, and every other name (the empty and the default
// sans-serif one included) Hanken Grotesk. Bold and italic come from the style flags (a face without an
// italic gives its upright face).
juce::Typeface::Ptr typefaceForName (const juce::String& systemName, int styleFlags = juce::Font::plain);

// A font of the given height on typefaceForName's face. Set its style through styleFlags only: JUCE's
// setBold/setItalic on the result would look the name up among the system's installed fonts instead.
juce::Font namedFont (const juce::String& systemName, float height, int styleFlags = juce::Font::plain);
} // namespace ZB::Embedded

#pragma once

#include <juce_graphics/juce_graphics.h>

// Resources compiled into both deliverables, so they work without the resource folder: the fonts of the
// notes, cards, help map and dialogue, and eight default pictures for the picture frames.
namespace ZB::Embedded
{
// The default frame pictures and their credits, looked up by identifier: "donut0_jpg" to "donut7_jpg"
// (700 x 700 JPEG) and "SOURCES_json". A null, empty or unknown name gives nullptr and a size of 0.
const char* getNamedResource (const char* resourceName, int& dataSizeInBytes);

// The embedded typefaces, each made once on first use and kept for the life of the process.
// Null only if the compiled-in font cannot be read.
juce::Typeface::Ptr caveat500();      // handwriting on notes and the tone paper
juce::Typeface::Ptr caveat700();      // bold handwriting
juce::Typeface::Ptr hanken400();      // office, help map, dialogue and card text
juce::Typeface::Ptr hanken500();
juce::Typeface::Ptr hanken600();      // office, help map, dialogue and card titles
juce::Typeface::Ptr bigShoulders800(); // dialogue and card headings
} // namespace ZB::Embedded

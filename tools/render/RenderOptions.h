#pragma once

#include <juce_core/juce_core.h>

namespace vant::render
{
// The renderer's command line: vant_render <in.wav> <out.wav> [--tone file.xml] [--bundle file.zbb]
// [--block N] [--no-limiter] [--cells file.bin].
struct Options
{
    juce::File input, output;
    juce::File tone;   // a tone document; none: the default tone
    juce::File bundle; // a ZBB1 bundle; none: the bundle built into the program
    int block = 256;   // samples per process call
    bool limiter = true;
    juce::File cells;  // where the models' cell histograms go (CellProbe); none: not recorded
};

// Parses the arguments after the program name; false with a message for the user on bad input.
bool parseOptions (const juce::StringArray& args, Options& options, juce::String& error);

juce::String usageText();
} // namespace vant::render

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace vant
{
struct FittedSize
{
    int width = 1, height = 1;
};

// The content size shrunk to fit the available size, keeping its aspect ratio and never enlarged;
// sizes below 1 count as 1 for the scale and the result is at least 1 x 1.
FittedSize fitSizeWithin (int w, int h, int availableW, int availableH);

// The tape deck's song chooser (native dialog, default options), starting at `start`; the caller keeps
// it until its asynchronous dialog has finished and launches it itself.
std::unique_ptr<juce::FileChooser> makeSongChooser (const juce::File& start);

// The title and file patterns of the song chooser: every format the song reader reads, each pattern
// in lower and upper case ("*.wav;*.WAV;*.mp3;*.MP3;...").
inline constexpr const char* songChooserTitle = "A song for the tape machine";
juce::String songChooserPatterns();
} // namespace vant

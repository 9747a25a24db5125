/*
 * Shrinks a content size to the space there is for it, and builds the song chooser with patterns
 * made from the songFileExtensions array.
 */
#include "editor/EditorSizing.h"

#include "engine/SoundFileReader.h"
#include "room/FileChoosers.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace vant
{
FittedSize fitSizeWithin (int w, int h, int availableW, int availableH)
{
    const double sx = (double) std::max (availableW, 1) / (double) std::max (w, 1);
    const double sy = (double) std::max (availableH, 1) / (double) std::max (h, 1);
    const double scale = std::min ({ 1.0, sx, sy });
    // Flooring keeps both sides within the available area: 1000 x 500 in 500 x 400 takes the scale
    // 0.5 and gives 500 x 250.
    return { std::max (1, (int) std::floor ((double) w * scale)), std::max (1, (int) std::floor ((double) h * scale)) };
}

juce::String songChooserPatterns()
{
    return chooserPatterns (juce::StringArray (songFileExtensions, (int) std::size (songFileExtensions)));
}

std::unique_ptr<juce::FileChooser> makeSongChooser (const juce::File& start)
{
    return std::make_unique<juce::FileChooser> (songChooserTitle, start, songChooserPatterns());
}
} // namespace vant

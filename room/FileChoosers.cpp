#include "room/FileChoosers.h"

std::unique_ptr<juce::FileChooser> makeFramePictureChooser (const juce::File& start)
{
    return std::make_unique<juce::FileChooser> ("A picture for the frame", start, "*.jpg;*.jpeg;*.png");
}

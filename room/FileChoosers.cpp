/*
 * Turns file extensions into the wildcard string a chooser filters by, and builds the
 * frame-picture chooser with it.
 */
#include "room/FileChoosers.h"

juce::String chooserPatterns (const juce::StringArray& extensions)
{
    juce::StringArray patterns;
    for (const auto& extension : extensions)
    {
        // Each extension gives two patterns: ".jpg" becomes "*.jpg;*.JPG", so a mixed-case "a.Jpg"
        // matches neither on a case-sensitive filter.
        patterns.add ("*" + extension.toLowerCase());
        patterns.add ("*" + extension.toUpperCase());
    }
    return patterns.joinIntoString (";");
}

juce::String framePicturePatterns()
{
    return chooserPatterns ({ ".jpg", ".jpeg", ".png" });
}

std::unique_ptr<juce::FileChooser> makeFramePictureChooser (const juce::File& start)
{
    return std::make_unique<juce::FileChooser> ("A picture for the frame", start, framePicturePatterns());
}

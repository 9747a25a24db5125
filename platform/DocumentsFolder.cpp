/*
 * Asks JUCE for the documents folder and settles for the home folder when that path is empty or
 * relative.
 */
#include "platform/DocumentsFolder.h"

juce::File vant::userDocumentsFolder()
{
    const auto documents = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);

    if (documents.getFullPathName().isNotEmpty() && juce::File::isAbsolutePath (documents.getFullPathName()))
        return documents;

    return juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}

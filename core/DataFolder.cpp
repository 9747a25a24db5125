#include "core/ToneState.h"

#include "engine/Version.h"

namespace vant
{
juce::File userDataFolderIn (const juce::File& base)
{
    // A default juce::File has an empty path; anything else JUCE gives is absolute. An empty base would
    // otherwise put the data folder at the root of the file system.
    if (base == juce::File() || base.getFullPathName().isEmpty() || base.isRoot())
        return {};
    return base.getChildFile (productName());
}

juce::File userDataFolder()
{
    return userDataFolderIn (juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory));
}

juce::File ToneState::presetFolder()
{
    const auto folder = userDataFolder();
    if (folder != juce::File() && ! folder.isDirectory())
        folder.createDirectory(); // a failure shows up later as a failed save
    return folder;
}

juce::File ToneState::lastStateFile()
{
    const auto folder = presetFolder();
    return folder == juce::File() ? juce::File() : folder.getChildFile ("last.xml");
}
} // namespace vant

#include "standalone/SettingsFile.h"

#include "core/SafeXml.h"
#include "platform/OutsideFile.h"

#include <cstdio>
#include <sys/stat.h>

namespace
{
// What JUCE's PropertiesFile writes: a "PROPERTIES" root whose children are all "VALUE" elements
// with a name (the value as an attribute, or one child element for an XML value).
bool isPropertiesDocument (const juce::XmlElement& root)
{
    if (! root.hasTagName ("PROPERTIES"))
        return false;
    for (auto* child : root.getChildIterator())
        if (! child->hasTagName ("VALUE") || ! child->hasAttribute ("name"))
            return false;
    return true;
}

bool moveTo (const juce::File& from, const juce::File& to)
{
    // rename(2) also moves a FIFO, a link or a folder, and replaces an older backup file.
    return std::rename (from.getFullPathName().toRawUTF8(), to.getFullPathName().toRawUTF8()) == 0;
}
} // namespace

SettingsFileCheck checkSettingsFile (const juce::File& file, juce::String* setAsideAs)
{
    struct stat info {};
    if (file == juce::File() || ::lstat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return SettingsFileCheck::fine; // nothing there: JUCE starts an empty file

    juce::MemoryBlock bytes;
    const auto status = vant::platform::readOutsideFile (file, vant::SafeXmlLimits::maxBytes, bytes);
    // A dangling link or a file this user may not open is as good as none: JUCE cannot read it either.
    if (status == vant::platform::OutsideFileStatus::missing)
        return SettingsFileCheck::fine;
    if (status == vant::platform::OutsideFileStatus::ok)
    {
        const auto document = vant::parseSafeXml (static_cast<const char*> (bytes.getData()), bytes.getSize());
        if (document != nullptr && isPropertiesDocument (*document))
        {
            const auto text = document->toString();
            if (text == juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), (int) bytes.getSize())
                || document->writeTo (file))
                return SettingsFileCheck::fine;
        }
    }

    auto backup = file.getSiblingFile (file.getFileName() + ".bak");
    if (! moveTo (file, backup))
    {
        backup = backup.getNonexistentSibling (false);
        if (! moveTo (file, backup))
            return SettingsFileCheck::unusable;
    }
    if (setAsideAs != nullptr)
        *setAsideAs = backup.getFileName();
    return SettingsFileCheck::setAside;
}

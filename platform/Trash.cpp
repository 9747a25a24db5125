/*
 * Moves a file into the trash by claiming a name first and moving second. moveToTrash makes the
 * folders, builds the info text and tries names until createExclusive makes the info file. That
 * file reserves the name, and only then does the deleted file move to the same name under files. A
 * failed move deletes the info file, which frees the name again. No state is kept between calls:
 * the environment is read each time.
 */
#include "platform/Trash.h"

#include <fcntl.h>
#include <unistd.h>

namespace vant::platform
{
namespace
{
juce::File dataHome()
{
    const auto xdg = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
    // An unset or relative value falls through to HOME.
    if (juce::File::isAbsolutePath (xdg))
        return juce::File (xdg);
    return juce::File (juce::SystemStats::getEnvironmentVariable ("HOME", {})).getChildFile (".local/share");
}

bool makeFolder (const juce::File& folder, juce::String& error)
{
    // createDirectory also makes missing parents, so a first use without ~/.local/share works.
    if (folder.isDirectory() || folder.createDirectory().wasOk())
        if (folder.isDirectory())
            return true;
    error = "cannot make the trash folder " + folder.getFullPathName();
    return false;
}

// Creates the info file only when no file of that name exists (O_EXCL), so two deletions can never
// claim the same name. Returns false when the name is taken or the file cannot be made.
bool createExclusive (const juce::File& file, const juce::String& text)
{
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0)
        return false;
    const auto* data = text.toRawUTF8();
    const auto size = (ssize_t) text.getNumBytesAsUTF8();
    const bool written = ::write (fd, data, (size_t) size) == size;
    const bool closed = ::close (fd) == 0;
    if (! (written && closed))
    {
        // A short write or a failed close must not leave a truncated info file holding the name.
        file.deleteFile();
        return false;
    }
    return true;
}
} // namespace

juce::String trashName()
{
#if JUCE_WINDOWS
    return "the recycle bin";
#else
    return "the Trash";
#endif
}

juce::File trashFolder()
{
    return dataHome().getChildFile ("Trash");
}

juce::String trashInfoPath (const juce::String& absolutePath)
{
    juce::String out;
    const char* hex = "0123456789ABCDEF";
    for (auto* p = absolutePath.toRawUTF8(); *p != 0; ++p)
    {
        // Unsigned, because a byte above 127 could otherwise be negative and index outside hex.
        const auto c = (unsigned char) *p;
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_'
            || c == '~' || c == '/')
            out += (juce::juce_wchar) c;
        else
        {
            out += '%';
            // High half first: a space (0x20) becomes %20, and é (bytes C3 A9) becomes %C3%A9.
            out += (juce::juce_wchar) hex[c >> 4];
            out += (juce::juce_wchar) hex[c & 15];
        }
    }
    return out;
}

bool moveToTrash (const juce::File& file, juce::String& error)
{
    if (! file.exists())
    {
        error = "there is no file " + file.getFullPathName();
        return false;
    }
    const auto trash = trashFolder();
    const auto files = trash.getChildFile ("files"), info = trash.getChildFile ("info");
    if (! makeFolder (trash, error) || ! makeFolder (files, error) || ! makeFolder (info, error))
        return false;

    const auto text = "[Trash Info]\nPath=" + trashInfoPath (file.getFullPathName())
                      + "\nDeletionDate=" + juce::Time::getCurrentTime().formatted ("%Y-%m-%dT%H:%M:%S") + "\n";
    const auto stem = file.getFileNameWithoutExtension(), extension = file.getFileExtension();
    for (int n = 1; n < 10000; ++n)
    {
        // For report.txt the names tried are "report.txt", "report 2.txt", "report 3.txt" and so
        // on.
        const auto name = n == 1 ? file.getFileName() : stem + " " + juce::String (n) + extension;
        const auto infoFile = info.getChildFile (name + ".trashinfo");
        const auto target = files.getChildFile (name);
        // Either half alone makes a name taken, so an entry that lacks its partner is not
        // overwritten.
        if (target.exists() || infoFile.exists())
            continue;
        if (! createExclusive (infoFile, text))
        {
            if (infoFile.exists())
                continue; // taken meanwhile
            error = "cannot write to the trash folder " + info.getFullPathName();
            return false;
        }
        // moveFileTo deletes an existing target before moving, so the name is tested again after
        // the claim.
        if (target.exists() || ! file.moveFileTo (target) || ! target.exists())
        {
            infoFile.deleteFile();
            error = "cannot move " + file.getFileName() + " to the trash";
            return false;
        }
        return true;
    }
    error = "the trash has no free name for " + file.getFileName();
    return false;
}
} // namespace vant::platform

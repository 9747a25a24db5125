#include "platform/Launch.h"

#include <sys/stat.h>
#include <unistd.h>

namespace vant::platform
{
namespace
{
bool startDetached (const juce::StringArray& arguments)
{
    // ChildProcess hands the list to execvp: the words are never joined or parsed by a shell.
    juce::ChildProcess process;
    return process.start (arguments, 0);
}

bool ownedAndNotWritableByOthers (const char* path)
{
    struct stat info {};
    if (::stat (path, &info) != 0)
        return false;
    return info.st_uid == ::geteuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// A folder others may write is still safe when it is sticky (like /tmp): they cannot rename or
// delete a file they do not own.
bool folderProtects (const char* path)
{
    struct stat info {};
    if (::stat (path, &info) != 0)
        return false;
    if ((info.st_mode & S_ISVTX) != 0)
        return true;
    return (info.st_uid == ::geteuid() || info.st_uid == 0) && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}
} // namespace

bool canStartInstallers() { return false; }

bool startInstaller (const juce::File&, const juce::StringArray&)
{
    return false; // an installer for this system is the user's to fetch from the site
}

bool openUrl (const juce::String& url)
{
    const auto lower = url.trim().toLowerCase();
    if (! (lower.startsWith ("https://") || lower.startsWith ("http://") || lower.startsWith ("mailto:")))
        return false;
    return startDetached ({ "xdg-open", url.trim() });
}

bool openFolder (const juce::File& folder)
{
    if (! folder.isDirectory())
        return false;
    return startDetached ({ "xdg-open", folder.getFullPathName() });
}

bool revealToUser (const juce::File& file)
{
    return openFolder (file.isDirectory() ? file : file.getParentDirectory());
}

bool isPrivateToUser (const juce::File& file)
{
    return ownedAndNotWritableByOthers (file.getFullPathName().toRawUTF8())
        && folderProtects (file.getParentDirectory().getFullPathName().toRawUTF8());
}
} // namespace vant::platform

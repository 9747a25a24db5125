#pragma once

#include <juce_core/juce_core.h>

// The desktop's trash (the freedesktop.org layout): a deleted file goes to Trash/files under the user's
// data folder (XDG_DATA_HOME, else ~/.local/share) with an info file in Trash/info that names its
// original place and deletion time, so the file manager can show and restore it. Nothing is ever
// deleted for good here: when the move cannot be made, the file stays where it was.
namespace vant::platform
{
// The desktop's word for it as it stands in a sentence: "the Trash" here ("the recycle bin" on Windows).
juce::String trashName();

// XDG_DATA_HOME/Trash when XDG_DATA_HOME is an absolute path, else ~/.local/share/Trash. Not created.
juce::File trashFolder();

// Moves the file (or folder) into the trash under a name not used there yet and writes its
// ".trashinfo". True when the file is in the trash; otherwise false with the reason in error and the
// file left in place (a partly written info file is removed again).
bool moveToTrash (const juce::File& file, juce::String& error);

// The info file's Path value: the absolute path with every byte outside A-Z a-z 0-9 - . _ ~ / written
// as %XX (upper-case hexadecimal of its UTF-8 bytes).
juce::String trashInfoPath (const juce::String& absolutePath);
} // namespace vant::platform

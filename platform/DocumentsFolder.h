#pragma once

#include <juce_core/juce_core.h>

namespace vant
{
// The user's documents folder: on Linux the XDG documents folder (XDG_DOCUMENTS_DIR in
// ~/.config/user-dirs.dirs, else ~/Documents), found from HOME so tests can redirect it. Falls back to
// the home folder when the system gives no absolute path. Never created here.
juce::File userDocumentsFolder();
} // namespace vant

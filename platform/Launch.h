#pragma once

#include <juce_core/juce_core.h>

// Starting other programs, web pages and mail links. Everything goes through an argument list handed
// to the program directly: no shell ever reads a command string, so no name or address can turn into
// a command.
namespace vant::platform
{
// Whether this system starts a downloaded installer at all. On Linux it does not: the program offers
// a new version through the site's page, as the plug-in does, and never runs a downloaded file.
bool canStartInstallers();

// Starts a downloaded, checked installer with its arguments; false, with nothing run, where
// canStartInstallers is false. (The Windows layer starts it through the shell's default verb.)
bool startInstaller (const juce::File& installer, const juce::StringArray& arguments);

// Opens a web address ("https://...") or a mail link ("mailto:...") with the desktop's handler
// (xdg-open). Other schemes are refused.
bool openUrl (const juce::String& url);

// Shows a folder in the desktop's file browser.
bool openFolder (const juce::File& folder);

// Shows where a file lies: opens its containing folder in the desktop's file browser.
bool revealToUser (const juce::File& file);

// True when the file is owned by this user and no one else may write it or its folder, so a
// program found there cannot have been planted or swapped by another account.
bool isPrivateToUser (const juce::File& file);
} // namespace vant::platform

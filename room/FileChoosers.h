#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The file choosers the room opens, with their titles and file patterns in one place. The caller keeps
// the chooser until its asynchronous dialog has finished and launches it itself.

// "*.ext" patterns for the extensions given (each with its dot, lower case), every one in lower and
// in upper case: on Linux JUCE hands them to zenity or kdialog, whose filters match case-sensitively,
// so a camera's "IMG_0001.JPG" or a player's "SONG.MP3" would be hidden otherwise.
juce::String chooserPatterns (const juce::StringArray& extensions);

// The frame-picture chooser's patterns: JPEG and PNG files.
juce::String framePicturePatterns();

// "A picture for the frame", JPEG and PNG files, starting in the given folder (the system's default
// when it is empty).
std::unique_ptr<juce::FileChooser> makeFramePictureChooser (const juce::File& start);

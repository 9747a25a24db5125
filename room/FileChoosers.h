#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The file choosers the room opens, with their titles and file patterns in one place. The caller keeps
// the chooser until its asynchronous dialog has finished and launches it itself.

// "A picture for the frame", JPEG and PNG files, starting in the given folder (the system's default
// when it is empty).
std::unique_ptr<juce::FileChooser> makeFramePictureChooser (const juce::File& start);

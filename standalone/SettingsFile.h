#pragma once

#include <juce_core/juce_core.h>

// The settings file ("Vantoro.settings") goes through the outside-XML reader before JUCE's
// PropertiesFile sees it: JUCE's own parser recurses (deep nesting overflows the stack), loops for
// ever on some processing instructions, and reads a FIFO or /dev/zero without end.
enum class SettingsFileCheck
{
    fine,     // missing, or a properties document JUCE's parser may read (rewritten in JUCE's own form
              // when its text differed, so nothing the outside reader skipped reaches JUCE's parser)
    setAside, // broken: moved beside itself as name + ".bak" (or a free name like it); defaults apply
    unusable  // broken and could not be moved: the settings are not opened this run
};

// Message thread. `setAsideAs` receives the name the broken file was kept under.
SettingsFileCheck checkSettingsFile (const juce::File& file, juce::String* setAsideAs = nullptr);

#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace vant
{
struct ToneParams;
class MetronomeEngine;

// The per-user data folder: "Vantoro" in the user's application-data folder (~/.config/Vantoro on
// Linux). Not created here. Gives juce::File() (no folder) when the system names no application-data
// folder, so nothing is ever written to "/Vantoro".
juce::File userDataFolder();

// The data folder under a given application-data folder; juce::File() when that base is not an
// absolute folder path. userDataFolder() is this over the system's folder.
juce::File userDataFolderIn (const juce::File& applicationDataBase);

// The tone document: an XML element "Vantoro" with one numeric attribute per sound setting and, in
// files, one "Metronome" child. Used by tone files, "last.xml" and the plug-in state. Message thread.
struct ToneState
{
    // The data folder, created when missing (a failure to create is ignored); juce::File() when there
    // is no data folder.
    static juce::File presetFolder();
    // "last.xml" in the data folder; juce::File() when there is no data folder.
    static juce::File lastStateFile();

    // The tone files of a folder, not recursive, in the order the folder search yields them: "*.xml"
    // files whose root is "Vantoro", except "last", "standalone-window" and "plugin-window" (any case).
    static juce::Array<juce::File> listPresets (const juce::File& folder);
    // True for the names (without extension) that are never listed as tones.
    static bool isReservedName (const juce::String& nameWithoutExtension);

    // A new tone document from the live settings; no metronome child.
    static std::unique_ptr<juce::XmlElement> toXml (const ToneParams& params);
    // Writes the document's attributes into the fields (defaults for missing or non-finite values,
    // clamped into range) and clears the delay hold. Does not look at the tag.
    static void applyXml (const juce::XmlElement& document, ToneParams& params);

    // Writes the tone with the metronome element as its last child, through a temporary file. False for
    // the window files' names, for no file (no data folder) and for a failed write.
    static bool savePreset (const ToneParams& params, const MetronomeEngine& metronome, const juce::File& file);
    // Reads a tone file into the live settings (and the metronome when it has a "Metronome" child).
    // False, with nothing changed, for a missing file, a folder, a file that does not parse or one
    // whose root is not "Vantoro".
    static bool loadPreset (ToneParams& params, MetronomeEngine& metronome, const juce::File& file);

    // One numeric attribute through the double setter (flags as 0 or 1).
    static void writeNumber (juce::XmlElement& element, const juce::String& name, double value);
    // One attribute as a double: the default when missing or not finite, then clamped to [low, high].
    static double readClamped (const juce::XmlElement& element, const juce::String& name, double fallback,
                               double low, double high);
};
} // namespace vant

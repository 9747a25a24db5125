#pragma once

#include <juce_core/juce_core.h>

#include <unistd.h>

namespace vant::test
{
// A name for a new folder in the temporary folder that no other test program can pick: ctest runs
// programs in parallel, and getNonexistentChildFile alone lets two of them choose (and later delete)
// the same folder. The name carries the process id and a random part.
inline juce::File uniqueTempFolder (const juce::String& stem)
{
    return juce::File::getSpecialLocation (juce::File::tempDirectory)
        .getNonexistentChildFile (stem + "-" + juce::String ((int) ::getpid()) + "-"
                                      + juce::String::toHexString (juce::Random::getSystemRandom().nextInt()),
                                  "", false);
}

// A fresh temporary folder for the life of the object, removed with its contents afterwards.
struct ScopedTempFolder
{
    explicit ScopedTempFolder (const juce::String& stem) : dir (uniqueTempFolder (stem)) { dir.createDirectory(); }
    ~ScopedTempFolder() { dir.deleteRecursively(); }
    ScopedTempFolder (const ScopedTempFolder&) = delete;
    ScopedTempFolder& operator= (const ScopedTempFolder&) = delete;
    juce::File dir;
};
} // namespace vant::test

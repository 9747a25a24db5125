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
} // namespace vant::test

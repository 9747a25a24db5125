#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <unistd.h>

namespace vant::test
{
// Points HOME at a fresh temporary folder for the lifetime of the object, so the per-user folders
// (application data, documents) land there; restores HOME and deletes the folder afterwards. The name
// carries the process id and a random part: test programs run in parallel under ctest -j, and two of
// them must never share (and delete) one home.
class TempHome
{
public:
    TempHome()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getNonexistentChildFile ("vant-home-" + juce::String ((int) ::getpid()) + "-"
                                                   + juce::String::toHexString (juce::Random::getSystemRandom().nextInt()),
                                               "", false)),
          previous (juce::SystemStats::getEnvironmentVariable ("HOME", {}))
    {
        folder.createDirectory();
        ::setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
    }

    ~TempHome()
    {
        if (previous.isEmpty())
            ::unsetenv ("HOME");
        else
            ::setenv ("HOME", previous.toRawUTF8(), 1);
        folder.deleteRecursively();
    }

    const juce::File& path() const noexcept { return folder; }

    TempHome (const TempHome&) = delete;
    TempHome& operator= (const TempHome&) = delete;

private:
    juce::File folder;
    juce::String previous;
};
} // namespace vant::test

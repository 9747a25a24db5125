#pragma once

#include "tests/common/UniqueTemp.h"
#include <juce_core/juce_core.h>

#include <cstdlib>
#include <unistd.h>

namespace vant::test
{
// Points HOME at a fresh temporary folder for the lifetime of the object, so the per-user folders
// (application data, documents) land there; restores HOME and deletes the folder afterwards.
class TempHome
{
public:
    TempHome()
        : folder (uniqueTempFolder ("vant-home")),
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

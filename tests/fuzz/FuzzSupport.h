#pragma once

// Shared by the libFuzzer targets: each defines LLVMFuzzerTestOneInput over one outside input.
#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>

namespace vant::fuzz
{
// A private folder for targets whose reader takes a file; removed when the process ends.
inline const juce::File& scratchFolder()
{
    static const juce::TemporaryFile folder ("vant-fuzz");
    static const bool made = folder.getFile().createDirectory().wasOk();
    juce::ignoreUnused (made);
    return folder.getFile();
}

inline juce::File writeScratch (const juce::String& name, const std::uint8_t* data, std::size_t size)
{
    const auto file = scratchFolder().getChildFile (name);
    file.replaceWithData (data, size);
    return file;
}
} // namespace vant::fuzz

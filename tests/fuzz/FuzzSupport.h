#pragma once

// Shared by the libFuzzer targets: each defines LLVMFuzzerTestOneInput over one outside input.
#include <juce_audio_formats/juce_audio_formats.h>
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

// Reads a song as the tape does, every frame in chunks, when its length is known and at most 2^18
// frames (so each run is short); returns the frames read, or 0.
inline int readLikeTheTape (juce::AudioFormatReader* reader)
{
    if (reader == nullptr || reader->lengthInSamples <= 0 || reader->lengthInSamples > (1 << 18))
        return 0;
    const int count = (int) reader->lengthInSamples;
    juce::AudioBuffer<float> samples (2, count);
    constexpr int chunk = 1 << 14;
    for (int done = 0; done < count; done += chunk)
        if (! reader->read (&samples, done, std::min (chunk, count - done), done, true, true))
            break;
    return count;
}

inline juce::File writeScratch (const juce::String& name, const std::uint8_t* data, std::size_t size)
{
    const auto file = scratchFolder().getChildFile (name);
    file.replaceWithData (data, size);
    return file;
}
} // namespace vant::fuzz

#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace ZB
{
// One WAV file of 32-bit float samples being written: a work file of a take or a mix export. Unlike a
// bare JUCE writer it remembers whether any write reached the disk short, and close() flushes and
// reports that, so a full disk is never mistaken for a finished file. Used by one thread at a time.
class TakeWavFile
{
public:
    // Deletes the file and opens it afresh (32768-byte stream buffer, no metadata); null on failure.
    static std::unique_ptr<TakeWavFile> create (const juce::File& file, int numChannels, double sampleRate);

    ~TakeWavFile();

    // Appends n frames, one pointer per channel. False once any write has failed.
    bool write (const float* const* channels, int n);

    // Flushes, writes the header and closes; true when every sample reached the file.
    bool close();

    const juce::File& file() const noexcept { return target; }

private:
    TakeWavFile() = default;

    juce::File target;
    std::unique_ptr<juce::AudioFormatWriter> writer;
    juce::FileOutputStream* stream = nullptr; // owned by writer
    bool failed = false;
};
} // namespace ZB

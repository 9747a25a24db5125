#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstddef>
#include <memory>
#include <vector>

struct sf_private_tag;

namespace vant
{
// Sound files from outside (songs, impulse responses) are decoded by libsndfile (WAV, AIFF, FLAC, Ogg
// Vorbis and Opus, MP3 through mpg123), a decoder made for hostile input, behind JUCE's reader
// interface so the loading code stays as it is; M4A and WMA songs go to FfmpegSongReader instead.
// JUCE's own readers allocate what a chunk header claims and its MP3 decoder writes past its arrays
// on some frames; none of them sees outside files. The reader yields 32-bit floats in -1..1; its
// length is libsndfile's frame count, known before any sample buffer is made. One thread at a time.
class SoundFileReader final : public juce::AudioFormatReader
{
public:
    enum class Accept
    {
        wavOnly,   // impulse responses
        songFormats // WAV, AIFF, FLAC, Ogg (Vorbis, Opus), MP3
    };

    // Null when libsndfile cannot read the stream, its format is not accepted, or it claims no
    // channels, more than 64, no usable rate, or an unknown length (an empty file opens with length 0).
    static std::unique_ptr<SoundFileReader> open (std::unique_ptr<juce::InputStream> stream, Accept accept);

    ~SoundFileReader() override;

    bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                      juce::int64 startSampleInFile, int numSamples) override;

    // libsndfile's name for the container and its encoding, for logs ("WAV (Microsoft) / Signed 16 bit PCM").
    juce::String describeFormat() const { return description; }

private:
    explicit SoundFileReader (juce::InputStream* stream);

    sf_private_tag* file = nullptr;
    juce::int64 position = 0; // the decoder's next frame
    std::vector<float> interleaved;
    juce::String description;
};

// A song file, or null when it cannot be opened or decoded: MP4/M4A and WMA through FfmpegSongReader,
// the other formats through SoundFileReader.
std::unique_ptr<juce::AudioFormatReader> openSongReader (const juce::File& file);
// The file extensions of the song formats openSongReader reads, lower case: the one list behind the
// song chooser's patterns, the room's drop filter and the tests that load each of them.
inline constexpr const char* songFileExtensions[] = { ".wav", ".mp3", ".flac", ".ogg", ".opus", ".aif", ".aiff", ".wma", ".m4a" };
// A WAV held in memory (which must outlive the reader), or null.
std::unique_ptr<juce::AudioFormatReader> openWavReader (const void* data, std::size_t size);
} // namespace vant

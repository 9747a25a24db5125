#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>
#include <vector>

namespace vant
{
// Songs in the two containers libsndfile does not read: MP4/M4A (AAC-LC, HE-AAC, ALAC) and ASF
// (WMA 1, 2, Pro and Lossless), decoded by FFmpeg's libraries behind JUCE's reader interface, like
// SoundFileReader. FFmpeg reads only through the reader's juce::InputStream: no protocol, no other
// file and no other demuxer is reachable from a song. Before any sample buffer is made, every packet
// of the audio stream is read once (no decoding) to check that the file holds what its header claims.
// The reader yields 32-bit floats; its length is the container's duration at the decoder's rate (an
// HE-AAC header may give half the rate that is decoded). One thread at a time.
class FfmpegSongReader final : public juce::AudioFormatReader
{
public:
    enum class Container
    {
        none,
        mp4, // ISO media: .m4a, .mp4
        asf  // .wma
    };

    // The container the first bytes announce; the stream is left at its start.
    static Container sniff (juce::InputStream& stream);

    // Null when the stream is not one of the two containers, holds no AAC, ALAC or WMA stream, claims
    // more than it holds, is damaged before its first frame, or has no channels, more than 64 or no
    // usable rate.
    static std::unique_ptr<FfmpegSongReader> open (std::unique_ptr<juce::InputStream> stream);

    ~FfmpegSongReader() override;

    // False when the file turns out damaged, or runs dry more than a few frames before its length.
    bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                      juce::int64 startSampleInFile, int numSamples) override;

private:
    struct Session;

    FfmpegSongReader (juce::InputStream* stream, Container container);
    bool restart();
    bool nextFrame(); // decodes into `held`; false at the end or on damage (see `damaged`)

    Container container;
    std::unique_ptr<Session> session;
    juce::int64 position = 0; // the file frame of held[heldStart]
    std::vector<std::vector<float>> held; // one decoded frame, per channel
    int heldStart = 0, heldCount = 0;
    bool damaged = false;
};
} // namespace vant

#include "engine/SoundFileReader.h"

#include "engine/FfmpegSongReader.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vant
{
namespace
{
// libsndfile reads through these callbacks from the reader's juce::InputStream.
sf_count_t streamLength (void* user)
{
    return (sf_count_t) static_cast<juce::InputStream*> (user)->getTotalLength();
}

sf_count_t streamSeek (sf_count_t offset, int whence, void* user)
{
    auto* in = static_cast<juce::InputStream*> (user);
    juce::int64 target = offset;
    if (whence == SEEK_CUR)
        target += in->getPosition();
    else if (whence == SEEK_END)
        target += in->getTotalLength();
    if (target < 0 || ! in->setPosition (target))
        return -1;
    return (sf_count_t) in->getPosition();
}

sf_count_t streamRead (void* destination, sf_count_t count, void* user)
{
    auto* in = static_cast<juce::InputStream*> (user);
    sf_count_t done = 0;
    while (done < count)
    {
        const auto step = (int) std::min<sf_count_t> (count - done, 1 << 30);
        const int got = in->read (static_cast<char*> (destination) + done, step);
        if (got <= 0)
            break;
        done += got;
    }
    return done;
}

sf_count_t streamWrite (const void*, sf_count_t, void*)
{
    return 0;
}

sf_count_t streamTell (void* user)
{
    return (sf_count_t) static_cast<juce::InputStream*> (user)->getPosition();
}

// RIFF (WAV) and FORM (AIFF) files: false when a chunk other than the audio claims more bytes than
// the file has left. Such a header is damaged or made to make a reader allocate what it claims;
// libsndfile would stop at it and play what came before, which hides the damage. An audio chunk that
// runs past the end is a cut file and is read as far as it goes.
bool chunksFitTheFile (juce::InputStream& in)
{
    const auto total = in.getTotalLength();
    char head[12];
    if (total < 12 || in.read (head, 12) != 12)
        return true; // too short to be either; libsndfile decides
    const bool riff = std::memcmp (head, "RIFF", 4) == 0 && std::memcmp (head + 8, "WAVE", 4) == 0;
    const bool form = std::memcmp (head, "FORM", 4) == 0
                      && (std::memcmp (head + 8, "AIFF", 4) == 0 || std::memcmp (head + 8, "AIFC", 4) == 0);
    bool fits = true;
    for (juce::int64 at = 12; (riff || form) && at + 8 <= total;)
    {
        unsigned char chunk[8];
        if (! in.setPosition (at) || in.read (chunk, 8) != 8)
            break;
        const juce::uint32 size = riff ? juce::ByteOrder::littleEndianInt (chunk + 4) : juce::ByteOrder::bigEndianInt (chunk + 4);
        const bool audio = std::memcmp (chunk, riff ? "data" : "SSND", 4) == 0;
        if ((juce::int64) size > total - at - 8)
        {
            fits = audio;
            break;
        }
        at += 8 + (juce::int64) size + (juce::int64) (size & 1);
    }
    in.setPosition (0);
    return fits;
}

bool accepted (int format, SoundFileReader::Accept accept)
{
    const int container = format & SF_FORMAT_TYPEMASK;
    if (accept == SoundFileReader::Accept::wavOnly)
        return container == SF_FORMAT_WAV || container == SF_FORMAT_WAVEX;
    switch (container)
    {
        case SF_FORMAT_WAV: case SF_FORMAT_WAVEX: case SF_FORMAT_RF64: case SF_FORMAT_W64:
        case SF_FORMAT_AIFF: case SF_FORMAT_FLAC: case SF_FORMAT_OGG: case SF_FORMAT_MPEG:
            return true;
        default:
            return false;
    }
}

juce::String sndfileFormatName (int format, int mask)
{
    SF_FORMAT_INFO info {};
    info.format = format & mask;
    if (sf_command (nullptr, SFC_GET_FORMAT_INFO, &info, sizeof (info)) != 0 || info.name == nullptr)
        return "unknown";
    return info.name;
}
} // namespace

SoundFileReader::SoundFileReader (juce::InputStream* stream) : juce::AudioFormatReader (stream, "libsndfile") {}

SoundFileReader::~SoundFileReader()
{
    if (file != nullptr)
        sf_close (file);
}

std::unique_ptr<SoundFileReader> SoundFileReader::open (std::unique_ptr<juce::InputStream> stream, Accept accept)
{
    if (stream == nullptr)
        return {};
    static SF_VIRTUAL_IO io { streamLength, streamSeek, streamRead, streamWrite, streamTell };
    if (! chunksFitTheFile (*stream))
        return {};
    auto* raw = stream.get();
    std::unique_ptr<SoundFileReader> reader (new SoundFileReader (stream.release())); // the base owns it

    SF_INFO info {};
    reader->file = sf_open_virtual (&io, SFM_READ, &info, raw);
    if (reader->file == nullptr)
        return {};
    if (! accepted (info.format, accept) || info.channels < 1 || info.channels > 64 || info.samplerate < 1
        || info.frames < 0 || info.frames == SF_COUNT_MAX)
        return {};

    sf_command (reader->file, SFC_SET_NORM_FLOAT, nullptr, SF_TRUE);
    reader->sampleRate = info.samplerate;
    reader->numChannels = (unsigned int) info.channels;
    reader->lengthInSamples = info.frames;
    reader->bitsPerSample = 32;
    reader->usesFloatingPointData = true;
    reader->description = sndfileFormatName (info.format, SF_FORMAT_TYPEMASK) + " / "
                          + sndfileFormatName (info.format, SF_FORMAT_SUBMASK);
    return reader;
}

bool SoundFileReader::readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                                   juce::int64 startSampleInFile, int numSamples)
{
    // Frames past the end read as silence, as JUCE's own readers give them.
    clearSamplesBeyondAvailableLength (destChannels, numDestChannels, startOffsetInDestBuffer, startSampleInFile,
                                       numSamples, lengthInSamples);
    if (numSamples <= 0)
        return true;

    if (startSampleInFile != position)
    {
        if (sf_seek (file, startSampleInFile, SEEK_SET) < 0)
            return false;
        position = startSampleInFile;
    }

    const int channels = (int) numChannels;
    constexpr int framesPerStep = 4096;
    interleaved.resize ((size_t) framesPerStep * (size_t) channels);
    int done = 0;
    while (done < numSamples)
    {
        const int want = std::min (framesPerStep, numSamples - done);
        const auto got = (int) sf_readf_float (file, interleaved.data(), want);
        if (got < 0)
            return false;
        position += got;
        for (int c = 0; c < numDestChannels; ++c)
        {
            auto* dest = reinterpret_cast<float*> (destChannels[c]);
            if (dest == nullptr)
                continue;
            dest += startOffsetInDestBuffer + done;
            if (c < channels)
                for (int i = 0; i < got; ++i)
                    dest[i] = interleaved[(size_t) (i * channels + c)];
            else
                std::fill (dest, dest + got, 0.0f);
            // A decoder that stops short of its frame count gives silence for the rest.
            if (got < want)
                std::fill (dest + got, dest + (numSamples - done), 0.0f);
        }
        if (got < want)
            return sf_error (file) == SF_ERR_NO_ERROR;
        done += got;
    }
    return true;
}

std::unique_ptr<juce::AudioFormatReader> openSongReader (const juce::File& file)
{
    auto stream = file.createInputStream();
    if (stream == nullptr)
        return {};
    // MP4/M4A and ASF (WMA) go to FFmpeg, chosen by their first bytes whatever the file's name;
    // everything else to libsndfile.
    if (FfmpegSongReader::sniff (*stream) != FfmpegSongReader::Container::none)
        return FfmpegSongReader::open (std::move (stream));
    return SoundFileReader::open (std::move (stream), SoundFileReader::Accept::songFormats);
}

std::unique_ptr<juce::AudioFormatReader> openWavReader (const void* data, std::size_t size)
{
    if (data == nullptr || size == 0)
        return {};
    return SoundFileReader::open (std::make_unique<juce::MemoryInputStream> (data, size, false),
                                  SoundFileReader::Accept::wavOnly);
}
} // namespace vant

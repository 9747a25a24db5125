#pragma once

// Sound files made to attack a decoder, as found by fuzzing the song and impulse-response readers.
#include <juce_core/juce_core.h>
#include <sndfile.h>

#include <cmath>
#include <vector>

namespace vant::test
{
namespace detail
{
inline void put32le (juce::MemoryOutputStream& out, juce::uint32 v) { out.writeInt ((int) v); }

// RIFF/WAVE with a 16-bit mono "fmt ", four frames of "data", then `tail` (a chunk) padded to `size`.
inline juce::MemoryBlock wavWith (const juce::MemoryBlock& tail, size_t size)
{
    juce::MemoryBlock body;
    {
        juce::MemoryOutputStream out (body, false);
        out.write ("WAVE", 4);
        out.write ("fmt ", 4);
        put32le (out, 16);
        out.writeShort (1);
        out.writeShort (1);
        put32le (out, 44100);
        put32le (out, 88200);
        out.writeShort (2);
        out.writeShort (16);
        out.write ("data", 4);
        put32le (out, 8);
        for (int i = 0; i < 4; ++i)
            out.writeShort (256);
        out << tail;
        while (out.getDataSize() + 8 < size)
            out.writeByte (0);
    }
    juce::MemoryBlock file;
    juce::MemoryOutputStream out (file, false);
    out.write ("RIFF", 4);
    put32le (out, (juce::uint32) body.getSize());
    out << body;
    return file;
}
} // namespace detail

// 163 bytes whose "cue " chunk claims 1.8 GB and 2^31 - 1 cue points: JUCE's WAV reader allocated the
// claimed size and looped over the points.
inline juce::MemoryBlock cueBombWav()
{
    juce::MemoryBlock cue;
    juce::MemoryOutputStream out (cue, false);
    out.write ("cue ", 4);
    detail::put32le (out, 0x6c000000u);
    detail::put32le (out, 0x7fffffffu);
    out.flush();
    return detail::wavWith (cue, 163);
}

// A "smpl" chunk that claims 4 GiB (JUCE's reader asked for that much) with 2^31 - 1 loops.
inline juce::MemoryBlock smplBombWav()
{
    juce::MemoryBlock smpl;
    juce::MemoryOutputStream out (smpl, false);
    out.write ("smpl", 4);
    detail::put32le (out, 0xffffffffu);
    out.writeRepeatedByte (0, 28);
    detail::put32le (out, 0x7fffffffu);
    out.writeRepeatedByte (0, 24);
    out.flush();
    return detail::wavWith (smpl, 120);
}

// Half a second of a stereo MP3 (encoded by libsndfile's LAME), every frame header then switched to
// joint stereo with intensity stereo on: JUCE's MP3 decoder wrote past a 576-float array on these.
inline juce::MemoryBlock intensityStereoMp3 (const juce::File& scratch)
{
    SF_INFO info {};
    info.samplerate = 44100;
    info.channels = 2;
    info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    if (auto* f = sf_open (scratch.getFullPathName().toRawUTF8(), SFM_WRITE, &info))
    {
        std::vector<float> frames (2 * 22050);
        for (size_t i = 0; i < frames.size() / 2; ++i)
        {
            frames[2 * i] = 0.5f * std::sin ((float) i * 0.063f);
            frames[2 * i + 1] = 0.4f * std::sin ((float) i * 0.021f);
        }
        sf_writef_float (f, frames.data(), (sf_count_t) frames.size() / 2);
        sf_close (f);
    }
    juce::MemoryBlock bytes;
    scratch.loadFileAsData (bytes);
    scratch.deleteFile();
    auto* b = static_cast<unsigned char*> (bytes.getData());
    for (size_t i = 0; i + 4 <= bytes.getSize(); ++i)
        if (b[i] == 0xff && (b[i + 1] & 0xfe) == 0xfa && (b[i + 2] & 0xf0) != 0xf0) // MPEG-1 layer III
            b[i + 3] = (unsigned char) ((b[i + 3] & 0x0f) | 0x50);              // joint stereo, intensity on
    return bytes;
}
} // namespace vant::test

#pragma once

// Songs made at test time by Debian's `ffmpeg` program (the set-up step installs it), and copies of
// them damaged the way a cut download or a crafted header would be.
#include <juce_core/juce_core.h>

#include <cstring>

namespace vant::test
{
// Runs ffmpeg with `args` after its quiet, overwrite and no-input switches; true when it exits with 0
// within a minute.
inline bool runFfmpeg (const juce::StringArray& args)
{
    juce::StringArray command { "ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y" };
    command.addArray (args);
    juce::ChildProcess process;
    if (! process.start (command, juce::ChildProcess::wantStdErr))
        return false;
    return process.waitForProcessToFinish (60000) && process.getExitCode() == 0;
}

// A sine of `frequency` Hz at a quarter of full scale, `seconds` long, at `rate` Hz with `channels`
// channels, encoded with the codec arguments (for example { "-c:a", "aac" }) into `file`, whose
// extension names the container. Returns whether ffmpeg made it.
inline bool makeToneWithFfmpeg (const juce::File& file, const juce::StringArray& codec, int rate, int channels,
                                double seconds, double frequency = 440.0)
{
    file.deleteFile();
    juce::StringArray args { "-f", "lavfi", "-i",
                             "sine=frequency=" + juce::String (frequency) + ":sample_rate=" + juce::String (rate)
                                 + ":duration=" + juce::String (seconds),
                             "-af", "volume=2", "-ac", juce::String (channels) };
    args.addArray (codec);
    args.add (file.getFullPathName());
    return runFfmpeg (args) && file.getSize() > 0;
}

// The ASF (WMA) file with the play duration of its file properties set to `seconds`, or an empty
// block when it has none.
inline juce::MemoryBlock asfClaiming (const juce::MemoryBlock& wma, double seconds)
{
    static constexpr unsigned char fileProperties[16] = { 0xA1, 0xDC, 0xAB, 0x8C, 0x47, 0xA9, 0xCF, 0x11,
                                                          0x8E, 0xE4, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65 };
    juce::MemoryBlock copy (wma);
    auto* b = static_cast<unsigned char*> (copy.getData());
    for (size_t i = 0; i + 88 <= copy.getSize(); ++i)
    {
        if (std::memcmp (b + i, fileProperties, 16) != 0)
            continue;
        // GUID, size, file id, file size, creation date, packet count, then the play duration and the
        // send duration in 100 ns steps, and the preroll in milliseconds (counted in the play duration).
        auto* play = b + i + 16 + 8 + 16 + 8 + 8 + 8;
        const auto preroll = juce::ByteOrder::littleEndianInt64 (play + 16);
        const auto duration = (juce::uint64) (seconds * 1.0e7) + (juce::uint64) preroll * 10000u;
        for (int k = 0; k < 8; ++k)
            play[k] = (unsigned char) (duration >> (8 * k));
        return copy;
    }
    return {};
}

// The MP4 file with the 32-bit field `at` bytes past the type of the last `box` of that type set to
// `value` (big-endian), or an empty block when there is no such box.
inline juce::MemoryBlock mp4WithField (const juce::MemoryBlock& mp4, const char* box, size_t at, juce::uint32 value)
{
    juce::MemoryBlock copy (mp4);
    auto* b = static_cast<unsigned char*> (copy.getData());
    for (size_t i = copy.getSize(); i-- > 4;)
    {
        if (std::memcmp (b + i, box, 4) != 0 || i + 4 + at + 4 > copy.getSize())
            continue;
        for (int k = 0; k < 4; ++k)
            b[i + 4 + at + (size_t) k] = (unsigned char) (value >> (24 - 8 * k));
        return copy;
    }
    return {};
}
} // namespace vant::test

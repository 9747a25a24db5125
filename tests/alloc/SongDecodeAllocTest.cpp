#include "AllocCounter.h"
#include "core/TapeSong.h"
#include "engine/ImpulseResponse.h"
#include "tests/common/FfmpegSongs.h"
#include "tests/common/HostileSounds.h"
#include "tests/common/UniqueTemp.h"

#include <gtest/gtest.h>

using vant::test::AllocCounter;
using vant::test::countAllocations;

// Chunks that claim gigabytes: JUCE's WAV reader allocated what they claimed (1.8 GB for the 163-byte
// "cue " file, 4 GiB for the "smpl" one). Now each is refused with no request above 1 MiB, for songs
// and impulse responses alike.
TEST (SongDecodeAlloc, ClaimedChunkSizesAreNeverAllocated)
{
    const auto folder = vant::test::uniqueTempFolder ("vant-hostile-songs");
    folder.createDirectory();
    for (const auto& [fileName, fileBytes] : { std::pair { "cue.wav", vant::test::cueBombWav() },
                                               std::pair { "smpl.wav", vant::test::smplBombWav() } })
    {
        const juce::String name (fileName);
        const auto& bytes = fileBytes; // lambdas cannot capture structured bindings in C++17
        SCOPED_TRACE (name);
        const auto file = folder.getChildFile (name);
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
        juce::String message;
        countAllocations ([&] { EXPECT_EQ (ZB::Tape::decodeSong (file.getFullPathName(), 48000, message), nullptr); });
        EXPECT_LT (AllocCounter::largest(), (size_t) 1 << 20);
        EXPECT_EQ (message, "Could not read " + name + ".");

        std::vector<vant::IrSlot> slots;
        countAllocations ([&] { EXPECT_FALSE (vant::decodeImpulseResponse (slots, vant::IrTarget {}, bytes)); });
        EXPECT_LT (AllocCounter::largest(), (size_t) 1 << 20);
        EXPECT_TRUE (slots.empty());
    }
    folder.deleteRecursively();
}

// M4A and WMA files cut short or claiming more than they hold (made from songs ffmpeg writes): each
// is refused as unreadable before any sample buffer exists, and FFmpeg asks for no large block on
// the way (its blocks are counted too).
TEST (SongDecodeAlloc, CutAndOverclaimingFfmpegSongsAreRefusedUnallocated)
{
    vant::test::ScopedTempFolder folder ("vant-ffmpeg-songs");
    auto make = [&] (const char* name, const juce::StringArray& codec) {
        const auto file = folder.dir.getChildFile (name);
        EXPECT_TRUE (vant::test::makeToneWithFfmpeg (file, codec, 44100, 2, 1.0)) << name;
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        return bytes;
    };
    const auto aac = make ("aac.m4a", { "-c:a", "aac" }); // the index at the end
    const auto fastStart = make ("fast.m4a", { "-c:a", "aac", "-movflags", "+faststart" }); // the index first
    const auto alac = make ("alac.m4a", { "-c:a", "alac" });
    const auto wma = make ("song.wma", { "-c:a", "wmav2" });
    auto half = [] (const juce::MemoryBlock& b) { return juce::MemoryBlock (b.getData(), b.getSize() / 2); };

    using vant::test::asfClaiming;
    using vant::test::mp4WithField;
    const std::pair<const char*, juce::MemoryBlock> cases[] = {
        { "cut.m4a", half (aac) },
        { "cut-fast.m4a", half (fastStart) },
        { "cut.wma", half (wma) },
        { "fifty-minutes.wma", asfClaiming (wma, 50 * 60) },
        { "thousand-hours.wma", asfClaiming (wma, 1000 * 3600) },
        { "huge-frames.m4a", mp4WithField (alac, "alac", 4, 1u << 24) }, // ALAC frame length 16 M samples
        { "huge-table.m4a", mp4WithField (alac, "stsz", 8, 1u << 27) },  // 2^27 packet sizes
    };
    for (const auto& [fileName, fileBytes] : cases)
    {
        const juce::String name (fileName);
        const auto& bytes = fileBytes;
        SCOPED_TRACE (name);
        ASSERT_GT (bytes.getSize(), 1000u);
        const auto file = folder.dir.getChildFile (name);
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
        juce::String message;
        const auto made = countAllocations ([&] {
            EXPECT_EQ (ZB::Tape::decodeSong (file.getFullPathName(), 48000, message), nullptr);
        });
        EXPECT_GT (made, 0u);
        EXPECT_LT (AllocCounter::largest(), (size_t) 1 << 20);
        EXPECT_EQ (message, "Could not read " + name + ".");
    }
}

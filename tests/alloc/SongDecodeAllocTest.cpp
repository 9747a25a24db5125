#include "AllocCounter.h"
#include "core/TapeSong.h"
#include "engine/ImpulseResponse.h"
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

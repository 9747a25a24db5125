/*
 * Counts heap allocations at three levels: the tape player, the spectral stretch on its own, and
 * the whole core with a song playing. Each test builds its songs and buffers and does its
 * preparing before the count starts, so that only the calls made while audio runs, with the speed,
 * seek and reset changes among them, must come out at zero.
 */
#include "AllocCounter.h"
#include "core/SpectralStretch.h"
#include "core/TapePlayer.h"
#include "tests/core/TapeTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using vant::test::countAllocations;

namespace
{
ZB::Tape::SongPtr toneSong (double rate, double seconds)
{
    // Two seconds at 48 kHz make 96000 frames. The generator ignores its first argument and uses
    // only the frame index.
    return vant::test::makeSong (rate, (int) (rate * seconds),
                                 [rate] (int, int i) { return 0.5f * (float) std::sin (2.0 * 3.14159265 * 440.0 * i / rate); });
}
} // namespace

// Everything the audio thread does in the player: full speed, the stretch with its block starts,
// both speed crossings, seeks, loop wraps with the ramp, the end of the song, and no song.
TEST (TapeAlloc, RenderNeverAllocates)
{
    for (double rate : { 48000.0, 44100.0 })
    {
        SCOPED_TRACE (rate);
        ZB::Tape::Player p;
        p.prepare (rate, 256);
        std::vector<float> left (256), right (256);
        // This case is counted on its own, because the song installed below is built on the heap
        // and must stay outside both counts.
        const auto allocations = countAllocations ([&]
        {
            p.render (left.data(), right.data(), 256); // no song
        });
        EXPECT_EQ (allocations, 0u);

        ASSERT_TRUE (p.installSong (toneSong (rate, 2.0), ZB::Tape::SongEntry {}));
        p.play();
        p.loop = true;
        p.ramp = 0.1f;
        p.cap = 0.9f;
        const auto during = countAllocations ([&]
        {
            // Block lengths cycle through 64, 160 and 256 frames, never above the prepared 256, so
            // the changes at calls 100, 200 and 300 meet uneven blocks.
            for (int k = 0; k < 400; ++k)
            {
                if (k == 100)
                    p.speed.store (0.6f);
                if (k == 200)
                    p.seek (1.5);
                if (k == 300)
                    p.speed.store (1.0f);
                p.render (left.data(), right.data(), 64 + (k % 3) * 96);
            }
            p.loop = false;
            // With looping off the song can run out, which ends this loop; the limit of 2000 calls
            // stops a player that never finishes from hanging the test.
            for (int k = 0; k < 2000 && p.playing.load(); ++k)
                p.render (left.data(), right.data(), 256);
        });
        EXPECT_EQ (during, 0u);
    }
}

TEST (TapeAlloc, StretchProcessAndResetNeverAllocate)
{
    vant::SpectralStretch s;
    s.configure (2, 5760, 1440, true);
    std::vector<float> a (512, 0.1f), b (512, -0.1f), oa (512), ob (512);
    const float* in[] = { a.data(), b.data() };
    float* out[] = { oa.data(), ob.data() };
    const auto allocations = countAllocations ([&]
    {
        // 384 frames in for 512 out is a ratio of 0.75; the call after the reset uses 0.5.
        for (int k = 0; k < 200; ++k)
            s.process (in, 384, out, 512);
        s.reset();
        // Counted too, so that buffers rebuilt on the first call after a reset would show.
        s.process (in, 256, out, 512);
    });
    EXPECT_EQ (allocations, 0u);
}

#include "core/VantCore.h"

// The whole audio block with a song playing slowed down allocates nothing either.
TEST (TapeAlloc, CoreProcessWithSongNeverAllocates)
{
    vant::VantCore core;
    core.prepare (48000, 128);
    ASSERT_TRUE (core.tape.installSong (toneSong (48000, 2.0), ZB::Tape::SongEntry {}));
    core.tape.speed = 0.7f;
    core.tape.play();
    std::vector<float> in (512, 0.0f), left (512), right (512);
    core.process (in.data(), left.data(), right.data(), 512); // first call outside the count
    const auto allocations = countAllocations ([&]
    {
        // Calls alternate between 300 and 512 frames, both longer than the prepared 128, and 300
        // is no multiple of it. Together they make 121800 frames, about 85000 song frames at speed
        // 0.7, so the 96000-frame song is still playing at the end.
        for (int k = 0; k < 300; ++k)
            core.process (in.data(), left.data(), right.data(), 300 + (k % 2) * 212);
    });
    EXPECT_EQ (allocations, 0u);
}

#include "core/VantCore.h"
#include "TapeTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// The core's audio block mixes the song at the player's level into both outputs, whatever the call
// size, while no sound set is loaded (the guitar is silent then).
TEST (TapeCore, SongIsMixedIntoTheOutputs)
{
    for (int callSize : { 1000, 256, 7 })
    {
        SCOPED_TRACE (callSize);
        vant::VantCore core;
        core.prepare (48000, 256);
        auto song = vant::test::makeSong (48000, 48000, [] (int c, int i)
        { return (c == 0 ? 0.5f : -0.25f) * (float) std::sin (2.0 * 3.14159265358979 * 440.0 * i / 48000.0); });
        ASSERT_TRUE (core.tape.installSong (song, ZB::Tape::SongEntry {}));
        core.tape.play();

        const int total = 3000;
        std::vector<float> in ((size_t) total, 0.0f), left ((size_t) total), right ((size_t) total);
        for (int done = 0; done < total; done += callSize)
        {
            const int n = std::min (callSize, total - done);
            core.process (in.data() + done, left.data() + done, right.data() + done, n);
        }
        for (int i = 0; i < total; ++i)
        {
            ASSERT_EQ (left[(size_t) i], 0.8f * song->samples.getSample (0, i)) << i; // below the limiter's knee
            ASSERT_EQ (right[(size_t) i], 0.8f * song->samples.getSample (1, i)) << i;
        }
        EXPECT_NEAR (core.tape.position.load(), total / 48000.0, 1e-9);
    }
}

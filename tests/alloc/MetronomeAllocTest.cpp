#include "AllocCounter.h"
#include "core/MetronomeEngine.h"
#include "core/PitchDetector.h"

#include <gtest/gtest.h>

#include <vector>

using namespace vant;

// The audio side of the metronome and the tuner tap never allocate, whatever the set-up does between
// blocks: new set-ups, starts, skips, half speed, host sync and click tails crossing block edges.
TEST (MetronomeAlloc, RenderAndTunerTapDoNotAllocate)
{
    MetronomeEngine m;
    m.prepare (48000.0, 256);
    PitchDetector tuner;
    tuner.active.store (true);
    std::vector<float> left (256, 0.0f), right (256, 0.0f), input (256, 0.1f);

    {
        std::lock_guard<std::recursive_mutex> g (m.lock);
        m.settings.start = 100;
        m.settings.end = 200;
        m.settings.mode = "ramp";
        m.settings.subdivision = 3;
        m.settings.mutes = { false, true, false };
    }
    m.toggleRunning();

    double ppq = 0.0;
    for (int round = 0; round < 40; ++round)
    {
        // Message-thread changes between blocks.
        if (round % 7 == 3)
        {
            std::lock_guard<std::recursive_mutex> g (m.lock);
            m.settings.halfSpeed = ! m.settings.halfSpeed;
            m.publishSettings();
        }
        if (round % 11 == 5)
            for (int i = 0; i < 500; ++i)
                m.requestNextRung();

        const auto count = vant::test::countAllocations ([&] {
            for (int b = 0; b < 200; ++b)
            {
                if (round % 2 == 0)
                {
                    m.render (left.data(), right.data(), 256);
                }
                else
                {
                    m.renderSynced (true, 133.0, ppq, 0.0, 7, 8, left.data(), left.data(), 256);
                    ppq += 256 * 133.0 / (60.0 * 48000.0);
                }
                tuner.tapInput (input.data(), 256);
            }
        });
        ASSERT_EQ (count, 0u) << round;
    }
    EXPECT_GT (m.pulseCount.load(), 0);
}

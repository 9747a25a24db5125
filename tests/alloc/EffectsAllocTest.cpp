/*
 * Runs the effect blocks one sample at a time, and then the whole engine block by block, inside an
 * allocation count that must end at zero. Objects, buffers and the prepare calls stay outside the
 * counted part, because allocating there is allowed. Settings change at fixed intervals within the
 * count, so code that runs only on a change is measured along with steady processing.
 */
#include "AllocCounter.h"

#include "engine/Compressor.h"
#include "engine/DelayLine.h"
#include "engine/GraphicEq.h"
#include "engine/ModeReverb.h"
#include "engine/NoiseGate.h"
#include "engine/StereoWidener.h"
#include "engine/ToneStackEq.h"
#include "engine/VantEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// The effect blocks and the engine with every pedal on never allocate once prepared, including
// setting changes, Hold starting and stopping, mode changes and clears.
TEST (EffectsAlloc, BlocksNeverAllocateAfterPrepare)
{
    vant::NoiseGate gate;
    vant::Compressor comp;
    vant::ToneStackEq stack;
    vant::GraphicEq eq;
    vant::DelayLine delay;
    vant::ModeReverb reverb;
    vant::StereoWidener widener;
    gate.prepare (48000.0);
    comp.prepare (48000.0);
    stack.prepare (48000.0);
    eq.prepare (48000.0);
    delay.prepare (48000.0);
    reverb.prepare (48000.0);
    widener.prepare (48000.0);

    const auto count = vant::test::countAllocations ([&] {
        float sink = 0.0f;
        // 96000 samples are two seconds at the prepared rate of 48 kHz.
        for (int n = 0; n < 96000; ++n)
        {
            const float x = 0.5f * std::sin (0.03f * (float) n);
            if (n % 9000 == 0)
            {
                // k runs from 0 to 10, so settings change eleven times. At n = 27000, k is 3: the
                // threshold becomes 0.003, the release 300 and the reverb mode 3.
                const int k = n / 9000;
                gate.setThreshold (0.001f * (float) k);
                gate.setRelease (100.0f * (float) k);
                gate.setFloor (-10.0f * (float) k);
                comp.setSensitivity (0.1f * (float) k);
                comp.setOutput ((float) k);
                stack.setGains ((float) k, -(float) k, 2.0f, 1.0f);
                eq.setParameters ({ (float) k, 1, 2, 3, 4, -5 }, -(float) k);
                eq.setWarm (k % 2 ? 0.28f : 0.0f);
                delay.setControls ((float) (k % 4), 100.0f * (float) k, 30.0f, 0.5f, 0.5f, k % 3 != 0, true);
                reverb.setMode (k % 4);
                // k % 5 steps through 0 to 4, which sweeps the tone from -0.4 to 0.4 in steps of
                // 0.2.
                reverb.setTone (0.2f * (float) (k % 5) - 0.4f);
                reverb.setDecay (0.5f * (float) k);
            }
            // Falls on the last settings change (k = 10), so the blocks are cleared with fresh
            // settings and still process another 6000 samples inside the count.
            if (n == 90000)
            {
                delay.clear();
                reverb.reset();
                comp.reset();
                gate.reset();
                widener.reset();
                eq.reset();
            }
            // Adding every output to sink means one NaN or infinity from any block carries through
            // to the check after the loop.
            sink += gate.process (x, x) + comp.process (x) + stack.process (x) + eq.process (x) + delay.process (x)
                  + reverb.process (x) + widener.process (x).first;
        }
        // This check sits inside the counted lambda, so a passing check must not allocate either.
        EXPECT_TRUE (std::isfinite (sink));
    });
    EXPECT_EQ (count, 0u);
}

TEST (EffectsAlloc, EngineWithEveryPedalOnNeverAllocates)
{
    for (double rate : { 48000.0, 44100.0 })
    {
        // A new engine for each rate, so no state from the 48 kHz run reaches the 44.1 kHz one.
        vant::VantEngine e;
        // A reference into the engine, so later writes to p inside the count reach it directly
        // between process calls.
        auto& p = e.params;
        p.compOn = true;
        p.eqOn = true;
        p.eqWarm = true;
        p.delayOn = true;
        p.delayMode = 3.0f;
        p.reverbOn = true;
        p.width = 1.5f;
        p.sumToMono = 0;
        p.dist = 0.3f;
        e.prepare (rate, 128);
        e.soundsLoaded = true; // the model and convolution stages pass their input through
        std::vector<float> in (128), l (128), r (128);
        for (size_t i = 0; i < in.size(); ++i)
            in[i] = 0.4f * std::sin (0.07f * (float) i);
        const auto count = vant::test::countAllocations ([&] {
            // 1500 blocks of 128 are 192000 samples, four seconds at 48 kHz and a little more at
            // 44.1 kHz.
            for (int block = 0; block < 1500; ++block)
            {
                if (block % 100 == 0)
                {
                    // The divisions give the modes different paces: the reverb mode moves on every
                    // 100 blocks, the delay mode every 300, and Hold flips every 100. At block 300
                    // the reverb mode is 3, Hold is on and the delay mode is 1.
                    p.reverbMode = (float) ((block / 100) % 4);
                    p.delayHold = (block / 100) % 2 == 1;
                    p.eqDb[1] = (float) (block % 7);
                    p.bassDb = (float) (block % 5);
                    p.delayMode = (float) ((block / 300) % 4);
                    p.reverbDecay = 0.5f + (float) (block % 4);
                }
                // The periodic changes leave these switches alone, so the pedals stay off for the
                // last 500 blocks, about 1.3 seconds at 48 kHz, and the switch-off is counted too.
                if (block == 1000)
                    p.delayOn = p.reverbOn = p.eqOn = false; // the lines clear after their ramps
                e.process (in.data(), l.data(), r.data(), 128);
            }
        });
        EXPECT_EQ (count, 0u) << rate;
    }
}

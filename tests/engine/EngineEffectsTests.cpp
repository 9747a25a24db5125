#include "engine/VantEngine.h"
#include "tests/engine/SignalProbe.h"

#include <gtest/gtest.h>

#include <memory>

using vant::VantEngine;

// The effect pedals inside the engine, with the model and convolution stages passing their signal
// through (sounds marked loaded without a set) and the auto level off so the path is linear.
namespace
{
struct EngineRun
{
    std::vector<float> left, right;
};

std::unique_ptr<VantEngine> engineAt (double rate, int block, const std::function<void (VantEngine&)>& set)
{
    auto e = std::make_unique<VantEngine>();
    e->params.autoLevelOn = false;
    e->params.reverbOn = false;
    set (*e);
    e->prepare (rate, block);
    e->soundsLoaded = true;
    return e;
}

EngineRun run (VantEngine& e, const std::vector<float>& in, int block)
{
    EngineRun r { std::vector<float> (in.size()), std::vector<float> (in.size()) };
    for (size_t done = 0; done < in.size(); done += (size_t) block)
    {
        const int n = (int) std::min ((size_t) block, in.size() - done);
        e.process (in.data() + done, r.left.data() + done, r.right.data() + done, n);
    }
    return r;
}

std::vector<float> tone (double rate, double hz, double seconds, float amplitude)
{
    std::vector<float> v ((size_t) (rate * seconds));
    for (size_t n = 0; n < v.size(); ++n)
        v[n] = amplitude * (float) std::sin (2.0 * vant::test::pi * hz * (double) n / rate);
    return v;
}

// Index of the largest |sample| in [from, to).
size_t peakIndex (const std::vector<float>& v, size_t from, size_t to)
{
    size_t best = from;
    for (size_t i = from; i < std::min (to, v.size()); ++i)
        if (std::abs (v[i]) > std::abs (v[best]))
            best = i;
    return best;
}
} // namespace

TEST (EngineEffects, GateMuteModeSilencesWhenSwitchedOnAndGatesWhenSwitchedOff)
{
    for (double rate : vant::test::testRates)
    {
        // A loud burst, then a hum so faint (-94 dB) that the closed gate's expansion, (level / line)^2,
        // is below the -60 dB floor and the floor holds.
        auto in = tone (rate, 220.0, 0.3, 0.5f);
        const auto hum = tone (rate, 220.0, 1.0, 0.00002f);
        const size_t burstEnd = in.size();
        in.insert (in.end(), hum.begin(), hum.end());
        const size_t tailFrom = burstEnd + (size_t) (rate * 0.8); // after hold and the 505 ms release

        auto muted = engineAt (rate, 128, [] (VantEngine& e) { e.params.gateOn = true; e.params.gateMuteMode = true; });
        auto gating = engineAt (rate, 128, [] (VantEngine& e) { e.params.gateOn = false; e.params.gateMuteMode = true; });
        auto open = engineAt (rate, 128, [] (VantEngine& e) { e.params.gateOn = false; e.params.gateMuteMode = false; });
        const auto m = run (*muted, in, 128), g = run (*gating, in, 128), o = run (*open, in, 128);

        SCOPED_TRACE (rate);
        EXPECT_LT (vant::test::rms (m.left, 0, m.left.size()), 1.0e-6); // the switch mutes everything
        // Switched off in mute mode the gate still works: the burst passes, the hum falls to the floor.
        EXPECT_NEAR (vant::test::rms (g.left, burstEnd / 2, burstEnd) / vant::test::rms (o.left, burstEnd / 2, burstEnd), 1.0, 0.01);
        const double tailRatioDb = vant::test::toDb (vant::test::rms (g.left, tailFrom, g.left.size())
                                                     / vant::test::rms (o.left, tailFrom, o.left.size()));
        EXPECT_NEAR (tailRatioDb, -60.0, 0.5); // the floor
        EXPECT_GT (gating->gateReduction.load(), 0.99f);
        EXPECT_EQ (open->gateReduction.load(), 0.0f);
    }
}

TEST (EngineEffects, DelayModeIsReadAsTheNearestIndex)
{
    for (double rate : vant::test::testRates)
    {
        // 1.6 is Short: the 30 ms short time plays, not Medium's clamp of 400 ms to 200 ms.
        auto e = engineAt (rate, 64, [] (VantEngine& x) {
            x.params.delayOn = true;
            x.params.delayMode = 1.6f;
            x.params.delayShortTimeMs = 30.0f;
            x.params.delayTimeMs = 400.0f;
            x.params.delayFeedback = 0.0f;
            x.params.delayMix = 1.0f;
            x.params.correctionOn = false;
        });
        std::vector<float> in ((size_t) (rate * 0.3), 0.0f);
        const size_t at = (size_t) (rate * 0.05);
        in[at] = 1.0f;
        const auto r = run (*e, in, 64);
        // Away from 48 kHz the chain runs through the model-rate converter and its latency.
        const size_t direct = at + (size_t) e->latencySamples();
        const size_t echo = peakIndex (r.left, direct + 10, in.size());
        EXPECT_NEAR ((double) (echo - direct), rate * 0.030, 5.0) << rate;
    }
}

TEST (EngineEffects, ReverbModeChangesCrossFadeInsideTheEngine)
{
    const double rate = 48000.0;
    const auto in = tone (rate, 110.0, 1.0, 0.3f);
    const size_t sw = (size_t) (rate * 0.5);
    auto render = [&] (float firstMode, float secondMode) {
        auto e = engineAt (rate, 64, [&] (VantEngine& x) {
            x.params.reverbOn = true;
            x.params.reverbMix = 0.5f;
            x.params.sumToMono = 0;
            x.params.reverbMode = firstMode;
        });
        EngineRun out { std::vector<float> (in.size()), std::vector<float> (in.size()) };
        for (size_t done = 0; done < in.size(); done += 64)
        {
            if (done == sw)
                e->params.reverbMode = secondMode;
            e->process (in.data() + done, out.left.data() + done, out.right.data() + done, 64);
        }
        return out;
    };
    const auto switched = render (0.0f, 2.7f); // 2.7 rounds to Modulate
    const auto plate = render (0.0f, 0.0f), modulate = render (3.0f, 3.0f);
    // Over the 20 ms fade (and a little after) no step exceeds what either mode makes on its own. (The
    // new tank starts cleared, so its early reflections begin 27 ms later, as a new note's would.)
    const size_t fadeEnd = sw + (size_t) (rate * 0.025);
    const float own = std::max (vant::test::largestStep (plate.left, sw, fadeEnd),
                                vant::test::largestStep (modulate.left, sw, fadeEnd));
    EXPECT_LE (vant::test::largestStep (switched.left, sw, fadeEnd), own * 1.1f);
    // The two reverbs differ, so the stereo tail does too.
    double diff = 0.0;
    for (size_t i = sw; i < in.size(); ++i)
        diff += std::abs (switched.left[i] - switched.right[i]);
    EXPECT_GT (diff, 1.0);
}

TEST (EngineEffects, ToneStackAndGraphicEqAreWiredIn)
{
    const double rate = 48000.0;
    const auto in = tone (rate, 800.0, 0.5, 0.1f);
    auto gainAt800 = [&] (const std::function<void (VantEngine&)>& set) {
        auto e = engineAt (rate, 256, [&] (VantEngine& x) { x.params.correctionOn = false; set (x); });
        const auto r = run (*e, in, 256);
        return vant::test::toDb (vant::test::rms (r.left, in.size() / 2, in.size()) / vant::test::rms (in, in.size() / 2, in.size()));
    };
    const double flat = gainAt800 ([] (VantEngine&) {});
    EXPECT_NEAR (gainAt800 ([] (VantEngine& x) { x.params.eqOn = true; x.params.eqDb[3] = 9.0f; }) - flat, 9.0, 0.1);
    EXPECT_NEAR (gainAt800 ([] (VantEngine& x) { x.params.eqOn = true; x.params.eqLevelDb = -6.0f; }) - flat, -6.0, 0.1);
    EXPECT_NEAR (gainAt800 ([] (VantEngine& x) { x.params.eqOn = false; x.params.eqDb[3] = 9.0f; }) - flat, 0.0, 0.01);
    const double theoryMid = vant::biquadGainDb (vant::peakingBiquad (rate, 650.0, 0.7, -8.0), rate, 800.0);
    EXPECT_NEAR (gainAt800 ([] (VantEngine& x) { x.params.midDb = -8.0f; }) - flat, theoryMid, 0.1);
}

// The controls' writes read the stored mode as the engine does (nearest index), so the time knob
// always moves the time that is playing.
TEST (EngineEffects, TimeControlWritesTheTimeOfTheModeThatPlays)
{
    struct Case
    {
        float mode;
        bool toShort;
        bool keepsHold;
    };
    const Case cases[] = { { 1.9f, true, false }, { 2.0f, true, false }, { 2.4f, true, false },
                           { 1.4f, false, false }, { 2.6f, false, true }, { 3.0f, false, true } };
    for (const auto& c : cases)
    {
        vant::ToneParams p;
        p.delayHold = true;
        p.storeDelayMode (c.mode, 33.0f);
        p.storeDelayTime (44.0f);
        SCOPED_TRACE (c.mode);
        EXPECT_EQ (p.delayShortTimeMs == 44.0f, c.toShort);
        EXPECT_EQ (p.delayTimeMs == 44.0f, ! c.toShort);
        EXPECT_EQ ((bool) p.delayHold, c.keepsHold);
        EXPECT_EQ (vant::roundedModeIndex (p.delayMode) == 2, c.toShort);
    }
}

// With every pedal on and the settings held, how the audio is cut into calls changes nothing: the
// blocks read their settings per call but run every ramp, envelope, filter and line per sample.
TEST (EngineEffects, EveryPedalOnIsIndependentOfTheCallSize)
{
    const auto in = tone (48000.0, 196.0, 0.5, 0.4f);
    auto make = [] {
        return engineAt (48000.0, 512, [] (VantEngine& x) {
            x.params.compOn = true;
            x.params.eqOn = true;
            x.params.eqWarm = true;
            x.params.eqDb[2] = 5.0f;
            x.params.delayOn = true;
            x.params.delayMode = 3.0f;
            x.params.delayHold = true;
            x.params.delayTimeMs = 250.0f;
            x.params.reverbOn = true;
            x.params.reverbMode = 1.0f;
            x.params.width = 1.7f;
            x.params.sumToMono = 0;
            x.params.bassDb = 4.0f;
            x.params.dist = 0.3f; // the low-drive blend and the level match run too
        });
    };
    auto whole = make(), split = make();
    const auto a = run (*whole, in, (int) in.size());
    EngineRun b { std::vector<float> (in.size()), std::vector<float> (in.size()) };
    size_t done = 0;
    for (int size : { 1, 31, 64, 512, 4096, 1000, 7 })
    {
        split->process (in.data() + done, b.left.data() + done, b.right.data() + done, size);
        done += (size_t) size;
    }
    split->process (in.data() + done, b.left.data() + done, b.right.data() + done, (int) (in.size() - done));
    EXPECT_EQ (a.left, b.left);
    EXPECT_EQ (a.right, b.right);
    EXPECT_GT (vant::test::rms (a.left, 0, a.left.size()), 0.05);
}

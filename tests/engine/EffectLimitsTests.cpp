/*
 * Checks what each effect makes of settings at the ends of its range, beyond them, or NaN. The
 * cases are rows of one table: a label, a function that yields a number, the expected number and a
 * tolerance. Small helpers build a fresh effect at 48 kHz with the setting applied, so rows share
 * no state. A row then reads a getter, or processes samples first when the figure exists only in
 * the running effect.
 */
#include "engine/Compressor.h"
#include "engine/DelayLine.h"
#include "engine/EffectModes.h"
#include "engine/ModeReverb.h"
#include "engine/NoiseGate.h"
#include "engine/StereoWidener.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

using namespace vant;

namespace
{
struct Limit
{
    std::string what;
    std::function<double()> observed;
    double expected;
    // Used by rows that give no fourth value. The gate's NaN threshold needs 1.0e-8, since 1.0e-4
    // would be almost 4% of its linear 0.00266967; the width rows that must add nothing use 0.0,
    // an exact match.
    double tolerance = 1.0e-4;
};

// For amplitudes above zero only: 0.1 gives -20, but 0 gives minus infinity and a negative value
// NaN, and neither can meet a finite expectation.
double db (double linear) { return 20.0 * std::log10 (linear); }

template <typename Set>
NoiseGate gateWith (Set&& set)
{
    NoiseGate g;
    // Prepare comes before the setter here, and no sample is processed, so rows read the limited
    // target rather than a gain still moving towards it.
    g.prepare (48000.0);
    set (g);
    return g;
}

template <typename Set>
Compressor compressorWith (Set&& set)
{
    Compressor c;
    // The reverse order of the gate's helper: the control is set first, so prepare already meets
    // the value under test.
    set (c);
    c.prepare (48000.0);
    return c;
}

DelayLine delayWith (float mode, float timeMs, float shortMs, float feedback, float mix, bool hold = false)
{
    DelayLine d;
    // The rows use 0 for Long, 1 for Medium, 2 for Short and 3 for Hold. Short plays shortMs and
    // the others play timeMs, each within its own limits: 5000 ms becomes 2000 in Long, while 400
    // ms becomes 200 in Medium.
    d.setControls (mode, timeMs, shortMs, feedback, mix, hold, true);
    d.prepare (48000.0);
    return d;
}

// Loop length in ms once Hold has started with the given time.
double holdLoopMs (float timeMs)
{
    auto d = delayWith (3.0f, timeMs, 50.0f, 0.35f, 0.5f, true);
    // Hold has to start before its loop length can be read, so one sample is run. The length is in
    // samples: the 204 ms expected for 100 ms is 9792 samples, the 200 ms lower limit plus 4 ms.
    // One sample is about 0.021 ms, hence the 0.03 tolerance of those rows.
    d.process (0.0f);
    return d.holdLoopSize() * 1000.0 / 48000.0;
}

ModeReverb reverbWithDecay (float seconds)
{
    ModeReverb r;
    r.prepare (48000.0);
    // One value reaches both kinds of tank, which limit it separately: 0.1 s reads back as 0.3 s
    // from a room and as 0.1 s from the plate.
    r.setDecay (seconds);
    return r;
}

double widenerAdds (float width, float monoRamp)
{
    // Starting away from zero shows that the call adds to the pair instead of replacing it. Both
    // values are exact in binary, so an untouched pair gives exactly 0.
    float l = 0.25f, r = -0.5f;
    StereoWidener::addToPair (0.3f, -0.7f, width, monoRamp, l, r);
    return std::abs (l - 0.25f) + std::abs (r + 0.5f);
}
} // namespace

TEST (EffectLimits, EveryControlIsHeldToItsRange)
{
    // NaN has rows of its own because it compares false with both ends of a range, so a plain
    // clamp need not catch it.
    const Limit limits[] = {
        { "gate threshold above -20 dB acts as -20 dB", [] { return db (gateWith ([] (NoiseGate& g) { g.setThreshold (1.0f); }).thresholdTarget()); }, -20.0 },
        { "gate threshold below -80 dB acts as -80 dB", [] { return db (gateWith ([] (NoiseGate& g) { g.setThreshold (1.0e-6f); }).thresholdTarget()); }, -80.0 },
        { "gate threshold NaN falls back to the default", [] { return gateWith ([] (NoiseGate& g) { g.setThreshold (NAN); }).thresholdTarget(); }, 0.00266967, 1.0e-8 },
        { "gate release 10 ms becomes 20 ms", [] { return gateWith ([] (NoiseGate& g) { g.setRelease (10.0f); }).releaseMs(); }, 20.0 },
        { "gate release 5000 ms becomes 1500 ms", [] { return gateWith ([] (NoiseGate& g) { g.setRelease (5000.0f); }).releaseMs(); }, 1500.0 },
        { "gate release NaN falls back to 504.952 ms", [] { return gateWith ([] (NoiseGate& g) { g.setRelease (NAN); }).releaseMs(); }, 504.952 },
        { "gate floor +6 dB becomes 0 dB", [] { return db (gateWith ([] (NoiseGate& g) { g.setFloor (6.0f); }).floorTarget()); }, 0.0 },
        { "gate floor -100 dB becomes -80 dB", [] { return db (gateWith ([] (NoiseGate& g) { g.setFloor (-100.0f); }).floorTarget()); }, -80.0 },
        { "gate hold is 5 ms", [] { return gateWith ([] (NoiseGate&) {}).holdLength(); }, 240.0 },
        { "compressor sensitivity 0: threshold", [] { return compressorWith ([] (Compressor& c) { c.setSensitivity (0.0f); }).thresholdDb(); }, -8.0 },
        { "compressor sensitivity 0: ratio", [] { return compressorWith ([] (Compressor& c) { c.setSensitivity (0.0f); }).ratio(); }, 4.0 },
        { "compressor sensitivity 0.5: threshold", [] { return compressorWith ([] (Compressor& c) { c.setSensitivity (0.5f); }).thresholdDb(); }, -14.0 },
        { "compressor sensitivity 0.75: threshold", [] { return compressorWith ([] (Compressor& c) { c.setSensitivity (0.75f); }).thresholdDb(); }, -21.5 },
        { "compressor sensitivity 0.75: ratio", [] { return compressorWith ([] (Compressor& c) { c.setSensitivity (0.75f); }).ratio(); }, 4.0 },
        { "compressor sensitivity 1: threshold", [] { return compressorWith ([] (Compressor& c) { c.setSensitivity (1.0f); }).thresholdDb(); }, -50.0 },
        { "compressor sensitivity 1: ratio", [] { return compressorWith ([] (Compressor& c) { c.setSensitivity (1.0f); }).ratio(); }, 8.0 },
        { "compressor sensitivity 7 acts as 1", [] { return compressorWith ([] (Compressor& c) { c.setSensitivity (7.0f); }).thresholdDb(); }, -50.0 },
        { "compressor sensitivity NaN acts as 0.5", [] { return compressorWith ([] (Compressor& c) { c.setSensitivity (NAN); }).thresholdDb(); }, -14.0 },
        { "compressor output +20 dB is applied as +12 dB", [] {
              auto c = compressorWith ([] (Compressor& k) { k.setOutput (20.0f); });
              // One silent sample: silence asks for no reduction, so the gain is the make-up
              // alone, and the row expects all 12 dB of it at once.
              c.process (0.0f);
              return db (c.currentGain()); }, 12.0 },
        { "compressor output -30 dB becomes -12 dB", [] { return compressorWith ([] (Compressor& c) { c.setOutput (-30.0f); }).outputDb(); }, -12.0 },
        { "compressor reduction stays at or below 36 dB", [] {
              // +60 dB is 110 dB over the -50 dB threshold; 8:1 would take off 110 * 7/8 = 96.25
              // dB, so the 36 dB cap decides the result.
              auto c = compressorWith ([] (Compressor& k) { k.setSensitivity (1.0f); });
              for (int n = 0; n < 48000; ++n)
                  c.process (1000.0f); // +60 dB
              return c.reductionDb(); }, 36.0, 1.0e-3 },
        { "delay Short with 80 ms plays 50 ms", [] { return delayWith (2.0f, 400.0f, 80.0f, 0.3f, 0.5f).timeMs(); }, 50.0 },
        { "delay Short with 5 ms plays 12.5 ms", [] { return delayWith (2.0f, 400.0f, 5.0f, 0.3f, 0.5f).timeMs(); }, 12.5 },
        { "delay Short ignores the Long time", [] { return delayWith (2.0f, 900.0f, 30.0f, 0.3f, 0.5f).timeMs(); }, 30.0 },
        { "delay Medium with 400 ms plays 200 ms", [] { return delayWith (1.0f, 400.0f, 50.0f, 0.3f, 0.5f).timeMs(); }, 200.0 },
        { "delay Long with 5000 ms plays 2000 ms", [] { return delayWith (0.0f, 5000.0f, 50.0f, 0.3f, 0.5f).timeMs(); }, 2000.0 },
        { "delay Long with NaN plays 400 ms", [] { return delayWith (0.0f, NAN, 50.0f, 0.3f, 0.5f).timeMs(); }, 400.0 },
        { "delay Hold with 100 ms plays 200 ms", [] { return delayWith (3.0f, 100.0f, 50.0f, 0.3f, 0.5f).timeMs(); }, 200.0 },
        { "delay feedback 1.0 is applied as 0.95", [] { return delayWith (0.0f, 400.0f, 50.0f, 1.0f, 0.5f).feedback(); }, 0.95, 1.0e-6 },
        { "delay feedback NaN falls back to 0.35", [] { return delayWith (0.0f, 400.0f, 50.0f, NAN, 0.5f).feedback(); }, 0.35, 1.0e-6 },
        { "delay mix 3 becomes 1", [] { return delayWith (0.0f, 400.0f, 50.0f, 0.3f, 3.0f).mix(); }, 1.0 },
        { "Hold loop with 100 ms is 204 ms", [] { return holdLoopMs (100.0f); }, 204.0, 0.03 },
        { "Hold loop with 5000 ms is 804 ms", [] { return holdLoopMs (5000.0f); }, 804.0, 0.03 },
        { "Hold loop with 400 ms is 404 ms", [] { return holdLoopMs (400.0f); }, 404.0, 0.03 },
        { "Hold needs the Hold mode", [] { return holdLoopMs (400.0f) > 0 && delayWith (0.0f, 400.0f, 50.0f, 0.3f, 0.5f, true).holdActive() ? 1.0 : 0.0; }, 0.0 },
        { "mode value 1.6 reads as Short", [] { return (double) roundedModeIndex (1.6f); }, 2.0 },
        { "mode value 2.4 reads as Short", [] { return (double) roundedModeIndex (2.4f); }, 2.0 },
        { "mode value 1.2 reads as Medium", [] { return (double) roundedModeIndex (1.2f); }, 1.0 },
        { "mode value 9 reads as 3", [] { return (double) roundedModeIndex (9.0f); }, 3.0 },
        { "mode value -2 reads as 0", [] { return (double) roundedModeIndex (-2.0f); }, 0.0 },
        { "mode value NaN reads as 0", [] { return (double) roundedModeIndex (NAN); }, 0.0 },
        { "reverb decay 0.1 s: room tanks use 0.3 s", [] { return reverbWithDecay (0.1f).room (1).decay(); }, 0.3, 1.0e-6 },
        { "reverb decay 0.1 s: plate uses 0.1 s", [] { return reverbWithDecay (0.1f).plate().decay(); }, 0.1, 1.0e-6 },
        { "reverb decay 0.01 s: plate uses 0.05 s", [] { return reverbWithDecay (0.01f).plate().decay(); }, 0.05, 1.0e-6 },
        { "reverb decay 20 s: room tanks use 6 s", [] { return reverbWithDecay (20.0f).room (3).decay(); }, 6.0 },
        { "reverb decay NaN: room tanks use 2.4 s", [] { return reverbWithDecay (NAN).room (2).decay(); }, 2.4, 1.0e-6 },
        { "reverb tone 5 becomes 1", [] { auto r = reverbWithDecay (2.4f); r.setTone (5.0f); return r.tone(); }, 1.0 },
        { "reverb tone NaN becomes 0", [] { auto r = reverbWithDecay (2.4f); r.setTone (0.5f); r.setTone (NAN); return r.tone(); }, 0.0 },
        { "reverb mode 7 becomes Modulate", [] { auto r = reverbWithDecay (2.4f); r.setMode (7); return r.mode(); }, 3.0 },
        { "width 1 adds nothing", [] { return widenerAdds (1.0f, 0.0f); }, 0.0, 0.0 },
        { "width 0.4 adds nothing", [] { return widenerAdds (0.4f, 0.0f); }, 0.0, 0.0 },
        { "width 2 while mono adds nothing", [] { return widenerAdds (2.0f, 1.0f); }, 0.0, 0.0 },
        { "width 2 adds the detuned pair", [] { return widenerAdds (2.0f, 0.0f) > 0.1 ? 1.0 : 0.0; }, 1.0 },
    };
    // EXPECT rather than ASSERT, so one failing row does not hide the rest. A NaN result fails as
    // well, as it is within no tolerance.
    for (const auto& l : limits)
        EXPECT_NEAR (l.observed(), l.expected, l.tolerance) << l.what;
}

#pragma once

// judge and shape are inline: they run once per chain sample in the engine's amplifier loop.

#include "engine/Biquad.h"

#include <algorithm>
#include <cmath>

namespace vant
{
// One second-order section in double: the input's detector sits at 150 Hz (0.3 % of a 48 kHz chain)
// and has to read shares of -120 dB.
struct BudgetSection
{
    BiquadCoefficientsDouble k;
    double s1 = 0.0, s2 = 0.0;

    // New coefficients (lowPassCoefficients, highPassCoefficients), states cleared.
    void set (const BiquadCoefficientsDouble& c) noexcept { k = c, s1 = s2 = 0.0; }
    void clear() noexcept { s1 = s2 = 0.0; }
    double run (double x) noexcept
    {
        const double y = k.b0 * x + s1;
        s1 = k.b1 * x - k.a1 * y + s2;
        s2 = k.b2 * x - k.a2 * y;
        return y;
    }
};

// The pre chain's output above 2 kHz, kept within what its input (the guitar, after the trim) accounts
// for. A low, pure note (a 20-60 Hz sine) carries next to nothing above 150 Hz, and the circuits the
// models were fitted to answer it with next to nothing above 2 kHz (-100 dB and below of their output
// up to -8 dBFS in), but the models' units can switch together once per cycle there and leave a click
// of -50..-77 dB. The budget for the output's power above 2 kHz is, relative to the output's power:
// - the input's share above 150 Hz (eighth order), 10 dB up: a note with any overtone, a chord or any
//   tone from about 80 Hz up gets a budget far above what a model makes, so the gain stays exactly 1
//   and the output is the chain's own, sample for sample;
// - or what a drive at the top of its knob makes when it clips a low tone, 5 dB up: its circuit
//   starts to where the input through a 200 Hz second-order high-pass reaches about -42 dBFS (-98 dB
//   above 2 kHz there) and rises 4 dB per dB of that level, up to the whole output. Each 0.1 of the
//   knob below the top moves that point up by 14 dB (the circuit's taper there); the pedal off clips
//   nothing.
// Over budget, both outputs fade towards their part below 800 Hz (eighth order), by the square root
// of the ratio, smoothed over 3 ms; powers are averaged over 30 ms, the input's share above 150 Hz
// rises in 1 ms and falls in 5 ms so that a note's attack opens the budget at once. A plain low tone
// closes it within about 100 ms of its start: the detector rings from the start, and a 25 Hz tone's
// first two cycles pass.
//
// Owned by the engine; prepare runs on the message thread, judge and shape on the audio thread, once
// per chain sample each (no allocation, no locks).
class HighBandBudget
{
public:
    static constexpr int outputs = 2;

    void prepare (double fs) noexcept;
    void reset() noexcept;

    // The clip term's factor for a drive knob (0..1) and its on ramp (0 off .. 1 on).
    static double clipFactor (float knob, float on) noexcept;

    // x the chain's input, y the outputs before shaping; sets this sample's gain.
    void judge (float x, const float* y, double clipFactorNow) noexcept
    {
        double d = x;
        for (auto& s : detector)
            d = s.run (d);
        const double u = clipDetector.run (x);
        inPower += mean * ((double) x * x - inPower);
        const double q = d * d;
        inHighPower += (q > inHighPower ? inAttack : inRelease) * (q - inHighPower);
        clipPower += mean * (u * u - clipPower);

        const bool heard = inPower >= silence;
        const double a = 2.0 * clipPower, b = a * a; // the level of u to the 4th power, in power terms
        const double share = heard ? std::max (headroom * inHighPower / inPower,
                                                std::min (1.0, clipFactorNow * clipScale * b * b))
                                   : 0.0;
        double target = 1.0;
        for (int o = 0; o < outputs; ++o)
        {
            auto& out = outs[o];
            double h = y[o];
            for (auto& s : out.high)
                h = s.run (h);
            out.power += mean * ((double) y[o] * y[o] - out.power);
            out.highPower += mean * (h * h - out.highPower);
            const double allowed = share * out.power + floorPower;
            if (heard && out.highPower > allowed)
                target = std::min (target, std::sqrt (allowed / out.highPower));
        }
        gain1 += smooth * (target - gain1);
        gain2 += smooth * (gain1 - gain2);
        if (target == 1.0 && gain2 > 1.0 - 1.0e-9)
            gain1 = gain2 = 1.0;
    }

    // Output o at this sample's gain: unchanged at 1, else between it and its part below 800 Hz.
    float shape (int o, float y) noexcept
    {
        double l = y;
        for (auto& s : outs[o].low)
            l = s.run (l);
        return gain2 == 1.0 ? y : (float) (l + gain2 * (y - l));
    }

    double gain() const noexcept { return gain2; }

private:
    struct Output
    {
        BudgetSection high[2], low[4];
        double power = 0.0, highPower = 0.0;
    };
    BudgetSection detector[4], clipDetector;
    Output outs[outputs];
    double mean = 0.0, inAttack = 0.0, inRelease = 0.0, smooth = 0.0;
    double headroom = 10.0, clipScale = 0.0, silence = 1.0e-10, floorPower = 1.0e-14;
    double inPower = 0.0, inHighPower = 0.0, clipPower = 0.0, gain1 = 1.0, gain2 = 1.0;
};
} // namespace vant

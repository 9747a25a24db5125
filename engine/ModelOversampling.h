#pragma once

// Header only: every function here runs several times per sample and is inlined into the engine's loops.

#include <cmath>

namespace vant
{
namespace halfband
{
// Elliptic half-band coefficients (tools/sound/halfband.py), dealt to the even branch and the odd
// branch in turn. Chain rate to 2x: 4 coefficients, pass band to 20 kHz, -65 dB from 28 kHz.
constexpr float chainStage[4] = { 0.0896980282f, 0.3109193874f, 0.5773502692f, 0.8506697714f };
// 2x to 4x, around the bend: 2 coefficients, pass band to 20 kHz, -71 dB from 76 kHz.
constexpr float bendStage[2] = { 0.1266204357f, 0.5657957152f };

constexpr float inputLimit = 16.0f;
} // namespace halfband

// What a component model (drive, both amplifiers) sits between in the engine when it runs doubled (a
// tone with a lot of gain; VantEngineSounds.cpp): a HalfBandUp to twice the chain rate, the
// HeadroomBend there, the model stepped on the even and the odd samples (two states, each at the chain
// rate it was trained at) and a HalfBandDown after it; the drive steps at four times the chain rate
// instead, on four states between HeadroomBend's upBent and down. What the bend and the model make up
// to twice (four times) the chain's Nyquist frequency is then filtered away instead of folding back
// into the band. At the chain rate a model sits behind HeadroomBend::curve alone, with no delay.
//
// Each half-band stage is a pair of allpass chains (polyphase IIR, coefficients from
// tools/sound/halfband.py): flat within 0.001 dB to 20 kHz at a 48 kHz chain, images and folds from
// 28 kHz down by 65 dB. Up and down together delay by 3.0 chain samples up to 5 kHz.
//
// Owned by the engine; reset and process run on the audio thread and never allocate.

// One first-order allpass (a + z^-1) / (1 + a z^-1) at its branch's rate.
struct HalfBandAllpass
{
    float x1 = 0.0f, y1 = 0.0f;
    float run (float a, float x) noexcept
    {
        const float y = x1 + a * (x - y1);
        x1 = x;
        y1 = y;
        return y;
    }
};

// Chain rate to twice it: each sample in gives an even and an odd sample out.
class HalfBandUp
{
public:
    void reset() noexcept { *this = HalfBandUp(); }
    // Inputs beyond 16 full scale (where the bend is flat to float precision) count as 16, and a
    // sample that is not a number as 0, so the filters' states stay finite.
    void process (float x, float& even, float& odd) noexcept
    {
        using namespace halfband;
        x = x >= -inputLimit && x <= inputLimit ? x : (x > inputLimit ? inputLimit : (x < -inputLimit ? -inputLimit : 0.0f));
        even = sections[2].run (chainStage[2], sections[0].run (chainStage[0], x));
        odd = sections[3].run (chainStage[3], sections[1].run (chainStage[1], x));
    }

private:
    HalfBandAllpass sections[4];
};

// Twice the chain rate back to it: an even and an odd sample in give one sample out.
class HalfBandDown
{
public:
    void reset() noexcept { *this = HalfBandDown(); }
    float process (float even, float odd) noexcept
    {
        using namespace halfband;
        const float a = sections[2].run (chainStage[2], sections[0].run (chainStage[0], even));
        const float b = sections[3].run (chainStage[3], sections[1].run (chainStage[1], lastOdd));
        lastOdd = odd;
        return 0.5f * (a + b);
    }

private:
    HalfBandAllpass sections[4];
    float lastOdd = 0.0f;
};

// The bend in front of every component model, for a signal at twice the chain rate: up to full scale
// the signal passes, past it it bends smoothly (slope 1 at the knee) towards `ceiling`, so no input
// trim or drive level feeds a model what it never saw. The models learnt pushed playing through this
// same curve (tools/sound/dataset.py, front). The curve itself runs at twice the
// model rate between a second, wider half-band pair, so its own harmonics do not fold back either: a
// 997 Hz tone at 4 full scale bent at 48 kHz left its folds 50 dB under the tone, at 4x 95 dB under.
class HeadroomBend
{
public:
    // 1.2: past it the amplifier models' level for a held tone stops rising and begins to fall.
    static constexpr float ceiling = 1.2f;

    static float curve (float x) noexcept // the static curve
    {
        constexpr float span = ceiling - 1.0f;
        const float a = std::abs (x);
        return a <= 1.0f ? x : std::copysign (1.0f + span * std::tanh ((a - 1.0f) / span), x);
    }

    void reset() noexcept { *this = HeadroomBend(); }
    float process (float x) noexcept // one sample in and one out, at twice the chain rate
    {
        float even, odd;
        upBent (x, even, odd);
        return down (even, odd);
    }

    // The two halves of process, for a model run at four times the chain rate between them: one sample
    // at twice the chain rate up to two bent ones, and two (the model's outputs) back down to one.
    void upBent (float x, float& even, float& odd) noexcept
    {
        using namespace halfband;
        even = curve (up[0].run (bendStage[0], x));
        odd = curve (up[1].run (bendStage[1], x));
    }

    float down (float even, float odd) noexcept
    {
        using namespace halfband;
        const float y = 0.5f * (downs[0].run (bendStage[0], even) + downs[1].run (bendStage[1], lastOdd));
        lastOdd = odd;
        return y;
    }

private:
    HalfBandAllpass up[2], downs[2];
    float lastOdd = 0.0f;
};
} // namespace vant

#pragma once

namespace vant
{
// The component models (drive, both amplifiers) run at twice the chain rate, which is the rate they
// were trained at (tools/sound, 96 kHz for a 48 kHz chain): a model's harmonics up to twice the chain's
// Nyquist frequency are then filtered away instead of folding back into the band. Each model's input
// goes up through a HalfBandUp and the bend, its output comes back through a HalfBandDown.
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
    void process (float x, float& even, float& odd) noexcept;

private:
    HalfBandAllpass sections[4];
};

// Twice the chain rate back to it: an even and an odd sample in give one sample out.
class HalfBandDown
{
public:
    void reset() noexcept { *this = HalfBandDown(); }
    float process (float even, float odd) noexcept;

private:
    HalfBandAllpass sections[4];
    float lastOdd = 0.0f;
};

// The bend in front of every component model, for a signal at twice the chain rate: up to full scale
// the signal passes, past it it bends smoothly (slope 1 at the knee) towards `ceiling`, so no input
// trim or drive level feeds a model what it never saw. The models learnt pushed playing (up to 4 full
// scale) through this same bend (tools/sound/dataset.py, front). The curve itself runs at twice the
// model rate between a second, wider half-band pair, so its own harmonics do not fold back either: a
// 997 Hz tone at 4 full scale bent at 48 kHz left its folds 50 dB under the tone, at 4x 95 dB under.
class HeadroomBend
{
public:
    // 1.2: past it the amplifier models' level for a held tone stops rising and begins to fall.
    static constexpr float ceiling = 1.2f;

    static float curve (float x) noexcept; // the static curve

    void reset() noexcept { *this = HeadroomBend(); }
    float process (float x) noexcept; // one sample in and one out, at twice the chain rate

private:
    HalfBandAllpass up[2], down[2];
    float lastOdd = 0.0f;
};
} // namespace vant

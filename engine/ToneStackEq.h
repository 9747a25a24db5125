#pragma once

#include "engine/Biquad.h"
#include "engine/LinearRamp.h"

#include <array>

namespace vant
{
// The amplifier's tone controls after the cabinets: six fixed voicing bands (switchable) followed by
// bass (low shelf 120 Hz), mid (peak 650 Hz), treble (high shelf 2600 Hz) and presence (peak 4200 Hz).
class ToneStackEq
{
public:
    ToneStackEq();

    void prepare (double sampleRate);
    void reset() noexcept; // clears the filter states

    void setCorrection (bool on) noexcept { correctionOn = on; }
    void setGains (float bassDb, float midDb, float trebleDb, float presenceDb) noexcept;

    float process (float x) noexcept;

    // n samples in place; the same result as process on each sample. Tone bands at 0 dB at rest are
    // skipped while no gain glides (they would return their input unchanged).
    void process (float* data, int n) noexcept;

    // Four stacks in step (same rate, switches, gains and glide state: the engine's four, which are
    // always set alike) over four channels at once in vector lanes, with each lane's arithmetic that
    // of process. Stacks that are not in step run one after another.
    static void processFour (ToneStackEq* const stacks[4], float* const data[4], int n) noexcept;
    bool inStepWith (const ToneStackEq& other) const noexcept;

private:
    void buildToneFilters() noexcept;
    bool advanceControls() noexcept; // one sample of the gain glides; true when the tone filters changed
    bool controlsAtRest() const noexcept;

    double rate = 48000.0;
    bool correctionOn = true;
    std::array<float, 4> gainsDb {}; // bass, mid, treble, presence
    std::array<Biquad, 6> voicing;
    std::array<Biquad, 4> tone; // bass, mid, treble, presence
    std::array<LinearRamp, 4> gainRamps;
    int sampleCounter = 0;
    bool rampsWereMoving = false;
};
} // namespace vant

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

private:
    void buildToneFilters() noexcept;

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

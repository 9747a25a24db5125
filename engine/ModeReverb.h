#pragma once

#include "engine/LinearRamp.h"
#include "engine/ReverbTanks.h"

#include <array>

namespace vant
{
// One channel of the reverb pedal: four tanks (Plate, Hall, Spring, Modulate) with 20 ms
// cross-fades between modes, and a tone control that scales the part above 2200 Hz by 0.5..2.
class ModeReverb
{
public:
    static constexpr int numModes = 4;

    ModeReverb() = default;

    void setSizeScale (float s) noexcept { sizeScale = s; } // before prepare; the right channel uses 1.031
    void prepare (double sampleRate);                        // allocates; message thread only
    void reset() noexcept;

    void setMode (int mode) noexcept;
    void setTone (float t) noexcept;        // -1..1
    void setDecay (float seconds) noexcept; // plate >= 0.05 s, rooms 0.3..6 s

    float process (float x) noexcept; // returns the wet signal

    int mode() const noexcept { return currentMode; }
    float tone() const noexcept { return lastTone; }
    const PlateTank& plate() const noexcept { return plateTank; }
    const RoomTank& room (int mode) const noexcept { return rooms[(size_t) (mode - 1)]; }

private:
    PlateTank plateTank;
    std::array<RoomTank, 3> rooms { RoomTank (false, false), RoomTank (true, false), RoomTank (false, true) };
    std::array<LinearRamp, numModes> weights;
    LinearRamp toneRamp;
    float sizeScale = 1.0f;
    float toneState = 0.0f, toneCoefficient = 0.0f;
    float lastTone = 0.0f;
    int currentMode = 0;
    bool prepared = false;
};
} // namespace vant

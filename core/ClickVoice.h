#pragma once

#include <cstdint>

namespace vant
{
// The metronome's single click oscillator: a decaying sine, triangle or square burst. Audio thread only.
struct ClickVoice
{
    enum Kind : int32_t { downbeat = 0, beat = 1, pulse = 2 };

    double rate = 48000.0;      // Hz
    double frequency = 1000.0;  // Hz
    double phase = 0.0;         // 0..1
    float amplitude = 0.8f;
    int32_t waveform = 0;       // 0 sine, 1 triangle, 2 square
    int32_t sampleIndex = 0;
    int32_t length = 1;         // samples
    bool active = false;

    // kind: downbeat, beat or other pulse; sound: 0 beep, 1 wood, 2 click. Cuts off a sounding click.
    void trigger (int kind, int sound) noexcept;

    // Adds the voice into out[0..count) (which the caller has cleared) and advances it.
    void renderAdd (float* out, int count) noexcept;
};
} // namespace vant

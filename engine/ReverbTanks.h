#pragma once

#include "engine/Biquad.h"
#include "engine/LinearRamp.h"

#include <algorithm>
#include <array>
#include <vector>

namespace vant
{
// A circular delay line read at a (possibly fractional) number of samples behind the next write.
struct TankDelay
{
    std::vector<float> data;
    int pos = 0;

    void allocate (size_t size) { data.assign (std::max<size_t> (size, 2), 0.0f); pos = 0; }
    void clear() noexcept { std::fill (data.begin(), data.end(), 0.0f); pos = 0; }

    // The sample written `delay` samples before the next write (delay >= 1), interpolated linearly.
    float read (double delay) const noexcept
    {
        const int size = (int) data.size();
        double p = (double) pos - delay;
        while (p < 0.0)
            p += size;
        const int i0 = std::min ((int) p, size - 1);
        const int i1 = i0 + 1 < size ? i0 + 1 : 0;
        const float frac = (float) (p - i0);
        return data[(size_t) i0] + (data[(size_t) i1] - data[(size_t) i0]) * frac;
    }

    // The same as read for a whole number of samples (1 <= delay <= size), without the interpolation.
    float readWhole (int delay) const noexcept
    {
        const int i = pos - delay;
        return data[(size_t) (i < 0 ? i + (int) data.size() : i)];
    }

    void write (float v) noexcept
    {
        data[(size_t) pos] = v;
        if (++pos >= (int) data.size())
            pos = 0;
    }
};

// Schroeder allpass of a whole number of samples.
struct TankAllpass
{
    std::vector<float> data;
    int pos = 0;

    void allocate (size_t length) { data.assign (std::max<size_t> (length, 1), 0.0f); pos = 0; }
    void clear() noexcept { std::fill (data.begin(), data.end(), 0.0f); pos = 0; }

    float process (float input, float g) noexcept
    {
        const float delayed = data[(size_t) pos];
        const float v = input - g * delayed;
        data[(size_t) pos] = v;
        if (++pos >= (int) data.size())
            pos = 0;
        return g * v + delayed;
    }
};

// Mode 0: eight-line feedback network with a short predelay and four input allpasses. The eight lines
// share one ring of frames (eight floats, one per line, written together), so each sample's writes and
// the lines' loop arithmetic run as one vector; every line still reads its own length back.
class PlateTank
{
public:
    void prepare (double sampleRate, float sizeScale);
    void reset() noexcept;
    void setDecay (float seconds) noexcept; // at least 0.05 s
    float decay() const noexcept { return decayTime; }
    int lineLength (int i) const noexcept { return lengths[(size_t) i]; }

    float process (float x) noexcept;

private:
    double rate = 48000.0;
    float scale = 1.0f;
    float decayTime = 2.4f;
    float dampingHz = 6500.0f;
    float predelayMs = 11.93f;
    float damping = 0.0f;
    float modPhase = 0.0f, modIncrement = 0.0f;
    std::vector<float> ring; // frames x 8 floats, 32-byte aligned frames
    float* frames = nullptr; // the first frame inside ring
    int frameCount = 0, writeFrame = 0;
    std::array<int, 8> lengths {};
    alignas (32) std::array<float, 8> dampState {};
    std::array<LinearRamp, 8> gains;
    std::array<TankAllpass, 4> allpasses;
    TankDelay predelay;
    int predelaySamples = 0;
};

// Modes 1..3: eight-line network with an input line, early reflections, a diffuser and output
// low-pass. `tight` (Spring) uses shorter lines, sixteen diffusion stages and no modulation;
// `moving` (Modulate) swings the line lengths by up to 12 samples.
class RoomTank
{
public:
    RoomTank (bool isTight, bool isMoving) : tight (isTight), moving (isMoving) {}

    void prepare (double sampleRate, float sizeScale);
    void reset() noexcept;
    void setDecay (float seconds) noexcept; // clamped to [0.3, 6] s
    float decay() const noexcept { return decayTime; }
    double lineLength (int i) const noexcept { return lengths[(size_t) i]; }

    float process (float x) noexcept;

private:
    void applyGains() noexcept;

    bool tight = false, moving = false;
    double rate = 48000.0;
    float scale = 1.0f;
    std::array<TankDelay, 8> lines;
    std::array<double, 8> lengths {};
    std::array<TankAllpass, 16> allpasses;
    TankDelay input;
    Biquad inputHighPass, outputLowPass;
    std::array<LinearRamp, 8> gains;
    std::array<float, 8> dampState {};
    float damping = 0.0f;
    float modPhase = 0.0f, modIncrement = 0.0f;
    float decayTime = 2.4f;
};
} // namespace vant

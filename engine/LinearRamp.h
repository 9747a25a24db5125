#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace vant
{
// A value that moves to its target in a straight line over a fixed number of samples. Owned and used
// by one thread (the audio thread after prepare).
struct LinearRamp
{
    float current = 0.0f;
    float target = 0.0f;
    std::int32_t countdown = 0;
    float step = 0.0f;
    std::int32_t length = 0; // samples

    // New length in samples; the ramp stands at its target.
    void reset (std::int32_t newLength) noexcept
    {
        length = newLength;
        current = target;
        countdown = 0;
    }

    // Ramp length floor(rate x seconds), never negative.
    static std::int32_t lengthFor (double rate, double seconds) noexcept
    {
        const double n = std::floor (rate * seconds);
        return n > 0.0 && std::isfinite (n) ? static_cast<std::int32_t> (std::min (n, 1.0e9)) : 0;
    }

    // Starts a ramp to v unless v equals the target within float precision.
    void setTarget (float v) noexcept
    {
        const float tolerance = std::max (std::numeric_limits<float>::min(),
                                          std::numeric_limits<float>::epsilon() * std::max (std::abs (v), std::abs (target)));
        if (std::abs (v - target) <= tolerance)
            return;
        startRamp (v);
    }

    // As setTarget, but any different value starts a ramp (the effect blocks' rule).
    void setTargetExact (float v) noexcept
    {
        if (v == target)
            return;
        startRamp (v);
    }

    void setCurrentAndTarget (float v) noexcept
    {
        current = target = v;
        countdown = 0;
    }

    float next() noexcept
    {
        if (countdown <= 0)
            return target;
        --countdown;
        current = countdown > 0 ? current + step : target;
        return current;
    }

    bool isMoving() const noexcept { return countdown > 0; }

private:
    void startRamp (float v) noexcept
    {
        if (length <= 0)
        {
            current = target = v;
            countdown = 0;
            return;
        }
        target = v;
        countdown = length;
        step = (target - current) / static_cast<float> (countdown);
    }
};
} // namespace vant

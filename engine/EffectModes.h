#pragma once

#include <cmath>

// The delay and reverb mode fields of ToneParams hold their index as a float because the writers
// store slider values. Every reader (engine, editor, plug-in) turns the stored value into an index
// with these helpers: nearest index, limited to 0..3, and 0 for a value that is not a number.
namespace vant
{
enum class DelayMode : int { Long = 0, Medium = 1, Short = 2, Hold = 3 };
enum class ReverbMode : int { Plate = 0, Hall = 1, Spring = 2, Modulate = 3 };

inline int roundedModeIndex (float stored) noexcept
{
    if (! std::isfinite (stored) || stored <= 0.0f)
        return 0;
    if (stored >= 3.0f)
        return 3;
    return (int) std::lround (stored);
}

inline DelayMode delayModeFromValue (float stored) noexcept { return (DelayMode) roundedModeIndex (stored); }
inline ReverbMode reverbModeFromValue (float stored) noexcept { return (ReverbMode) roundedModeIndex (stored); }
} // namespace vant

#pragma once

#include <algorithm>
#include <cmath>
#include <cstring>

// Small helpers shared by the engine's stages.
namespace vant::dsp
{
inline constexpr double pi = 3.14159265358979323846;

// Settings that are not finite numbers fall back to their default.
inline float finiteOr (float v, float fallback) noexcept { return std::isfinite (v) ? v : fallback; }

// dB to linear gain; -100 dB and below is silence.
inline float gainFromDb (float db) noexcept { return db <= -100.0f ? 0.0f : std::pow (10.0f, db / 20.0f); }

inline float clampf (float v, float lo, float hi) noexcept { return std::min (hi, std::max (lo, v)); }

inline void copySamples (float* dst, const float* src, int n) noexcept
{
    if (dst != src && n > 0)
        std::memmove (dst, src, sizeof (float) * static_cast<std::size_t> (n));
}

inline void zeroSamples (float* dst, int n) noexcept
{
    if (n > 0)
        std::memset (dst, 0, sizeof (float) * static_cast<std::size_t> (n));
}
} // namespace vant::dsp

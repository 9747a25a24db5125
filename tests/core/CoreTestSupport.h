/*
 * Makes test tones and output buffers, and measures buffers by exact zero or largest magnitude.
 */
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

// Signals and checks shared by the core audio block's tests.
namespace vant::test
{
inline std::vector<float> sine (int n, double rate, float peak, double freq = 441.0)
{
    std::vector<float> x (static_cast<std::size_t> (n));
    for (int i = 0; i < n; ++i)
        x[static_cast<std::size_t> (i)] = peak * static_cast<float> (std::sin (2.0 * 3.14159265358979 * freq * i / rate));
    return x;
}

struct Stereo
{
    // Starts at 7, not 0, so a sample that process leaves unwritten fails allZero.
    explicit Stereo (std::size_t n) : left (n, 7.0f), right (n, 7.0f) {}
    std::vector<float> left, right;
};

// Exact, with no tolerance; an empty buffer counts as zero.
inline bool allZero (const std::vector<float>& v)
{
    for (float x : v)
        if (x != 0.0f)
            return false;
    return true;
}

inline float maxAbs (const std::vector<float>& v)
{
    float m = 0.0f;
    for (float x : v)
        m = std::max (m, std::abs (x));
    return m;
}
} // namespace vant::test

#include "engine/ModelOversampling.h"

#include <cmath>

namespace vant
{
namespace
{
// Elliptic half-band coefficients (tools/sound/halfband.py), dealt to the even branch and the odd
// branch in turn. Chain rate to 2x: 4 coefficients, pass band to 20 kHz, -65 dB from 28 kHz.
constexpr float chainStage[4] = { 0.0896980282f, 0.3109193874f, 0.5773502692f, 0.8506697714f };
// 2x to 4x, around the bend: 2 coefficients, pass band to 20 kHz, -71 dB from 76 kHz.
constexpr float bendStage[2] = { 0.1266204357f, 0.5657957152f };

constexpr float inputLimit = 16.0f;
} // namespace

void HalfBandUp::process (float x, float& even, float& odd) noexcept
{
    x = x >= -inputLimit && x <= inputLimit ? x : (x > inputLimit ? inputLimit : (x < -inputLimit ? -inputLimit : 0.0f));
    even = sections[2].run (chainStage[2], sections[0].run (chainStage[0], x));
    odd = sections[3].run (chainStage[3], sections[1].run (chainStage[1], x));
}

float HalfBandDown::process (float even, float odd) noexcept
{
    const float a = sections[2].run (chainStage[2], sections[0].run (chainStage[0], even));
    const float b = sections[3].run (chainStage[3], sections[1].run (chainStage[1], lastOdd));
    lastOdd = odd;
    return 0.5f * (a + b);
}

float HeadroomBend::curve (float x) noexcept
{
    constexpr float span = ceiling - 1.0f;
    const float a = std::abs (x);
    return a <= 1.0f ? x : std::copysign (1.0f + span * std::tanh ((a - 1.0f) / span), x);
}

float HeadroomBend::process (float x) noexcept
{
    const float even = curve (up[0].run (bendStage[0], x));
    const float odd = curve (up[1].run (bendStage[1], x));
    const float y = 0.5f * (down[0].run (bendStage[0], even) + down[1].run (bendStage[1], lastOdd));
    lastOdd = odd;
    return y;
}
} // namespace vant

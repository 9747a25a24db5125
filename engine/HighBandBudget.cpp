#include "engine/HighBandBudget.h"

namespace vant
{
namespace
{
// Butterworth sections' Q: eighth order, fourth order.
constexpr double butterworth8[4] = { 0.5097955791, 0.6013448869, 0.8999762231, 2.5629154478 };
constexpr double butterworth4[2] = { 0.5411961001, 1.3065629649 };

constexpr double detectorHz = 150.0, clipDetectorHz = 200.0, highHz = 2000.0, lowHz = 800.0;
constexpr double headroomDb = 10.0, clipHeadroomDb = 5.0;
// Where the clip term stands at a level of 1 (0 dBFS) through the 200 Hz high-pass: -98 dB above
// 2 kHz at -41.6 dBFS, 4 dB per dB (the drive circuit at the top of its knob on 25-110 Hz tones).
constexpr double clipAtFullScaleDb = -98.0 + 4.0 * 41.6;
constexpr double taperDbPerKnob = 4.0 * 140.0; // 14 dB of level per 0.1 of the knob, in the 4th power
constexpr double meanMs = 30.0, inAttackMs = 1.0, inReleaseMs = 5.0, smoothMs = 3.0;

double coefficient (double fs, double ms) { return 1.0 - std::exp (-1000.0 / (ms * fs)); }
} // namespace

void HighBandBudget::prepare (double fs) noexcept
{
    for (int i = 0; i < 4; ++i)
        detector[i].set (highPassCoefficients (fs, detectorHz, butterworth8[i]));
    clipDetector.set (highPassCoefficients (fs, clipDetectorHz, 0.7071067812));
    for (auto& out : outs)
    {
        for (int i = 0; i < 2; ++i)
            out.high[i].set (highPassCoefficients (fs, highHz, butterworth4[i]));
        for (int i = 0; i < 4; ++i)
            out.low[i].set (lowPassCoefficients (fs, lowHz, butterworth8[i]));
    }
    mean = coefficient (fs, meanMs);
    inAttack = coefficient (fs, inAttackMs);
    inRelease = coefficient (fs, inReleaseMs);
    smooth = coefficient (fs, smoothMs);
    headroom = std::pow (10.0, headroomDb / 10.0);
    clipScale = std::pow (10.0, (clipAtFullScaleDb + clipHeadroomDb) / 10.0);
    reset();
}

void HighBandBudget::reset() noexcept
{
    for (auto& s : detector)
        s.clear();
    clipDetector.clear();
    for (auto& out : outs)
    {
        for (auto& s : out.high)
            s.clear();
        for (auto& s : out.low)
            s.clear();
        out.power = out.highPower = 0.0;
    }
    inPower = inHighPower = clipPower = 0.0;
    gain1 = gain2 = 1.0;
}

double HighBandBudget::clipFactor (float knob, float on) noexcept
{
    const double k = std::isfinite (knob) ? std::clamp ((double) knob, 0.0, 1.0) : 1.0;
    const double e = std::isfinite (on) ? std::clamp ((double) on, 0.0, 1.0) : 1.0;
    return e * std::pow (10.0, -taperDbPerKnob * (1.0 - k) / 10.0);
}
} // namespace vant

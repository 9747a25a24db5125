#include "engine/ToneStackEq.h"

#include <algorithm>
#include <cmath>

namespace vant
{
namespace
{
struct Band
{
    double hz, dB;
};
// Fixed voicing correction, peaking bands with Q 0.9, in series in this order.
constexpr Band voicingBands[6] = { { 84.0, -2.5 }, { 173.0, -1.57 }, { 353.0, 1.01 },
                                   { 707.0, 1.93 }, { 2828.0, -1.03 }, { 9165.0, -0.57 } };

float finiteOrZero (float v) noexcept { return std::isfinite (v) ? std::clamp (v, -60.0f, 60.0f) : 0.0f; }
} // namespace

ToneStackEq::ToneStackEq() { prepare (48000.0); }

void ToneStackEq::prepare (double sampleRate)
{
    rate = std::isfinite (sampleRate) && sampleRate >= 1.0 ? sampleRate : 48000.0;
    const int length = std::max (1, (int) std::floor (rate * 0.02));
    for (size_t i = 0; i < gainRamps.size(); ++i)
    {
        gainRamps[i].reset (length);
        gainRamps[i].setCurrentAndTarget (gainsDb[i]);
    }
    for (size_t i = 0; i < voicing.size(); ++i)
        voicing[i].setCoefficients (peakingBiquad (rate, voicingBands[i].hz, 0.9, voicingBands[i].dB));
    buildToneFilters();
    sampleCounter = 0;
    rampsWereMoving = false;
    reset();
}

void ToneStackEq::reset() noexcept
{
    for (auto& b : voicing)
        b.reset();
    for (auto& b : tone)
        b.reset();
}

void ToneStackEq::setGains (float bassDb, float midDb, float trebleDb, float presenceDb) noexcept
{
    const std::array<float, 4> g { finiteOrZero (bassDb), finiteOrZero (midDb), finiteOrZero (trebleDb),
                                   finiteOrZero (presenceDb) };
    if (g == gainsDb)
        return;
    gainsDb = g;
    for (size_t i = 0; i < g.size(); ++i)
        gainRamps[i].setTargetExact (g[i]);
}

void ToneStackEq::buildToneFilters() noexcept
{
    tone[0].setCoefficients (lowShelfBiquad (rate, 120.0, gainRamps[0].current));
    tone[1].setCoefficients (peakingBiquad (rate, 650.0, 0.7, gainRamps[1].current));
    tone[2].setCoefficients (highShelfBiquad (rate, 2600.0, gainRamps[2].current));
    tone[3].setCoefficients (peakingBiquad (rate, 4200.0, 0.8, gainRamps[3].current));
}

float ToneStackEq::process (float x) noexcept
{
    bool moving = false;
    for (auto& r : gainRamps)
    {
        r.next();
        moving = moving || r.isMoving();
    }
    // Retune every 16th sample while a gain glides, and once more on the ramp's last step.
    if (moving)
    {
        if (++sampleCounter >= 16)
        {
            sampleCounter = 0;
            buildToneFilters();
        }
    }
    else if (rampsWereMoving)
    {
        sampleCounter = 0;
        buildToneFilters();
    }
    rampsWereMoving = moving;

    if (correctionOn)
        for (auto& b : voicing)
            x = b.process (x);
    for (auto& b : tone)
        x = b.process (x);
    return x;
}
} // namespace vant

/*
 * Runs samples through peaking filters, an optional soft-clip residual and a smoothed output gain,
 * and sets up the weighting filters of a separate loudness match. setParameters stores gain
 * targets; process moves the ramps towards them and rebuilds the affected filters on the way. A
 * new sample rate needs prepare first, since coefficients and smoothing steps derive from it.
 * Nothing here locks, so parameter changes must not overlap processing on another thread.
 */
#include "engine/GraphicEq.h"

#include <algorithm>
#include <cmath>

namespace vant
{
namespace
{
constexpr double twoPi = 6.283185307179586;
constexpr double bandHz[GraphicEq::numBands] = { 100.0, 200.0, 400.0, 800.0, 1600.0, 3200.0 };

// NaN, infinite and sub-1 Hz rates become 48000, which keeps the divisions by the rate finite.
double safeRate (double fs) noexcept { return std::isfinite (fs) && fs >= 1.0 ? fs : 48000.0; }

// ln cosh(u) without overflow for large |u|.
double logCosh (double u) noexcept
{
    const double a = std::abs (u);
    return a + std::log1p (std::exp (-2.0 * a)) - 0.6931471805599453;
}
} // namespace

//==============================================================================
void WarmSaturator::prepare (double sampleRate)
{
    const double fs = safeRate (sampleRate);
    amountRamp.reset (std::max (1, (int) std::floor (fs * 0.02)));
    // The amount restarts at 0, so a caller that wants saturation sets it again after prepare.
    amountRamp.setCurrentAndTarget (0.0f);
    residualCoefficient = 1.0 - std::exp (-twoPi * 15.0 / fs);
    reset();
}

void WarmSaturator::reset() noexcept
{
    previousInput = 0.0;
    previousValid = false;
    cacheValid = false;
    cachedIntegral = 0.0;
    residualState = 0.0;
}

void WarmSaturator::setAmount (float amount) noexcept
{
    amountRamp.setTargetExact (std::isfinite (amount) ? std::clamp (amount, 0.0f, 1.0f) : 0.0f);
}

// Residual of a soft clipper whose slope at 0 is 1: f(0) = 0 and f'(0) = 0.
double WarmSaturator::shape (double v) noexcept
{
    // 0.5635940 is 1 / (1.8 * (1 - tanh(0.12)^2)), which brings the clipper's slope at 0 to 1; the
    // 0.12 offset makes it asymmetric.
    return (std::tanh (1.8 * v + 0.12) - std::tanh (0.12)) * 0.5635940293594386 - v;
}

double WarmSaturator::shapeIntegral (double v) noexcept
{
    // The integral of shape, term by term, with value 0 at 0: 0.3131078 is 0.5635940 / 1.8 and
    // 0.0673085 is tanh(0.12) * 0.5635940, so a change to shape's constants must be carried over
    // here.
    return (logCosh (1.8 * v + 0.12) - logCosh (0.12)) * 0.31310779408857703 - 0.06730851239650712 * v - v * v / 2.0;
}

float WarmSaturator::process (float xf) noexcept
{
    const double a = amountRamp.next();
    const double x = xf;
    if (a == 0.0)
    {
        // The input is remembered even while bypassed, so the first sample after the amount leaves
        // 0 has a true neighbour; a cached integral would belong to an older sample and is
        // dropped.
        previousInput = x;
        previousValid = true;
        cacheValid = false;
        residualState = 0.0;
        return xf;
    }

    double d;
    if (previousValid && std::abs (x - previousInput) >= 1.0e-5)
    {
        // The integral at the previous input is reused when the last sample computed it, which
        // saves one of two evaluations.
        const double Fp = cacheValid ? cachedIntegral : shapeIntegral (previousInput);
        const double Fx = shapeIntegral (x);
        d = (Fx - Fp) / (x - previousInput);
        cachedIntegral = Fx;
        cacheValid = true;
    }
    else
    {
        // Equal (or nearly equal) samples: the antiderivative quotient is 0/0, take the midpoint.
        d = shape (previousValid ? (x + previousInput) * 0.5 : x);
        cacheValid = false;
    }
    previousInput = x;
    previousValid = true;
    residualState += (d - residualState) * residualCoefficient;
    return (float) (x + a * (d - residualState));
}

//==============================================================================
GraphicEq::GraphicEq() { prepare (48000.0); }

void GraphicEq::prepare (double sampleRate)
{
    rate = safeRate (sampleRate);
    saturator.prepare (rate);
    const int length = std::max (1, (int) std::floor (rate * 0.02));
    for (int i = 0; i < numBands; ++i)
    {
        gainRamps[(size_t) i].reset (length);
        // The ramps jump to the stored gains before buildBand reads their current values, so
        // prepare starts without a glide.
        gainRamps[(size_t) i].setCurrentAndTarget (appliedGainsDb[(size_t) i]);
    }
    levelCoefficient = (float) (1.0 - std::exp (-50.0 / rate));
    for (int i = 0; i < numBands; ++i)
        buildBand (i);
    for (auto& b : bands)
        b.reset();
    smoothedLevel = targetLevel;
    sampleCounter = 0;
    dirty = true;
}

void GraphicEq::reset() noexcept
{
    for (auto& b : bands)
        b.reset();
    smoothedLevel = targetLevel;
    saturator.reset();
}

void GraphicEq::buildBand (int band) noexcept
{
    bands[(size_t) band].setCoefficients (
        peakingBiquad (rate, bandHz[band], 1.4, gainRamps[(size_t) band].current));
}

void GraphicEq::setParameters (const std::array<float, numBands>& gainsDb, float levelDb) noexcept
{
    for (size_t i = 0; i < gainsDb.size(); ++i)
    {
        const float g = std::isfinite (gainsDb[i]) ? std::clamp (gainsDb[i], -24.0f, 24.0f) : 0.0f;
        // Compared with the last accepted gain, not the last call's, so a slow drift in tiny steps
        // still gets through once it exceeds 0.0001 dB.
        if (std::abs (g - appliedGainsDb[i]) > 0.0001f)
        {
            appliedGainsDb[i] = g;
            gainRamps[i].setTargetExact (g);
            dirty = true;
        }
    }
    const float level = std::isfinite (levelDb) ? std::clamp (levelDb, -60.0f, 24.0f) : 0.0f;
    if (level != appliedLevelDb)
    {
        appliedLevelDb = level;
        targetLevel = std::pow (10.0f, level / 20.0f);
    }
    if (dirty)
    {
        // Built from where the ramps stand now, not from their targets; process carries the
        // coefficients the rest of the way.
        for (int i = 0; i < numBands; ++i)
            buildBand (i);
        dirty = false;
    }
}

float GraphicEq::process (float x) noexcept
{
    const bool rebuildTick = (++sampleCounter & 15) == 0;
    for (int i = 0; i < numBands; ++i)
    {
        auto& ramp = gainRamps[(size_t) i];
        if (ramp.isMoving())
        {
            ramp.next();
            if (rebuildTick || ! ramp.isMoving()) // every 16th sample and on the ramp's last step
                buildBand (i);
        }
        // A band at 0 dB at rest returns its input unchanged: skipped.
        auto& band = bands[(size_t) i];
        if (! band.isIdentityAtRest())
            x = band.process (x);
    }
    smoothedLevel += (targetLevel - smoothedLevel) * levelCoefficient;
    // Saturation comes before the level, so the output level does not change how hard the signal
    // is clipped.
    return saturator.process (x) * smoothedLevel;
}

//==============================================================================
LevelMatcher::LevelMatcher() { prepare (48000.0); }

void LevelMatcher::prepare (double sampleRate)
{
    const double fs = safeRate (sampleRate);
    // Both paths get identical filters, so a ratio of their powers reflects the signals and not
    // the weighting.
    for (auto* b : { &mainShelf, &referenceShelf })
        b->setCoefficients (highShelfBiquad (fs, 1500.0, 4.0));
    for (auto* b : { &mainHighPass, &referenceHighPass })
        b->setCoefficients (highPassBiquad (fs, 38.0, 0.5));
    reset();
}

void LevelMatcher::reset() noexcept
{
    for (auto* b : { &mainShelf, &mainHighPass, &referenceShelf, &referenceHighPass })
        b->reset();
}
} // namespace vant

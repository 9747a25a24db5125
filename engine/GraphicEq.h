#pragma once

#include "engine/Biquad.h"
#include "engine/LinearRamp.h"

#include <array>

namespace vant
{
// Gentle soft-clip residual added to the signal, computed with a first-order antiderivative so its
// aliasing stays low; a 15 Hz low-pass removes the residual's slow offset.
class WarmSaturator
{
public:
    void prepare (double sampleRate);
    void reset() noexcept;
    void setAmount (float amount) noexcept; // the EQ pedal uses 0.28 (warm) or 0

    float process (float x) noexcept;

    // The shaping residual and its antiderivative (exposed for tests).
    static double shape (double v) noexcept;
    static double shapeIntegral (double v) noexcept;

private:
    LinearRamp amountRamp;
    double previousInput = 0.0;
    bool previousValid = false;
    bool cacheValid = false;
    double cachedIntegral = 0.0;
    double residualState = 0.0;
    double residualCoefficient = 0.0;
};

// The EQ pedal: six peaking bands (100 Hz to 3200 Hz, Q 1.4), the warm character and an output level.
class GraphicEq
{
public:
    static constexpr int numBands = 6;

    GraphicEq();

    void prepare (double sampleRate);
    void reset() noexcept;

    void setParameters (const std::array<float, numBands>& gainsDb, float levelDb) noexcept;
    void setWarm (float amount) noexcept { saturator.setAmount (amount); }

    float process (float x) noexcept;

private:
    void buildBand (int band) noexcept;

    WarmSaturator saturator;
    std::array<Biquad, numBands> bands;
    std::array<LinearRamp, numBands> gainRamps;
    std::array<float, numBands> appliedGainsDb {};
    float appliedLevelDb = 0.0f;
    float targetLevel = 1.0f, smoothedLevel = 1.0f, levelCoefficient = 0.0f;
    double rate = 48000.0;
    int sampleCounter = 0;
    bool dirty = true;
};

// The K-weighting of the loudness match (a +4 dB shelf at 1500 Hz, then a 38 Hz high-pass, Q 0.5), one
// pair for the main sum and one for the reference (pure amplifier) sum. The engine's level-match stage
// averages the squares of the two weighted sums and scales the main pair by their ratio.
class LevelMatcher
{
public:
    LevelMatcher();

    void prepare (double sampleRate);
    void reset() noexcept;

    float weightMain (float x) noexcept { return mainHighPass.process (mainShelf.process (x)); }
    float weightReference (float x) noexcept { return referenceHighPass.process (referenceShelf.process (x)); }

private:
    Biquad mainShelf, mainHighPass, referenceShelf, referenceHighPass;
};
} // namespace vant

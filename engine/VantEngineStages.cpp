// The engine's calls into its blocks (models, gate, compressor, filters, effects, convolutions, the
// model-rate converter). Each block's owner wires its class in here; until then a stage passes its
// signal through unchanged.
#include "engine/VantEngine.h"

#include "engine/DspMath.h"

namespace vant
{
void VantEngine::prepareStages (double rate, int block)
{
    // Per block: drive and amplifier models reset (full-chain models too); gate and compressor at
    // max(chainRate, 8000); delay lines, tone stacks, graphic EQs and K-weighting pairs at rate; the
    // widener's buffer of floor(rate x 0.06) + 8 samples; reverbs (size scales 1.0 and 1.031) at rate;
    // convolutions with (rate, maxConvolutionBlock, one channel); impulse responses reloaded when
    // rate differs from irRate by 1 Hz or more.
    prepareSoundStages (rate, block); // models, convolutions and responses (VantEngineSounds.cpp)
}

void VantEngine::resetModelsAndEqs() noexcept
{
    resetModels();
}

void VantEngine::applyGateSettings (float thresholdGain, float releaseMs, float depthDb) noexcept
{
    juce::ignoreUnused (thresholdGain, releaseMs, depthDb);
}

float VantEngine::gateStep (float signal, float key) noexcept
{
    juce::ignoreUnused (key);
    return signal;
}

float VantEngine::gateGain() const noexcept { return 1.0f; }

void VantEngine::applyCompressorSettings (float sens, float outDb) noexcept { juce::ignoreUnused (sens, outDb); }

void VantEngine::resetCompressor() noexcept {}

float VantEngine::compressorStep (float x) noexcept { return x; }

float VantEngine::compressorGain() const noexcept { return 1.0f; }

void VantEngine::runToneStack (EqSlot which, float* data, int n) noexcept { juce::ignoreUnused (which, data, n); }

void VantEngine::applyGraphicEqSettings() noexcept {}

float VantEngine::graphicEqStep (EqSlot which, float x) noexcept
{
    juce::ignoreUnused (which);
    return x;
}

float VantEngine::kWeightMain (float x) noexcept { return x; }

float VantEngine::kWeightRef (float x) noexcept { return x; }

void VantEngine::widenerStep (float mid, float width, float& a, float& b) noexcept
{
    juce::ignoreUnused (mid, width);
    a = b = 0.0f;
}

float VantEngine::delayStep (int channel, float x) noexcept
{
    juce::ignoreUnused (channel);
    return x;
}

void VantEngine::clearDelayLines() noexcept {}

void VantEngine::applyReverbDecay (float seconds) noexcept { juce::ignoreUnused (seconds); }

float VantEngine::reverbStep (int channel, float x) noexcept
{
    juce::ignoreUnused (channel, x);
    return 0.0f;
}

void VantEngine::resetReverbs() noexcept {}

void VantEngine::resetWidener() noexcept {}

// The model-rate converters and the sound set live in VantEngineSounds.cpp.
} // namespace vant

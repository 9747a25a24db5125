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
    prepareEffectStages (rate);       // gate, compressor, EQs, widener, delays, reverbs (VantEngineEffects.cpp)
}

void VantEngine::resetModelsAndEqs() noexcept
{
    resetModels();
    resetGraphicEqs();
}

// The model-rate converters and the sound set live in VantEngineSounds.cpp.
} // namespace vant

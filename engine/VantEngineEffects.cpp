// The engine's calls into its effect blocks: gate, compressor, tone stacks, graphic EQs, K-weighting,
// widener, delay lines and reverbs. Everything here runs on the audio thread except
// prepareEffectStages, which runs inside prepare on the message thread.
#include "engine/VantEngine.h"

#include "engine/DspMath.h"
#include "engine/EffectModes.h"

namespace vant
{
using dsp::finiteOr;

// Brings each effect block to a known state before audio runs, then leaves the per-sample and
// per-block work to the small forwarding methods below. The gate and compressor take their rate
// from chainRate while the other blocks take the rate passed in, so chainRate and params must be
// set before this call. The apply methods push params into the blocks, the step methods move one
// sample through them, and the reset and clear methods drop their history.
void VantEngine::prepareEffectStages (double rate)
{
    // The gate and the compressor run in the pre chain, never below 8 kHz.
    const double dynamicsRate = std::max (chainRate, 8000.0);
    gate.prepare (dynamicsRate);
    // A setting that is not finite gives way to the tone's default, so it cannot enter the
    // compressor's running state.
    compressor.setSensitivity (finiteOr (params.compSens, toneDefault (ToneField::compSens)));
    compressor.setOutput (finiteOr (params.compOutDb, toneDefault (ToneField::compOutDb)));
    compressor.prepare (dynamicsRate);

    // Settings first, so each line's smoothed time starts at its target.
    applyDelaySettings();
    for (auto& d : delayLines)
        d.prepare (rate);
    for (auto* t : { &mainToneStacks[0], &mainToneStacks[1], &ampToneStacks[0], &ampToneStacks[1] })
        t->prepare (rate);
    for (auto* e : { &mainGraphicEqs[0], &mainGraphicEqs[1], &ampGraphicEqs[0], &ampGraphicEqs[1] })
        e->prepare (rate);
    levelWeighting.prepare (rate);
    widener.prepare (rate);

    reverbs[0].setSizeScale (1.0f);
    reverbs[1].setSizeScale (1.031f); // a slightly larger right tank decorrelates the tail
    for (auto& r : reverbs)
        r.prepare (rate);
    // Passes on mode and tone only; the decay reaches the tanks through applyReverbDecay, which
    // reverbStage calls when the value changes.
    applyReverbSettings();
}

void VantEngine::resetGraphicEqs() noexcept
{
    for (auto* e : { &mainGraphicEqs[0], &mainGraphicEqs[1], &ampGraphicEqs[0], &ampGraphicEqs[1] })
        e->reset();
}

//==============================================================================
void VantEngine::applyGateSettings (float thresholdGain, float releaseMs, float depthDb) noexcept
{
    // Nothing is converted here: callers hand over the threshold as a gain, the release in
    // milliseconds and the depth in decibels.
    gate.setThreshold (thresholdGain);
    gate.setRelease (releaseMs);
    gate.setFloor (depthDb);
}

float VantEngine::gateStep (float signal, float key) noexcept { return gate.process (signal, key); }

float VantEngine::gateGain() const noexcept { return gate.currentGain(); }

void VantEngine::applyCompressorSettings (float sens, float outDb) noexcept
{
    compressor.setSensitivity (sens);
    compressor.setOutput (outDb);
}

void VantEngine::resetCompressor() noexcept { compressor.reset(); }

float VantEngine::compressorStep (float x) noexcept { return compressor.process (x); }

float VantEngine::compressorGain() const noexcept { return compressor.currentGain(); }

//==============================================================================
ToneStackEq& VantEngine::toneStackFor (EqSlot which) noexcept
{
    // mainLeft breaks out to the shared return below, so a value outside the enum also gets a
    // valid stack.
    switch (which)
    {
        case EqSlot::mainRight: return mainToneStacks[1];
        case EqSlot::ampLeft: return ampToneStacks[0];
        case EqSlot::ampRight: return ampToneStacks[1];
        case EqSlot::mainLeft: break;
    }
    return mainToneStacks[0];
}

GraphicEq& VantEngine::graphicEqFor (EqSlot which) noexcept
{
    switch (which)
    {
        case EqSlot::mainRight: return mainGraphicEqs[1];
        case EqSlot::ampLeft: return ampGraphicEqs[0];
        case EqSlot::ampRight: return ampGraphicEqs[1];
        case EqSlot::mainLeft: break;
    }
    return mainGraphicEqs[0];
}

void VantEngine::runToneStack (EqSlot which, float* data, int n) noexcept
{
    // Serves one channel at a time for full-chain sets; component sets go through processFour in
    // toneStackStage, which must pass the same settings.
    auto& stack = toneStackFor (which);
    stack.setCorrection (params.correctionOn);
    stack.setGains (params.bassDb, params.midDb, params.trebleDb, params.presenceDb);
    stack.process (data, n);
}

void VantEngine::applyGraphicEqSettings() noexcept
{
    // The gains are read once into a local array, so all four equalisers get the same set even if
    // a parameter changes during the call.
    std::array<float, GraphicEq::numBands> gains;
    for (size_t i = 0; i < gains.size(); ++i)
        gains[i] = params.eqDb[i];
    const float levelDb = params.eqLevelDb;
    const float warm = params.eqWarm ? 0.28f : 0.0f;
    for (auto* e : { &mainGraphicEqs[0], &mainGraphicEqs[1], &ampGraphicEqs[0], &ampGraphicEqs[1] })
    {
        e->setParameters (gains, levelDb);
        e->setWarm (warm);
    }
}

// Works sample by sample so that graphicEqStage can mix each result with its dry input while the
// equaliser fades in or out.
float VantEngine::graphicEqStep (EqSlot which, float x) noexcept { return graphicEqFor (which).process (x); }

float VantEngine::kWeightMain (float x) noexcept { return levelWeighting.weightMain (x); }

float VantEngine::kWeightRef (float x) noexcept { return levelWeighting.weightReference (x); }

//==============================================================================
void VantEngine::widenerStep (float mid, float width, float& a, float& b) noexcept
{
    // The width plays no part in making the pair; widenerStage applies it afterwards in addToPair.
    juce::ignoreUnused (width);
    std::tie (a, b) = widener.process (mid);
}

void VantEngine::resetWidener() noexcept { widener.reset(); }

void VantEngine::applyDelaySettings() noexcept
{
    const bool on = delayOnNow();
    for (auto& d : delayLines)
        d.setControls (params.delayMode, params.delayTimeMs, params.delayShortTimeMs, params.delayFeedback,
                       params.delayMix, params.delayHold, on);
}

float VantEngine::delayStep (int channel, float x) noexcept { return delayLines[channel & 1].process (x); }

void VantEngine::clearDelayLines() noexcept
{
    // delayStage calls this once its fade-out has ended, so old echoes do not return when the
    // delay is next switched on.
    for (auto& d : delayLines)
        d.clear();
}

void VantEngine::applyReverbSettings() noexcept
{
    // The mode is rounded once for both tanks, so left and right cannot end up in different modes.
    const int mode = roundedModeIndex (params.reverbMode);
    const float tone = params.reverbTone;
    for (auto& r : reverbs)
    {
        r.setMode (mode);
        r.setTone (tone);
    }
}

void VantEngine::applyReverbDecay (float seconds) noexcept
{
    for (auto& r : reverbs)
        r.setDecay (seconds);
}

float VantEngine::reverbStep (int channel, float x) noexcept { return reverbs[channel & 1].process (x); }

void VantEngine::resetReverbs() noexcept
{
    for (auto& r : reverbs)
        r.reset();
}
} // namespace vant

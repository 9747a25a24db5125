// The engine's sound set: models, impulse responses and their convolutions, the room entry, and the
// model-rate converters.
#include "engine/VantEngine.h"

#include "engine/DspMath.h"

#include <algorithm>
#include <cmath>

namespace vant
{
namespace
{
const juce::MemoryBlock* entryOf (const SoundPayload& set, const char* name)
{
    const auto it = set.find (name);
    return it == set.end() ? nullptr : &it->second;
}

bool loadModel (LstmModel& model, const juce::MemoryBlock* bytes)
{
    return bytes != nullptr && model.load (bytes->getData(), bytes->getSize());
}

// The room key while the room-shaped responses are off: (7, 3, 0).
constexpr int roomKeyOff = 7 * 10000 + 3 * 100 + 0;
} // namespace

juce::dsp::Convolution& VantEngine::convolution (Conv which) noexcept
{
    switch (which)
    {
        case Conv::cabinetLeft:      return cabinetLeftConv;
        case Conv::cabinetRight:     return cabinetRightConv;
        case Conv::toneLeft:         return toneLeftConv;
        case Conv::toneRight:        return toneRightConv;
        case Conv::fullChainA:       return fullChainAConv;
        case Conv::fullChainB:       return fullChainBConv;
        case Conv::fullChainTone:    return fullChainToneConv;
        case Conv::twinCabinetLeft:  return twinCabinetLeftConv;
        case Conv::twinCabinetRight: return twinCabinetRightConv;
        case Conv::twinToneLeft:     return twinToneLeftConv;
        case Conv::twinToneRight:    return twinToneRightConv;
    }
    return cabinetLeftConv;
}

//==============================================================================
// Models.
// Every component model's input bends past full scale (ModelOversampling.h). At the chain rate the
// bend and the model step once per sample, with no delay. Doubled, the input goes up to twice the chain
// rate and through the bend there (which runs at four times the chain rate inside), the model steps
// its two other states on the even and the odd samples, and its output comes back down, so what the
// bend and the model make up to twice the chain's Nyquist frequency is filtered away instead of
// folding back; the filters delay each section by about 3 chain samples. Doubling costs two model
// steps and the filters per chain sample, so only tones with a lot of gain, whose aliases are heard,
// pay for it. While the mix moves (10 ms) both paths run; outside it only the one that plays.
//
// 3 dB past 0 dB of input trim, or the drive on at 0.9 or more: what feeds the models harder than
// the default tone (drive 0.8, trim 0), whose rest at 997 Hz stays below -75 dBc at the chain rate.
constexpr float doubleRateTrimDb = 3.0f;
constexpr float doubleRateDrive = 0.9f;

bool VantEngine::wantsDoubleRate() const noexcept
{
    const float trimDb = dsp::finiteOr (params.inputTrimDb, toneDefault (ToneField::inputTrimDb));
    const float dist = dsp::finiteOr (params.dist, toneDefault (ToneField::dist));
    return trimDb > doubleRateTrimDb || (params.driveOn && dist >= doubleRateDrive);
}

void VantEngine::chooseModelRate (bool doubled, bool immediately) noexcept
{
    const float target = doubled ? 1.0f : 0.0f;
    if (immediately)
    {
        driveRateMix.setCurrentAndTarget (target);
        ampRateMix.setCurrentAndTarget (target);
        return;
    }
    if (target == driveRateMix.target)
        return;
    // The path that starts takes over the states of the one that plays, so it starts warm; the doubled
    // path's filters start from silence, under the fade.
    if (doubled && driveRateMix.current == 0.0f)
    {
        for (int state = 1; state < LstmModel::stateCount; ++state)
            for (auto* m : { &driveModel, &ampLeftModel, &ampRightModel })
                m->copyState (0, state);
        resetDoubledFilters();
    }
    else if (! doubled && driveRateMix.current == 1.0f)
        for (auto* m : { &driveModel, &ampLeftModel, &ampRightModel })
            m->copyState (1, 0);
    driveRateMix.setTarget (target);
    ampRateMix.setTarget (target);
}

void VantEngine::resetDoubledFilters() noexcept
{
    for (auto* up : { &driveUp, &ampUp })
        up->reset();
    for (auto* bend : { &driveBend, &ampBend })
        bend->reset();
    for (auto* down : { &driveDown, &ampLeftDown, &ampRightDown })
        down->reset();
}

float VantEngine::driveSection (float x, float c, float mix) noexcept
{
    float single = 0.0f, doubled = 0.0f;
    if (mix < 1.0f)
        single = driveModel.step (HeadroomBend::curve (x), &c, 1);
    if (mix > 0.0f)
    {
        // The drive steps at four times the chain rate: it clips hardest, and at twice the chain rate
        // its folds from past 72 kHz were what was left of a pushed tone's rest (-57 dBc at 0 dBFS in).
        float half[2], quarter[2], out[2];
        driveUp.process (x, half[0], half[1]);
        for (int k = 0; k < 2; ++k)
        {
            driveBend.upBent (half[k], quarter[0], quarter[1]);
            const float a = driveModel.stepOn (1 + 2 * k, quarter[0], &c, 1);
            const float b = driveModel.stepOn (2 + 2 * k, quarter[1], &c, 1);
            out[k] = driveBend.down (a, b);
        }
        doubled = driveDown.process (out[0], out[1]);
    }
    return single + mix * (doubled - single);
}

void VantEngine::ampSection (float y, float mix, float& left, float& right) noexcept
{
    const bool leftLoaded = ampLeftModel.isLoaded(), rightLoaded = ampRightModel.isLoaded();
    left = right = y;
    if (! leftLoaded && ! rightLoaded)
        return;
    float even = 0.0f, odd = 0.0f;
    if (mix > 0.0f)
    {
        ampUp.process (y, even, odd);
        even = ampBend.process (even);
        odd = ampBend.process (odd);
    }
    const float bent = HeadroomBend::curve (y);
    const auto run = [&] (LstmModel& model, HalfBandDown& down) {
        float single = 0.0f, doubled = 0.0f;
        if (mix < 1.0f)
            single = model.step (bent);
        if (mix > 0.0f)
        {
            float a, b;
            model.stepPair (even, odd, nullptr, 0, a, b);
            doubled = down.process (a, b);
        }
        return single + mix * (doubled - single);
    };
    if (leftLoaded)
        left = run (ampLeftModel, ampLeftDown);
    if (rightLoaded)
        right = run (ampRightModel, ampRightDown);
}

float VantEngine::fullChainAStep (float x) noexcept { return fullChainModelA.step (x); }
float VantEngine::fullChainBStep (float x) noexcept { return fullChainModelB.step (x); }

void VantEngine::resetModels() noexcept
{
    for (auto* m : { &fullChainModelA, &fullChainModelB, &driveModel, &ampLeftModel, &ampRightModel })
        m->reset();
    chainBudget.reset();
    resetDoubledFilters();
    std::fill (std::begin (blendDelay), std::end (blendDelay), 0.0f);
    blendDelayPos = 0;
}

//==============================================================================
// Convolutions.
void VantEngine::convolvePiece (Conv which, float* data, int n) noexcept
{
    // Without a response the signal passes untouched (not through an FFT of a unit impulse).
    if (! convolutionHasResponse[static_cast<size_t> (which)].load (std::memory_order_acquire))
        return;
    float* channels[1] = { data };
    juce::dsp::AudioBlock<float> block (channels, 1, static_cast<size_t> (n));
    convolution (which).process (juce::dsp::ProcessContextReplacing<float> (block));
}

void VantEngine::resetConvolution (Conv which) noexcept { convolution (which).reset(); }

void VantEngine::prepareSoundStages (double rate, int block)
{
    juce::ignoreUnused (block);
    // Responses first: a convolution's prepare makes the newest loaded response active at once.
    reloadResponses (rate);
    const juce::dsp::ProcessSpec spec { rate, static_cast<juce::uint32> (std::max (1, maxConvolutionBlock)), 1 };
    for (int i = 0; i < irTargetCount; ++i)
        convolution (static_cast<Conv> (i)).prepare (spec);
    resetModels();
}

//==============================================================================
// Model-rate converters.
int VantEngine::prepareConverters (double rate, int block)
{
    mainConverter.prepare (rate, modelRate, block);
    ampOnlyConverter.prepare (rate, modelRate, block);
    return mainConverter.largestChainBlock();
}

const float* VantEngine::convertToChainRate (const float* in, int n, int maxOut, int& produced) noexcept
{
    produced = std::min (mainConverter.processIn (in, n), maxOut);
    return mainConverter.chainSamples();
}

void VantEngine::convertMainToDevice (const float* chL, const float* chR, int m, float* outL, float* outR, int n) noexcept
{
    mainConverter.processOut (chL, chR, m, outL, outR, n);
}

void VantEngine::convertAmpOnlyToDevice (const float* chL, const float* chR, int m, float* outL, float* outR, int n) noexcept
{
    ampOnlyConverter.processOut (chL, chR, m, outL, outR, n);
}

//==============================================================================
// Impulse responses.
void VantEngine::loadSlot (const IrSlot& slot, double rate)
{
    const auto samples = resampleResponse (slot.samples, slot.sampleRate, rate);
    juce::AudioBuffer<float> buffer (1, static_cast<int> (samples.size()));
    buffer.copyFrom (0, 0, samples.data(), static_cast<int> (samples.size()));
    // Mono, not trimmed, not normalised: the response's own level and onset are the sound.
    convolutionHasResponse[static_cast<size_t> (slot.target)].store (true, std::memory_order_release);
    convolution (static_cast<Conv> (slot.target))
        .loadImpulseResponse (std::move (buffer), rate, juce::dsp::Convolution::Stereo::no,
                              juce::dsp::Convolution::Trim::no, juce::dsp::Convolution::Normalise::no);
}

void VantEngine::reloadResponses (double rate)
{
    const juce::ScopedLock hold (irLock);
    if (std::abs (rate - irRate) < 1.0 || irSlots.empty())
        return;
    irRate = rate;
    for (const auto& slot : irSlots)
        loadSlot (slot, rate);
}

bool VantEngine::roomRebuild()
{
    const int key = roomKeyOff; // roomResponsesOn is always false here
    if (key == roomKey)
        return false;
    roomKey = key;
    roomResponseA.setSize (0, 0);
    roomResponseB.setSize (0, 0);
    return true;
}

void VantEngine::applyRoomSettings()
{
    const juce::ScopedLock hold (irLock);
    if (! soundsLoaded.load() || ! roomRebuild())
        return;
    const double rate = irRate > 0.0 ? irRate : deviceRate;
    for (const auto& slot : irSlots)
        if (slot.target == IrTarget::fullChainA || slot.target == IrTarget::fullChainB
            || slot.target == IrTarget::twinCabinetLeft || slot.target == IrTarget::twinCabinetRight)
            loadSlot (slot, rate);
}

//==============================================================================
// Loading a set. Everything is read into temporaries first, so a set that fails leaves the engine
// exactly as it was (a running set keeps running; an engine without sounds stays without).
bool VantEngine::loadSounds (const SoundPayload& set, juce::String& message)
{
    const auto fail = [&message] (const char* prefix, const char* name) {
        message = juce::String (prefix) + name;
        return false;
    };
    if (set.empty())
    {
        message = "The sound set is empty.";
        return false;
    }

    std::vector<IrSlot> slots;
    slots.reserve (12);

    LstmModel chainA, chainB;
    const bool full = entryOf (set, "wr_a.zbm") != nullptr && entryOf (set, "wr_b.zbm") != nullptr
                      && loadModel (chainA, entryOf (set, "wr_a.zbm")) && loadModel (chainB, entryOf (set, "wr_b.zbm"));
    if (full)
    {
        const std::pair<const char*, IrTarget> responses[] { { "wr_ir_a.wav", IrTarget::fullChainA },
                                                             { "wr_ir_b.wav", IrTarget::fullChainB },
                                                             { "wr_tone.wav", IrTarget::fullChainTone } };
        for (const auto& [name, target] : responses)
        {
            if (const auto* bytes = entryOf (set, name))
            {
                if (! decodeImpulseResponse (slots, target, *bytes))
                    return fail ("Unreadable whole-rig IR: ", name);
            }
            else if (target != IrTarget::fullChainTone)
                return fail ("Missing whole-rig IR: ", name);
        }
    }

    // Component models; in a full-chain set a missing one only ends the trying.
    LstmModel drive, ampL, ampR;
    bool haveModel[3] {};
    const std::pair<const char*, LstmModel*> models[] { { "drive.zbm", &drive }, { "ampL.zbm", &ampL }, { "ampR.zbm", &ampR } };
    for (int i = 0; i < 3; ++i)
    {
        if (! loadModel (*models[i].second, entryOf (set, models[i].first)))
        {
            if (full)
                break;
            return fail ("Missing or unreadable model: ", models[i].first);
        }
        haveModel[i] = true;
    }

    const std::pair<const char*, IrTarget> cabinets[] { { "cabL.wav", IrTarget::cabinetLeft },
                                                        { "cabR.wav", IrTarget::cabinetRight },
                                                        { "tone.wav", IrTarget::toneLeft },
                                                        { "tone.wav", IrTarget::toneRight } };
    for (const auto& [name, target] : cabinets)
    {
        if (const auto* bytes = entryOf (set, name))
        {
            if (! decodeImpulseResponse (slots, target, *bytes))
                return fail ("Unreadable impulse response: ", name);
        }
        else if ((target == IrTarget::cabinetLeft || target == IrTarget::cabinetRight) && ! full)
            return fail ("Missing impulse response: ", name);
    }

    // Twins: copies of the primaries for the amplifier-only pair.
    const std::pair<IrTarget, IrTarget> fullTwins[] { { IrTarget::fullChainA, IrTarget::twinCabinetLeft },
                                                      { IrTarget::fullChainB, IrTarget::twinCabinetRight },
                                                      { IrTarget::fullChainTone, IrTarget::twinToneLeft } };
    const std::pair<IrTarget, IrTarget> componentTwins[] { { IrTarget::cabinetLeft, IrTarget::twinCabinetLeft },
                                                           { IrTarget::cabinetRight, IrTarget::twinCabinetRight },
                                                           { IrTarget::toneLeft, IrTarget::twinToneLeft },
                                                           { IrTarget::toneRight, IrTarget::twinToneRight } };
    const auto addTwin = [&slots] (IrTarget primary, IrTarget twin) {
        for (size_t i = 0; i < slots.size(); ++i)
            if (slots[i].target == primary)
            {
                IrSlot copy = slots[i];
                copy.target = twin;
                slots.push_back (std::move (copy));
                return;
            }
    };
    if (full)
        for (const auto& [primary, twin] : fullTwins)
            addTwin (primary, twin);
    else
        for (const auto& [primary, twin] : componentTwins)
            addTwin (primary, twin);

    // Everything read: take it over.
    soundsLoaded.store (false);
    fullChain.store (full);
    if (full)
    {
        fullChainModelA = std::move (chainA);
        fullChainModelB = std::move (chainB);
    }
    if (haveModel[0])
        driveModel = std::move (drive);
    if (haveModel[1])
        ampLeftModel = std::move (ampL);
    if (haveModel[2])
        ampRightModel = std::move (ampR);
    {
        const juce::ScopedLock hold (irLock);
        irSlots = std::move (slots);
        irRate = 0.0;
        roomResponsesOn = false;
        roomKey = -1;
        roomRebuild();
    }
    reloadResponses (deviceRate);
    soundsLoaded.store (true);
    soundsGeneration.fetch_add (1);
    return true;
}
} // namespace vant

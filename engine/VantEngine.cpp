/*
 * Turns one input channel into a stereo pair by way of a pre chain at the chain rate and a post
 * chain at the device rate. prepare sizes the buffers, ramps and latency ring and may run a silent
 * warm-up; until it succeeds, process gives only silence or the dry signal. From there the signal
 * takes the direct path, or a resampled path when the device rate differs from the model rate.
 * Both paths pick between power off, dry and processed output in pieces no longer than the
 * prepared block. The pre chain leaves its main pair in the caller's buffers and the
 * amplifier-only pair in ampOnlyChain, which the post chain needs next.
 */
#include "engine/VantEngine.h"

#include "engine/DspMath.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vant
{
using namespace dsp;

namespace
{
// Sizes a scratch buffer, reallocating only when it must grow.
void sizeBuffer (juce::AudioBuffer<float>& b, int channels, int samples)
{
    // The flags drop the old contents, clear extra space and avoid reallocation. A request for 0
    // samples still gets 1.
    b.setSize (channels, std::max (1, samples), false, true, true);
}
} // namespace

VantEngine::VantEngine() = default;
VantEngine::~VantEngine() = default;

float VantEngine::conditioning (float d) noexcept
{
    // From 0.4 up, d passes unchanged; below, the range 0.001 to 0.4 is squeezed into 0.24 to 0.4,
    // so the curve has no jump at 0.4. For example, d = 0.2 gives 0.24 + 0.16 * 0.499, about 0.32.
    return d >= 0.4f ? d : 0.24f + 0.16f * clampf ((d - 0.001f) * 2.5062656f, 0.0f, 1.0f);
}

float VantEngine::blendAmount (float c, float e) noexcept
{
    // At c = 0.4 the curve below reaches 1, so it joins the plain return without a step. With the
    // drive off (e = 0) the amplifier signal is used alone.
    if (c < 0.4f && e > 0.0f)
    {
        const float u = clampf (2.5f * c, 0.0f, 1.0f);
        const float u2 = u * u;
        // A smoothstep in u squared. For c = 0.24, u = 0.6 and s is about 0.30, so with e = 1 the
        // amplifier keeps about 30 percent.
        const float s = u2 * u2 * (3.0f - 2.0f * u2);
        return 1.0f - e * (1.0f - s);
    }
    return 1.0f;
}

//==============================================================================
void VantEngine::prepare (double sampleRate, int blockSize)
{
    const int block = std::max (1, blockSize);

    // A rate that is not a positive number cannot size anything: stay unprepared (dry only in bypass).
    if (! std::isfinite (sampleRate) || sampleRate <= 0.0)
    {
        // A zero block is what isPrepared tests. The emptied ring also makes latencySamples report
        // 0.
        preparedBlock = 0;
        chainBlock = 0;
        resamplingActive.store (false);
        latencyRing.clear();
        latencyPos = 0;
        return;
    }

    const double r = sampleRate;
    deviceRate = r;
    // Rates within 1 Hz of the model rate count as equal and skip the converters.
    const bool resample = params.resampleToModelRate && std::abs (r - modelRate) > 1.0;
    chainBlock = resample ? std::max (1, prepareConverters (r, block)) : block;
    resamplingActive.store (resample);

    // The length is the delay given to dry sound, so that bypass keeps the reported latency. At
    // 44100 Hz against 48000 Hz it is 58.8 + 32, rounded up to 91 samples; without resampling it
    // is 0.
    latencyRing.assign (resample ? static_cast<std::size_t> (std::ceil (r / modelRate * 64.0 + 32.0)) : 0u, 0.0f);
    latencyPos = 0;

    sizeBuffer (chainOut, 2, chainBlock);

    chainRate = resample ? modelRate : r;
    startFade.reset (LinearRamp::lengthFor (r, 0.015));
    startFade.setCurrentAndTarget (0.0f);
    dcCoeff = static_cast<float> (1.0 - pi * 10.0 / r);
    std::fill (std::begin (dcX1), std::end (dcX1), 0.0f);
    std::fill (std::begin (dcY1), std::end (dcY1), 0.0f);
    autoLevelEnvMain = autoLevelEnvAmp = 0.0f;
    ampOnlyAtDeviceRate = false;
    matchPowerRef = matchPowerMain = 0.0;
    matchGain = 1.0;
    // These are one-pole smoothing steps per device sample with time constants of 3 ms for the
    // power averages and 0.5 ms for the gain.
    matchPowerCoeff = 1.0 - std::exp (-333.333 / r);
    matchGainCoeff = 1.0 - std::exp (-2000.0 / r);

    const float dist = clampf (finiteOr (params.dist, toneDefault (ToneField::dist)), 0.001f, 1.0f);
    driveAmountPost.reset (LinearRamp::lengthFor (r, 0.05));
    driveAmountPost.setCurrentAndTarget (dist);
    driveOnPost.reset (LinearRamp::lengthFor (r, 0.02));
    driveOnPost.setCurrentAndTarget (params.driveOn ? 1.0f : 0.0f);

    const bool gateOn = params.gateOn, muteMode = params.gateMuteMode;
    // Pre-chain ramps advance once per chain sample, so their lengths come from chainRate, not the
    // device rate. Setting current and target together means nothing glides after prepare.
    const auto preRamp = [&] (LinearRamp& ramp, float value) {
        ramp.reset (LinearRamp::lengthFor (chainRate, 0.02));
        ramp.setCurrentAndTarget (value);
    };
    preRamp (levelRamp, finiteOr (params.level, toneDefault (ToneField::level)));
    preRamp (driveOnPre, params.driveOn ? 1.0f : 0.0f);
    // Mute mode keeps the gate mixed in even with the gate switched off; gate and mute mode
    // together drive muteRamp to 0.
    preRamp (gateMixRamp, gateOn || muteMode ? 1.0f : 0.0f);
    preRamp (muteRamp, gateOn && muteMode ? 0.0f : 1.0f);
    preRamp (compMixRamp, params.compOn ? 1.0f : 0.0f);
    for (auto* mix : { &driveRateMix, &ampRateMix })
        mix->reset (LinearRamp::lengthFor (chainRate, 0.01)); // 10 ms: both model paths run while it moves
    // Must follow the two resets above: the rate mixes need their lengths before this call jumps
    // them to the chosen rate.
    chooseModelRate (wantsDoubleRate(), true);
    chainBudget.prepare (chainRate);
    const auto postRamp = [&] (LinearRamp& ramp, float value) {
        ramp.reset (LinearRamp::lengthFor (r, 0.02));
        ramp.setCurrentAndTarget (value);
    };
    postRamp (eqOnRamp, params.eqOn ? 1.0f : 0.0f);
    postRamp (delayOnRamp, params.delayOn ? 1.0f : 0.0f);
    // This ramp carries the send amount itself, not an on/off share, so off is simply an amount of
    // 0.
    postRamp (reverbSendRamp, params.reverbOn ? finiteOr (params.reverbMix, toneDefault (ToneField::reverbMix)) : 0.0f);

    const auto widthLength = LinearRamp::lengthFor (r, 0.03);
    const float width = clampf (finiteOr (params.width, 1.0f), 0.0f, 2.0f);
    widthRamp.reset (widthLength);
    widthRamp.setCurrentAndTarget (width);
    widenerWidthRamp.reset (widthLength);
    widenerWidthRamp.setCurrentAndTarget (width);
    monoRamp.reset (widthLength);
    widenerMonoRamp.reset (widthLength);
    widthCompRamp.reset (widthLength);

    maxConvolutionBlock = std::min (block, 64);

    sizeBuffer (blendPair, 2, chainBlock);
    sizeBuffer (ampOnlyChain, 2, chainBlock);
    sizeBuffer (ampOnlyDevice, 2, block);
    sizeBuffer (fullChainPre, 1, chainBlock);
    sizeBuffer (budgetInput, 1, chainBlock);
    sizeBuffer (mainPre, 2, block);

    compWasOn = params.compOn;
    delayWasActive = false;
    reverbWasActive = false;
    // Values no real setting takes, so the next preChainTargets call finds a difference and
    // applies the gate settings again.
    lastGateThreshDb = lastGateDepthDb = 1.0e9f;
    lastGateReleaseMs = -1.0f;
    lastReverbDecay = finiteOr (params.reverbDecay, toneDefault (ToneField::reverbDecay));

    // Set before the warm-up, which takes its chunk size from it.
    preparedBlock = block;

    // Models, gate, compressor, delays, tone stacks, EQs, widener, reverbs and convolutions.
    prepareStages (r, block);
    // Decay and compressor settings go in after prepareStages, so they land on stages already
    // prepared for the new rate.
    applyReverbDecay (lastReverbDecay);
    applyCompressorSettings (finiteOr (params.compSens, toneDefault (ToneField::compSens)),
                             finiteOr (params.compOutDb, toneDefault (ToneField::compOutDb)));

    inputGainRamp.reset (LinearRamp::lengthFor (chainRate, 0.02));
    masterRamp.reset (LinearRamp::lengthFor (r, 0.02));
    driveAmountPre.reset (LinearRamp::lengthFor (chainRate, 0.05));
    // Starts at the same clamped amount as driveAmountPost, though the two ramps advance at
    // different rates.
    driveAmountPre.setCurrentAndTarget (dist);

    if (soundsLoaded)
        warmUp();
}

// Runs 0.4 s of silence through both chains so the models and filters settle, with reverb and delay
// held off by engine-local overrides (the shared ToneParams stay untouched), then clears the tails.
void VantEngine::warmUp() noexcept
{
    warmingUp = true;
    // The warm-up writes to buffers sized by the chain block and others sized by the device block,
    // so a chunk must fit both.
    const int chunk = std::max (1, std::min (chainBlock, preparedBlock));
    // At 48000 Hz this is 19200 samples; with chunks of 512 that makes 37 full passes and a last
    // one of 256.
    int remaining = static_cast<int> (std::floor (chainRate * 0.4));
    // The converters are left out here: the post chain is fed the pre chain's samples directly,
    // whichever buffer holds them.
    float* preL = resamplingActive ? chainOut.getWritePointer (0) : mainPre.getWritePointer (0);
    float* preR = resamplingActive ? chainOut.getWritePointer (1) : mainPre.getWritePointer (1);
    float* outL = ampOnlyDevice.getWritePointer (0);
    float* outR = ampOnlyDevice.getWritePointer (1);
    while (remaining > 0)
    {
        const int n = std::min (chunk, remaining);
        // outL serves as the input and then receives the post chain's output, so it must be zeroed
        // again on each pass.
        zeroSamples (outL, n); // the silent input
        preChain (outL, preL, preR, n);
        postChain (preL, preR, ampOnlyChain.getWritePointer (0), ampOnlyChain.getWritePointer (1), outL, outR, n);
        remaining -= n;
    }
    warmingUp = false;
    resetReverbs();
    resetWidener();
    clearDelayLines();
    delayWasActive = reverbWasActive = false;
    // The warm-up has used up the start fade; returning it to 0 makes the first real output fade
    // in.
    startFade.setCurrentAndTarget (0.0f);
    firstPostChain = true;
}

//==============================================================================
void VantEngine::process (const float* in, float* outL, float* outR, int n) noexcept
{
    if (n <= 0)
        return;
    if (! isPrepared())
    {
        unpreparedOutput (in, outL, outR, n);
        return;
    }
    if (! resamplingActive)
    {
        directPath (in, outL, outR, n);
        return;
    }
    resampledPath (in, outL, outR, n);
}

void VantEngine::unpreparedOutput (const float* in, float* outL, float* outR, int n) noexcept
{
    // Power off wins over bypass, so an unprepared engine passes the dry signal only when bypass
    // is set and power is on.
    if (params.bypass && ! params.powerOff)
    {
        dryOutput (in, outL, outR, n);
        return;
    }
    zeroSamples (outL, n);
    if (outR != outL)
        zeroSamples (outR, n);
}

void VantEngine::dryOutput (const float* in, float* outL, float* outR, int n) noexcept
{
    // The left channel is written first and the right is copied from it, so in is no longer needed
    // once outL is filled.
    copySamples (outL, in, n);
    copySamples (outR, outL, n);
}

void VantEngine::powerOffOutput (float* outL, float* outR, int n) noexcept
{
    zeroSamples (outL, n);
    if (outR != outL)
        zeroSamples (outR, n);
    // Repeated for each powered-off block, so models and EQs hold no old signal when power
    // returns, and the zeroed fade brings the sound in gradually.
    resetModelsAndEqs();
    startFade.setCurrentAndTarget (0.0f);
}

void VantEngine::directPath (const float* in, float* outL, float* outR, int n) noexcept
{
    for (int done = 0; done < n;)
    {
        // With a prepared block of 512, a call of 1200 samples runs as 512, 512 and 176.
        const int count = std::min (preparedBlock, n - done);
        const float* x = in + done;
        float* l = outL + done;
        float* r = outR + done;
        // Checked for each piece in the order power off, processed, dry; bypass or an unloaded
        // sound set leads to the dry copy.
        if (params.powerOff)
            powerOffOutput (l, r, count);
        else if (soundsLoaded.load (std::memory_order_relaxed) && ! params.bypass)
        {
            float* mL = mainPre.getWritePointer (0);
            float* mR = mainPre.getWritePointer (1);
            preChain (x, mL, mR, count);
            // Chain rate and device rate are the same on this path, so the amplifier-only pair
            // goes straight from preChain to postChain.
            postChain (mL, mR, ampOnlyChain.getWritePointer (0), ampOnlyChain.getWritePointer (1), l, r, count);
        }
        else
            dryOutput (x, l, r, count);
        done += count;
    }
}

// Calls longer than the prepared block are split so no buffer sized by prepare is overrun.
void VantEngine::resampledPath (const float* in, float* outL, float* outR, int n) noexcept
{
    for (int done = 0; done < n;)
    {
        const int count = std::min (preparedBlock, n - done);
        resampledChunk (in + done, outL + done, outR + done, count);
        done += count;
    }
}

void VantEngine::resampledChunk (const float* in, float* outL, float* outR, int n) noexcept
{
    const std::size_t ringLength = latencyRing.size();
    // Records the input while the dry signal is not heard, so a later switch to bypass finds the
    // most recent samples waiting. latencyPos points at the oldest entry, the next to be
    // overwritten.
    const auto writeRing = [&] {
        for (int i = 0; i < n && ringLength > 0; ++i)
        {
            latencyRing[latencyPos] = in[i];
            latencyPos = latencyPos + 1 < ringLength ? latencyPos + 1 : 0;
        }
    };

    if (params.powerOff)
    {
        // The ring must be fed before the output is cleared, because in may be the same buffer as
        // outL.
        writeRing();
        powerOffOutput (outL, outR, n);
        return;
    }

    if (! soundsLoaded.load (std::memory_order_relaxed) || params.bypass)
    {
        if (ringLength == 0)
            copySamples (outL, in, n);
        else
            for (int i = 0; i < n; ++i)
            {
                const float x = in[i]; // in may be outL
                // Reading the slot before overwriting it delays the sample by one full lap: with a
                // ring of 91, input comes out 91 samples later.
                outL[i] = latencyRing[latencyPos];
                latencyRing[latencyPos] = x;
                latencyPos = latencyPos + 1 < ringLength ? latencyPos + 1 : 0;
            }
        copySamples (outR, outL, n);
        return;
    }

    writeRing();
    // m is the number of chain samples this call yields, which need not equal n. If it is 0 the
    // pre chain is skipped, but both converters are still asked for n device samples.
    int m = 0;
    const float* chainIn = convertToChainRate (in, n, chainBlock, m);
    float* chL = chainOut.getWritePointer (0);
    float* chR = chainOut.getWritePointer (1);
    if (m > 0 && chainIn != nullptr)
        preChain (chainIn, chL, chR, m);
    else
        m = 0;
    float* mL = mainPre.getWritePointer (0);
    float* mR = mainPre.getWritePointer (1);
    float* aL = ampOnlyDevice.getWritePointer (0);
    float* aR = ampOnlyDevice.getWritePointer (1);
    convertMainToDevice (chL, chR, m, mL, mR, n);
    // The amplifier-only pair is converted with the same m and n as the main pair, so both reach
    // postChain with equal length.
    convertAmpOnlyToDevice (ampOnlyChain.getReadPointer (0), ampOnlyChain.getReadPointer (1), m, aL, aR, n);
    ampOnlyAtDeviceRate = true;
    postChain (mL, mR, aL, aR, outL, outR, n);
}

//==============================================================================
void VantEngine::preChainTargets() noexcept
{
    modelChainCalls.fetch_add (1, std::memory_order_relaxed);

    const float inDb = finiteOr (params.inputTrimDb, toneDefault (ToneField::inputTrimDb));
    // The dB conversion runs only when the trim changes; the ramp then smooths the step in gain.
    if (inDb != lastInputDb)
    {
        lastInputDb = inDb;
        inputGain = gainFromDb (inDb);
    }
    inputGainRamp.setTarget (inputGain);
    driveAmountPre.setTarget (clampf (finiteOr (params.dist, toneDefault (ToneField::dist)), 0.001f, 1.0f));

    const bool gateOn = params.gateOn, muteMode = params.gateMuteMode, compOn = params.compOn;
    levelRamp.setTarget (finiteOr (params.level, toneDefault (ToneField::level)));
    driveOnPre.setTarget (params.driveOn ? 1.0f : 0.0f);
    gateMixRamp.setTarget (gateOn || muteMode ? 1.0f : 0.0f);
    muteRamp.setTarget (gateOn && muteMode ? 0.0f : 1.0f);
    compMixRamp.setTarget (compOn ? 1.0f : 0.0f);

    const float threshDb = finiteOr (params.gateThreshDb, toneDefault (ToneField::gateThreshDb));
    const float releaseMs = finiteOr (params.gateReleaseMs, toneDefault (ToneField::gateReleaseMs));
    const float depthDb = finiteOr (params.gateDepthDb, toneDefault (ToneField::gateDepthDb));
    // A change in one of the three gate values sends all of them again.
    if (threshDb != lastGateThreshDb || releaseMs != lastGateReleaseMs || depthDb != lastGateDepthDb)
    {
        lastGateThreshDb = threshDb;
        lastGateReleaseMs = releaseMs;
        lastGateDepthDb = depthDb;
        applyGateSettings (gainFromDb (threshDb), releaseMs, depthDb);
    }

    if (compOn)
    {
        applyCompressorSettings (finiteOr (params.compSens, toneDefault (ToneField::compSens)),
                                 finiteOr (params.compOutDb, toneDefault (ToneField::compOutDb)));
        // The compressor is cleared only when it is switched on after its fade has fully ended.
        // Switched on again mid-fade, it is still audible and keeps its state.
        if (! compWasOn && compMixRamp.current == 0.0f)
            resetCompressor();
    }
    compWasOn = compOn;
}

void VantEngine::preChain (const float* in, float* outL, float* outR, int n) noexcept
{
    // Targets are set once per call; the ramps then move sample by sample in the loop below, so a
    // setting changed during a call waits for the next one.
    preChainTargets();
    chooseModelRate (wantsDoubleRate(), false);
    const bool full = fullChain.load (std::memory_order_relaxed);
    const bool compOn = params.compOn;
    const bool driveLoaded = driveModel.isLoaded();
    float* ampL = ampOnlyChain.getWritePointer (0);
    float* ampR = ampOnlyChain.getWritePointer (1);
    float* preModel = fullChainPre.getWritePointer (0);
    float* blendF = blendPair.getWritePointer (0);
    float* blendK = blendPair.getWritePointer (1);
    float* heard = budgetInput.getWritePointer (0);

    for (int i = 0; i < n; ++i)
    {
        const float x = inputGainRamp.next() * in[i];
        // Keeps the trimmed input from before the drive, which chainBudget later compares with the
        // amplifier output.
        heard[i] = x;
        const float gm = gateMixRamp.next();
        const float cm = compMixRamp.next();
        const float c = conditioning (driveAmountPre.next());

        const float lv = levelRamp.next();
        const float rateMix = driveRateMix.next();
        // Without a loaded drive model the input passes through, still scaled by the level.
        float y = lv * (driveLoaded ? driveSection (x, c, rateMix) : x);
        const float e = driveOnPre.next();

        // Low drive: blend the amplifier towards a soft tanh of the input, which the drive model alone
        // cannot voice at very low settings.
        const float k = blendAmount (c, e);
        float f = 0.0f;
        if (k < 1.0f)
        {
            const float z = 3.2f * x;
            if (c > 0.24f)
            {
                // v runs from 0 to 1 as c goes from 0.24 to 0.4, and w from 1 to 7. At c = 0.32, v
                // = 0.5 and w = 4, so the tanh peaks at 0.8 / 4 = 0.2. Since w cancels for small
                // signals, quiet input keeps the same gain while the ceiling drops.
                const float v = clampf ((c - 0.24f) * 6.2499995f, 0.0f, 1.0f);
                const float w = 1.0f + 6.0f * v * v * (3.0f - 2.0f * v);
                f = std::tanh (z * w) * (-0.8f / w) * lv;
            }
            else
                f = std::tanh (z) * -0.8f * lv;
        }

        // Fades between the untouched input and the driven signal; at e = 0 the level control has
        // no effect either.
        if (e != 1.0f)
            y = x + e * (y - x);

        // The gate is keyed by the input before the drive. It is stepped on every sample, even
        // when its mix is 0.
        const float g = gateStep (y, x);
        if (gm > 0.0f)
        {
            // f does not pass through gateStep, so it takes the gate's gain here: a mix of 0.5 and
            // a gain of 0.2 scale it by 0.6.
            f *= 1.0f + gm * (gateGain() - 1.0f);
            y += gm * (g - y);
        }

        const float mute = muteRamp.next();
        y *= mute;
        f *= mute;

        // After switch-off the compressor keeps running until its mix has faded to 0, which avoids
        // a jump.
        if (compOn || cm > 0.0f)
        {
            const float h = compressorStep (y);
            f *= 1.0f + cm * (compressorGain() - 1.0f);
            y += cm * (h - y);
        }

        preModel[i] = y;
        blendF[i] = f;
        blendK[i] = k;
    }

    if (! full)
    {
        // Uses the ramp values reached at the end of the loop above, so one factor serves the
        // whole call.
        const double clipFactor = HighBandBudget::clipFactor (driveAmountPre.current, driveOnPre.current);
        for (int i = 0; i < n; ++i)
        {
            float l, r;
            const float rateMix = ampRateMix.next();
            ampSection (preModel[i], rateMix, l, r);
            // The amplifier-only pair is taken before the tanh blend and the high-band shaping.
            ampL[i] = l;
            ampR[i] = r;
            // The doubled sections are 3 + 3 chain samples late; the blend's tanh waits as long.
            const float late = blendDelay[blendDelayPos];
            // The delay is fed on every sample, also when rateMix is 0, so its six samples are
            // current when a fade to the doubled path begins.
            blendDelay[blendDelayPos] = blendF[i];
            blendDelayPos = blendDelayPos + 1 < blendDelaySamples ? blendDelayPos + 1 : 0;
            const float f = blendF[i] + rateMix * (late - blendF[i]);
            const float k = blendK[i];
            const float out[2] = { k < 1.0f ? f + k * (l - f) : l, k < 1.0f ? f + k * (r - f) : r };
            // judge sees both channels of this sample before either one is shaped, so the order of
            // these three calls matters.
            chainBudget.judge (heard[i], out, clipFactor);
            outL[i] = chainBudget.shape (0, out[0]);
            outR[i] = chainBudget.shape (1, out[1]);
        }
    }
    else
    {
        // A full-chain set runs model A for the left and model B for the right over the same
        // input. Its tanh blend needs no delay, as these models have no doubled path here.
        for (int i = 0; i < n; ++i)
        {
            const float l = fullChainAStep (preModel[i]);
            ampL[i] = l;
            outL[i] = blendK[i] < 1.0f ? blendF[i] + blendK[i] * (l - blendF[i]) : l;
        }
        for (int i = 0; i < n; ++i)
        {
            const float r = fullChainBStep (preModel[i]);
            ampR[i] = r;
            outR[i] = blendK[i] < 1.0f ? blendF[i] + blendK[i] * (r - blendF[i]) : r;
        }
    }

    // The gate's gain after the last sample stands for the whole call: a gain of 0.25 reads as
    // 0.75. With gate and mute mode both off it reads 0, although the gate was still stepped.
    gateReduction.store (params.gateOn || params.gateMuteMode ? 1.0f - gateGain() : 0.0f, std::memory_order_relaxed);
}
} // namespace vant

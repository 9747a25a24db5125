// The post chain at the device rate, stage by stage in its fixed order.
#include "engine/VantEngine.h"

#include "engine/DspMath.h"

namespace vant
{
using namespace dsp;

// Turns the main pair and the amplifier-only pair into the device output, changing all four input
// buffers in place. Ramp targets and cached coefficients are set first, because twinsNeeded and
// the stages read them. The amplifier-only pair passes through the same tone shaping as the main
// pair and then serves levelMatchStage as its loudness reference; from there on only the main pair
// continues, through width, delay, reverb and solo. outputStage alone writes outL and outR, and
// passing one buffer for both selects mono.
void VantEngine::postChain (float* mL, float* mR, float* aL, float* aR, float* outL, float* outR, int n) noexcept
{
    ampOnlyAtDeviceRate = false;
    const double r = deviceRate;

    driveAmountPost.setTarget (clampf (finiteOr (params.dist, toneDefault (ToneField::dist)), 0.001f, 1.0f));
    driveOnPost.setTarget (params.driveOn ? 1.0f : 0.0f);
    startFade.setTarget (1.0f);

    const float riseMs = finiteOr (params.autoLevelRiseMs, toneDefault (ToneField::autoLevelRiseMs));
    const float fallMs = finiteOr (params.autoLevelFallMs, toneDefault (ToneField::autoLevelFallMs));
    // The exponentials below are worked out again only when the rate or a time changes, not on
    // every block.
    if (r != lastAutoLevelRate || riseMs != lastAutoLevelRiseMs || fallMs != lastAutoLevelFallMs)
    {
        lastAutoLevelRate = r;
        lastAutoLevelRiseMs = riseMs;
        lastAutoLevelFallMs = fallMs;
        // One-pole coefficient for a time constant in milliseconds: 10 ms at 48000 Hz is 480
        // samples, giving about 0.00208, so the envelope covers some 63 % of a step in that time.
        // Times under 1 ms count as 1 ms, which also keeps the divisor above zero.
        autoLevelRise = static_cast<float> (1.0 - std::exp (-1.0 / (std::max (riseMs, 1.0f) * r * 0.001)));
        autoLevelFall = static_cast<float> (1.0 - std::exp (-1.0 / (std::max (fallMs, 1.0f) * r * 0.001)));
    }

    const float masterDb = finiteOr (params.outputDb, toneDefault (ToneField::outputDb));
    if (masterDb != lastMasterDb)
    {
        lastMasterDb = masterDb;
        masterGain = gainFromDb (masterDb);
    }
    masterRamp.setTarget (masterGain);

    // 1. Twin convolutions: the amplifier-only pair only matters while the low-drive blend can act.
    const bool twins = twinsNeeded();
    // The twins are not fed while idle, so they still hold audio from their last use. They are
    // cleared on the block that starts them again, or that old tail would sound.
    if (twins && ! twinsActive)
        for (auto c : { Conv::twinCabinetLeft, Conv::twinCabinetRight, Conv::twinToneLeft, Conv::twinToneRight })
            resetConvolution (c);
    twinsActive = twins;

    cabinetStage (mL, mR, aL, aR, n, twins);                             // 2
    if (params.toneIrOn)
        toneResponseStage (mL, mR, aL, aR, n, twins);                    // 3
    toneStackStage (mL, mR, aL, aR, n);                                  // 4
    fadeAutoLevelDcStage (mL, mR, aL, aR, n);                            // 5
    graphicEqStage (mL, mR, aL, aR, n);                                  // 6
    levelMatchStage (mL, mR, aL, aR, n);                                 // 7
    const bool full = fullChain.load (std::memory_order_relaxed);
    // In a full-chain set the tone stack and equaliser ran on the left channel only, so the right
    // takes a copy before the stereo effects.
    if (full)
        copySamples (mR, mL, n);                                         // 8
    widthTargets (outL != outR);                                         // 9
    // Skipped when a component set is summed to mono, because outputStage then sends one signal to
    // both outputs.
    if (full || params.sumToMono == 0)
        widenerStage (mL, mR, n);                                        // 10
    delayStage (mL, mR, n);                                              // 11
    reverbStage (mL, mR, n);                                             // 12
    soloStage (mL, mR, n);                                               // 13
    outputStage (mL, mR, outL, outR, n);                                 // 14
}

bool VantEngine::twinsNeeded() const noexcept
{
    // Looking at both current and target keeps the twins running through a fade-out and starts
    // them on the first block of a fade-in. The targets must therefore be set before this is
    // called.
    const bool driveOnAbove = driveOnPost.current > 0.0f || driveOnPost.target > 0.0f;
    // The lower end of the ramp decides: going from 0.4 to 0.8, the twins keep running until the
    // current value reaches 0.55.
    return driveOnAbove && std::min (driveAmountPost.current, driveAmountPost.target) < 0.55f;
}

void VantEngine::runConvolution (Conv which, float* data, int n) noexcept
{
    // Convolutions are prepared for at most maxConvolutionBlock samples, so longer blocks are
    // split: 1200 samples with a limit of 512 run as 512, 512 and 176. The lower bound of 1 keeps
    // the loop moving if the limit is 0.
    const int piece = std::max (1, maxConvolutionBlock);
    for (int done = 0; done < n; done += piece)
        convolvePiece (which, data + done, std::min (piece, n - done));
}

void VantEngine::cabinetStage (float* mL, float* mR, float* aL, float* aR, int n, bool twins) noexcept
{
    const bool full = fullChain.load (std::memory_order_relaxed);
    runConvolution (full ? Conv::fullChainA : Conv::cabinetLeft, mL, n);
    runConvolution (full ? Conv::fullChainB : Conv::cabinetRight, mR, n);
    // Both kinds of set use the same twin convolutions, since loadSounds fills them with copies of
    // whichever primaries the set has.
    if (twins)
    {
        runConvolution (Conv::twinCabinetLeft, aL, n);
        runConvolution (Conv::twinCabinetRight, aR, n);
    }
}

void VantEngine::toneResponseStage (float* mL, float* mR, float* aL, float* aR, int n, bool twins) noexcept
{
    if (! fullChain.load (std::memory_order_relaxed))
    {
        runConvolution (Conv::toneLeft, mL, n);
        runConvolution (Conv::toneRight, mR, n);
        if (twins)
        {
            runConvolution (Conv::twinToneLeft, aL, n);
            runConvolution (Conv::twinToneRight, aR, n);
        }
        return;
    }
    // Full-chain sets are mono from here: one tone response on the sum.
    for (int i = 0; i < n; ++i)
    {
        // Both pairs are summed to the left even when the twins are idle, so later stages can read
        // the left channel alone.
        mL[i] += mR[i];
        mR[i] = 0.0f;
        aL[i] += aR[i];
        aR[i] = 0.0f;
    }
    runConvolution (Conv::fullChainTone, mL, n);
    // loadSounds copies the full-chain tone response to the left twin only, which is enough after
    // the sum above.
    if (twins)
        runConvolution (Conv::twinToneLeft, aL, n);
}

void VantEngine::toneStackStage (float* mL, float* mR, float* aL, float* aR, int n) noexcept
{
    const bool component = ! fullChain.load (std::memory_order_relaxed);
    if (component)
    {
        // The four stacks are always set alike: one pass over the four channels in vector lanes.
        ToneStackEq* const stacks[4] = { &ampToneStacks[0], &ampToneStacks[1], &mainToneStacks[0], &mainToneStacks[1] };
        // Must keep the order of the stacks array, because the two are paired by index.
        float* const data[4] = { aL, aR, mL, mR };
        for (auto* stack : stacks)
        {
            stack->setCorrection (params.correctionOn);
            stack->setGains (params.bassDb, params.midDb, params.trebleDb, params.presenceDb);
        }
        ToneStackEq::processFour (stacks, data, n);
        return;
    }
    runToneStack (EqSlot::ampLeft, aL, n);
    runToneStack (EqSlot::mainLeft, mL, n);
}

void VantEngine::fadeAutoLevelDcStage (float* mL, float* mR, float* aL, float* aR, int n) noexcept
{
    const bool component = ! fullChain.load (std::memory_order_relaxed);
    const bool autoLevel = params.autoLevelOn;
    const float boost = finiteOr (params.autoLevelBoost, toneDefault (ToneField::autoLevelBoost));
    // The floor keeps the divisions by scale below away from zero.
    const float scale = std::max (finiteOr (params.autoLevelScale, toneDefault (ToneField::autoLevelScale)), 0.0001f);
    const float rise = autoLevelRise, fall = autoLevelFall, dc = dcCoeff;

    // One-pole 5 Hz high-pass: y = x - x1 + coefficient x y1.
    const auto dcBlock = [dc] (float x, float& x1, float& y1) {
        // With a steady input x - x1 is zero, so only dc * y1 remains and the output dies away: an
        // input held at 1 gives 1, dc, dc squared and so on.
        const float y = x - x1 + dc * y1;
        x1 = x;
        y1 = y;
        return y;
    };
    const auto follow = [rise, fall] (float& env, float x) {
        const float a = std::abs (x);
        // Rises with one coefficient and falls with the other, depending on whether the new sample
        // lies above the envelope.
        env += (a > env ? rise : fall) * (a - env);
    };

    for (int i = 0; i < n; ++i)
    {
        // Advanced once per sample and shared by the four channels, so they fade in together.
        const float fade = startFade.next();
        float ml = mL[i] * fade, mr = mR[i] * fade, al = aL[i] * fade, ar = aR[i] * fade;
        if (autoLevel)
        {
            // The left channel alone drives the envelope and both channels get the same gain,
            // which keeps their balance. It is measured before the boost, so the gain does not
            // feed back into itself.
            follow (autoLevelEnvMain, ml);
            // Quiet signals get the most gain: with boost 1 an envelope of 0 gives 2, one equal to
            // scale gives about 1.37, and a loud one approaches 1.
            const float gm = 1.0f + boost * std::exp (-autoLevelEnvMain / scale);
            ml *= gm;
            mr *= gm;
            follow (autoLevelEnvAmp, al);
            const float ga = 1.0f + boost * std::exp (-autoLevelEnvAmp / scale);
            al *= ga;
            ar *= ga;
        }
        ml = dcBlock (ml, dcX1[0], dcY1[0]);
        al = dcBlock (al, dcX1[2], dcY1[2]);
        // State slots are 0 and 1 for main left and right, 2 and 3 for the amplifier pair.
        // Full-chain sets skip the right channels, which later stages do not read before main
        // right is overwritten.
        if (component)
        {
            mr = dcBlock (mr, dcX1[1], dcY1[1]);
            ar = dcBlock (ar, dcX1[3], dcY1[3]);
        }
        mL[i] = ml;
        mR[i] = mr;
        aL[i] = al;
        aR[i] = ar;
    }
}

void VantEngine::graphicEqStage (float* mL, float* mR, float* aL, float* aR, int n) noexcept
{
    eqOnRamp.setTarget (params.eqOn ? 1.0f : 0.0f);
    // Leaves only once the fade-out has finished, so switching off does not cut the equalised
    // sound short.
    if (! params.eqOn && ! eqOnRamp.isMoving())
        return;
    applyGraphicEqSettings();
    const bool component = ! fullChain.load (std::memory_order_relaxed);
    for (int i = 0; i < n; ++i)
    {
        const float q = eqOnRamp.next();
        // Crossfades from dry to equalised: with q at 0.25, an input of 1 and an equalised value
        // of 2 give 1.25.
        mL[i] += q * (graphicEqStep (EqSlot::mainLeft, mL[i]) - mL[i]);
        aL[i] += q * (graphicEqStep (EqSlot::ampLeft, aL[i]) - aL[i]);
        if (component)
        {
            mR[i] += q * (graphicEqStep (EqSlot::mainRight, mR[i]) - mR[i]);
            aR[i] += q * (graphicEqStep (EqSlot::ampRight, aR[i]) - aR[i]);
        }
    }
}

// Keeps the loudness of the blended signal near the amplifier-only reference while the low-drive
// blend is active.
void VantEngine::levelMatchStage (float* mL, float* mR, const float* aL, const float* aR, int n) noexcept
{
    const bool full = fullChain.load (std::memory_order_relaxed);
    const double pc = matchPowerCoeff, gc = matchGainCoeff;
    for (int i = 0; i < n; ++i)
    {
        // The drive ramps advance here, once per sample, so this loop must run on every block for
        // twinsNeeded to see them move.
        const float c = conditioning (driveAmountPost.next());
        const float k = blendAmount (c, driveOnPost.next());
        // Each pair is measured as one mono signal; in a full-chain set the left channel already
        // holds it.
        const float s = kWeightMain (full ? mL[i] : mL[i] + mR[i]);
        const float t = kWeightRef (full ? aL[i] : aL[i] + aR[i]);
        matchPowerRef += pc * (static_cast<double> (t) * t - matchPowerRef);
        matchPowerMain += pc * (static_cast<double> (s) * s - matchPowerMain);
        // At k of 1 the gain returns to 1, but the two powers above keep tracking, so the match
        // has fresh measurements when the blend comes back.
        if (k < 1.0f)
        {
            // When either path is nearly silent the last gain is held, since a ratio of tiny
            // powers would swing wildly or divide by zero.
            if (matchPowerRef > 1.0e-10 && matchPowerMain > 1.0e-10)
            {
                // The square root turns a power ratio into a gain: 0.04 over 0.01 gives 2. The
                // limits of 0.25 and 4 allow about 12 dB either way.
                const double wanted = std::min (4.0, std::max (0.25, std::sqrt (matchPowerRef / matchPowerMain)));
                matchGain += gc * (wanted - matchGain);
            }
            const float g = static_cast<float> (matchGain);
            mL[i] *= g;
            mR[i] *= g;
        }
        else
            matchGain = 1.0;
    }
}

void VantEngine::widthTargets (bool separateOutputs) noexcept
{
    const float width = finiteOr (params.width, toneDefault (ToneField::width));
    float monoTarget = 1.0f, compensation = 1.0f;
    if (! params.mono && separateOutputs)
    {
        // Stereo needs both the mono switch off and two distinct output buffers; otherwise the
        // target stays at 1.
        monoTarget = 0.0f;
        const float w = std::min (width, 2.0f);
        if ((fullChain.load (std::memory_order_relaxed) || params.sumToMono == 0) && w > 1.0f)
        {
            // b is the side gain outputStage uses above width 1, so the two formulas must change
            // together. At width 2, a is 1.4 and b is 1.8, and the compensation is about 0.84;
            // reverbStage multiplies its send by it.
            const float a = 1.0f + 0.4f * (w - 1.0f), b = 1.0f + 0.8f * (w - 1.0f);
            compensation = std::sqrt ((a * a + 1.0f) / (b * b + 1.0f));
        }
    }
    widthRamp.setTarget (clampf (width, 0.0f, 2.0f));
    // On the first block these ramps jump to their targets, so playback does not begin with a
    // glide from their starting values.
    if (firstPostChain)
    {
        firstPostChain = false;
        widthCompRamp.setCurrentAndTarget (compensation);
        monoRamp.setCurrentAndTarget (monoTarget);
        widenerMonoRamp.setCurrentAndTarget (monoTarget);
        return;
    }
    widthCompRamp.setTarget (compensation);
    monoRamp.setTarget (monoTarget);
    widenerMonoRamp.setTarget (monoTarget);
}

void VantEngine::widenerStage (float* mL, float* mR, int n) noexcept
{
    // The widener has its own width and mono ramps because outputStage steps widthRamp and
    // monoRamp in its own loop; a shared ramp would advance twice per sample.
    widenerWidthRamp.setTarget (clampf (finiteOr (params.width, toneDefault (ToneField::width)), 0.0f, 2.0f));
    for (int i = 0; i < n; ++i)
    {
        const float w = widenerWidthRamp.next();
        const float p = widenerMonoRamp.next();
        float a = 0.0f, b = 0.0f;
        widenerStep ((mL[i] + mR[i]) * 0.5f, w, a, b);
        StereoWidener::addToPair (a, b, w, p, mL[i], mR[i]); // adds nothing at width 1 or below, or mono
    }
}

void VantEngine::delayStage (float* mL, float* mR, int n) noexcept
{
    const bool on = delayOnNow();
    delayOnRamp.setTarget (on ? 1.0f : 0.0f);
    if (! on && ! delayOnRamp.isMoving())
    {
        // Cleared once, on the first block after the fade-out ends; delayWasActive spares later
        // idle blocks the work.
        if (delayWasActive)
            clearDelayLines();
        delayWasActive = false;
        return;
    }
    delayWasActive = true;
    applyDelaySettings();
    for (int i = 0; i < n; ++i)
    {
        const float q = delayOnRamp.next();
        mL[i] += q * (delayStep (0, mL[i]) - mL[i]);
        mR[i] += q * (delayStep (1, mR[i]) - mR[i]);
    }
}

void VantEngine::reverbStage (float* mL, float* mR, int n) noexcept
{
    const float decay = finiteOr (params.reverbDecay, toneDefault (ToneField::reverbDecay));
    // Checked before the early return below, so a decay changed while the reverb is off still
    // reaches the tanks.
    if (decay != lastReverbDecay)
    {
        lastReverbDecay = decay;
        applyReverbDecay (decay);
    }
    const bool on = reverbOnNow();
    // The ramp carries the mix itself, so switching on or off and changing the mix are all
    // smoothed alike.
    reverbSendRamp.setTarget (on ? finiteOr (params.reverbMix, toneDefault (ToneField::reverbMix)) : 0.0f);
    if (! on && ! reverbSendRamp.isMoving())
    {
        if (reverbWasActive)
            resetReverbs();
        reverbWasActive = false;
        return;
    }
    reverbWasActive = true;
    applyReverbSettings();
    for (int i = 0; i < n; ++i)
    {
        // Only the wet signal is scaled and the dry one stays whole: a mix of 0.3 with
        // compensation 0.84 adds the reverb at about 0.25.
        const float send = reverbSendRamp.next() * widthCompRamp.next();
        mL[i] += reverbStep (0, mL[i]) * send;
        mR[i] += reverbStep (1, mR[i]) * send;
    }
}

void VantEngine::soloStage (float* mL, float* mR, int n) noexcept
{
    // Read once, so both tests see the same value. Silencing comes after delay and reverb, which
    // therefore go on running with both channels.
    const auto solo = params.soloChannel.load();
    if (solo == 1)
        zeroSamples (mR, n);
    else if (solo == 2)
        zeroSamples (mL, n);
}

void VantEngine::outputStage (const float* mL, const float* mR, float* outL, float* outR, int n) noexcept
{
    if (! fullChain.load (std::memory_order_relaxed) && params.sumToMono != 0)
    {
        // The two amplifier channels summed, unhalved, on both outputs.
        for (int i = 0; i < n; ++i)
            outL[i] = (mL[i] + mR[i]) * masterRamp.next();
        copySamples (outR, outL, n);
        return;
    }
    for (int i = 0; i < n; ++i)
    {
        float w = widthRamp.next();
        // Width above 1 is eased: 1.5 becomes 1.4 and 2 becomes 1.8.
        if (w > 1.0f)
            w = 1.0f + 0.8f * (w - 1.0f);
        const float g = masterRamp.next();
        const float mid = mL[i] + mR[i], side = (mL[i] - mR[i]) * 0.5f;
        const float t = mL[i] * 1.1220185f; // +1 dB for the single channel
        // Width 1 gives back the two channels unchanged and width 0 puts their average on both.
        // With left 1, right 0 and w at 1.8 the outputs are 1.4 and -0.4.
        const float a = 0.5f * mid + w * side, b = 0.5f * mid - w * side;
        const float p = monoRamp.next();
        // While p is below 1 each side blends towards the single-channel signal t, so a change
        // between stereo and mono glides; at 1 both outputs get t.
        if (p < 1.0f)
        {
            const float left = (a + p * (t - a)) * g, right = (b + p * (t - b)) * g;
            outL[i] = left;
            outR[i] = right;
        }
        else
            outL[i] = outR[i] = t * g;
    }
}
} // namespace vant

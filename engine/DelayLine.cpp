/*
 * Produces the echo and the frozen Hold loop for one channel and cross-fades between them. Each
 * sample first starts or releases Hold, then goes into the capture ring and through the echo line;
 * the loop is mixed in while its fade is above zero. The setters store targets that the ramps and
 * the delay glide follow, so controls may change between samples. prepare sizes the buffers and
 * must come first: until then process returns its input.
 */
#include "engine/DelayLine.h"

#include <algorithm>
#include <cmath>

namespace vant
{
// A mode outside the named ones gets the Long range.
float modeTime (int mode, float ms) noexcept
{
    if (! std::isfinite (ms))
        ms = 400.0f;
    switch (mode)
    {
        case (int) DelayMode::Medium: return std::clamp (ms, 50.0f, 200.0f);
        case (int) DelayMode::Short: return std::clamp (ms, 12.5f, 50.0f);
        case (int) DelayMode::Hold: return std::clamp (ms, 200.0f, 800.0f);
        default: return std::clamp (ms, 20.0f, 2000.0f);
    }
}

void DelayLine::prepare (double sampleRate)
{
    rate = std::isfinite (sampleRate) && sampleRate >= 1000.0 ? sampleRate : 48000.0;
    // Room for the longest delay, 2000 ms, plus the modulation depth and the interpolation
    // neighbour.
    buffer.assign ((size_t) std::floor (rate * 2.2) + 4, 0.0f);
    // Room for the longest loop: 800 ms plus the 4 ms fade.
    captureRing.assign ((size_t) std::floor (rate * 0.81) + 4, 0.0f);
    loopBuffer.assign (captureRing.size(), 0.0f);
    feedbackLowPass.setCoefficients (lowPassBiquad (rate, 3200.0));
    feedbackHighPass.setCoefficients (highPassBiquad (rate, 180.0, 0.707));
    // Recomputes the delay in samples for the new rate; starting the smoothed value there avoids a
    // glide.
    setTime (time);
    smoothedDelay = targetDelay;
    modIncrement = (float) (0.33 / rate);
    clear();
    // clear resets the ramps, so their values are set after it.
    mixRamp.setCurrentAndTarget (mixAmount);
    feedbackRamp.setCurrentAndTarget (feedbackAmount);
    holdMixRamp.setCurrentAndTarget (holdMix);
}

void DelayLine::clear() noexcept
{
    std::fill (buffer.begin(), buffer.end(), 0.0f);
    std::fill (captureRing.begin(), captureRing.end(), 0.0f);
    std::fill (loopBuffer.begin(), loopBuffer.end(), 0.0f);
    writePos = 0;
    fillCount = 0;
    captureWritePos = 0;
    captureFill = (int64_t) captureRing.size(); // the ring counts as full of zeros
    loopReadIndex = 0;
    loopSize = 0;
    holdIsActive = false;
    modPhase = 0.0f;
    feedbackLowPass.reset();
    feedbackHighPass.reset();
    const int length = std::max (1, (int) std::floor (rate * 0.02));
    for (auto* r : { &mixRamp, &feedbackRamp, &holdFadeRamp, &holdMixRamp })
        r->reset (length);
    holdFadeRamp.setCurrentAndTarget (0.0f);
}

void DelayLine::setControls (float modeValue, float timeMs, float shortTimeMs, float feedbackValue,
                             float mixValue, bool holdSwitch, bool pedalOn) noexcept
{
    const int m = roundedModeIndex (modeValue);
    setMode (m);
    // The raw time is kept for startHold, which limits it itself, while the echo gets the mode's
    // range: 400 ms in Medium becomes 200 ms.
    const float requested = m == (int) DelayMode::Short ? shortTimeMs : timeMs;
    setRequestedTime (requested);
    setTime (modeTime (m, requested));
    setFeedback (feedbackValue);
    setMix (mixValue);
    setHoldMix (mixValue);
    // Leaving Hold mode, opening the switch or turning the pedal off each releases the loop.
    setHoldRequested (m == (int) DelayMode::Hold && holdSwitch && pedalOn);
}

void DelayLine::setMode (int m) noexcept { modeIndex = std::clamp (m, 0, 3); }

void DelayLine::setTime (float ms) noexcept
{
    time = std::isfinite (ms) ? std::clamp (ms, 12.5f, 2000.0f) : defaultTimeMs;
    targetDelay = (float) (rate * time * 0.001);
}

void DelayLine::setRequestedTime (float ms) noexcept { requestedTime = std::isfinite (ms) ? ms : defaultTimeMs; }

void DelayLine::setFeedback (float amount) noexcept
{
    feedbackAmount = std::isfinite (amount) ? std::clamp (amount, 0.0f, 0.95f) : defaultFeedback;
    feedbackRamp.setTargetExact (feedbackAmount);
}

void DelayLine::setMix (float amount) noexcept
{
    mixAmount = std::isfinite (amount) ? std::clamp (amount, 0.0f, 1.0f) : defaultMix;
    mixRamp.setTargetExact (mixAmount);
}

void DelayLine::setHoldMix (float amount) noexcept
{
    holdMix = std::isfinite (amount) ? std::clamp (amount, 0.0f, 1.0f) : defaultMix;
    holdMixRamp.setTargetExact (holdMix);
}

float DelayLine::echo (float x) noexcept
{
    const float mixGain = mixRamp.next();
    const float fb = feedbackRamp.next();
    // Closes 0.09 % of the gap per sample, about 23 ms to 1/e at 48 kHz, so a new time slides the
    // read point instead of jumping.
    smoothedDelay += (targetDelay - smoothedDelay) * 0.0009f;

    modPhase += modIncrement;
    if (modPhase >= 4.0f)
        modPhase -= 4.0f;
    // Triangle over a phase of 0..4: 0 at 0, 1 at 1, 0 at 2, -1 at 3.
    const float t = modPhase <= 1.0f ? modPhase : (modPhase <= 3.0f ? 2.0f - modPhase : modPhase - 4.0f);

    const int size = (int) buffer.size();
    // At 48 kHz with writePos 100, a delay of 19200 and no modulation, this is -19100, which wraps
    // in the 105604-sample buffer to 86504.
    double readPos = (double) writePos - ((double) smoothedDelay + modDepth * t);
    while (readPos < 0.0)
        readPos += size;
    // Adding the size to a tiny negative position can round to the size itself, one past the last
    // index.
    const int i0 = std::min ((int) readPos, size - 1);
    const int i1 = i0 + 1 < size ? i0 + 1 : 0;
    const float frac = (float) (readPos - i0);
    const float w = buffer[(size_t) i0] + (buffer[(size_t) i1] - buffer[(size_t) i0]) * frac;

    // tanh limits the repeats to +-1, and for small signals the loop gain is at most 1.2 x 0.83 x
    // 0.95, about 0.946, so the feedback dies away.
    const float u = std::tanh (1.2f * feedbackHighPass.process (feedbackLowPass.process (w)));
    buffer[(size_t) writePos] = x + 0.83f * fb * u;
    if (++writePos >= size)
        writePos = 0;
    ++fillCount;
    return x + w * mixGain;
}

void DelayLine::startHold() noexcept
{
    const int ringSize = (int) captureRing.size();
    const int fade = (int) std::floor (rate * 0.004);
    // The loop time is given in ms: samples = ms x 0.001 x rate, plus the 4 ms cross-fade.
    const int wanted = (int) std::lround (std::clamp (requestedTime, 200.0f, 800.0f) * 0.001 * rate) + fade;
    // 400 ms at 48 kHz gives 19200 + 192 = 19392 samples.
    loopSize = std::min (wanted, ringSize);
    // Copies oldest first, ending with the sample before the current one, which process has not
    // captured yet.
    for (int j = 0; j < loopSize; ++j)
    {
        int src = captureWritePos - loopSize + j;
        if (src < 0)
            src += ringSize;
        const bool written = (int64_t) (loopSize - j) <= captureFill;
        loopBuffer[(size_t) j] = written ? captureRing[(size_t) src] : 0.0f;
    }
    // The first samples serve only as the blend for the loop's end, so playback starts after them
    // and each round lasts exactly the requested time.
    loopReadIndex = std::min (loopSize / 4, fade);
    holdFadeRamp.setTargetExact (1.0f);
    holdIsActive = true;
}

float DelayLine::process (float x) noexcept
{
    if (buffer.empty())
        return x; // not prepared

    // Acts only on a change of the request, so the loop is copied once per hold.
    if (holdRequested && ! holdIsActive)
        startHold();
    else if (! holdRequested && holdIsActive)
    {
        // The loop keeps playing under the fade until it reaches zero.
        holdFadeRamp.setTargetExact (0.0f);
        holdIsActive = false;
    }

    captureRing[(size_t) captureWritePos] = x;
    if (++captureWritePos >= (int) captureRing.size())
        captureWritePos = 0;
    ++captureFill;

    // The echo runs during Hold too, so a release fades back to repeats that are up to date.
    const float e = echo (x);
    const float f = holdFadeRamp.next();
    const float h = holdMixRamp.next();
    if (f == 0.0f || loopSize <= 0)
        return e;

    // Must equal the start index chosen in startHold.
    const int c = std::min (loopSize / 4, (int) std::floor (rate * 0.004));
    float m = loopBuffer[(size_t) loopReadIndex];
    const int fadeStart = loopSize - c;
    if (c > 0 && loopReadIndex >= fadeStart)
    {
        // Blend the loop's tail into the samples just before its restart point, so the wrap is seamless.
        const float k = (float) (loopReadIndex - fadeStart + 1) / (float) c;
        // With 19392 samples and c = 192, index 19200 takes 1/192 of sample 0 and index 19391 is
        // all sample 191; the restart at 192 then continues without a gap.
        m += (loopBuffer[(size_t) (loopReadIndex + c - loopSize)] - m) * k;
    }
    if (++loopReadIndex >= loopSize)
        loopReadIndex = c;

    const float v = x + h * m;
    return f == 1.0f ? v : e + f * (v - e);
}
} // namespace vant

#pragma once

#include "engine/Biquad.h"
#include "engine/EffectModes.h"
#include "engine/LinearRamp.h"

#include <cstdint>
#include <vector>

namespace vant
{
// The time range of each delay mode: Long 20..2000 ms, Medium 50..200, Short 12.5..50, Hold 200..800.
// A time that is not a number counts as 400 ms.
float modeTime (int mode, float ms) noexcept;

// One channel of the delay pedal: a modulated echo (triangle, +-3 samples at 0.33 Hz) whose feedback
// is band-limited (180 Hz..3200 Hz) and softly saturated, plus the Hold mode, which freezes a loop of
// the last 200..800 ms (plus a 4 ms cross-fade) and plays it over the dry signal.
class DelayLine
{
public:
    static constexpr float defaultTimeMs = 400.0f;
    static constexpr float defaultFeedback = 0.35f;
    static constexpr float defaultMix = 0.25f;

    DelayLine() = default;

    void prepare (double sampleRate); // allocates; message thread only
    void clear() noexcept;

    // Per block, from the tone: the mode value as stored, the two times, repeats, mix, the Hold
    // switch and the pedal's switch.
    void setControls (float modeValue, float timeMs, float shortTimeMs, float feedback, float mix,
                      bool holdSwitch, bool pedalOn) noexcept;

    void setMode (int mode) noexcept;
    void setTime (float ms) noexcept; // clamped to [12.5, 2000] ms
    void setRequestedTime (float ms) noexcept;
    void setFeedback (float amount) noexcept; // 0..0.95
    void setMix (float amount) noexcept;      // 0..1
    void setHoldMix (float amount) noexcept;  // 0..1
    void setHoldRequested (bool on) noexcept { holdRequested = on; }

    float process (float x) noexcept;

    int mode() const noexcept { return modeIndex; }
    float timeMs() const noexcept { return time; }
    float targetDelaySamples() const noexcept { return targetDelay; }
    float feedback() const noexcept { return feedbackAmount; }
    float mix() const noexcept { return mixAmount; }
    bool holdActive() const noexcept { return holdIsActive; }
    int holdLoopSize() const noexcept { return loopSize; } // samples, 0 before the first hold

private:
    float echo (float x) noexcept;
    void startHold() noexcept;

    double rate = 48000.0;
    std::vector<float> buffer;
    int64_t fillCount = 0;
    Biquad feedbackLowPass, feedbackHighPass;
    LinearRamp mixRamp, feedbackRamp;
    int writePos = 0;
    float time = defaultTimeMs;
    float targetDelay = 19200.0f, smoothedDelay = 19200.0f;
    float feedbackAmount = defaultFeedback, mixAmount = defaultMix;
    float modPhase = 0.0f, modIncrement = 0.0f;
    static constexpr float modDepth = 3.0f;

    // Hold
    std::vector<float> captureRing, loopBuffer;
    float requestedTime = defaultTimeMs;
    float holdMix = defaultMix;
    int32_t modeIndex = 0;
    int captureWritePos = 0;
    int loopReadIndex = 0;
    int loopSize = 0;
    int64_t captureFill = 0;
    bool holdRequested = false, holdIsActive = false;
    LinearRamp holdFadeRamp, holdMixRamp;
};
} // namespace vant

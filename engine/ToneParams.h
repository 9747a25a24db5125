#pragma once

#include "engine/ToneTable.h"

#include <atomic>
#include <cstdint>

namespace vant
{
// One sound setting shared between threads. Writers (the room's controls, tone documents, the plug-in's
// host parameters; message thread or host threads) store with an atomic exchange; the audio thread reads
// it once per processed chunk with a relaxed load, which is a plain aligned load. Nobody frees anything:
// the value lives inside ToneParams. Reading converts implicitly to T; assigning a T exchanges.
template <typename T>
class ToneValue
{
public:
    static_assert (std::atomic<T>::is_always_lock_free, "tone values must be lock-free");

    constexpr ToneValue (T initial) noexcept : value (initial) {}
    ToneValue (const ToneValue& other) noexcept : value (other.load()) {}
    ToneValue& operator= (const ToneValue& other) noexcept
    {
        exchange (other.load());
        return *this;
    }
    ToneValue& operator= (T v) noexcept
    {
        exchange (v);
        return *this;
    }

    T exchange (T v) noexcept { return value.exchange (v, std::memory_order_relaxed); }
    T load() const noexcept { return value.load (std::memory_order_relaxed); }
    operator T() const noexcept { return load(); }

private:
    std::atomic<T> value;
};

// The block of sound settings that the signal chain reads; it lives inside VantEngine. Writers: the
// editor's controls, ToneState and the plug-in's host parameters, each field by atomic exchange. Reader:
// the audio thread, without a lock. Field order, defaults and reset rules come from toneTable.
struct ToneParams
{
    using F = ToneField;

    ToneValue<float> inputTrimDb { toneDefault (F::inputTrimDb) }; // dB
    ToneValue<bool> driveOn { toneDefault (F::driveOn) != 0.0f };
    ToneValue<float> dist { toneDefault (F::dist) };               // 0..1
    ToneValue<float> level { toneDefault (F::level) };             // 0..2
    ToneValue<float> outputDb { toneDefault (F::outputDb) };       // dB
    ToneValue<bool> bypass { toneDefault (F::bypass) != 0.0f };
    ToneValue<bool> mono { toneDefault (F::mono) != 0.0f };
    ToneValue<bool> powerOff { toneDefault (F::powerOff) != 0.0f };
    ToneValue<float> width { toneDefault (F::width) };             // factor 0..2, 1 = as played
    ToneValue<float> room { toneDefault (F::room) };
    ToneValue<float> roomTail { toneDefault (F::roomTail) };
    ToneValue<float> roomNear { toneDefault (F::roomNear) };
    ToneValue<bool> autoLevelOn { toneDefault (F::autoLevelOn) != 0.0f };
    ToneValue<float> autoLevelBoost { toneDefault (F::autoLevelBoost) };
    ToneValue<float> autoLevelScale { toneDefault (F::autoLevelScale) };
    ToneValue<float> autoLevelRiseMs { toneDefault (F::autoLevelRiseMs) }; // ms
    ToneValue<float> autoLevelFallMs { toneDefault (F::autoLevelFallMs) }; // ms
    ToneValue<bool> toneIrOn { toneDefault (F::toneIrOn) != 0.0f };
    ToneValue<bool> gateOn { toneDefault (F::gateOn) != 0.0f };
    ToneValue<bool> gateMuteMode { toneDefault (F::gateMuteMode) != 0.0f };
    ToneValue<float> gateThreshDb { toneDefault (F::gateThreshDb) };   // dB
    ToneValue<float> gateReleaseMs { toneDefault (F::gateReleaseMs) }; // ms
    ToneValue<float> gateDepthDb { toneDefault (F::gateDepthDb) };     // dB
    ToneValue<bool> reverbOn { toneDefault (F::reverbOn) != 0.0f };
    ToneValue<float> reverbMode { toneDefault (F::reverbMode) }; // 0 Plate, 1 Hall, 2 Spring, 3 Modulate
    ToneValue<float> reverbTone { toneDefault (F::reverbTone) }; // -1..1
    ToneValue<float> delayMode { toneDefault (F::delayMode) };   // 0 Long, 1 Medium, 2 Short, 3 Hold
    ToneValue<bool> delayHold { toneDefault (F::delayHold) != 0.0f };
    ToneValue<float> reverbMix { toneDefault (F::reverbMix) };
    ToneValue<float> reverbDecay { toneDefault (F::reverbDecay) }; // s
    ToneValue<bool> compOn { toneDefault (F::compOn) != 0.0f };
    ToneValue<float> compSens { toneDefault (F::compSens) };   // 0..1
    ToneValue<float> compOutDb { toneDefault (F::compOutDb) }; // dB
    ToneValue<bool> eqOn { toneDefault (F::eqOn) != 0.0f };
    ToneValue<bool> eqWarm { toneDefault (F::eqWarm) != 0.0f };
    ToneValue<float> eqDb[numEqBands] { { toneDefault (F::eqDb0) }, { toneDefault (F::eqDb1) },
                                        { toneDefault (F::eqDb2) }, { toneDefault (F::eqDb3) },
                                        { toneDefault (F::eqDb4) }, { toneDefault (F::eqDb5) } }; // dB: 100..3200 Hz
    ToneValue<float> eqLevelDb { toneDefault (F::eqLevelDb) }; // dB
    ToneValue<bool> delayOn { toneDefault (F::delayOn) != 0.0f };
    ToneValue<float> delayTimeMs { toneDefault (F::delayTimeMs) };           // ms, Long, Medium and Hold
    ToneValue<float> delayShortTimeMs { toneDefault (F::delayShortTimeMs) }; // ms, Short
    ToneValue<float> delayFeedback { toneDefault (F::delayFeedback) };       // 0..0.95
    ToneValue<float> delayMix { toneDefault (F::delayMix) };                 // 0..1
    ToneValue<bool> resampleToModelRate { toneDefault (F::resampleToModelRate) != 0.0f };
    ToneValue<bool> correctionOn { toneDefault (F::correctionOn) != 0.0f };
    ToneValue<float> bassDb { toneDefault (F::bassDb) };         // dB
    ToneValue<float> midDb { toneDefault (F::midDb) };           // dB
    ToneValue<float> trebleDb { toneDefault (F::trebleDb) };     // dB
    ToneValue<float> presenceDb { toneDefault (F::presenceDb) }; // dB
    ToneValue<std::int32_t> sumToMono { static_cast<std::int32_t> (toneDefault (F::sumToMono)) };
    ToneValue<std::int32_t> soloChannel { static_cast<std::int32_t> (toneDefault (F::soloChannel)) };

    // A field's value as a float (flags 0 or 1). metronomeSync is not held here: 0.
    float get (ToneField field) const noexcept;
    // Stores a value into a field with one atomic exchange (flags: value >= 0.5; ints rounded). Values
    // that are not finite store the field's default. metronomeSync is ignored.
    void set (ToneField field, float value) noexcept;
    // Stores the default of every field marked default and the forced value of every field marked
    // forced; fields marked kept are left alone.
    void resetToDefaults() noexcept;

    // The writes of the room's controls that touch more than one field; every store is an exchange.
    // Delay switch: switching off also clears the hold.
    void storeDelayOn (bool on) noexcept;
    // Delay mode (0 Long, 1 Medium, 2 Short, 3 Hold, read as the nearest index like the engine does):
    // below Hold the hold is cleared; the time control's value goes to the short time in Short mode and
    // to the delay time otherwise.
    void storeDelayMode (float mode, float timeControlMs) noexcept;
    // Delay time control: the short time while the mode reads as Short, else the delay time.
    void storeDelayTime (float ms) noexcept;
    // Gate mode control 0..1: mute mode from 0.5 up.
    void storeGateMode (float value) noexcept;
    // "EQ fix": the voicing correction and the tone responses back in circuit.
    void storeEqFix() noexcept;
    // "Stereo" toggle: on keeps the amplifier channels apart.
    void storeStereo (bool stereo) noexcept;
};
} // namespace vant

#pragma once

#include "core/ClickVoice.h"
#include "core/MetronomeSettings.h"
#include "core/TempoLadder.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace vant
{
// The set-up the message thread hands to the audio thread, guarded by a spin flag (0 free, 1 held).
// Writer: the message thread (publishSettings, toggleRunning, requestNextRung), which spins for the
// flag and holds it only for a copy. Reader: the audio thread, which tries the flag once per block
// and keeps its previous set-up when the flag is busy. Owned by MetronomeEngine; nothing to free.
struct MetronomeHandOff
{
    struct Contents
    {
        MetronomeSnapshot published;
        uint64_t settingsGeneration = 0; // +1 per publish
        uint64_t restartGeneration = 0;  // +1 per start
        uint64_t nextRungRequests = 0;   // +1 per skip request
    };

    // Message thread: a few busy tries, then yields the time slice between tries.
    void lockForWriting() noexcept;
    // Audio thread: a single try.
    bool tryLock() noexcept;
    void unlock() noexcept { flag.store (0, std::memory_order_release); }

    std::atomic<int32_t> flag { 0 };
    Contents contents; // only touched while the flag is held
};

// The metronome inside VantCore. Message-thread side: the set-up, three screen modes, nine preset
// slots, one remembered set-up per mode, tap tempo and start/stop. Audio side: the tempo ladder, the
// pulse clock (free-running or locked to the host transport) and the click voice.
class MetronomeEngine
{
public:
    MetronomeEngine();

    // ---- message thread; each takes `lock` unless noted ----
    void toggleRunning();
    void tapTempo();
    void tapTempoAt (double nowSeconds); // tapTempo with the clock reading given (seconds)
    bool hasSlot (int slot) const;
    void storeSlot (int slot);
    bool recallSlot (int slot); // copies a used slot into `settings` and publishes
    int modeIndex() const;
    int firstSlotOfMode() const { return 3 * modeIndex(); }
    void setMode (const juce::String& name);
    void applyModeRules();
    void publishSettings();
    void requestNextRung(); // takes only the spin flag

    // The "Metronome" element (tones, "last.xml", plug-in state).
    std::unique_ptr<juce::XmlElement> toXml() const;
    void fromXml (const juce::XmlElement& element);

    // ---- audio side ----
    // Under the engine lock: the device rate (48000 when not a finite value above 0) and the largest
    // block. Stops the metronome and silences the voice. Allocates scratch.
    void prepare (double sampleRate, int blockSize);
    // Adds the free-running click into left and right (which may be one buffer).
    void render (float* left, float* right, int numSamples) noexcept;
    // Adds the click locked to the host transport; position and bar start in quarter notes.
    void renderSynced (bool hostPlaying, double hostTempo, double positionPpq, double barStartPpq,
                       int numerator, int denominator, float* left, float* right, int numSamples) noexcept;

    // ---- shared with the screens ----
    std::atomic<bool> hostSync { true };
    MetronomeSettings settings;        // edited under `lock`
    juce::String uiMode { "standard" };
    mutable std::recursive_mutex lock; // settings, uiMode, slots, mode memory, tap state

    MetronomeSettings slots[9];
    bool slotUsed[9] = {};
    MetronomeSettings modeMemory[3];   // 0 standard, 1 learn, 2 advanced
    bool modeRemembered[3] = {};

    // Display values and flags the screens read without the lock.
    std::atomic<double> tempo { 120.0 };
    std::atomic<double> secondsLeft { 30.0 };
    std::atomic<int32_t> nextTempo { -1 };
    std::atomic<bool> running { false };
    std::atomic<float> flash { 0.0f };     // 1 on a beat, 0.45 on other pulses, 90 ms decay
    std::atomic<double> hostTempo { 120.0 };
    std::atomic<bool> hostSynced { false };
    std::atomic<int32_t> pulseCount { 0 };

    double deviceSampleRate() const noexcept { return deviceRate; }

private:
    void syncSettings() noexcept;
    void updateInfo() noexcept;
    void renderFree (bool isRunning, float* left, float* right, int numSamples) noexcept;
    void renderVoice (float* left, float* right, int first, int count) noexcept;
    void triggerPulse (int pulseInBeatIndex, int beatIndex) noexcept;
    double swingOffset (int64_t pulse) const noexcept;
    void decayFlash (int numSamples) noexcept;

    MetronomeHandOff handOff;

    // Audio side: what it last took and what it plays.
    MetronomeSnapshot seen, active;
    uint64_t seenSettingsGeneration = 0, seenRestartGeneration = 0, seenNextRungRequests = 0;
    TempoLadder ladder;
    ClickVoice voice;
    std::vector<float> scratch;
    double deviceRate = 48000.0;
    int32_t pulseInBeat = 0, beatInBar = 0;
    double samplesToNextPulse = 0.0;

    // Tap tempo (under `lock`).
    double lastTapSeconds = 0.0;
    std::vector<double> tapIntervals;

    JUCE_DECLARE_NON_COPYABLE (MetronomeEngine)
};
} // namespace vant

#pragma once

#include "core/HostTransport.h"
#include "core/MetronomeEngine.h"
#include "core/PitchDetector.h"
#include "core/TapePlayer.h"
#include "core/TapeRecorder.h"
#include "core/UpdateInfo.h"
#include "engine/SoundPayload.h"
#include "engine/VantEngine.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace vant
{
// The version check as the core sees it. The online services provide the implementation (its listener,
// request and newest record live there) and hand it to VantCore::updateService on the message thread;
// VantCore starts it from startUpdateCheck and stops and destroys it first in its destructor.
class CoreUpdateService
{
public:
    virtual ~CoreUpdateService() = default;
    virtual void startCheck() = 0; // message thread; returns at once
    virtual void stop() = 0;       // stops a running request; called before destruction
};

// The core object each deliverable instance owns: the engine with every part of the practice audio,
// and the one entry the audio thread uses, process.
//
// Threads: prepare, installSoundPayload, onSoundPayload and startSound run on the message thread (or the
// device's start-up call); process runs on the audio thread. The meters, load figures and flags below are
// atomics written by the audio thread and read by the message thread; a reader may see the previous
// block's value.
class VantCore
{
public:
    VantCore();
    ~VantCore();

    VantCore (const VantCore&) = delete;
    VantCore& operator= (const VantCore&) = delete;

    void prepare (double sampleRate, std::int32_t blockSize);

    // Audio thread. in may be null (silence) and may be the same memory as left; right may be left.
    void process (const float* in, float* left, float* right, int numSamples) noexcept;

    void startSound();
    void onSoundPayload (const SoundPayload& set);
    bool installSoundPayload (const SoundPayload& set, juce::String& message);
    void startUpdateCheck();

    // The signature of a sound set: per entry in name order, name + ":" + lower-case SHA-256 + "\n".
    static juce::String signatureOf (const SoundPayload& set);

    // The output soft limiter's curve: unchanged up to the knee (about -1 dBFS), never above 1.0.
    static float peakGuard (float x) noexcept;
    // True when "ZB_PEAK_GUARD_OFF" existed at the first audio block; read once per program run.
    static bool peakGuardSwitchedOff() noexcept;

    juce::String getSoundSignature() const;
    std::int32_t getPreparedBlock() const noexcept { return preparedBlock; }

    // ---- members in their fixed order ----

    VantEngine engine;
    MetronomeEngine metronome; // metronome model and click
    PitchDetector tuner;       // tuner state; its ring is filled by the audio block
    ZB::Tape::Player tape;     // the song player
    ZB::TapeRecorder recorder; // take recorder; its writer thread starts here

    std::atomic<bool> monoOutput { false }; // the last call had one buffer for left and right
    std::atomic<bool> monoNoticeShown { false }; // the editor has said once that the track is mono
    std::atomic<float> inputPeak { 0.0f };  // linear, of the last call that ran
    std::atomic<float> outputPeak { 0.0f }; // linear, both channels, after the limiter
    std::atomic<double> cpuLoad { 0.0 };    // percent of the block's duration
    std::atomic<double> cpuLoadMax { 0.0 }; // largest cpuLoad since construction
    std::atomic<std::int64_t> overloadCount { 0 }; // calls whose cpuLoad exceeded 100

    // Receives the sound-set status texts on the thread that delivers the set. Set by the editor on the
    // message thread before startSound; empty means nobody listens.
    std::function<void (const juce::String&)> onStatus;

    HostTransport hostTransport; // written by the plug-in on the audio thread before each process call

    // The version check (see CoreUpdateService); empty until the online services provide one.
    std::unique_ptr<CoreUpdateService> updateService;
    // The newest update record received (message thread only); default until the first arrives.
    UpdateCheck::Info latestUpdate;
    // Called on the message thread with each record received. `updateInfoListener` names who set it
    // (an editor): an editor that goes clears both only while they are still its own, so another
    // editor on the same core keeps hearing of new versions.
    std::function<void (const UpdateCheck::Info&)> onUpdateInfo;
    const void* updateInfoListener = nullptr;

    std::atomic<bool> rateMismatch { false }; // prepared rate differs from the model rate by more than 1 Hz
    std::atomic<double> deviceRate { 48000.0 }; // Hz, as given to the last prepare

    mutable std::mutex engineMutex;             // engine lock, first half: message-thread callers
    std::atomic<std::int32_t> engineFlag { 0 }; // engine lock, second half: 0 free, 1 held

    // Start-up hooks filled in by the owner, message thread only: loading progress (0..1 and the step
    // text) for the start-up view, and where the sound set comes from (false with a message when none
    // could be read). Empty hooks are skipped; with no sound source startSound installs the default
    // bundle (vant::defaultSoundBundle, engine/DefaultSoundBundle.h).
    std::function<void (double progress, const juce::String& step)> onLoadingProgress;
    std::function<bool (SoundPayload& set, juce::String& message)> soundSource;

    // Diagnostic probe for tests: called once per sub-block on the audio thread with the offset and
    // sample count. Set before prepare; null in the deliverables.
    using SubBlockProbe = void (*) (void* context, int offset, int count) noexcept;
    SubBlockProbe subBlockProbe = nullptr;
    void* subBlockProbeContext = nullptr;

private:
    void processBlock (const float* in, float* left, float* right, int n, int offset, float& inPeak,
                       float& outPeak) noexcept;

    // The audio block's calls into the practice audio, each a no-op until its part is wired in.
    void tunerTap (const float* in, int n) noexcept;
    bool tunerMuting() const noexcept;
    void renderSong (int n) noexcept;
    void recordTakes (const float* left, const float* right, int n) noexcept;
    void addClick (float* left, float* right, int n, int offset) noexcept;

    juce::String soundSignature;      // guarded by engineMutex; empty until a set is installed
    std::int32_t preparedBlock = 0;   // sub-block size, at least 1 after prepare
    juce::AudioBuffer<float> dryInput;    // 1 ch x preparedBlock: the current input sub-block
    juce::AudioBuffer<float> songScratch; // 2 ch x preparedBlock: the tape song of the sub-block
    std::atomic<bool> soundStarted { false };
};
} // namespace vant

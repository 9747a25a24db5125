#include "core/VantCore.h"

#include "core/EmbeddedSound.h"
#include "core/EngineLock.h"
#include "engine/Bundle.h"
#include "engine/DefaultSoundBundle.h"
#include "engine/Version.h"

#include <juce_cryptography/juce_cryptography.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace vant
{
namespace
{
void zeroOutputs (float* left, float* right, int n) noexcept
{
    std::memset (left, 0, sizeof (float) * static_cast<std::size_t> (n));
    if (right != left)
        std::memset (right, 0, sizeof (float) * static_cast<std::size_t> (n));
}

float absPeak (const float* x, int n) noexcept
{
    if (n <= 0)
        return 0.0f;
    const auto range = juce::FloatVectorOperations::findMinAndMax (x, n);
    return std::max (std::abs (range.getStart()), std::abs (range.getEnd()));
}
} // namespace

VantCore::VantCore()
{
    registerEmbeddedSoundBundle(); // the default sound set, built into both deliverables
}

VantCore::~VantCore()
{
    if (updateService != nullptr)
    {
        updateService->stop();
        updateService.reset();
    }
    latestUpdate = {};
    onUpdateInfo = nullptr;
    onStatus = nullptr;
    // Members then go in reverse order: recorder, tape, tuner, metronome and last the engine.
}

//==============================================================================
float VantCore::peakGuard (float x) noexcept
{
    constexpr float knee = 0x1.c8587ap-1f;  // 0.8913, about -1 dBFS (bits 0x3F642C3D)
    constexpr float range = 0x1.bd3c3p-4f;  // 0.10869998 (bits 0x3DDE9E18); knee + range = 1.0
    constexpr float drive = 0x1.266366p+3f; // 9.199634 (bits 0x411331B3); range x drive = 1
    const float a = std::abs (x);
    if (! (a > knee))
        return x;
    return std::copysign (std::fma (range, std::tanh ((a - knee) * drive), knee), x);
}

bool VantCore::peakGuardSwitchedOff() noexcept
{
    static const bool off = std::getenv ("ZB_PEAK_GUARD_OFF") != nullptr;
    return off;
}

juce::String VantCore::signatureOf (const SoundPayload& set)
{
    juce::String signature;
    for (const auto& [name, bytes] : set)
        signature << name << ":" << juce::SHA256 (bytes.getData(), bytes.getSize()).toHexString() << "\n";
    return signature;
}

juce::String VantCore::getSoundSignature() const
{
    std::lock_guard<std::mutex> hold (engineMutex);
    return soundSignature;
}

//==============================================================================
void VantCore::prepare (double sampleRate, std::int32_t blockSize)
{
    engine_lock::Guard lock (engineMutex, engineFlag);

    preparedBlock = std::max<std::int32_t> (1, blockSize);
    deviceRate.store (sampleRate);

    const double tunerRate = sampleRate > 1000.0 ? sampleRate : 48000.0;
    const double recorderRate = sampleRate > 0.0 ? sampleRate : 48000.0;
    juce::ignoreUnused (tunerRate, recorderRate);
    tuner.setSampleRate (tunerRate);
    tape.prepare (sampleRate, blockSize); // a song at another rate is converted in the background
    recorder.prepare (recorderRate); // a running take at another rate is stopped and saved

    if (dryInput.getNumChannels() != 1 || dryInput.getNumSamples() != preparedBlock)
        dryInput.setSize (1, preparedBlock);
    if (songScratch.getNumChannels() != 2 || songScratch.getNumSamples() != preparedBlock)
        songScratch.setSize (2, preparedBlock);

    engine.prepare (sampleRate, blockSize);

    metronome.prepare (sampleRate, preparedBlock); // stops it; the count starts again at the downbeat

    rateMismatch.store (! (std::abs (sampleRate - engine.modelRate) <= 1.0)); // a rate that is not a number differs too
}

//==============================================================================
void VantCore::process (const float* in, float* left, float* right, int numSamples) noexcept
{
    const juce::ScopedNoDenormals noDenormals; // flush-to-zero and denormals-are-zero for the call

    if (numSamples <= 0)
        return;
    monoOutput.store (left == right, std::memory_order_relaxed);

    if (! engine_lock::tryTakeFlag (engineFlag))
    {
        zeroOutputs (left, right, numSamples); // prepare or a sound install is running
        return;
    }

    const auto start = juce::Time::getHighResolutionTicks();
    float inPeak = 0.0f, outPeak = 0.0f;

    if (preparedBlock <= 0)
    {
        zeroOutputs (left, right, numSamples);
        engine_lock::releaseFlag (engineFlag);
        return;
    }

    peakGuardSwitchedOff(); // the environment is read at the first block

    for (int offset = 0; offset < numSamples; offset += preparedBlock)
    {
        const int count = std::min<int> (preparedBlock, numSamples - offset);
        processBlock (in != nullptr ? in + offset : nullptr, left + offset, right + offset, count, offset, inPeak,
                      outPeak);
    }

    inputPeak.store (inPeak, std::memory_order_relaxed);
    outputPeak.store (outPeak, std::memory_order_relaxed);

    const double elapsed = juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - start);
    const double rate = deviceRate.load (std::memory_order_relaxed);
    const double load = elapsed * 100.0 / (numSamples / (std::isfinite (rate) ? std::max (rate, 1.0) : 1.0));
    cpuLoad.store (load, std::memory_order_relaxed);
    if (load > cpuLoadMax.load (std::memory_order_relaxed))
        cpuLoadMax.store (load, std::memory_order_relaxed);
    if (load > 100.0)
        overloadCount.fetch_add (1, std::memory_order_relaxed);

    engine_lock::releaseFlag (engineFlag);
}

void VantCore::processBlock (const float* in, float* left, float* right, int n, int offset, float& inPeak,
                             float& outPeak) noexcept
{
    if (subBlockProbe != nullptr)
        subBlockProbe (subBlockProbeContext, offset, n);

    // 1. No input channel: silence, and nothing else runs for this sub-block.
    if (in == nullptr)
    {
        zeroOutputs (left, right, n);
        return;
    }

    // 2. From here on everything reads this copy, so the input may share memory with left.
    float* dry = dryInput.getWritePointer (0);
    std::memcpy (dry, in, sizeof (float) * static_cast<std::size_t> (n));

    inPeak = std::max (inPeak, absPeak (dry, n)); // 3
    tunerTap (dry, n);                            // 4

    // 5. Guitar.
    if (engine.soundsLoaded.load (std::memory_order_relaxed) || engine.params.bypass)
        engine.process (dry, left, right, n);
    else
        zeroOutputs (left, right, n);

    // 6. Tuner mute silences the guitar only; song and click follow.
    if (tunerMuting())
        zeroOutputs (left, right, n);

    // 7. Song.
    songScratch.clear (0, n);
    renderSong (n);

    recordTakes (left, right, n);      // 8: before the click, so takes never hold it
    addClick (left, right, n, offset); // 9

    // 10. Song into the outputs (both channels into one buffer when left is right).
    juce::FloatVectorOperations::add (left, songScratch.getReadPointer (0), n);
    juce::FloatVectorOperations::add (right, songScratch.getReadPointer (1), n);

    // 11. Output soft limiter.
    if (! peakGuardSwitchedOff())
    {
        for (int i = 0; i < n; ++i)
            left[i] = peakGuard (left[i]);
        if (right != left)
            for (int i = 0; i < n; ++i)
                right[i] = peakGuard (right[i]);
    }

    outPeak = std::max ({ outPeak, absPeak (left, n), absPeak (right, n) }); // 12
}

//==============================================================================
// The practice audio's calls from the audio block.

void VantCore::tunerTap (const float* in, int n) noexcept
{
    tuner.tapInput (in, n); // only while the tuner is active; no lock, the reader tolerates overwrites
}

bool VantCore::tunerMuting() const noexcept
{
    return tuner.shouldMuteOutput();
}

void VantCore::renderSong (int n) noexcept
{
    // In pieces of the player's render size into songScratch's two channels; the player adds at its level.
    float* left = songScratch.getWritePointer (0);
    float* right = songScratch.getWritePointer (1);
    for (int done = 0; done < n && tape.renderSize() > 0; done += tape.renderSize())
        tape.render (left + done, right + done, std::min (n - done, tape.renderSize()));
}

void VantCore::recordTakes (const float* left, const float* right, int n) noexcept
{
    // Guitar as it is now (after the tuner mute, before click and song), the song, the raw input.
    recorder.tap (left, right, songScratch.getReadPointer (0), songScratch.getReadPointer (1),
                  dryInput.getReadPointer (0), n);
}

void VantCore::addClick (float* left, float* right, int n, int offset) noexcept
{
    // Both add into the outputs. The host position is advanced to this sub-block's first sample at the
    // metronome's own rate, which is 48000 when the device rate is not usable (no division by zero).
    const auto& t = hostTransport;
    if (t.valid)
    {
        const double position = t.ppqPosition + offset * t.tempo / (60.0 * metronome.deviceSampleRate());
        metronome.renderSynced (t.playing, t.tempo, position, t.barStartPpq, t.numerator, t.denominator, left,
                                right, n);
    }
    else
    {
        metronome.render (left, right, n);
    }
}

//==============================================================================
bool VantCore::installSoundPayload (const SoundPayload& set, juce::String& message)
{
    message.clear();
    const auto signature = signatureOf (set); // before any lock

    std::lock_guard<std::mutex> hold (engineMutex);
    if (! engine.soundsLoaded.load())
    {
        engine_lock::FlagGuard flag (engineFlag);
        const bool loaded = engine.loadSounds (set, message);
        if (loaded)
        {
            soundSignature = signature;
            if (preparedBlock > 0)
                engine.prepare (deviceRate.load(), preparedBlock);
        }
        return loaded;
    }

    // A running engine never changes its sounds.
    if (signature != soundSignature)
        message = juce::String ("Updated sounds are ready. Restart ") + productName() + " when you finish playing.";
    return true;
}

void VantCore::onSoundPayload (const SoundPayload& set)
{
    juce::String message;
    const bool ok = installSoundPayload (set, message);
    if (onStatus)
        onStatus (message.isNotEmpty() ? message : juce::String (ok ? "Sounds loaded." : "Sounds unavailable."));
}

void VantCore::startSound()
{
    if (soundStarted.exchange (true))
        return;

    if (onLoadingProgress)
        onLoadingProgress (0.82, "the sound");

    // The owner's source, or else the bundle built into the deliverable (see DefaultSoundBundle.h).
    SoundPayload set;
    juce::String message;
    const bool got = soundSource ? soundSource (set, message) : unpackSoundBundle (defaultSoundBundle(), set, message);
    if (got)
        onSoundPayload (set);
    else if (onStatus)
        onStatus (message.isNotEmpty() ? message : juce::String ("Sounds unavailable."));
    wipeSoundSet (set);

    startUpdateCheck();
}

void VantCore::startUpdateCheck()
{
    if (updateService != nullptr)
        updateService->startCheck();
}
} // namespace vant

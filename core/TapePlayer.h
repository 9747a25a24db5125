#pragma once

#include "core/SongList.h"
#include "core/SpectralStretch.h"
#include "core/TapeSong.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace ZB::Tape
{
// Plays one song along with the guitar: practice speed from half to full without a change of
// pitch, an A-B loop with a speed ramp up to a cap, seek and level. The audio thread calls render;
// the message thread loads songs, starts and stops playback, seeks and changes settings. The
// settings are atomics that the tape deck may also store directly.
class Player
{
public:
    using Completion = std::function<void (const juce::String&)>;

    Player();
    ~Player();

    // Sizes the buffers and configures the stretch for the device rate. Called under the core's
    // engine lock, so no render runs meanwhile. An installed song at another rate is converted on a
    // background thread and swapped in later; until then render plays nothing.
    void prepare (double sampleRate, int blockSize);

    // Audio thread: adds count samples of song into left and right at the player's level.
    // count ≤ renderSize(). Never blocks or allocates.
    void render (float* left, float* right, int count) noexcept;
    int renderSize() const noexcept { return renderCapacity; }

    SongPtr currentSong() const;
    double lengthSeconds() const;
    void play();
    void seek (double seconds);
    void setLoopPoints (double a, double b);

    // Loading (message thread). loadSong decodes on a thread of its own and calls the completion
    // on the message thread with an empty text on success or the user's message; only absolute
    // paths to regular files are opened. installSong puts a ready song in place (null unloads) and
    // refuses while a load is pending or when the song is at another rate. openEntry loads the
    // entry's file unless it is the installed song, then applies the entry's settings.
    void loadSong (const juce::String& path, Completion completion);
    bool installSong (SongPtr newSong, const SongEntry& entry);
    void openEntry (const SongEntry& entry, Completion completion);
    void applyEntry (const SongEntry& entry);

    // Song list (message thread).
    void rememberSong();
    void noteSongPlayed();

    std::atomic<bool> playing { false };
    std::atomic<bool> loop { false };
    std::atomic<float> speed { 1.0f };
    std::atomic<float> ramp { 0.0f };
    std::atomic<float> cap { 1.0f };
    std::atomic<float> level { 0.8f };
    std::atomic<double> loopA { 0.0 };
    std::atomic<double> loopB { 0.0 };
    std::atomic<double> position { 0.0 };     // seconds; written by render and by seek (so the display does not jump)
    std::atomic<int> loopCount { 0 };
    std::atomic<float> meter { 0.0f };        // 0 .. 1, written by render for the deck's meter
    std::atomic<bool> loading { false };
    juce::String loadMessage;           // message thread only
    bool stoppedOnce = false;           // the tape deck's, message thread only

    // Read-only views for the deck and tests.
    double sampleRate() const noexcept { return rate.load(); }
    int stretchLatencySamples() const noexcept { return stretchLatency; }
    bool isConverting() const noexcept { return conversions.load() > 0; }
    const RetiredSongs& retiredSongs() const noexcept { return *retired; }

    static constexpr float minSpeed = 0.5f;
    static constexpr float maxSpeed = 1.0f;
    static constexpr float fullSpeed = 0.999f;   // at and above this the song is copied straight through
    static constexpr int minRenderCapacity = 65536;

private:
    friend struct LoadJob;

    void swapSong (SongPtr newSong);             // caller holds songLock
    void installAndRewind (SongPtr newSong);     // stops, swaps under songLock, clears position and loop
    void startConversion (SongPtr source, double target);
    void finishConversion (const SongPtr& source, SongPtr converted, double target);
    void completeLoad (const juce::String& path, double loadRate, SongPtr decoded, const juce::String& message,
                       const Completion& completion);
    void startStretching (double from) noexcept;

    std::shared_ptr<LoadState> loadState;
    mutable juce::SpinLock songLock;
    SongPtr song;                                // guarded by songLock
    std::shared_ptr<RetiredSongs> retired;

    int renderCapacity = 0;
    std::atomic<double> rate { 48000.0 };
    vant::SpectralStretch stretchLeft, stretchRight;
    int stretchLatency = 0;

    // Audio thread (and prepare, while the engine lock keeps the audio thread out).
    double readPos = 0.0;
    double fraction = 0.0;
    double heldBack = 0.0;
    bool stretching = false;                     // the last rendered block went through the stretch
    double readSinceWrap = 1.0e300;              // song samples read since the last loop wrap
    // A jump in seconds handed from the message thread (seek, loads, conversions) to the audio
    // thread, which takes it by exchange at its next render; -1 = none.
    std::atomic<double> pendingSeek { -1.0 };
    std::vector<float> inLeft, inRight, outLeft, outRight;

    std::atomic<int> conversions { 0 };         // background conversions not yet finished
};
} // namespace ZB::Tape

/*
 * Plays a decoded song into the audio block, at full speed by copying frames or slower through one
 * stretch engine per channel. Control calls leave values such as pendingSeek, speed and the loop
 * points, which render picks up at its next playing block. The song pointer is shared under
 * songLock, held just long enough to copy or swap it. When prepare changes the rate, a background
 * thread resamples the song and finishConversion swaps it in on the message thread; until then
 * render adds no sound.
 */
#include "core/TapePlayer.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <new>

namespace ZB::Tape
{
namespace
{
constexpr float meterDecay = 0.85f;
constexpr float meterScale = 1.4f;
constexpr double seekEndMargin = 0.01; // seconds before the end a seek may go

// A speed that is not a number falls back to full speed, never to an undefined read count.
float clampSpeed (float v) noexcept
{
    return std::isfinite (v) ? std::clamp (v, Player::minSpeed, Player::maxSpeed) : Player::maxSpeed;
}

double finiteOrZero (double v) noexcept
{
    return std::isfinite (v) ? v : 0.0;
}
} // namespace

Player::Player()
    : loadState (std::make_shared<LoadState>()),
      retired (std::make_shared<RetiredSongs>())
{
    loadState->player = this;
}

Player::~Player()
{
    {
        const juce::ScopedLock sl (loadState->lock);
        loadState->player = nullptr;
    }
    const juce::SpinLock::ScopedLockType sl (songLock);
    swapSong (nullptr);
}

void Player::prepare (double sampleRate, int blockSize)
{
    // Load and conversion completions hold the same lock, so they see the rate either before this
    // call or after it, not halfway.
    const juce::ScopedLock sl (loadState->lock);

    renderCapacity = std::max (blockSize, minRenderCapacity);
    inLeft.assign ((size_t) (2 * renderCapacity + 64), 0.0f);
    inRight.assign ((size_t) (2 * renderCapacity + 64), 0.0f);
    outLeft.assign ((size_t) renderCapacity, 0.0f);
    outRight.assign ((size_t) renderCapacity, 0.0f);

    const double r = sampleRate > 1000.0 ? sampleRate : 48000.0;
    rate.store (r);

    // Analysis block 120 ms, hop 30 ms: 5760 and 1440 samples at 48 kHz.
    const auto rf = (float) r;
    const int block = (int) (rf * 0.12f);
    const int hop = (int) (rf * 0.03f);
    stretchLeft.configure (1, block, hop, true);
    stretchRight.configure (1, block, hop, true);
    stretchLeft.setComputeShare (0, 2); // the left engine works in each hop's first half, the right in its second
    stretchRight.setComputeShare (1, 2);
    stretchLatency = stretchLeft.outputLatency();

    // Converting an hour-long song takes seconds: never under the song lock or the engine lock.
    SongPtr current;
    {
        const juce::SpinLock::ScopedLockType l (songLock);
        current = song;
    }
    if (current != nullptr && std::abs (current->sampleRate - r) > 1.0)
        startConversion (std::move (current), r);

    fraction = 0.0;
    heldBack = 0.0;
    // Makes the next slowed block reset the newly configured engines before using them.
    stretching = false;
}

void Player::startConversion (SongPtr source, double target)
{
    // Counted before the launch; finishConversion takes it back after success, lack of memory or a
    // failed launch, as long as the player lives.
    conversions.fetch_add (1);
    std::weak_ptr<LoadState> weak = loadState;
    auto job = [weak, source = std::move (source), target]() mutable
    {
        SongPtr converted;
        // Bytes for two float channels at the new rate: ten minutes at 48000 Hz is 28,800,000
        // frames, or 230,400,000 bytes. Too little memory leaves converted null, the same result
        // as a failed allocation.
        const auto needed = (std::uint64_t) std::ceil ((double) source->numSamples() * target / source->sampleRate)
                          * 2u * sizeof (float);
        if (needed <= availablePhysicalMemory())
        {
            try
            {
                converted = resampleSong (source, target);
            }
            catch (const std::bad_alloc&)
            {
                converted = nullptr;
            }
        }
        juce::MessageManager::callAsync ([weak, source, converted = std::move (converted), target]() mutable
        {
            if (auto state = weak.lock())
            {
                const juce::ScopedLock sl (state->lock);
                if (state->player != nullptr)
                    state->player->finishConversion (source, std::move (converted), target);
            }
        });
    };
    if (! juce::Thread::launch (juce::Thread::Priority::low, std::move (job)))
        finishConversion (nullptr, nullptr, target);
}

void Player::finishConversion (const SongPtr& source, SongPtr converted, double target)
{
    // Called under the load state's lock on the message thread.
    const bool current = std::abs (rate.load() - target) <= 1.0;
    conversions.fetch_sub (1);
    if (converted == nullptr)
    {
        if (current && source != nullptr)
            loadMessage = "Not enough memory to load that file.";
        return;
    }
    if (! current)
        return; // the device changed rate again; that prepare started its own conversion

    bool swapped = false;
    {
        const juce::SpinLock::ScopedLockType sl (songLock);
        if (song == source)
        {
            swapSong (std::move (converted));
            swapped = true;
        }
    }
    // A song loaded meanwhile wins; the converted copy is dropped here, on the message thread.
    if (swapped && pendingSeek.load() < 0.0)
        pendingSeek.store (position.load());
}

// Callers hold songLock. Null unloads the song.
void Player::swapSong (SongPtr newSong)
{
    if (song != nullptr)
        retired->retire (song);
    song = std::move (newSong);
}

SongPtr Player::currentSong() const
{
    const juce::SpinLock::ScopedLockType sl (songLock);
    return song;
}

double Player::lengthSeconds() const
{
    const auto s = currentSong();
    return s != nullptr ? s->lengthSeconds() : 0.0;
}

void Player::play()
{
    if (currentSong() != nullptr)
        playing.store (true);
}

void Player::seek (double seconds)
{
    const auto s = currentSong();
    if (s == nullptr || std::isnan (seconds))
        return;
    // In a 10 s song, 12 becomes 9.99 and -1 becomes 0. The target must not be negative, since
    // render reads a negative pendingSeek as no seek.
    const double target = seconds < 0.0 ? 0.0 : std::min (seconds, std::max (s->lengthSeconds() - seekEndMargin, 0.0));
    pendingSeek.store (target);
    position.store (target);
    stoppedOnce = false;
}

void Player::setLoopPoints (double a, double b)
{
    const auto s = currentSong();
    if (s == nullptr)
    {
        loopA.store (0.0);
        loopB.store (0.0);
        return;
    }
    const double length = s->lengthSeconds();
    a = std::clamp (a, 0.0, length);
    b = std::clamp (b, 0.0, length);
    // Either order is accepted: in a 5 s song, a = 8 and b = 3 are stored as 3 and 5.
    loopA.store (std::min (a, b));
    loopB.store (std::max (a, b));
    loopCount.store (0);
}

void Player::render (float* left, float* right, int n) noexcept
{
    // Never waits for the lock: while a swap holds it, the block is left as it came.
    if (n <= 0 || ! songLock.tryEnter())
        return;
    SongPtr s = song; // our reference keeps it alive; the retired list makes sure it is never the last
    songLock.exit();

    const auto decay = [this] { meter.store (meter.load() * meterDecay); };
    if (s == nullptr || ! playing.load())
    {
        decay();
        return;
    }
    const double R = s->sampleRate;
    if (std::abs (R - rate.load()) > 1.0)
    {
        decay(); // the converted copy for the new device rate is still being made
        return;
    }
    const int N = s->numSamples();
    if (N < 2)
        return;
    assert (n <= renderCapacity);
    n = std::min (n, renderCapacity);

    const double seekTo = pendingSeek.exchange (-1.0);
    if (seekTo >= 0.0)
    {
        readPos = seekTo * R;
        // Larger than any held amount, so a return to full speed after this seek does not look for
        // a loop wrap.
        readSinceWrap = 1.0e300;
        stretchLeft.reset();
        stretchRight.reset();
        stretching = false;
        heldBack = 0.0;
    }

    const float c = clampSpeed (speed.load());
    const float g = level.load();
    const bool isLooping = loop.load();

    double A = finiteOrZero (loopA.load()) * R, B = finiteOrZero (loopB.load()) * R;
    // Loop points of 0 and 0 mean the whole song. These fallbacks also leave at least 2 frames
    // between A and B, so the copy loop below makes progress after a wrap.
    if (B <= 0.0 || B > N)
        B = N;
    if (B <= A)
        A = 0.0;
    if (B - A < 2.0)
    {
        A = 0.0;
        B = N;
    }
    const double end = isLooping ? B : (double) N;
    const double wrapTo = A;
    const bool full = c >= fullSpeed;

    if (full && stretching)
    {
        // Back to full speed: replay what the stretch still held, so nothing is skipped.
        double back = readPos - heldBack;
        // With the loop ending at frame 48000, 3000 frames held and 1000 read since the wrap, 2000
        // held frames lie before the wrap, so reading resumes at 46000.
        if (isLooping && readSinceWrap < heldBack)
            back = std::max (wrapTo, end - (heldBack - readSinceWrap)); // the held part lies before the wrap
        readPos = std::max (back, 0.0);
        heldBack = 0.0;
        stretching = false;
    }
    else if (! full && ! stretching)
    {
        // Down from full speed: whatever the engines held is from another place in the song.
        stretchLeft.reset();
        stretchRight.reset();
    }

    int m;
    if (full)
    {
        m = n;
        fraction = 0.0;
    }
    else
    {
        // The carried fraction keeps the average speed right: n = 130 at 0.75 wants 97.5 frames
        // and reads 97, then the next block wants 98 and reads 98.
        const double want = (double) n * c + fraction;
        m = (int) std::floor (want);
        fraction = want - m;
    }

    const float* srcL = s->samples.getReadPointer (0);
    const float* srcR = s->samples.getReadPointer (std::min (1, s->samples.getNumChannels() - 1));
    int k = 0;
    bool wrapped = false, ended = false;
    while (k < m)
    {
        // Rounded down so a fractional readPos does not copy past the end: from 10.5 to 13 gives 2
        // frames, 10 and 11.
        const double avail = std::floor (end - readPos);
        if (avail > 0.0)
        {
            const int t = (int) std::min (avail, (double) (m - k));
            const auto from = (size_t) readPos;
            std::copy (srcL + from, srcL + from + (size_t) t, inLeft.data() + k);
            std::copy (srcR + from, srcR + from + (size_t) t, inRight.data() + k);
            readPos += t;
            readSinceWrap += t;
            k += t;
        }
        else if (isLooping)
        {
            readPos = wrapTo;
            readSinceWrap = 0.0;
            wrapped = true;
        }
        else
        {
            ended = true;
            break;
        }
    }
    std::fill (inLeft.begin() + k, inLeft.begin() + m, 0.0f);
    std::fill (inRight.begin() + k, inRight.begin() + m, 0.0f);

    if (wrapped)
    {
        // Counted once a block, however often a short loop wrapped in it. The ramp sets the speed
        // for the next block: 0.7 with a ramp of 0.05 becomes 0.75, limited by cap.
        loopCount.fetch_add (1);
        const float r = ramp.load();
        if (r > 0.0f)
            speed.store (clampSpeed (std::min (c + r, cap.load())));
    }

    float peak = 0.0f;
    const float* outL = inLeft.data();
    const float* outR = inRight.data();
    if (full)
    {
        heldBack = 0.0;
    }
    else
    {
        const float* inL[] = { inLeft.data() };
        const float* inR[] = { inRight.data() };
        float* stL[] = { outLeft.data() };
        float* stR[] = { outRight.data() };
        stretchLeft.process (inL, m, stL, n);
        stretchRight.process (inR, m, stR, n);
        outL = outLeft.data();
        outR = outRight.data();
        // Latency is in output frames; times the speed it gives song frames. A latency of 4000 at
        // half speed holds back 2000.
        heldBack = stretchLatency * (double) c;
        stretching = true;
    }
    for (int i = 0; i < n; ++i)
    {
        const float l = g * outL[i], r = g * outR[i];
        left[i] += l;
        right[i] += r;
        peak = std::max (peak, std::max (std::abs (l), std::abs (r)));
    }

    // Rises at once and falls by 15 % a block: a peak of 0.5 shows 0.7, then 0.595 after a silent
    // block.
    meter.store (std::max (meter.load() * meterDecay, std::min (std::max (peak * meterScale, 0.0f), 1.0f)));
    position.store (std::max (readPos - heldBack, 0.0) / R);

    if (ended)
    {
        playing.store (false);
        // Back to the top, so the next play does not stop at once at the end.
        readPos = 0.0;
        position.store (0.0);
        // The engines now hold the song's end; a later slow start must not replay it.
        stretching = false;
        heldBack = 0.0;
    }
}
} // namespace ZB::Tape

// The audio-thread side of MetronomeEngine: taking the published set-up, the tempo ladder clock,
// pulse scheduling (free-running or locked to the host) and the click voice. Nothing here
// allocates, blocks or waits; the published set-up is taken with one try per block.
#include "core/MetronomeEngine.h"

#include <algorithm>
#include <cmath>

namespace vant
{
// Puts the pulse clock and voice at rest for a new rate. running ends up false, so the next
// toggleRunning takes its start branch and requests a fresh restart.
void MetronomeEngine::prepare (double sampleRate, int blockSize)
{
    // A rate that is not a usable number would divide by zero below and write NaN into the outputs.
    deviceRate = std::isfinite (sampleRate) && sampleRate > 0.0 ? sampleRate : 48000.0;
    voice.rate = deviceRate;
    voice.active = false;
    // At least one sample, because renderVoice steps through a block by this size and a step of
    // zero would never end. Old contents do not matter, since each chunk is cleared before use.
    scratch.resize ((size_t) std::max (1, blockSize), 0.0f);
    pulseInBeat = 0;
    beatInBar = 0;
    samplesToNextPulse = 0.0;
    running.store (false);
}

void MetronomeEngine::syncSettings() noexcept
{
    // When the flag is busy the seen generations stay as they are, so the missed publish, restart
    // or skips still differ in the next block and are taken then.
    if (! handOff.tryLock())
        return;
    const MetronomeHandOff::Contents taken = handOff.contents;
    handOff.unlock();

    const MetronomeSnapshot& snap = taken.published;
    if (taken.settingsGeneration != seenSettingsGeneration)
    {
        // Both comparisons with active must run before it is overwritten.
        if (snap.halfSpeed != active.halfSpeed)
        {
            // Stretches or shrinks the wait already under way so the click changes speed at once.
            // With 10000 samples left, switching half speed on makes it 20000, and switching it
            // off makes it 5000.
            samplesToNextPulse *= snap.halfSpeed ? 2.0 : 0.5;
            const bool keepLadder = snap.sameLadderAs (active);
            active = snap;
            ladder.snapshot = snap;
            if (! keepLadder)
                ladder.reset();
        }
        else
        {
            active = snap;
            ladder.snapshot = snap;
            ladder.reset();
        }
        // A smaller subdivision or bar could leave the counters out of range. Pulse 3 of 4 becomes
        // pulse 1 when the beat now has 2 pulses.
        pulseInBeat %= std::max (1, (int) active.subdivision);
        beatInBar %= std::max (1, (int) active.beatsPerMeasure);
    }

    // Comes after the settings step because the glide starts from the new active.start. A wait of
    // zero places the first downbeat on the first sample rendered while running.
    if (taken.restartGeneration != seenRestartGeneration)
    {
        ladder.glideFrom = active.start;
        pulseInBeat = 0;
        beatInBar = 0;
        samplesToNextPulse = 0.0;
        ladder.rungIndex = 0;
        ladder.elapsed = 0.0;
        ladder.finished = false;
        ladder.jumped = false;
    }

    // The cap bounds the work done in one block. Requests above it are dropped, because the whole
    // count is marked as seen below.
    const uint64_t skips = std::min<uint64_t> (taken.nextRungRequests - seenNextRungRequests, 400);
    for (uint64_t i = 0; i < skips; ++i)
    {
        if (! ladder.finished)
        {
            ladder.advance();
            ladder.jumped = true;
        }
    }

    seen = snap;
    seenSettingsGeneration = taken.settingsGeneration;
    seenRestartGeneration = taken.restartGeneration;
    seenNextRungRequests = taken.nextRungRequests;
    // While the metronome is stopped, renderFree returns before its own updateInfo, so this call
    // is what refreshes the displayed tempo.
    updateInfo();
}

void MetronomeEngine::updateInfo() noexcept
{
    tempo.store (ladder.currentTempo(), std::memory_order_relaxed);
    secondsLeft.store (ladder.finished ? 0.0 : std::max (0.0, active.stepDurationSec - ladder.elapsed),
                       std::memory_order_relaxed);
    nextTempo.store (ladder.nextRungTempo(), std::memory_order_relaxed);
}

// Delay of a pulse as a fraction of the pulse length, for odd pulses of the beat only. A feel of
// 0.5 gives 0 and 0.75 gives 0.5. As feel stays within 0.01 to 0.99, the shift stays below one
// whole pulse and pulses keep their order.
double MetronomeEngine::swingOffset (int64_t pulse) const noexcept
{
    const int64_t s = std::max (1, (int) active.subdivision);
    int64_t q = pulse % s;
    // Pulses before the origin have negative numbers, and % keeps the sign: -1 % 4 is -1, which
    // becomes 3.
    if (q < 0)
        q += s;
    return (q & 1) != 0 ? 2.0 * active.feel - 1.0 : 0.0;
}

void MetronomeEngine::triggerPulse (int p, int beatIndex) noexcept
{
    // A muted pulse starts no click, flash or count, but the callers still advance past it, so the
    // timing holds.
    if (p < MetronomeSnapshot::maxMutes && active.mutes[p])
        return;

    const int kind = p != 0 ? ClickVoice::pulse : (beatIndex != 0 ? ClickVoice::beat : ClickVoice::downbeat);
    voice.trigger (kind, active.sound);
    flash.store (p == 0 ? 1.0f : 0.45f, std::memory_order_relaxed);
    pulseCount.fetch_add (1, std::memory_order_relaxed);
}

void MetronomeEngine::decayFlash (int n) noexcept
{
    const float f = flash.load (std::memory_order_relaxed);
    // Scaling by n makes the fade independent of block size. At 48000 Hz, 4320 samples (90 ms)
    // bring the flash to about 0.37 of its value.
    flash.store (f * (float) std::exp (-(double) n / (deviceRate * 0.09)), std::memory_order_relaxed);
}

void MetronomeEngine::render (float* left, float* right, int n) noexcept
{
    // Read before syncSettings. toggleRunning raises the restart count before it sets running, so
    // a block that sees true here can also find the restart.
    const bool isRunning = running.load (std::memory_order_acquire);
    syncSettings();
    renderFree (isRunning, left, right, n);
}

void MetronomeEngine::renderFree (bool isRunning, float* left, float* right, int n) noexcept
{
    if (n <= 0)
        return;

    // A click that has begun rings out after a stop, while the ladder and pulse counters stand
    // still.
    if (! isRunning)
    {
        renderVoice (left, right, 0, n);
        return;
    }

    // The ladder clock moves once per block, ahead of the pulses, so a rung change falls on a
    // block start. A wait already computed keeps its length, and the new tempo shapes the next
    // gap.
    if (! ladder.finished)
    {
        ladder.elapsed += (double) n / deviceRate;
        if (ladder.elapsed >= active.stepDurationSec)
            ladder.advance();
    }
    updateInfo();

    const int s = std::max (1, (int) active.subdivision);
    int done = 0;
    while (done < n)
    {
        if (samplesToNextPulse <= 0.0)
        {
            const int p = pulseInBeat;
            triggerPulse (p, beatInBar);

            const double t = std::max (ladder.currentTempo(), 1.0);
            // Distance to the next pulse including both swing shifts. At 120 bpm with 2 pulses and
            // feel 0.75, the gaps are 1.5 and 0.5 pulses, or 0.375 s and 0.125 s, which still add
            // up to a beat of 0.5 s.
            double gap = ((p + 1 + swingOffset (p + 1)) - (p + swingOffset (p))) * 60.0 / (s * t);
            if (active.halfSpeed)
                gap *= 2.0;
            // Added rather than assigned so the fraction carries over. At 130 bpm and 48000 Hz a
            // gap is 22153.846 samples; 22154 are rendered and the remaining -0.154 shortens the
            // next gap, so no drift builds up.
            samplesToNextPulse += gap * deviceRate;

            pulseInBeat = p + 1;
            if (pulseInBeat >= s)
            {
                pulseInBeat = 0;
                beatInBar = (beatInBar + 1) % std::max (1, (int) active.beatsPerMeasure);
            }
        }

        // Renders up to the next pulse or the block end. The minimum of one sample makes sure the
        // loop advances.
        const int c = std::min (std::max (1, (int) std::ceil (samplesToNextPulse)), n - done);
        renderVoice (left, right, done, c);
        samplesToNextPulse -= c;
        done += c;
    }

    decayFlash (n);
}

void MetronomeEngine::renderSynced (bool hostPlaying, double hostBpm, double position, double barStart,
                                    int numerator, int denominator, float* left, float* right, int n) noexcept
{
    const bool isRunning = running.load (std::memory_order_acquire);
    syncSettings();

    if (! hostSync.load (std::memory_order_relaxed))
    {
        hostSynced.store (false, std::memory_order_relaxed);
        renderFree (isRunning, left, right, n);
        return;
    }

    if (n <= 0)
        return;

    // Without a usable host position only the ringing click is finished. The negated comparison
    // also catches a NaN tempo.
    if (! isRunning || ! hostPlaying || ! (hostBpm > 0.0) || ! std::isfinite (hostBpm)
        || ! std::isfinite (position) || ! std::isfinite (barStart))
    {
        hostSynced.store (false, std::memory_order_relaxed);
        renderVoice (left, right, 0, n);
        return;
    }

    hostSynced.store (true, std::memory_order_relaxed);
    hostTempo.store (hostBpm, std::memory_order_relaxed);

    const int s = std::max (1, (int) active.subdivision);
    const int64_t beatsInBar = std::max (1, numerator);
    // Beat length in quarter notes: a denominator of 8 gives 0.5.
    double beatLength = 4.0 / (double) std::max (1, denominator);
    if (active.halfSpeed)
        beatLength *= 2.0;
    const double pulseLength = beatLength / s;
    // Doubled beats need not fill a bar evenly: in 3/4 a beat of 2 quarters crosses the bar line
    // at 3. Counting from quarter 0 instead of each bar start keeps them evenly spaced.
    const double origin = active.halfSpeed ? 0.0 : barStart;
    const double samplesPerQuarter = (60.0 / hostBpm) * deviceRate;

    // Starts the search behind the block position, because swing can move an earlier pulse into
    // the block: at 1.2 pulses with feel 0.75, pulse 1 sounds at 1.5.
    const double first = std::floor ((position - origin) / pulseLength) - 1.0;
    // The limit lies just below 2^53, so k converts to int64_t and back to double without loss.
    if (! std::isfinite (first) || std::abs (first) > 9.0e15)
    {
        renderVoice (left, right, 0, n);
        decayFlash (n);
        return;
    }

    int64_t k = (int64_t) first;
    int done = 0;
    // The try limit bounds the work per block however short the pulses are.
    for (int64_t tries = 0; tries < (int64_t) n + 4096 && done < n; ++tries, ++k)
    {
        const double pulsePos = origin + pulseLength * ((double) k + swingOffset (k));
        // Rounds to the nearest sample. A pulse 0.4 samples before this block gives 0 here and
        // gave the block length in the block before, which left it for this one, so with
        // continuous host positions it sounds once.
        const double c = std::floor ((pulsePos - position) * samplesPerQuarter + 0.5000001);
        if (c < 0.0)
            continue;
        // Pulse positions rise with k, so the first one past the end closes the search.
        if (c >= (double) n)
        {
            renderVoice (left, right, done, n - done);
            done = n;
            break;
        }

        const int at = std::max (done, (int) c);
        // The earlier click is rendered up to this sample before triggerPulse restarts the voice.
        renderVoice (left, right, done, at - done);
        done = at;

        int64_t p = k % s;
        if (p < 0)
            p += s;
        // k - p is a multiple of s, so the division is exact for negative k too. With s = 4 and 4
        // beats, k = -1 gives p = 3 and beat -1, which becomes 3, the last beat of the bar before.
        int64_t beat = (k - p) / s % beatsInBar;
        if (beat < 0)
            beat += beatsInBar;
        triggerPulse ((int) p, (int) beat);
    }
    if (done < n)
        renderVoice (left, right, done, n - done);

    decayFlash (n);
}

void MetronomeEngine::renderVoice (float* left, float* right, int first, int count) noexcept
{
    if (! voice.active || scratch.empty() || count <= 0)
        return;

    const float gain = active.clickVolume;
    const int chunkSize = (int) scratch.size();
    float* chunk = scratch.data();

    // Works in chunks so a block larger than the one given to prepare still fits the scratch
    // buffer.
    for (int offset = 0; offset < count && voice.active; offset += chunkSize)
    {
        const int c = std::min (chunkSize, count - offset);
        // The voice adds to what is in the buffer, so the previous chunk must be cleared first.
        std::fill (chunk, chunk + c, 0.0f);
        voice.renderAdd (chunk, c);

        float* l = left + first + offset;
        float* r = right + first + offset;
        for (int i = 0; i < c; ++i)
            l[i] += gain * chunk[i];
        // When both sides are one buffer, a second add would double the click.
        if (r != l)
            for (int i = 0; i < c; ++i)
                r[i] += gain * chunk[i];
    }
}
} // namespace vant

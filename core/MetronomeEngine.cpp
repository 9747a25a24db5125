/*
 * Edits the set-up on the message thread and hands it to the audio thread. Tap tempo, slots and
 * screen modes change settings under the engine lock, and publishSettings then copies a clamped
 * snapshot into the hand-off. Publishes, starts and skips are counted rather than flagged, so the
 * audio side notices them even after missing a block. Where both are needed, the engine lock is
 * taken before the spin flag. The lock is recursive because these methods call each other while
 * holding it.
 */
#include "core/MetronomeEngine.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace vant
{
void MetronomeHandOff::lockForWriting() noexcept
{
    int32_t expected = 0;
    if (flag.compare_exchange_strong (expected, 1, std::memory_order_acquire))
        return;

    for (int i = 0; i < 20; ++i)
    {
        // A failed exchange writes the value it found into expected. Without this reset the next
        // try would compare against 1 and succeed on a flag that is still held.
        expected = 0;
        if (flag.compare_exchange_weak (expected, 1, std::memory_order_acquire))
            return;
    }

    for (;;)
    {
        // Gives a holder that was interrupted the chance to run and release the flag.
        juce::Thread::yield();
        expected = 0;
        if (flag.compare_exchange_strong (expected, 1, std::memory_order_acquire))
            return;
    }
}

bool MetronomeHandOff::tryLock() noexcept
{
    int32_t expected = 0;
    // Acquire pairs with the release in unlock, so the contents written before it are visible.
    // After false the caller must neither read the contents nor unlock.
    return flag.compare_exchange_strong (expected, 1, std::memory_order_acquire);
}

MetronomeEngine::MetronomeEngine()
    : settings (MetronomeSettings::defaultsFor ("standard"))
{
    // Both sides start from the same snapshot, so the audio side has a valid set-up even if its
    // first try for the flag fails.
    const auto initial = MetronomeSnapshot::fromSettings (settings);
    handOff.contents.published = initial;
    seen = initial;
    active = initial;
    ladder.snapshot = initial;
    ladder.reset();
    // tapTempoAt holds six intervals at most, for a moment before it drops the oldest, so the list
    // does not grow past this.
    tapIntervals.reserve (8);
    scratch.assign (1, 0.0f);
    publishSettings();
    // The first publish must not count as a change the audio side still has to take.
    seenSettingsGeneration = handOff.contents.settingsGeneration;
}

void MetronomeEngine::toggleRunning()
{
    if (running.load())
    {
        running.store (false);
        flash.store (0.0f);
        return;
    }

    std::lock_guard<std::recursive_mutex> g (lock);
    publishSettings();
    handOff.lockForWriting();
    ++handOff.contents.restartGeneration;
    handOff.unlock();
    // Set last, after the new set-up and the restart request are in place.
    running.store (true);
    flash.store (0.0f);
}

void MetronomeEngine::tapTempo()
{
    tapTempoAt (juce::Time::getMillisecondCounterHiRes() * 0.001);
}

void MetronomeEngine::tapTempoAt (double now)
{
    std::lock_guard<std::recursive_mutex> g (lock);

    // The first tap, or one after a pause of 2 seconds or more, only sets the reference time and
    // changes no tempo.
    if (lastTapSeconds <= 0.0 || now - lastTapSeconds >= 2.0)
    {
        tapIntervals.clear();
    }
    else
    {
        tapIntervals.push_back (now - lastTapSeconds);
        if (tapIntervals.size() > 5)
            tapIntervals.erase (tapIntervals.begin());
    }

    if (! tapIntervals.empty())
    {
        const double mean = std::accumulate (tapIntervals.begin(), tapIntervals.end(), 0.0)
                          / (double) tapIntervals.size();
        if (mean > 0.0)
        {
            // Averages up to five intervals: taps 0.5 s apart give 120 bpm, and taps 0.1 s apart
            // would give 600 and are held at 400.
            const int bpm = juce::jlimit (20, 400, (int) std::round (60.0 / mean));
            settings.start = bpm;
            // Keeps the top rung from falling below the start. With an end of 160 in learn mode,
            // tapping 180 raises it to 180 and tapping 100 leaves it.
            if (uiMode == "standard" || settings.end < bpm)
                settings.end = bpm;
            publishSettings();
        }
    }

    lastTapSeconds = now;
}

bool MetronomeEngine::hasSlot (int slot) const
{
    std::lock_guard<std::recursive_mutex> g (lock);
    // The range test comes first so a bad index never reaches the array.
    return slot >= 0 && slot < 9 && slotUsed[slot];
}

void MetronomeEngine::storeSlot (int slot)
{
    std::lock_guard<std::recursive_mutex> g (lock);
    if (slot < 0 || slot >= 9)
        return;
    slots[slot].copyFrom (settings);
    slotUsed[slot] = true;
}

bool MetronomeEngine::recallSlot (int slot)
{
    std::lock_guard<std::recursive_mutex> g (lock);
    if (! hasSlot (slot))
        return false;
    settings.copyFrom (slots[slot]);
    publishSettings();
    return true;
}

int MetronomeEngine::modeIndex() const
{
    std::lock_guard<std::recursive_mutex> g (lock);
    if (uiMode == "learn")
        return 1;
    if (uiMode == "advanced")
        return 2;
    return 0;
}

void MetronomeEngine::setMode (const juce::String& name)
{
    std::lock_guard<std::recursive_mutex> g (lock);
    if ((name != "standard" && name != "learn" && name != "advanced") || name == uiMode)
        return;

    // The old mode's set-up is saved before uiMode changes, because modeIndex reads uiMode.
    const int from = modeIndex();
    modeMemory[from].copyFrom (settings);
    modeRemembered[from] = true;

    uiMode = name;
    const int to = modeIndex();
    // A mode with nothing remembered carries on with the current set-up, trimmed by the rules
    // below.
    if (modeRemembered[to])
        settings.copyFrom (modeMemory[to]);

    applyModeRules();
    publishSettings();
}

// Removes what a simpler mode does not offer: standard holds a single tempo, learn turns only
// "ramp" into "step", and advanced is left alone. Callers publish afterwards.
void MetronomeEngine::applyModeRules()
{
    std::lock_guard<std::recursive_mutex> g (lock);
    const int m = modeIndex();
    if (m == 2)
        return;

    if (m == 0)
    {
        settings.end = settings.start;
        settings.mode = "step";
    }
    else if (settings.mode == "ramp")
    {
        settings.mode = "step";
    }

    settings.rampSec = 0.0;
    settings.feel = 0.5;
    std::fill (settings.mutes.begin(), settings.mutes.end(), false);
}

void MetronomeEngine::publishSettings()
{
    std::lock_guard<std::recursive_mutex> g (lock);
    const auto snap = MetronomeSnapshot::fromSettings (settings);

    handOff.lockForWriting();
    handOff.contents.published = snap;
    ++handOff.contents.settingsGeneration;

    // Shows the new values without waiting for a block. The audio side cannot take this set-up
    // until the flag is released, so its own figures for it come later.
    tempo.store ((double) snap.start);
    secondsLeft.store (snap.stepDurationSec);
    // -1 means no next tempo is known, as in random mode. From 120 to 160 by 5 the next is 125;
    // from 120 to 123 it is 120 when looping, else -1.
    int next = -1;
    if (snap.ladderMode != 2)
    {
        if (snap.start + snap.step <= snap.end)
            next = snap.start + snap.step;
        else if (snap.loop)
            next = snap.start;
    }
    nextTempo.store (next);
    handOff.unlock();
}

void MetronomeEngine::requestNextRung()
{
    handOff.lockForWriting();
    // A count lets several requests between two blocks each skip a rung.
    ++handOff.contents.nextRungRequests;
    handOff.unlock();
}
} // namespace vant

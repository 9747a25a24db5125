/*
 * Loads songs into the tape player, and saves and restores their loop and speed settings. loadSong
 * claims the loading flag, checks the path and starts a low-priority thread; LoadJob decodes there
 * and posts back to the message thread, where completeLoad installs the song and calls the
 * completion. Restoring an entry goes through the same load unless its file is already the current
 * song. The song must be in place before an entry is applied, because loop points and seeks are
 * limited to its length.
 */
#include "core/TapePlayer.h"

#include "core/SongList.h"

#include <juce_events/juce_events.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <new>

namespace ZB::Tape
{
namespace
{
const char* const stillLoading = "Still loading the last one.";
const char* const outOfMemory = "Not enough memory to load that file.";
const char* const cannotStart = "Could not start loading that file.";

juce::String couldNotRead (const juce::String& path)
{
    return "Could not read " + juce::File::createFileWithoutCheckingPath (path).getFileName() + ".";
}

// Only an absolute path to a regular file is opened: a FIFO or device would block the load thread
// for ever, and every later load would only hear "Still loading the last one.".
bool isReadableSongPath (const juce::String& path)
{
    if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
        return false;
    // stat follows symbolic links, so a link to a regular file passes.
    struct stat info {};
    return ::stat (path.toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
}
} // namespace

// The background half of a load: decodes on its own thread, touches nothing of the player, and
// posts the result to the message thread through the weakly held load state.
struct LoadJob
{
    static void run (std::weak_ptr<LoadState> weak, juce::String path, double rate, Player::Completion completion)
    {
        SongPtr song;
        juce::String message;
        try
        {
            song = decodeSong (path, rate, message);
        }
        catch (const std::bad_alloc&)
        {
            song = nullptr;
            message = outOfMemory;
        }

        juce::MessageManager::callAsync ([weak, path, rate, song = std::move (song), message, completion]() mutable
        {
            const auto state = weak.lock();
            if (state == nullptr)
                return;
            // The player's destructor clears the pointer under this same lock, so the player
            // cannot go away while completeLoad runs. Once it is gone, the result is dropped and
            // the completion is not called.
            const juce::ScopedLock sl (state->lock);
            if (state->player != nullptr)
                state->player->completeLoad (path, rate, std::move (song), message, completion);
        });
    }
};

void Player::loadSong (const juce::String& path, Completion completion)
{
    // exchange claims the flag in one step, so of two overlapping calls only one gets through. The
    // refused call leaves loadMessage alone.
    if (loading.exchange (true))
    {
        if (completion)
            completion (stillLoading);
        return;
    }

    auto fail = [&] (const juce::String& message)
    {
        loadMessage = message;
        // Cleared before the completion runs, so the completion may start another load.
        loading.store (false);
        if (completion)
            completion (message);
    };

    if (! isReadableSongPath (path))
    {
        fail (couldNotRead (path));
        return;
    }

    std::weak_ptr<LoadState> weak = loadState;
    const double loadRate = rate.load();
    auto job = [weak, path, loadRate, completion] { LoadJob::run (weak, path, loadRate, completion); };
    if (! juce::Thread::launch (juce::Thread::Priority::low, std::move (job)))
        fail (cannotStart);
}

void Player::completeLoad (const juce::String& path, double loadRate, SongPtr decoded, const juce::String& message,
                           const Completion& completion)
{
    // Message thread, under the load state's lock.
    if (decoded != nullptr && std::abs (decoded->sampleRate - rate.load()) > 1.0)
    {
        // The device changed rate during the decode: decode once more at the new rate.
        loading.store (false);
        // loading had to be cleared first, or this call would be refused as a second load. A song
        // decoded at 44100 Hz for a device now at 48000 differs by 3900 and comes through here.
        loadSong (path, completion);
        return;
    }
    juce::ignoreUnused (loadRate);

    // A failed decode leaves the current song and its loop in place; only the message changes.
    if (decoded != nullptr)
        installAndRewind (std::move (decoded));
    loadMessage = message;
    loading.store (false);
    if (completion)
        completion (message);
}

void Player::installAndRewind (SongPtr newSong)
{
    playing.store (false);
    {
        const juce::SpinLock::ScopedLockType sl (songLock);
        swapSong (std::move (newSong));
    }
    // Makes the next playing block of render start at the top and reset the stretch engines;
    // otherwise the old song's read position would carry over.
    pendingSeek.store (0.0);
    position.store (0.0);
    loopCount.store (0);
    loopA.store (0.0);
    loopB.store (0.0);
    loop.store (false);
}

// A null song unloads the current one and still returns true; false means nothing was changed.
bool Player::installSong (SongPtr newSong, const SongEntry& entry)
{
    if (loading.load())
        return false;
    if (newSong != nullptr && std::abs (newSong->sampleRate - rate.load()) > 1.0)
        return false;

    const bool installed = newSong != nullptr;
    installAndRewind (std::move (newSong));
    loadMessage.clear();

    if (installed)
    {
        setLoopPoints (entry.a, entry.b);
        speed.store (std::clamp (entry.speed, minSpeed, maxSpeed));
        ramp.store (entry.ramp);
        cap.store (std::clamp (entry.cap, minSpeed, maxSpeed));
        loop.store (entry.loop);
        seek (entry.a);
    }
    return true;
}

void Player::openEntry (const SongEntry& entry, Completion completion)
{
    const auto current = currentSong();
    if (current == nullptr || entry.file != current->path)
    {
        loadSong (entry.file, [this, entry, completion] (const juce::String& message)
        {
            // Runs inside the load completion, while this player is known to be alive.
            if (message.isEmpty())
                applyEntry (entry);
            if (completion)
                completion (message);
        });
        return;
    }
    // The file is already loaded, so nothing is decoded and playback is not stopped as an install
    // would.
    applyEntry (entry);
    if (completion)
        completion ({});
}

void Player::applyEntry (const SongEntry& entry)
{
    setLoopPoints (entry.a, entry.b);
    speed.store (std::clamp (entry.speed, minSpeed, maxSpeed));
    ramp.store (entry.ramp);
    cap.store (std::clamp (entry.cap, minSpeed, maxSpeed));
    loop.store (entry.loop);
    loopCount.store (0);
    seek (entry.a);
}

void Player::rememberSong()
{
    const auto s = currentSong();
    if (s == nullptr)
        return;
    SongEntry e;
    e.file = s->path;
    e.name = s->name;
    e.a = loopA.load();
    e.b = loopB.load();
    e.speed = speed.load();
    e.ramp = ramp.load();
    e.cap = cap.load();
    e.loop = loop.load();
    e.take = false;
    e.at = juce::Time::currentTimeMillis();
    storeSongEntry (std::move (e));
}

void Player::noteSongPlayed()
{
    const auto s = currentSong();
    if (s == nullptr || s->path.isEmpty())
        return;
    // rememberSong stores the current loop and speed, so it runs only when touchSongEntry returns
    // false.
    if (! touchSongEntry (s->path))
        rememberSong();
}
} // namespace ZB::Tape

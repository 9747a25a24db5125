/*
 * Loads queued pictures on a few low-priority threads and keeps the results by path. A path moves
 * from `pending` through `inProgress` to `finished` under one mutex, which is released while the
 * picture loads. Idle workers sleep until queue() wakes them or a short wait runs out. A picture
 * that fails to load is finished too, with a null image, and is not tried again.
 */
#include "room/ArtLoader.h"

#include "room/ArtImage.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace ZB
{
// Half the cores, within 1 to 3: one core gives 1, four give 2, six or more give 3.
int ArtLoader::workersFor (int physicalCores)
{
    return juce::jlimit (1, 3, physicalCores / 2);
}

ArtLoader::ArtLoader()
{
    const int n = workersFor (juce::SystemStats::getNumPhysicalCpus());
    for (int i = 0; i < n; ++i)
        workers.push_back (std::make_unique<Worker> (*this));
    for (auto& w : workers)
        w->startThread (juce::Thread::Priority::low);
}

ArtLoader::~ArtLoader()
{
    // Every worker is told to exit before any is waited for, so they wind down side by side. The
    // -1 waits without limit, so no thread is killed while holding the mutex.
    for (auto& w : workers)
        w->signalThreadShouldExit();
    for (auto& w : workers)
        w->notify();
    for (auto& w : workers)
        w->stopThread (-1);
    workers.clear();
}

void ArtLoader::queue (const juce::String& path, bool isUrgent)
{
    {
        std::lock_guard<std::mutex> lock (mutex);
        if (finished.count (path) != 0 || inProgress.count (path) != 0 || urgent.count (path) != 0)
            return;
        auto it = std::find (pending.begin(), pending.end(), path);
        if (it == pending.end())
        {
            // The latest urgent path goes first: with A and B pending, urgent C and then urgent D
            // give D, C, A, B. Asking again for C leaves the order alone.
            if (isUrgent)
            {
                pending.push_front (path);
                urgent.insert (path);
            }
            else
            {
                pending.push_back (path);
            }
        }
        else
        {
            if (! isUrgent)
                return;
            pending.erase (it);
            pending.push_front (path);
            urgent.insert (path);
        }
    }
    // Called after the lock is released, so woken workers do not run straight into it.
    wakeAll();
}

bool ArtLoader::isDone (const juce::String& path) const
{
    std::lock_guard<std::mutex> lock (mutex);
    return finished.count (path) != 0;
}

int ArtLoader::finishedCount() const
{
    std::lock_guard<std::mutex> lock (mutex);
    return (int) finished.size();
}

juce::StringArray ArtLoader::queuedPaths() const
{
    std::lock_guard<std::mutex> lock (mutex);
    juce::StringArray out;
    for (const auto& p : pending)
        out.add (p);
    return out;
}

void ArtLoader::wakeAll()
{
    for (auto& w : workers)
        w->notify();
}

void ArtLoader::runWorker (Worker& worker)
{
    while (! worker.threadShouldExit())
    {
        juce::String path;
        {
            // Taking the path and marking it in progress share one lock; otherwise queue() could
            // find it in neither place and load it twice.
            std::lock_guard<std::mutex> lock (mutex);
            if (! pending.empty())
            {
                path = pending.front();
                pending.pop_front();
                inProgress.insert (path);
                urgent.erase (path);
            }
        }
        if (path.isEmpty())
        {
            worker.wait (100);
            continue;
        }

        const double started = juce::Time::getMillisecondCounterHiRes();
        auto image = loadArtImage (juce::File (path), [&worker] { return worker.threadShouldExit(); });
        // Leaves before the result is stored, so an aborted load is never recorded as a finished
        // null image.
        if (worker.threadShouldExit())
            return;

        if (std::getenv ("ZB_ART_TIMING") != nullptr)
        {
            // The file name only, whatever the platform's separator.
            const auto name = juce::File::createFileWithoutCheckingPath (path).getFileName();
            std::printf ("ART %.2f ms %s\n", juce::Time::getMillisecondCounterHiRes() - started, name.toRawUTF8());
            std::fflush (stdout);
        }

        {
            std::lock_guard<std::mutex> lock (mutex);
            finished.emplace (path, image);
            inProgress.erase (path);
        }
        juce::Thread::yield();
    }
}

ArtLoader::Worker::Worker (ArtLoader& owner) : juce::Thread ("Vant artwork"), loader (owner) {}
ArtLoader::Worker::~Worker() { stopThread (-1); }
void ArtLoader::Worker::run() { loader.runWorker (*this); }
} // namespace ZB

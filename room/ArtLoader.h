#pragma once

#include <juce_graphics/juce_graphics.h>

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

namespace ZB
{
// Decodes art files on a few low-priority background threads ("Vant artwork"), filling the image
// cache so the first frames of the room do not stall on disk and decoding.
//
// Hand-off: the message thread writes the queue (queue); the workers take paths from it and write the
// finished map; the message thread reads the finished map (isDone, finishedCount). Everything is under
// `mutex`; image loading happens outside it. The loader owns the workers and the images it finished
// (keeping them in the image cache) and frees them in its destructor after every worker has stopped.
class ArtLoader
{
public:
    ArtLoader();
    ~ArtLoader();

    // Urgent paths jump to the front of the queue. A path already finished, in progress or urgent is
    // left alone; a non-urgent call for a path already queued changes nothing.
    void queue (const juce::String& path, bool urgent);
    bool isDone (const juce::String& path) const;
    int finishedCount() const;
    int workerCount() const { return (int) workers.size(); }

    // For tests: the queue from front to back.
    juce::StringArray queuedPaths() const;

    // clamp(physical cores / 2, 1, 3).
    static int workersFor (int physicalCores);

    class Worker : public juce::Thread
    {
    public:
        explicit Worker (ArtLoader& owner);
        ~Worker() override;
        void run() override;

    private:
        ArtLoader& loader;
    };

private:
    void runWorker (Worker& worker);
    void wakeAll();

    mutable std::mutex mutex;
    std::deque<juce::String> pending;
    std::set<juce::String> urgent, inProgress;
    std::map<juce::String, juce::Image> finished;
    std::vector<std::unique_ptr<Worker>> workers;

    JUCE_DECLARE_NON_COPYABLE (ArtLoader)
};
} // namespace ZB

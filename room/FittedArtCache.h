#pragma once

#include <juce_graphics/juce_graphics.h>

#include <condition_variable>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>

namespace ZB
{
// One process-wide cache of fitted plate images (a plate drawn through the fit at the view's size,
// with a patch pasted over it). Every room view of the process shares it, all plug-in instances of a
// host included; each image is built once even when several threads ask at once, and kept only while
// some view still holds it, within a byte budget.
//
// Threads: any thread may call get. The first caller of a key builds the image on its own thread
// (outside the lock); later callers of the same key wait on that build's Pending. The cache holds its
// entries; Pending records are shared by the pending list and their waiters and freed with the last.
class FittedArtCache
{
public:
    struct Key
    {
        juce::Image source;            // drawn through the transform
        juce::Image patch;             // may be null
        juce::AffineTransform transform;
        juce::Rectangle<int> patchArea; // in the source's coordinates
        int width = 0, height = 0;
        int quality = -1;               // -1: graphics default, else a juce::Graphics::ResamplingQuality

        bool operator== (const Key& other) const;
    };

    struct Pending
    {
        Key key;
        std::uint64_t generation = 0;
        juce::Image result;
        bool done = false;
        std::condition_variable cv;
    };

    static FittedArtCache& instance();

    void addUser();
    void removeUser();
    juce::Image get (const Key& key);
    void trim();

    // For tests.
    int entryCount() const;
    std::uint64_t bytesInUse() const;
    int buildCount() const;
    static juce::Image build (const Key& key);

    static constexpr std::uint64_t byteBudget = 0xC000000;
    static constexpr int entryLimit = 32;

private:
    FittedArtCache() = default;
    void finish (const std::shared_ptr<Pending>& pending, const juce::Image& image);
    void trimLocked();

    struct Entry
    {
        Key key;
        juce::Image image;
        std::uint64_t bytes = 0;
    };

    mutable std::mutex mutex;
    std::list<Entry> entries; // most recently used first
    std::list<std::shared_ptr<Pending>> pendingBuilds;
    std::uint64_t bytes = 0;
    int users = 0;
    std::uint64_t generation = 0;
    int builds = 0;
};
} // namespace ZB

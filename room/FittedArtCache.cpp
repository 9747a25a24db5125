/*
 * Keeps recently drawn plate images and shares them between callers. get searches the stored
 * entries, then the builds under way, and otherwise draws the image itself and publishes it
 * through finish. The mutex guards all of the cache's changing state but is free while an image is
 * drawn. Images are stored only while at least one user is registered, so a view calls addUser
 * before it relies on the cache and removeUser when it is done.
 */
#include "room/FittedArtCache.h"

namespace ZB
{
namespace
{
bool sameTransform (const juce::AffineTransform& a, const juce::AffineTransform& b)
{
    // Exact comparison: a transform that differs in the last bit is another key and gets its own
    // image.
    return a.mat00 == b.mat00 && a.mat01 == b.mat01 && a.mat02 == b.mat02 && a.mat10 == b.mat10
           && a.mat11 == b.mat11 && a.mat12 == b.mat12;
}

// Images are compared by identity: the same pixel data object, not equal pixels.
bool sameImage (const juce::Image& a, const juce::Image& b)
{
    // Two null images count as the same, so keys without a patch can match.
    return a.getPixelData() == b.getPixelData();
}
} // namespace

bool FittedArtCache::Key::operator== (const Key& o) const
{
    return sameImage (source, o.source) && sameImage (patch, o.patch) && sameTransform (transform, o.transform)
           && patchArea == o.patchArea && width == o.width && height == o.height && quality == o.quality;
}

FittedArtCache& FittedArtCache::instance()
{
    static FittedArtCache cache;
    return cache;
}

void FittedArtCache::addUser()
{
    std::lock_guard<std::mutex> lock (mutex);
    ++users;
}

void FittedArtCache::removeUser()
{
    std::lock_guard<std::mutex> lock (mutex);
    // The last user empties the cache. Raising the generation keeps a build that is still running
    // from storing its image afterwards, even if a new user has arrived by then.
    if (users > 0 && --users == 0)
    {
        entries.clear();
        bytes = 0;
        ++generation;
        return;
    }
    trimLocked();
}

void FittedArtCache::trim()
{
    std::lock_guard<std::mutex> lock (mutex);
    trimLocked();
}

// The caller must hold the mutex, which is not recursive.
void FittedArtCache::trimLocked()
{
    for (auto it = entries.begin(); it != entries.end();)
    {
        auto* data = it->image.getPixelData();
        // A count of 1 is the entry's own reference, so nobody outside the cache holds the image
        // any more.
        if (data == nullptr || data->getReferenceCount() <= 1)
        {
            bytes -= it->bytes;
            it = entries.erase (it);
        }
        else
        {
            ++it;
        }
    }
}

juce::Image FittedArtCache::get (const Key& key)
{
    if (! key.source.isValid() || key.width <= 0 || key.height <= 0)
        return {};

    std::shared_ptr<Pending> pending;
    {
        std::unique_lock<std::mutex> lock (mutex);
        trimLocked();
        for (auto it = entries.begin(); it != entries.end(); ++it)
            if (it->key == key)
            {
                // splice relinks the node without copying it; the front is the most recently used
                // end, the back is evicted first.
                entries.splice (entries.begin(), entries, it);
                return entries.front().image;
            }
        for (auto& p : pendingBuilds)
            if (p->key == key)
            {
                // An own reference keeps the record alive, because finish takes it off the list
                // before this thread wakes. If the build threw, the result is a null image.
                auto waitFor = p;
                waitFor->cv.wait (lock, [&] { return waitFor->done; });
                return waitFor->result;
            }
        pending = std::make_shared<Pending>();
        pending->key = key;
        // Noted under the same lock as the lookup, so finish can tell whether the cache was
        // emptied in the meantime.
        pending->generation = generation;
        pendingBuilds.push_back (pending);
        ++builds;
    }

    juce::Image image;
    try
    {
        image = build (key);
    }
    catch (...)
    {
        // Waiters have to be released on failure too, or they would sleep for good; they get a
        // null image while the builder's caller gets the exception.
        finish (pending, {});
        throw;
    }
    finish (pending, image);
    return image;
}

juce::Image FittedArtCache::build (const Key& key)
{
    juce::Image image (juce::Image::ARGB, key.width, key.height, true, juce::NativeImageType());
    juce::Graphics g (image);
    if (key.quality >= 0)
        g.setImageResamplingQuality ((juce::Graphics::ResamplingQuality) key.quality);
    if (key.source.isValid() && ! g.getClipBounds().isEmpty())
        g.drawImageTransformed (key.source, key.transform);
    if (key.patch.isValid() && key.patchArea.getWidth() > 0 && key.patchArea.getHeight() > 0)
    {
        // The patch goes through the source's transform, so it lands on the same place of the
        // plate at any size.
        g.addTransform (key.transform);
        g.drawImage (key.patch, key.patchArea.getX(), key.patchArea.getY(), key.patchArea.getWidth(),
                     key.patchArea.getHeight(), 0, 0, key.patchArea.getWidth(), key.patchArea.getHeight());
    }
    return image;
}

void FittedArtCache::finish (const std::shared_ptr<Pending>& pending, const juce::Image& image)
{
    {
        std::lock_guard<std::mutex> lock (mutex);
        pending->result = image;
        pending->done = true;
        // Counted at four bytes a pixel: 1900 x 1050 comes to 7,980,000 bytes.
        const auto size = (std::uint64_t) image.getWidth() * (std::uint64_t) image.getHeight() * 4u;
        if (image.isValid() && users > 0 && generation == pending->generation && entryLimit != 0 && byteBudget >= size)
        {
            try
            {
                entries.push_front ({ pending->key, image, size });
                bytes += size;
                // The new image is at the front and fits the budget by itself, so this loop only
                // drops older entries.
                while ((int) entries.size() > entryLimit || bytes > byteBudget)
                {
                    bytes -= entries.back().bytes;
                    entries.pop_back();
                }
            }
            catch (const std::bad_alloc&)
            {
                // Delivered but not cached.
            }
        }
        // Done under the lock that stored the entry, so a later caller finds the pending build or
        // the stored image with no gap between them.
        pendingBuilds.remove (pending);
    }
    pending->cv.notify_all();
}

int FittedArtCache::entryCount() const
{
    std::lock_guard<std::mutex> lock (mutex);
    return (int) entries.size();
}

std::uint64_t FittedArtCache::bytesInUse() const
{
    std::lock_guard<std::mutex> lock (mutex);
    return bytes;
}

int FittedArtCache::buildCount() const
{
    std::lock_guard<std::mutex> lock (mutex);
    return builds;
}
} // namespace ZB

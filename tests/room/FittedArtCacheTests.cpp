#include "room/FittedArtCache.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{
using ZB::FittedArtCache;

struct CacheUserScope
{
    CacheUserScope() { FittedArtCache::instance().addUser(); }
    ~CacheUserScope() { FittedArtCache::instance().removeUser(); }
};

FittedArtCache::Key keyFor (const juce::Image& source, int w, int h)
{
    FittedArtCache::Key key;
    key.source = source;
    key.transform = juce::AffineTransform::scale ((float) w / (float) source.getWidth());
    key.width = w;
    key.height = h;
    return key;
}

TEST (FittedArtCache, SeveralThreadsAskingAtOnceBuildEachKeyOnce)
{
    CacheUserScope user;
    auto& cache = FittedArtCache::instance();
    juce::Image plate (juce::Image::RGB, 1900, 1050, true);
    plate.clear (plate.getBounds(), juce::Colours::darkgreen);
    const auto key = keyFor (plate, 1520, 840);

    const int before = cache.buildCount();
    std::vector<juce::Image> results (8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < results.size(); ++i)
        threads.emplace_back ([&, i] { results[i] = cache.get (key); });
    for (auto& t : threads)
        t.join();

    EXPECT_EQ (cache.buildCount() - before, 1);
    for (const auto& r : results)
    {
        ASSERT_TRUE (r.isValid());
        EXPECT_EQ (r.getPixelData(), results[0].getPixelData()) << "every caller gets the same image object";
    }
    EXPECT_EQ (results[0].getFormat(), juce::Image::ARGB);
    EXPECT_EQ (results[0].getPixelAt (700, 400), juce::Colours::darkgreen);
}

TEST (FittedArtCache, KeysCompareImagesByIdentityAndDropUnheldEntries)
{
    CacheUserScope user;
    auto& cache = FittedArtCache::instance();
    juce::Image a (juce::Image::RGB, 100, 50, true), b (juce::Image::RGB, 100, 50, true);
    auto first = cache.get (keyFor (a, 80, 40));
    const int builds = cache.buildCount();
    auto again = cache.get (keyFor (a, 80, 40));
    EXPECT_EQ (cache.buildCount(), builds);
    auto other = cache.get (keyFor (b, 80, 40));
    EXPECT_EQ (cache.buildCount(), builds + 1) << "equal pixels in another image object miss";

    EXPECT_EQ (cache.entryCount(), 2);
    first = {};
    again = {};
    cache.trim();
    EXPECT_EQ (cache.entryCount(), 1) << "an image nobody holds is dropped";
    EXPECT_FALSE (cache.get (FittedArtCache::Key {}).isValid());
    EXPECT_FALSE (cache.get (keyFor (a, 0, 40)).isValid());
}

TEST (FittedArtCache, TheLastUserLeavingEmptiesTheCache)
{
    auto& cache = FittedArtCache::instance();
    juce::Image a (juce::Image::RGB, 64, 64, true);
    juce::Image held;
    {
        CacheUserScope user;
        held = cache.get (keyFor (a, 32, 32));
        EXPECT_EQ (cache.entryCount(), 1);
    }
    EXPECT_EQ (cache.entryCount(), 0);
    EXPECT_EQ (cache.bytesInUse(), 0u);
    // With no user, images are delivered but not cached.
    auto delivered = cache.get (keyFor (a, 16, 16));
    EXPECT_TRUE (delivered.isValid());
    EXPECT_EQ (cache.entryCount(), 0);
}

TEST (FittedArtCache, PatchIsPastedThroughTheTransform)
{
    juce::Image source (juce::Image::RGB, 100, 100, true), patch (juce::Image::ARGB, 10, 10, true);
    source.clear (source.getBounds(), juce::Colours::black);
    patch.clear (patch.getBounds(), juce::Colours::white);
    auto key = keyFor (source, 200, 200);
    key.patch = patch;
    key.patchArea = { 40, 40, 10, 10 };
    const auto image = FittedArtCache::build (key);
    EXPECT_EQ (image.getPixelAt (90, 90), juce::Colours::white);
    EXPECT_EQ (image.getPixelAt (70, 70), juce::Colours::black);
}
} // namespace

// Frame pictures that declare huge sizes are refused from their header, before anything large is
// allocated; a real picture of the same kind is decoded (and its decode is seen by the counter).
#include "AllocCounter.h"

#include "room/PictureFrames.h"

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <filesystem>

namespace
{
juce::File tempFile (const juce::String& name)
{
    auto f = juce::File::getSpecialLocation (juce::File::tempDirectory)
                 .getChildFile ("vant-frame-alloc-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()) + name);
    f.deleteFile();
    return f;
}

void writePng (const juce::File& file, int w, int h)
{
    juce::Image image (juce::Image::RGB, w, h, true);
    image.clear (image.getBounds(), juce::Colours::green);
    juce::FileOutputStream out (file);
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
}

constexpr std::size_t large = 1 << 20; // nothing of a refused file comes near a megabyte
} // namespace

TEST (FramePictureAlloc, HugeDeclaredSizeAndHugeFileAreRefusedWithoutLargeAllocation)
{
    // A valid PNG header declaring 40000 x 40000 pixels (6.4 GB decoded), in 33 bytes plus a few.
    const auto bomb = tempFile ("bomb.png");
    {
        const juce::uint8 bytes[] = { 0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                      0, 0, 0x9c, 0x40, 0, 0, 0x9c, 0x40, 8, 2, 0, 0, 0, 0x5a, 0x2b, 0x6b, 0x37,
                                      0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xae, 0x42, 0x60, 0x82 };
        ASSERT_TRUE (bomb.replaceWithData (bytes, sizeof (bytes)));
    }
    // A JPEG whose frame header declares 16385 x 100 (one side too long), and 12000 x 9000 (too many pixels).
    auto jpegDeclaring = [] (const juce::File& file, int w, int h) {
        const juce::uint8 bytes[] = { 0xff, 0xd8, 0xff, 0xe0, 0, 4, 0, 0, 0xff, 0xc0, 0, 11, 8,
                                      (juce::uint8) (h >> 8), (juce::uint8) h, (juce::uint8) (w >> 8), (juce::uint8) w,
                                      1, 1, 0x11, 0, 0xff, 0xd9 };
        return file.replaceWithData (bytes, sizeof (bytes));
    };
    const auto longSide = tempFile ("long.jpg"), manyPixels = tempFile ("many.jpg");
    ASSERT_TRUE (jpegDeclaring (longSide, 16385, 100));
    ASSERT_TRUE (jpegDeclaring (manyPixels, 12000, 9000));
    // A real 64 x 64 PNG padded to 65 MiB: only its size refuses it.
    const auto big = tempFile ("big.png");
    writePng (big, 64, 64);
    std::filesystem::resize_file (big.getFullPathName().toStdString(), 65u * 1024u * 1024u);

    for (const auto& file : { bomb, longSide, manyPixels, big })
    {
        juce::Image image;
        const auto count = vant::test::countAllocations ([&] { image = readFramePicture (file); });
        EXPECT_FALSE (image.isValid()) << file.getFileName();
        EXPECT_LT (vant::test::AllocCounter::largest(), large) << file.getFileName() << " after " << count << " allocations";
    }

    // The header reader itself sees the declared sizes.
    {
        juce::FileInputStream in (bomb);
        int w = 0, h = 0;
        ASSERT_TRUE (readPictureHeaderSize (in, w, h));
        EXPECT_EQ (w, 40000);
        EXPECT_EQ (h, 40000);
        juce::FileInputStream jin (manyPixels);
        ASSERT_TRUE (readPictureHeaderSize (jin, w, h));
        EXPECT_EQ (w, 12000);
        EXPECT_EQ (h, 9000);
    }

    // Control: a real 3000 x 2000 picture passes, and its decoding's large buffer is counted.
    const auto real = tempFile ("real.png");
    writePng (real, 3000, 2000);
    juce::Image image;
    vant::test::countAllocations ([&] { image = readFramePicture (real); });
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), 3000);
    EXPECT_GE (vant::test::AllocCounter::largest(), (std::size_t) 3000 * 2000 * 3);

    for (const auto& f : { bomb, longSide, manyPixels, big, real })
        f.deleteFile();
}

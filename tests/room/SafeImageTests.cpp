// Pictures from outside are decoded by libpng and libjpeg under our own error handlers: the same
// pixels as JUCE's loaders for good files, a null image (never a crash) for damaged ones.
#include "room/PictureFrames.h"
#include "room/SafeImage.h"
#include "tests/common/UniqueTemp.h"

#include <gtest/gtest.h>

namespace
{
juce::MemoryBlock encode (juce::ImageFileFormat& format, const juce::Image& image)
{
    juce::MemoryBlock bytes;
    juce::MemoryOutputStream out (bytes, false);
    EXPECT_TRUE (format.writeImageToStream (image, out));
    out.flush();
    return bytes;
}

juce::Image decode (const juce::MemoryBlock& bytes)
{
    juce::MemoryInputStream in (bytes, false);
    return vant::decodePictureSafely (in);
}

juce::Image testPicture (juce::Image::PixelFormat format)
{
    juce::Image image (format, 40, 24, true);
    juce::Graphics g (image);
    g.setGradientFill (juce::ColourGradient (juce::Colours::orange, 0, 0, juce::Colours::blue.withAlpha (0.4f), 40, 24, false));
    g.fillRect (0, 0, 30, 24);
    return image;
}
} // namespace

TEST (SafeImage, GoodFilesGiveJucesPixels)
{
    juce::PNGImageFormat png;
    juce::JPEGImageFormat jpeg;
    jpeg.setQuality (0.95f);
    for (auto* format : { static_cast<juce::ImageFileFormat*> (&png), static_cast<juce::ImageFileFormat*> (&jpeg) })
    {
        SCOPED_TRACE (format->getFormatName());
        const auto bytes = encode (*format, testPicture (format == &png ? juce::Image::ARGB : juce::Image::RGB));
        const auto ours = decode (bytes);
        const auto juces = juce::ImageFileFormat::loadFrom (bytes.getData(), bytes.getSize());
        ASSERT_TRUE (ours.isValid());
        ASSERT_EQ (ours.getBounds(), juces.getBounds());
        for (int y = 0; y < 24; y += 3)
            for (int x = 0; x < 40; x += 3)
            {
                const auto a = ours.getPixelAt (x, y), b = juces.getPixelAt (x, y);
                ASSERT_NEAR (a.getRed(), b.getRed(), 1) << x << "," << y;
                ASSERT_NEAR (a.getGreen(), b.getGreen(), 1) << x << "," << y;
                ASSERT_NEAR (a.getBlue(), b.getBlue(), 1) << x << "," << y;
                ASSERT_EQ (a.getAlpha(), b.getAlpha()) << x << "," << y;
            }
    }
}

// A PNG whose pixel data is damaged: JUCE's loader returned from libpng's error callback and jumped
// into a dead stack frame (found by fuzzing the frame pictures). Cut PNGs and JPEGs cut in their
// headers give nothing.
TEST (SafeImage, DamagedFilesGiveNoPicture)
{
    juce::MemoryBlock damaged;
    ASSERT_TRUE (juce::File (VANT_SOURCE_DIR).getChildFile ("tests/fuzz/regressions/picture_header/png-error-return.png")
                     .loadFileAsData (damaged));
    EXPECT_FALSE (decode (damaged).isValid());

    const auto file = vant::test::uniqueTempFolder ("vant-picture").withFileExtension ("png");
    ASSERT_TRUE (file.replaceWithData (damaged.getData(), damaged.getSize()));
    EXPECT_FALSE (readFramePicture (file).isValid());
    file.deleteFile();

    juce::PNGImageFormat png;
    juce::JPEGImageFormat jpeg;
    for (auto* format : { static_cast<juce::ImageFileFormat*> (&png), static_cast<juce::ImageFileFormat*> (&jpeg) })
    {
        const auto bytes = encode (*format, testPicture (juce::Image::RGB));
        // libjpeg shows a JPEG cut inside its scan data with a grey end, as JUCE's loader does.
        const auto cuts = format == &png ? std::vector<size_t> { 12, bytes.getSize() / 2, bytes.getSize() - 3 }
                                         : std::vector<size_t> { 12, 100 };
        for (size_t cut : cuts)
            EXPECT_FALSE (decode (juce::MemoryBlock (bytes.getData(), cut)).isValid()) << format->getFormatName() << " cut at " << cut;
    }
    EXPECT_FALSE (decode (juce::MemoryBlock ("GIF89a and more", 15)).isValid());
}

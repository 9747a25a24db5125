// Pictures from outside (the art folder, the frames folder, a chosen picture) against whatever can lie
// under their names: each reads as no picture at once (with a deadline), so no art worker or picture
// thread is held for ever and the start-up never waits on one.
#include "room/ArtImage.h"
#include "room/PictureFrames.h"
#include "room/SafeImage.h"
#include "tests/common/HostileFiles.h"
#include "tests/common/UniqueTemp.h"

#include <gtest/gtest.h>

using namespace vant::test;

TEST (HostileArt, EveryPictureReaderRefusesAtOnce)
{
    ScopedTempFolder temp ("vant-hostile-art");
    for (auto kind : everyHostileKind)
    {
        SCOPED_TRACE (hostileName (kind));
        const auto picture = temp.dir.getChildFile ("plate" + juce::String ((int) kind) + ".png");
        ASSERT_TRUE (makeHostile (picture, kind));
        EXPECT_FALSE (withDeadline ([&] { return loadArtImage (picture); }, picture).isValid());
        EXPECT_FALSE (withDeadline ([&] { return readFramePicture (picture); }, picture).isValid());
        EXPECT_FALSE (withDeadline ([&] { return vant::decodePictureSafely (picture); }, picture).isValid());

        // A hostile sidecar beside a good picture: the picture's own decoding is used.
        juce::Image good (juce::Image::ARGB, 8, 6, true);
        good.clear (good.getBounds(), juce::Colours::red);
        juce::PNGImageFormat png;
        juce::MemoryOutputStream out;
        ASSERT_TRUE (png.writeImageToStream (good, out));
        picture.deleteRecursively();
        picture.replaceWithData (out.getData(), out.getDataSize());
        const auto sidecar = picture.withFileExtension ("zbart");
        ASSERT_TRUE (makeHostile (sidecar, kind));
        const auto image = withDeadline ([&] { return loadArtImage (picture); }, sidecar);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getPixelAt (3, 3), juce::Colours::red);
    }
}

/*
 * Checks how artwork gets from a picture file to an image: finding the folder, hashing the picture
 * into a stamp, decoding a sidecar whose stamp must match, and loading through the image cache
 * with the picture as fallback. The sidecar tests turn a picture into SidecarParts, change a part
 * and build the bytes again, so a refusal can be tied to that change. The stamp comes from the
 * encoded picture bytes, not the pixels, so a sidecar can carry different pixels to show which
 * source was read. Cached loads use a new file name wherever an earlier result could hide the new
 * one.
 */
#include "tests/common/UniqueTemp.h"
#include "room/ArtImage.h"

#include "SidecarWriter.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace vant::test;

namespace
{
struct TempFolder : vant::test::ScopedTempFolder
{
    TempFolder() : ScopedTempFolder ("vant-art") {}
};

// A small ARGB picture with a transparent margin and a few colours, so row runs are trimmed.
juce::Image testPicture (int w = 40, int h = 30)
{
    juce::Image image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.setColour (juce::Colour (0xffd04020));
    g.fillEllipse (4.0f, 3.0f, (float) w - 10.0f, (float) h - 8.0f);
    g.setColour (juce::Colour (0x802060ff));
    // Half-transparent, so partial alpha is covered too. At 40 x 30 it spans columns 20 to 32 from
    // row 2, one row above the ellipse; rows 0 and 1 stay fully transparent.
    g.fillRect (w / 2, 2, w / 3, h / 2);
    return image;
}

juce::MemoryBlock pngBytes (const juce::Image& image)
{
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    return out.getMemoryBlock();
}

bool samePixels (const juce::Image& a, const juce::Image& b)
{
    // The sizes must match before the loop, which uses the bounds of a for both bitmaps. Formats
    // are not compared, so callers that care check them separately.
    if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight())
        return false;
    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly), db (b, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (da.getPixelColour (x, y) != db.getPixelColour (x, y))
                return false;
    return true;
}

juce::Image decode (const Bytes& sidecar, std::uint64_t stamp, const ArtCancel& cancel = {})
{
    // The stream reads the vector in place without a copy, so the bytes must outlive the decode
    // call.
    juce::MemoryInputStream in (sidecar.data(), sidecar.size(), false);
    return decodeArtSidecar (in, stamp, cancel);
}
} // namespace

TEST (ArtFolders, FindsArtAndAssetsWalkingUpIncludingResources)
{
    TempFolder t;
    const auto program = t.dir.getChildFile ("app/bin/program");
    program.create();
    EXPECT_EQ (findResourceFolderFrom (program, "render/ui"), juce::File());

    // A folder named scene.json does not count; the file does.
    t.dir.getChildFile ("app/render/ui/scene.json").createDirectory();
    EXPECT_EQ (findResourceFolderFrom (program, "render/ui"), juce::File());
    t.dir.getChildFile ("app/Resources/render/ui/scene.json").create();
    EXPECT_EQ (findResourceFolderFrom (program, "render/ui"), t.dir.getChildFile ("app/Resources/render/ui"));
    // A nearer level wins over a farther one.
    t.dir.getChildFile ("app/bin/render/ui/scene.json").create();
    EXPECT_EQ (findResourceFolderFrom (program, "render/ui"), t.dir.getChildFile ("app/bin/render/ui"));

    // Assets: either picture marks the folder.
    t.dir.getChildFile ("assets/icon_256.png").create();
    EXPECT_EQ (findResourceFolderFrom (program, "assets"), t.dir.getChildFile ("assets"));
    // The start path itself must exist: walking up from here would reach the temp folder, which
    // has assets, yet the result is empty.
    EXPECT_EQ (findResourceFolderFrom (t.dir.getChildFile ("missing/deeper/file"), "assets"), juce::File());
}

TEST (ArtStamp, IsFnv1aOverTheWholeStreamAndHonoursCancel)
{
    std::uint64_t stamp = 0;
    juce::MemoryInputStream empty (nullptr, 0, false);
    ASSERT_TRUE (computeArtStamp (empty, stamp, {}));
    // With no bytes hashed, the stamp is the FNV-1a 64-bit starting value.
    EXPECT_EQ (stamp, 0xcbf29ce484222325ull);

    juce::MemoryInputStream a ("a", 1, false);
    ASSERT_TRUE (computeArtStamp (a, stamp, {}));
    EXPECT_EQ (stamp, 0xaf63dc4c8601ec8cull);

    // More than one 64 KiB piece.
    juce::MemoryBlock big (200000);
    // 200000 bytes make three full pieces of 65536 and a rest of 3392, so the hash has to carry
    // over from piece to piece and take a short last one.
    for (size_t i = 0; i < big.getSize(); ++i)
        big[i] = (char) (i * 7);
    juce::MemoryInputStream bigIn (big, false);
    ASSERT_TRUE (computeArtStamp (bigIn, stamp, {}));
    EXPECT_EQ (stamp, fnv1a (big.getData(), big.getSize()));

    juce::MemoryInputStream again (big, false);
    int asked = 0;
    // The third question is the first to answer true, so this passes only if cancel is asked again
    // while the stream is being read, not just once at the start.
    EXPECT_FALSE (computeArtStamp (again, stamp, [&] { return ++asked > 2; }));

    juce::MemoryInputStream moved (big, false);
    // One byte in, the hash would miss the start of the data, so a stream that is not at its
    // beginning is refused.
    moved.setPosition (1);
    EXPECT_FALSE (computeArtStamp (moved, stamp, {}));
}

TEST (ArtSidecar, ValidSidecarGivesThePicturesPixels)
{
    for (auto format : { juce::Image::ARGB, juce::Image::RGB })
    {
        auto picture = testPicture();
        if (format == juce::Image::RGB)
            picture = picture.convertedToFormat (juce::Image::RGB);
        const auto png = pngBytes (picture);
        const auto fromPng = juce::ImageFileFormat::loadFrom (png.getData(), png.getSize());
        // The rows come from the decoded PNG rather than the drawn picture: premultiplied alpha
        // can round differently on its way through PNG, and the comparison below is exact.
        const auto parts = partsFor (fromPng, png);
        const auto image = decode (buildSidecar (parts), parts.stamp);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getFormat(), format);
        EXPECT_TRUE (samePixels (image, fromPng));
    }
}

TEST (ArtSidecar, EveryCorruptionGivesNoImage)
{
    const auto picture = testPicture();
    const auto png = pngBytes (picture);
    const auto good = partsFor (picture, png);
    // The unchanged parts must decode, or the refusals below would prove nothing.
    ASSERT_TRUE (decode (buildSidecar (good), good.stamp).isValid());

    const auto raw = rowRecords (picture);
    // Compresses the altered rows into a proper frame, so the frame is sound and only the amount
    // of row data is wrong.
    auto withRaw = [&] (Bytes r) { auto p = good; p.payload = compressFrame (r); return p; };
    Bytes longer = raw, shorter = raw;
    longer.push_back (0);
    shorter.pop_back();

    struct Case { const char* name; SidecarParts parts; };
    std::vector<Case> cases;
    // Each case changes its own copy of the good parts, so changes do not add up from case to
    // case.
    auto add = [&] (const char* name, auto change) { auto p = good; change (p); cases.push_back ({ name, p }); };
    add ("magic", [] (SidecarParts& p) { p.magic ^= 1; });
    add ("trailing magic", [] (SidecarParts& p) { p.trailingMagic ^= 1; });
    add ("stamp", [] (SidecarParts& p) { p.stamp ^= 1; });
    add ("width 0", [] (SidecarParts& p) { p.width = 0; });
    add ("width 32769", [] (SidecarParts& p) { p.width = 32769; });
    // 10000 x 6401 is 64,010,000 pixels. Both sides are far below the 32769 refused above, so this
    // case aims at the product.
    add ("pixel count", [] (SidecarParts& p) { p.width = 10000; p.height = 6401; });
    add ("format 3", [] (SidecarParts& p) { p.format = 3; });
    add ("format RGB for ARGB rows", [] (SidecarParts& p) { p.format = 1; });
    add ("length 0", [] (SidecarParts& p) { p.overrideLength = true; p.length = 0; });
    add ("length short", [] (SidecarParts& p) { p.overrideLength = true; p.length = (std::int64_t) p.payload.size() - 1; });
    // INT64_MAX - 10 + 36 passes the largest value by 26, so a size check that adds first would
    // wrap to a negative number and could let the length through.
    add ("length that overflows when 36 is added", [] (SidecarParts& p) { p.overrideLength = true; p.length = INT64_MAX - 10; });
    add ("extra byte", [] (SidecarParts& p) { p.extra = { 0 }; });
    // The payload has to be exactly one frame; a second one is refused even though it is complete
    // in itself.
    add ("second frame", [&] (SidecarParts& p) { const auto f = compressFrame ({ 1, 2, 3 }); p.payload.insert (p.payload.end(), f.begin(), f.end()); });
    add ("truncated frame", [] (SidecarParts& p) { p.payload.resize (p.payload.size() - 3); });
    cases.push_back ({ "one byte more than the rows", withRaw (longer) });
    cases.push_back ({ "one byte short", withRaw (shorter) });

    // Each broken sidecar is refused, and the cached load then decodes the picture itself.
    TempFolder t;
    const auto fromPng = juce::ImageFileFormat::loadFrom (png.getData(), png.getSize());
    int index = 0;
    for (const auto& c : cases)
    {
        EXPECT_FALSE (decode (buildSidecar (c.parts), good.stamp).isValid()) << c.name;
        // A new name for each case, because loadArtImage caches by file and a repeated name could
        // return the picture of the case before.
        const auto file = t.dir.getChildFile ("broken" + juce::String (index++) + ".png");
        file.replaceWithData (png.getData(), png.getSize());
        writeBytes (file.withFileExtension ("zbart"), buildSidecar (c.parts));
        EXPECT_TRUE (samePixels (loadArtImage (file), fromPng)) << c.name;
    }

    const auto valid = buildSidecar (good);
    // 35 bytes is one less than the 36 that surround the payload, so not even an empty sidecar
    // would fit.
    EXPECT_FALSE (decode (Bytes (valid.begin(), valid.begin() + 35), good.stamp).isValid());
}

TEST (ArtSidecar, RowRules)
{
    // 4 x 1 ARGB: a row starting at the width with no pixels is valid; first 1 with count 4 is not.
    auto rowFile = [] (std::uint32_t first, std::uint32_t count) {
        // A row record is the first column, the pixel count and then four bytes for each pixel.
        // The rule tested is first + count <= width: 4 + 0 and 1 + 3 fit in 4, while 1 + 4 and 5 +
        // 0 give 5.
        Bytes raw;
        putU32 (raw, first);
        putU32 (raw, count);
        raw.insert (raw.end(), (size_t) count * 4, 0xff);
        SidecarParts p;
        p.width = 4;
        p.height = 1;
        p.payload = compressFrame (raw);
        return buildSidecar (p);
    };
    EXPECT_TRUE (decode (rowFile (4, 0), 0).isValid());
    EXPECT_TRUE (decode (rowFile (1, 3), 0).isValid());
    EXPECT_FALSE (decode (rowFile (1, 4), 0).isValid());
    EXPECT_FALSE (decode (rowFile (5, 0), 0).isValid());
}

TEST (ArtSidecar, LargePayloadStreamsWithinTheWindowLimit)
{
    // 1024 x 1024 ARGB noise: more than 4 MiB of rows, read through the file reader in 64 KiB pieces.
    TempFolder t;
    juce::Image picture (juce::Image::ARGB, 1024, 1024, false, juce::SoftwareImageType());
    // The fixed seed gives the same noise on every run. Noise hardly compresses, so the payload
    // stays far larger than one piece.
    juce::Random rng (7);
    {
        juce::Image::BitmapData bits (picture, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < 1024; ++y)
            for (int x = 0; x < 1024; ++x)
                bits.setPixelColour (x, y, juce::Colour ((juce::uint32) rng.nextInt() | 0xff000000u));
    }
    const auto source = t.dir.getChildFile ("big.png");
    // These bytes are no picture and need not be: readArtSidecar is given the stamp directly and
    // never has to decode the source here.
    juce::MemoryBlock sourceBytes ("source picture bytes", 20);
    source.replaceWithData (sourceBytes.getData(), sourceBytes.getSize());
    auto parts = partsFor (picture, sourceBytes, 3);
    ASSERT_GT (rowRecords (picture).size(), (size_t) (2 << 20));

    writeBytes (source.withFileExtension ("zbart"), buildSidecar (parts));
    const auto image = readArtSidecar (source, parts.stamp, {});
    ASSERT_TRUE (image.isValid());
    EXPECT_TRUE (samePixels (image, picture));

    // A frame that asks for a 8 MiB window is refused.
    parts.payload = compressFrame (rowRecords (picture), 3, 23);
    // The window is 2 to the power 23 bytes. Stamp and rows are the same as in the accepted
    // sidecar, so the window alone makes the difference.
    writeBytes (source.withFileExtension ("zbart"), buildSidecar (parts));
    EXPECT_FALSE (readArtSidecar (source, parts.stamp, {}).isValid());
}

TEST (ArtLoad, PrefersAFreshSidecarAndFallsBackToThePicture)
{
    TempFolder t;
    const auto picture = testPicture();
    const auto png = pngBytes (picture);
    const auto file = t.dir.getChildFile ("plate.png");
    file.replaceWithData (png.getData(), png.getSize());

    // A sidecar with different pixels shows that the sidecar is read when its stamp matches.
    juce::Image marked (juce::Image::ARGB, picture.getWidth(), picture.getHeight(), true, juce::SoftwareImageType());
    marked.setPixelAt (3, 3, juce::Colours::white);
    // The stamp is taken from png, the content of plate.png, so it matches although the pixels do
    // not. Getting the white dot back proves the sidecar was read.
    writeBytes (file.withFileExtension ("zbart"), buildSidecar (partsFor (marked, png)));
    auto loaded = loadArtImage (file);
    ASSERT_TRUE (loaded.isValid());
    EXPECT_TRUE (samePixels (loaded, marked));
    // The second load comes from the cache: the same pixel data.
    EXPECT_EQ (loadArtImage (file).getPixelData(), loaded.getPixelData());

    // A stale sidecar (the picture changed) is ignored.
    const auto other = t.dir.getChildFile ("other.png");
    other.replaceWithData (png.getData(), png.getSize());
    auto stale = partsFor (marked, png);
    // One flipped bit stands for a picture that changed after its sidecar was written.
    stale.stamp ^= 0x10;
    writeBytes (other.withFileExtension ("zbart"), buildSidecar (stale));
    EXPECT_TRUE (samePixels (loadArtImage (other), juce::ImageFileFormat::loadFrom (png.getData(), png.getSize())));

    // A sidecar without its picture is never used.
    const auto orphan = t.dir.getChildFile ("orphan.png");
    writeBytes (orphan.withFileExtension ("zbart"), buildSidecar (partsFor (marked, png)));
    EXPECT_FALSE (loadArtImage (orphan).isValid());
}

TEST (ArtLoad, CancelledLoadGivesNoImageAndCachesNothing)
{
    TempFolder t;
    const auto png = pngBytes (testPicture (300, 300));
    const auto file = t.dir.getChildFile ("cancel.png");
    file.replaceWithData (png.getData(), png.getSize());

    EXPECT_FALSE (loadArtImage (file, [] { return true; }).isValid());
    // Cancel turning true part-way, after the stamp's first read.
    std::atomic<int> asked { 0 };
    EXPECT_FALSE (loadArtImage (file, [&] { return ++asked > 2; }).isValid());
    // Looks in the cache directly, since another load would fill it and hide what the cancelled
    // ones left behind.
    EXPECT_FALSE (juce::ImageCache::getFromHashCode (artCacheKey (file)).isValid());
    // A cancelled load is not remembered as a failure: the same file loads normally afterwards.
    EXPECT_TRUE (loadArtImage (file).isValid());
    EXPECT_TRUE (juce::ImageCache::getFromHashCode (artCacheKey (file)).isValid());

    EXPECT_FALSE (loadArtImage (t.dir.getChildFile ("missing.png")).isValid());
}

TEST (ArtTrim, TransparentBorder)
{
    juce::Image one (juce::Image::ARGB, 20, 20, true, juce::SoftwareImageType());
    one.setPixelAt (5, 7, juce::Colours::red);
    const auto trimmed = trimTransparentBorder (one);
    // Only the one visible pixel is left, moved from (5, 7) to the origin.
    EXPECT_EQ (trimmed.getBounds(), juce::Rectangle<int> (0, 0, 1, 1));
    EXPECT_EQ (trimmed.getPixelAt (0, 0), juce::Colours::red);

    juce::Image faint (juce::Image::ARGB, 20, 20, true, juce::SoftwareImageType());
    faint.setPixelAt (5, 7, juce::Colours::red.withAlpha ((juce::uint8) 8));
    // Alpha 8 still counts as transparent, or the result would be 1 pixel wide. With nothing
    // visible to trim to, the picture keeps its full size.
    EXPECT_EQ (trimTransparentBorder (faint).getWidth(), 20);

    juce::Image rgb (juce::Image::RGB, 8, 8, true);
    EXPECT_EQ (trimTransparentBorder (rgb).getWidth(), 8);
    EXPECT_FALSE (trimTransparentBorder ({}).isValid());
}

TEST (ArtProgress, ReportsToTheListenerWhenSet)
{
    reportLoadingProgress (0.5f, "nothing listens");
    // Starts outside the range of progress values, so a listener that was not called cannot pass
    // by chance.
    float got = -1;
    juce::String step;
    setLoadingProgressListener ([&] (float f, const juce::String& s) { got = f; step = s; });
    reportLoadingProgress (0.64f, "the knobs");
    // The listener is shared by the whole program and holds references to this test's locals, so
    // it must be removed before they go out of scope.
    setLoadingProgressListener ({});
    EXPECT_FLOAT_EQ (got, 0.64f);
    EXPECT_EQ (step, "the knobs");
}

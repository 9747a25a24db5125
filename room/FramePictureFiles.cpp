// The frame pictures' files: where they lie, the built-in ones, and reading a picture file safely.
#include "room/EmbeddedResources.h"
#include "room/PictureFrames.h"
#include "room/SafeImage.h"

#include "core/SafeText.h"
#include "core/ToneState.h"
#include "platform/OutsideFile.h"

#include <cstring>

namespace
{
// Most significant byte first: 0x02 0x58 gives 2 * 256 + 88 = 600.
int readBigEndian (const juce::uint8* p, int bytes)
{
    int v = 0;
    for (int i = 0; i < bytes; ++i)
        v = (v << 8) | p[i];
    return v;
}

bool readPngSize (juce::InputStream& in, int& width, int& height)
{
    // After the 8-byte signature the first chunk must be IHDR: length, "IHDR", width, height.
    juce::uint8 h[16];
    if (in.read (h, 16) != 16 || std::memcmp (h + 4, "IHDR", 4) != 0)
        return false;
    const juce::uint32 w = (juce::uint32) h[8] << 24 | (juce::uint32) h[9] << 16 | (juce::uint32) h[10] << 8 | h[11];
    const juce::uint32 hh = (juce::uint32) h[12] << 24 | (juce::uint32) h[13] << 16 | (juce::uint32) h[14] << 8 | h[15];
    // A larger value would not fit an int and could turn negative in the casts below.
    if (w > 0x7fffffffu || hh > 0x7fffffffu)
        return false;
    width = (int) w;
    height = (int) hh;
    return true;
}

// Expects the stream just behind the two SOI bytes. Width and height are written only on success.
bool readJpegSize (juce::InputStream& in, int& width, int& height)
{
    // Walk the marker segments after SOI up to the first start-of-frame.
    for (;;)
    {
        int byte = 0;
        juce::uint8 b = 0;
        // Each segment has to begin with 0xff; anything else means the walk has lost its place, so
        // it gives up.
        if (in.read (&b, 1) != 1 || b != 0xff)
            return false;
        do
        {
            if (in.read (&b, 1) != 1)
                return false;
        } while (b == 0xff); // fill bytes
        byte = b;
        if (byte == 0x01 || (byte >= 0xd0 && byte <= 0xd8))
            continue; // markers without a length
        if (byte == 0xd9 || byte == 0xda)
            return false; // end of image or scan data before any frame header
        juce::uint8 len[2];
        if (in.read (len, 2) != 2)
            return false;
        // The length counts its own two bytes, so less than 2 is impossible and would move the
        // walk backwards.
        const int length = readBigEndian (len, 2);
        if (length < 2)
            return false;
        // 0xc0 to 0xcf are frame headers except for three: 0xc4 holds Huffman tables, 0xc8 is
        // reserved and 0xcc sets arithmetic coding.
        const bool startOfFrame = byte >= 0xc0 && byte <= 0xcf && byte != 0xc4 && byte != 0xc8 && byte != 0xcc;
        if (startOfFrame)
        {
            juce::uint8 f[5];
            // Two length bytes and these five make 7: sample precision, then height, then width.
            if (length < 7 || in.read (f, 5) != 5)
                return false;
            height = readBigEndian (f + 1, 2);
            width = readBigEndian (f + 3, 2);
            return true;
        }
        // The length bytes are already read, so a segment of length 16 is left by skipping 14.
        // Running out of data ends the walk.
        if (! in.setPosition (in.getPosition() + length - 2) || in.isExhausted())
            return false;
    }
}
} // namespace

bool readPictureHeaderSize (juce::InputStream& in, int& width, int& height)
{
    juce::uint8 sig[8];
    const auto start = in.getPosition();
    if (in.read (sig, 2) != 2)
        return false;
    if (sig[0] == 0xff && sig[1] == 0xd8)
        return readJpegSize (in, width, height);
    static const juce::uint8 png[8] = { 0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a };
    // The JPEG test has used up two bytes; the PNG signature is compared from where the stream
    // began.
    in.setPosition (start);
    if (in.read (sig, 8) == 8 && std::memcmp (sig, png, 8) == 0)
        return readPngSize (in, width, height);
    return false;
}

// Checks the size the header declares before decoding, so a small file that claims a huge picture
// is turned away before memory is taken for its pixels. A null image stands for every refusal.
juce::Image readFramePicture (const juce::File& file)
{
    using namespace FramePictureLimits;
    auto stream = vant::platform::openOutsideFile (file, maxFileBytes);
    if (stream == nullptr || stream->getTotalLength() <= 0)
        return {};
    auto& in = *stream;
    int w = 0, h = 0;
    // The product is formed in 64 bits, so it cannot overflow before it is compared.
    if (! readPictureHeaderSize (in, w, h) || w <= 0 || h <= 0 || w > maxSide || h > maxSide
        || (juce::int64) w * h > maxPixels)
        return {};
    // Reading the header moved the stream; the decoder needs the file from its first byte.
    in.setPosition (0);
    return vant::decodePictureSafely (in, maxPixels); // JUCE's PNG loader crashes on damaged files
}

juce::Image squarePicture (const juce::Image& image)
{
    if (! image.isValid())
        return {};
    const int s = juce::jmin (image.getWidth(), image.getHeight());
    // The square is cut from the middle: 1600 x 1000 gives s = 1000 starting at x = 300, which is
    // then scaled down to 700. Smaller squares are not enlarged.
    const auto square = image.getClippedImage ({ (image.getWidth() - s) / 2, (image.getHeight() - s) / 2, s, s });
    const int c = juce::jmin (s, 700);
    // The clipped image still refers to the full picture's pixels; a copy lets the full picture be
    // freed.
    if (c == s)
        return square.createCopy();
    return square.rescaled (c, c, juce::Graphics::highResamplingQuality);
}

juce::Image defaultFramePicture (int slot)
{
    int size = 0;
    const auto name = "donut" + juce::String (slot) + "_jpg";
    const char* data = ZB::Embedded::getNamedResource (name.toRawUTF8(), size);
    // An unknown slot finds no resource and gives a null image.
    if (data == nullptr || size < 5)
        return {};
    return squarePicture (juce::ImageFileFormat::loadFrom (data, (size_t) size));
}

juce::File framesFolder()
{
    const auto data = vant::userDataFolder();
    // Without a data folder the result is an empty File, which the callers below test for.
    if (data == juce::File())
        return {};
    const auto folder = data.getChildFile ("frames");
    if (! folder.isDirectory())
        folder.createDirectory(); // a failure shows up as files that cannot be written
    return folder;
}

juce::File userFramePictureFile (int slot)
{
    const auto folder = framesFolder();
    if (folder == juce::File())
        return {};
    // The order decides when a slot has several files: .jpg wins over .png, and .png over .jpeg.
    for (const char* ext : { ".jpg", ".png", ".jpeg" })
        if (const auto f = folder.getChildFile ("frame" + juce::String (slot) + ext); f.existsAsFile())
            return f;
    return {};
}

juce::File lastPictureFolder()
{
    const auto folder = framesFolder();
    if (folder != juce::File())
    {
        const auto remembered = vant::readSafeTextFile (folder.getChildFile ("last-folder.txt"), 16384).trim();
        // The path is tested as text first, because a juce::File should only be made from an
        // absolute path. A remembered folder that has since gone falls through to the pictures
        // folder.
        if (juce::File::isAbsolutePath (remembered) && juce::File (remembered).isDirectory())
            return juce::File (remembered);
    }
    const auto pictures = juce::File::getSpecialLocation (juce::File::userPicturesDirectory);
    return pictures.isDirectory() ? pictures : juce::File();
}

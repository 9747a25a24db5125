// A frame picture chosen by the guitarist: its PNG or JPEG header size check, then (for pictures of
// at most 4 megapixels, so each run stays short) the decode the check lets through.
#include "FuzzSupport.h"
#include "room/PictureFrames.h"
#include "room/SafeImage.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    juce::MemoryInputStream in (data, size, false);
    int w = 0, h = 0;
    if (! readPictureHeaderSize (in, w, h) || w <= 0 || h <= 0 || (juce::int64) w * h > 4'000'000)
        return 0;
    in.setPosition (0);
    juce::ignoreUnused (vant::decodePictureSafely (in, 4'000'000).isValid());
    return 0;
}

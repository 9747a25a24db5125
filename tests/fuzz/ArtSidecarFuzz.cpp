// A ".zbart" sidecar beside a room picture. The stamp is taken from the input, so the fuzzer gets
// past the stale-stamp check to the payload.
#include "FuzzSupport.h"
#include "room/ArtImage.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    std::uint64_t stamp = 0;
    if (size >= 12)
        stamp = juce::ByteOrder::littleEndianInt64 (data + 4);
    juce::MemoryInputStream in (data, size, false);
    const auto image = decodeArtSidecar (in, stamp, {});
    juce::ignoreUnused (image.isValid());
    return 0;
}

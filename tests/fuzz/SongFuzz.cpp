// A song file of any format the tape reads through libsndfile, decoded as the tape decodes it:
// libsndfile behind JUCE's reader, the length checked before the buffer is made (here capped at 2^18
// frames so each run is short), then every frame read in the tape's chunks.
#include "FuzzSupport.h"
#include "engine/SoundFileReader.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto reader = vant::SoundFileReader::open (std::make_unique<juce::MemoryInputStream> (data, size, false),
                                               vant::SoundFileReader::Accept::songFormats);
    vant::fuzz::readLikeTheTape (reader.get());
    return 0;
}

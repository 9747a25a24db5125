// A song file of any format the tape takes, decoded as the tape decodes it: libsndfile behind JUCE's
// reader, the length checked before the buffer is made (here capped at 2^18 frames so each run is
// short), then every frame read in the tape's chunks.
#include "FuzzSupport.h"
#include "engine/SoundFileReader.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto reader = vant::SoundFileReader::open (std::make_unique<juce::MemoryInputStream> (data, size, false),
                                               vant::SoundFileReader::Accept::songFormats);
    if (reader == nullptr || reader->lengthInSamples <= 0 || reader->lengthInSamples > (1 << 18))
        return 0;
    const int count = (int) reader->lengthInSamples;
    juce::AudioBuffer<float> samples (2, count);
    constexpr int chunk = 1 << 14;
    for (int done = 0; done < count; done += chunk)
        if (! reader->read (&samples, done, std::min (chunk, count - done), done, true, true))
            break;
    return 0;
}

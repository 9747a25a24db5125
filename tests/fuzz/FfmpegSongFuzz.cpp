// An M4A or WMA song decoded as the tape decodes it, through FFmpeg: the container checked against
// what it holds, the length capped (here at 2^18 frames so each run is short), every frame read in
// the tape's chunks, then the start read again (the reader starts over from the top).
#include "FuzzSupport.h"
#include "engine/FfmpegSongReader.h"

extern "C"
{
#include <libavutil/log.h>
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    av_log_set_level (AV_LOG_QUIET); // FFmpeg's complaints about each broken input would fill the log
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto reader = vant::FfmpegSongReader::open (std::make_unique<juce::MemoryInputStream> (data, size, false));
    if (reader == nullptr || reader->lengthInSamples <= 0 || reader->lengthInSamples > (1 << 18))
        return 0;
    const int count = (int) reader->lengthInSamples;
    juce::AudioBuffer<float> samples (2, count);
    constexpr int chunk = 1 << 14;
    for (int done = 0; done < count; done += chunk)
        if (! reader->read (&samples, done, std::min (chunk, count - done), done, true, true))
            break;
    reader->read (&samples, 0, std::min (count, 4096), 0, true, true);
    return 0;
}

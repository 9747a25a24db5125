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
    if (const int count = vant::fuzz::readLikeTheTape (reader.get()); count > 0)
    {
        juce::AudioBuffer<float> start (2, std::min (count, 4096));
        reader->read (&start, 0, start.getNumSamples(), 0, true, true);
    }
    return 0;
}

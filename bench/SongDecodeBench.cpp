// Song decoding from file to floats, one 30 s stereo 44.1 kHz song per format (a tone over pink noise,
// made by the `ffmpeg` program when the benchmark first runs): through the song reader the program
// uses for the format, and through FFmpeg's own demuxer and decoder for every format, the figures
// behind which library decodes which format. Figure: x_realtime, seconds of song decoded per second.
#include "engine/SoundFileReader.h"
#include "tests/common/FfmpegSongs.h"

#include <benchmark/benchmark.h>

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <vector>

namespace
{
constexpr double songSeconds = 30.0;

struct Format
{
    const char* file;
    std::vector<const char*> codec;
};

const Format formats[] = {
    { "song.wav", { "-c:a", "pcm_s16le" } },
    { "song.flac", { "-c:a", "flac" } },
    { "song.mp3", { "-c:a", "libmp3lame", "-b:a", "192k" } },
    { "song.ogg", { "-c:a", "libvorbis", "-q:a", "5" } },
    { "song.opus", { "-c:a", "libopus", "-b:a", "128k" } },
    { "aac.m4a", { "-c:a", "aac", "-b:a", "192k" } },
    { "alac.m4a", { "-c:a", "alac" } },
    { "song.wma", { "-c:a", "wmav2", "-b:a", "192k" } },
};

// The song of format `index`, made once per run in a folder of its own.
juce::File song (int index)
{
    static const juce::TemporaryFile folder ("vant-song-bench");
    const auto& f = formats[index];
    const auto file = folder.getFile().getChildFile (f.file);
    if (! file.existsAsFile())
    {
        folder.getFile().createDirectory();
        juce::StringArray args { "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=30", "-f", "lavfi",
                                 "-i", "anoisesrc=color=pink:sample_rate=44100:amplitude=0.2:duration=30",
                                 "-filter_complex", "[0][1]amix=inputs=2,aformat=channel_layouts=stereo" };
        for (const char* a : f.codec)
            args.add (a);
        args.add (file.getFullPathName());
        vant::test::runFfmpeg (args);
    }
    return file;
}

void finish (benchmark::State& state, std::int64_t frames)
{
    state.counters["x_realtime"] = benchmark::Counter (songSeconds * (double) state.iterations(), benchmark::Counter::kIsRate);
    state.counters["frames"] = (double) frames;
}

// The program's path: openSongReader, then the whole song read in the tape's 1 Mi-frame chunks.
void songReader (benchmark::State& state)
{
    const auto file = song ((int) state.range (0));
    state.SetLabel (file.getFileName().toRawUTF8());
    std::int64_t frames = 0;
    juce::AudioBuffer<float> samples;
    for (auto _ : state)
    {
        const auto reader = vant::openSongReader (file);
        if (reader == nullptr)
        {
            state.SkipWithError ("the song reader cannot open it");
            return;
        }
        frames = reader->lengthInSamples;
        samples.setSize (2, (int) frames, false, false, true);
        for (std::int64_t done = 0; done < frames; done += 1 << 20)
            reader->read (&samples, (int) done, (int) std::min<std::int64_t> (1 << 20, frames - done), done, true, true);
        benchmark::DoNotOptimize (samples.getReadPointer (0));
    }
    finish (state, frames);
}

// FFmpeg's own path for comparison: its demuxer found by probing the file, its decoder, and the same
// conversion to planar floats as FfmpegSongReader, into one buffer of the whole song.
std::int64_t decodeWithFfmpeg (const juce::File& file, std::vector<std::vector<float>>& out)
{
    AVFormatContext* format = nullptr;
    if (avformat_open_input (&format, file.getFullPathName().toRawUTF8(), nullptr, nullptr) < 0)
        return -1;
    avformat_find_stream_info (format, nullptr);
    const AVCodec* decoder = nullptr;
    const int index = av_find_best_stream (format, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    AVCodecContext* codec = index >= 0 ? avcodec_alloc_context3 (decoder) : nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    SwrContext* convert = nullptr;
    std::int64_t frames = -1;
    if (codec != nullptr)
        codec->thread_count = 1; // as in the song reader
    if (codec != nullptr && avcodec_parameters_to_context (codec, format->streams[index]->codecpar) >= 0
        && avcodec_open2 (codec, decoder, nullptr) >= 0)
    {
        frames = 0;
        bool flushed = false;
        for (;;)
        {
            int r = avcodec_receive_frame (codec, frame);
            if (r == 0)
            {
                const int n = frame->nb_samples, channels = frame->ch_layout.nb_channels;
                if (convert == nullptr)
                {
                    AVChannelLayout layout {};
                    av_channel_layout_default (&layout, channels);
                    swr_alloc_set_opts2 (&convert, &layout, AV_SAMPLE_FMT_FLTP, frame->sample_rate, &layout,
                                         (AVSampleFormat) frame->format, frame->sample_rate, 0, nullptr);
                    swr_init (convert);
                    out.resize ((size_t) channels);
                }
                std::vector<uint8_t*> planes;
                for (auto& channel : out)
                {
                    if (channel.size() < (size_t) (frames + n))
                        channel.resize ((size_t) (frames + n) * 2);
                    planes.push_back (reinterpret_cast<uint8_t*> (channel.data() + frames));
                }
                frames += swr_convert (convert, planes.data(), n, const_cast<const uint8_t**> (frame->extended_data), n);
                continue;
            }
            if (r != AVERROR (EAGAIN) || flushed)
                break;
            r = av_read_frame (format, packet);
            if (r < 0)
            {
                flushed = true;
                avcodec_send_packet (codec, nullptr);
                continue;
            }
            if (packet->stream_index == index)
                avcodec_send_packet (codec, packet);
            av_packet_unref (packet);
        }
    }
    swr_free (&convert);
    av_frame_free (&frame);
    av_packet_free (&packet);
    avcodec_free_context (&codec);
    avformat_close_input (&format);
    return frames;
}

void ffmpegDecoder (benchmark::State& state)
{
    av_log_set_level (AV_LOG_QUIET); // its notes on the Ogg Opus timestamps would fill the output
    const auto file = song ((int) state.range (0));
    state.SetLabel (file.getFileName().toRawUTF8());
    std::int64_t frames = 0;
    std::vector<std::vector<float>> out;
    for (auto _ : state)
    {
        frames = decodeWithFfmpeg (file, out);
        if (frames <= 0)
        {
            state.SkipWithError ("FFmpeg cannot decode it");
            return;
        }
        benchmark::DoNotOptimize (out.front().data());
    }
    finish (state, frames);
}

void everyFormat (benchmark::internal::Benchmark* b)
{
    for (int i = 0; i < (int) std::size (formats); ++i)
        b->Arg (i);
    b->ArgName ("format")->Unit (benchmark::kMillisecond)->MinTime (1.0);
}
} // namespace

BENCHMARK (songReader)->Apply (everyFormat);
BENCHMARK (ffmpegDecoder)->Apply (everyFormat);

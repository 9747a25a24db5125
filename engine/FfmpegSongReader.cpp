#include "engine/FfmpegSongReader.h"

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vant
{
namespace
{
constexpr int ioBufferBytes = 1 << 16;
// FFmpeg's bound on one decoded frame (its max_samples), so a header cannot make the decoder ask for
// a frame buffer of its choosing; real AAC, ALAC and WMA frames hold 8192 samples a channel or fewer.
constexpr int maxFrameValues = 1 << 20;
// ALAC's header sets the frame length its decoder allocates for at once; encoders write 4096.
constexpr juce::uint32 maxAlacFrameLength = 1 << 16;
// How far the packets may end before the duration the header claims (the last packet does not
// always carry its length), and how early the decoder may run dry before the reader's length, in
// seconds. A file that falls shorter claims more than it holds.
constexpr double slackSeconds = 0.25;

bool isSongCodec (AVCodecID id)
{
    for (auto known : { AV_CODEC_ID_AAC, AV_CODEC_ID_ALAC, AV_CODEC_ID_WMAV1, AV_CODEC_ID_WMAV2,
                        AV_CODEC_ID_WMAPRO, AV_CODEC_ID_WMALOSSLESS })
        if (id == known)
            return true;
    return false;
}

// FFmpeg reads the song through these callbacks from the reader's juce::InputStream.
int readStream (void* user, uint8_t* buffer, int size)
{
    const int got = static_cast<juce::InputStream*> (user)->read (buffer, size);
    return got > 0 ? got : AVERROR_EOF;
}

int64_t seekStream (void* user, int64_t offset, int whence)
{
    auto* in = static_cast<juce::InputStream*> (user);
    const auto total = in->getTotalLength();
    whence &= ~AVSEEK_FORCE;
    if (whence == AVSEEK_SIZE)
        return total;
    juce::int64 target = offset;
    if (whence == SEEK_CUR)
        target += in->getPosition();
    else if (whence == SEEK_END)
        target += total;
    else if (whence != SEEK_SET)
        return -1;
    // Nothing past the end: a packet there is one the file does not hold.
    if (target < 0 || target > total || ! in->setPosition (target))
        return -1;
    return in->getPosition();
}

// Every other file a demuxer may ask for (a QuickTime reference, a playlist's entries) is refused:
// a song opens nothing but itself.
int refuseOtherFiles (AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**)
{
    return AVERROR (EPERM);
}

double seconds (int64_t value, AVRational base)
{
    return (double) value * av_q2d (base);
}
} // namespace

// One pass over the song: the demuxer on the reader's stream and, when asked for, the decoder.
struct FfmpegSongReader::Session
{
    AVIOContext* io = nullptr;
    AVFormatContext* format = nullptr;
    AVStream* stream = nullptr;
    AVCodecContext* codec = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    SwrContext* convert = nullptr;
    int convertFrom = -1; // the sample format `convert` takes
    bool flushed = false;

    ~Session()
    {
        swr_free (&convert);
        av_frame_free (&frame);
        av_packet_free (&packet);
        avcodec_free_context (&codec);
        avformat_close_input (&format); // leaves our own I/O context
        if (io != nullptr)
            av_freep (&io->buffer);
        avio_context_free (&io);
    }

    static std::unique_ptr<Session> open (juce::InputStream& in, Container container, bool decode)
    {
        if (container == Container::none || ! in.setPosition (0))
            return {};
        auto s = std::make_unique<Session>();
        auto* buffer = static_cast<unsigned char*> (av_malloc (ioBufferBytes));
        if (buffer == nullptr)
            return {};
        s->io = avio_alloc_context (buffer, ioBufferBytes, 0, &in, readStream, nullptr, seekStream);
        s->format = avformat_alloc_context();
        s->packet = av_packet_alloc();
        if (s->io == nullptr)
            av_free (buffer);
        if (s->io == nullptr || s->format == nullptr || s->packet == nullptr)
            return {};

        // No protocol is ever opened: the demuxer reads our I/O context and may open nothing else.
        // The demuxer is chosen here from the file's first bytes, so no other one (playlists, image
        // sequences, concatenation lists, which open further files or addresses) ever sees a song.
        s->format->pb = s->io;
        s->format->flags |= AVFMT_FLAG_CUSTOM_IO;
        s->format->io_open = refuseOtherFiles;
        s->format->format_whitelist = av_strdup ("mov,asf");
        const auto* demuxer = av_find_input_format (container == Container::mp4 ? "mov" : "asf");
        AVDictionary* options = nullptr;
        if (container == Container::mp4)
            av_dict_set (&options, "enable_drefs", "0", 0); // QuickTime data references name other files
        const int opened = avformat_open_input (&s->format, "", demuxer, &options);
        av_dict_free (&options);
        if (opened < 0)
            return {}; // FFmpeg has freed the format context

        for (unsigned i = 0; i < s->format->nb_streams; ++i)
        {
            auto* st = s->format->streams[i];
            const bool song = s->stream == nullptr && st->codecpar->codec_type == AVMEDIA_TYPE_AUDIO
                              && isSongCodec (st->codecpar->codec_id);
            if (song)
                s->stream = st;
            else
                st->discard = AVDISCARD_ALL; // cover pictures, other tracks: never read
        }
        if (s->stream == nullptr)
            return {};

        const auto* par = s->stream->codecpar;
        if (par->codec_id == AV_CODEC_ID_ALAC && par->extradata_size >= 16
            && juce::ByteOrder::bigEndianInt (par->extradata + 12) > maxAlacFrameLength)
            return {};
        if (! decode)
            return s;

        const auto* decoder = avcodec_find_decoder (par->codec_id);
        s->codec = decoder != nullptr ? avcodec_alloc_context3 (decoder) : nullptr;
        s->frame = av_frame_alloc();
        if (s->codec == nullptr || s->frame == nullptr || avcodec_parameters_to_context (s->codec, par) < 0)
            return {};
        s->codec->thread_count = 1; // the load already runs on a thread of its own
        s->codec->max_samples = maxFrameValues;
        s->codec->pkt_timebase = s->stream->time_base;
        if (avcodec_open2 (s->codec, decoder, nullptr) < 0)
            return {};
        return s;
    }

    // 0 with the next frame in `frame`, AVERROR_EOF after the last, another error when damaged.
    int receive()
    {
        for (;;)
        {
            av_frame_unref (frame);
            int r = avcodec_receive_frame (codec, frame);
            if (r != AVERROR (EAGAIN))
                return r;
            if (flushed)
                return AVERROR_EOF;
            r = av_read_frame (format, packet);
            if (r == AVERROR_EOF)
            {
                flushed = true;
                r = avcodec_send_packet (codec, nullptr);
            }
            else if (r >= 0)
            {
                const bool ours = packet->stream_index == stream->index;
                if (ours && (packet->flags & AV_PKT_FLAG_CORRUPT) != 0)
                    r = AVERROR_INVALIDDATA;
                else if (ours)
                    r = avcodec_send_packet (codec, packet);
                av_packet_unref (packet);
            }
            if (r < 0)
                return r;
        }
    }

    // The duration the container claims, in seconds, or a negative number when it gives none.
    double claimedSeconds() const
    {
        double claimed = -1.0;
        if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
            claimed = seconds (stream->duration, stream->time_base);
        else if (format->duration != AV_NOPTS_VALUE && format->duration > 0)
            claimed = (double) format->duration / AV_TIME_BASE;
        return std::isfinite (claimed) ? claimed : -1.0;
    }

    // Reads every packet of the song's stream without decoding: false when one is cut or lies past
    // the end of the file, or when they end more than the slack before the claimed duration.
    bool holds (double claimed, juce::int64 fileBytes)
    {
        const auto base = stream->time_base;
        double end = 0.0;
        bool any = false;
        for (;;)
        {
            const int r = av_read_frame (format, packet);
            if (r == AVERROR_EOF)
                break;
            if (r < 0)
                return false;
            bool whole = true;
            if (packet->stream_index == stream->index)
            {
                whole = (packet->flags & AV_PKT_FLAG_CORRUPT) == 0
                        && (packet->pos < 0 || packet->pos + packet->size <= fileBytes);
                const auto at = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
                if (at != AV_NOPTS_VALUE)
                {
                    end = std::max (end, seconds (at, base) + seconds (std::max<int64_t> (packet->duration, 0), base));
                    any = true;
                }
            }
            av_packet_unref (packet);
            if (! whole)
                return false;
        }
        const double start = stream->start_time != AV_NOPTS_VALUE ? seconds (stream->start_time, base) : 0.0;
        return any && std::isfinite (end) && end - start + slackSeconds >= claimed;
    }
};

FfmpegSongReader::FfmpegSongReader (juce::InputStream* stream, Container c)
    : juce::AudioFormatReader (stream, "FFmpeg"), container (c)
{
}

FfmpegSongReader::~FfmpegSongReader() = default; // the session goes before the base deletes the stream

FfmpegSongReader::Container FfmpegSongReader::sniff (juce::InputStream& in)
{
    unsigned char head[16] {};
    const bool got = in.setPosition (0) && in.read (head, 16) == 16;
    in.setPosition (0);
    if (! got)
        return Container::none;
    static constexpr unsigned char asfHeader[16] = { 0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                                                     0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C };
    if (std::memcmp (head, asfHeader, 16) == 0)
        return Container::asf;
    // The first box of an ISO media file; M4A files begin with "ftyp", older QuickTime ones with the others.
    for (const char* box : { "ftyp", "moov", "mdat", "wide", "free", "skip" })
        if (std::memcmp (head + 4, box, 4) == 0)
            return Container::mp4;
    return Container::none;
}

std::unique_ptr<FfmpegSongReader> FfmpegSongReader::open (std::unique_ptr<juce::InputStream> stream)
{
    if (stream == nullptr)
        return {};
    const auto container = sniff (*stream);
    if (container == Container::none)
        return {};
    auto& in = *stream;
    std::unique_ptr<FfmpegSongReader> reader (new FfmpegSongReader (stream.release(), container)); // the base owns it

    // The header's duration against the packets the file holds.
    double claimed = -1.0;
    {
        const auto check = Session::open (in, container, false);
        if (check == nullptr)
            return {};
        claimed = check->claimedSeconds();
        if (claimed < 0 || ! check->holds (claimed, in.getTotalLength()))
            return {};
    }

    // The first frame gives the rate and channels: an HE-AAC header may give half the rate, and a
    // mono one may decode to stereo.
    if (! reader->restart() || ! reader->nextFrame())
        return {};
    const auto* frame = reader->session->frame;
    const int channels = frame->ch_layout.nb_channels;
    const int rate = frame->sample_rate;
    if (channels < 1 || channels > 64 || rate < 1 || claimed * rate >= 9.0e15)
        return {};
    reader->sampleRate = rate;
    reader->numChannels = (unsigned int) channels;
    reader->lengthInSamples = (juce::int64) std::llround (claimed * rate);
    reader->bitsPerSample = 32;
    reader->usesFloatingPointData = true;
    return reader;
}

bool FfmpegSongReader::restart()
{
    session.reset();
    session = Session::open (*input, container, true);
    position = 0;
    heldStart = heldCount = 0;
    return session != nullptr;
}

bool FfmpegSongReader::nextFrame()
{
    auto& s = *session;
    for (;;)
    {
        const int r = s.receive();
        if (r < 0)
        {
            damaged = r != AVERROR_EOF;
            return false;
        }
        const int count = s.frame->nb_samples;
        if (count <= 0)
            continue;
        const int channels = s.frame->ch_layout.nb_channels;
        if (s.convert == nullptr)
        {
            // Only the sample format changes: the same rate and the same channels in the same order.
            AVChannelLayout layout {};
            av_channel_layout_default (&layout, channels);
            const int made = swr_alloc_set_opts2 (&s.convert, &layout, AV_SAMPLE_FMT_FLTP, s.frame->sample_rate, &layout,
                                                  (AVSampleFormat) s.frame->format, s.frame->sample_rate, 0, nullptr);
            av_channel_layout_uninit (&layout);
            if (made < 0 || swr_init (s.convert) < 0)
            {
                damaged = true;
                return false;
            }
            s.convertFrom = s.frame->format;
        }
        // A stream whose rate, channels or sample format change part way is damaged for a reader of
        // one length and one conversion.
        if (s.frame->format != s.convertFrom
            || (numChannels > 0 && (channels != (int) numChannels || s.frame->sample_rate != (int) sampleRate)))
        {
            damaged = true;
            return false;
        }
        held.resize ((size_t) channels);
        float* planes[64];
        for (int c = 0; c < channels && c < 64; ++c)
        {
            if (held[(size_t) c].size() < (size_t) count)
                held[(size_t) c].resize ((size_t) count);
            planes[c] = held[(size_t) c].data();
        }
        const int got = channels <= 64 ? swr_convert (s.convert, reinterpret_cast<uint8_t**> (planes), count,
                                                      const_cast<const uint8_t**> (s.frame->extended_data), count)
                                       : -1;
        if (got < 0)
        {
            damaged = true;
            return false;
        }
        heldStart = 0;
        heldCount = got;
        if (got > 0)
            return true;
    }
}

bool FfmpegSongReader::readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                                    juce::int64 startSampleInFile, int numSamples)
{
    // Frames past the end read as silence, as JUCE's own readers give them.
    clearSamplesBeyondAvailableLength (destChannels, numDestChannels, startOffsetInDestBuffer, startSampleInFile,
                                       numSamples, lengthInSamples);
    if (numSamples <= 0)
        return true;
    if (damaged)
        return false;

    auto take = [this] (int n) {
        heldStart += n;
        heldCount -= n;
        position += n;
    };
    // Packets do not say which frames they hold until decoded: going back starts again from the top.
    if (startSampleInFile < position && ! restart())
        return false;
    bool dry = false;
    while (position < startSampleInFile && ! dry)
    {
        if (heldCount == 0 && ! nextFrame())
            dry = true;
        else
            take ((int) std::min<juce::int64> (heldCount, startSampleInFile - position));
    }

    int done = 0;
    while (done < numSamples && ! dry)
    {
        if (heldCount == 0 && ! nextFrame())
        {
            dry = true;
            break;
        }
        const int n = std::min (heldCount, numSamples - done);
        for (int c = 0; c < numDestChannels; ++c)
        {
            auto* dest = reinterpret_cast<float*> (destChannels[c]);
            if (dest == nullptr)
                continue;
            dest += startOffsetInDestBuffer + done;
            if (c < (int) numChannels)
                std::copy_n (held[(size_t) c].data() + heldStart, n, dest);
            else
                std::fill (dest, dest + n, 0.0f);
        }
        take (n);
        done += n;
    }
    if (! dry)
        return true;

    // The decoder has given its last frame: silence for the rest, as long as the file was not damaged
    // and fell short of its length by no more than the slack.
    for (int c = 0; c < numDestChannels; ++c)
        if (auto* dest = reinterpret_cast<float*> (destChannels[c]))
            std::fill (dest + startOffsetInDestBuffer + done, dest + startOffsetInDestBuffer + numSamples, 0.0f);
    return ! damaged && (double) (lengthInSamples - position) <= slackSeconds * sampleRate;
}
} // namespace vant

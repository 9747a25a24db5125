#pragma once

#include "core/TapeRecorder.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <vector>

namespace vant::test
{
// The five streams of one known test signal: frame k of each stream holds a value that tells k and the
// stream apart, so a file that lost or shifted a block shows it sample by sample.
inline float guitarLeftAt (std::int64_t k) { return (float) (k % 50000) / 65536.0f + 0.001f; }
inline float guitarRightAt (std::int64_t k) { return -guitarLeftAt (k); }
inline float songLeftAt (std::int64_t k) { return 0.25f + (float) (k % 7001) / 131072.0f; }
inline float songRightAt (std::int64_t k) { return -songLeftAt (k); }
inline float dryAt (std::int64_t k) { return (float) (k % 30011) / 32768.0f - 0.5f; }

// Hands frames [first, first + count) to the tap in blocks of block frames; withSong false gives a
// silent song. Returns the frame after the last one handed over.
inline std::int64_t feed (ZB::TapeRecorder& r, std::int64_t first, std::int64_t count, int block, bool withSong = true)
{
    std::vector<float> gl ((std::size_t) block), gr ((std::size_t) block), sl ((std::size_t) block),
        sr ((std::size_t) block), di ((std::size_t) block);

    for (std::int64_t done = 0; done < count; done += block)
    {
        const int n = (int) std::min<std::int64_t> (block, count - done);

        for (int i = 0; i < n; ++i)
        {
            const auto k = first + done + i;
            gl[(std::size_t) i] = guitarLeftAt (k);
            gr[(std::size_t) i] = guitarRightAt (k);
            sl[(std::size_t) i] = withSong ? songLeftAt (k) : 0.0f;
            sr[(std::size_t) i] = withSong ? songRightAt (k) : 0.0f;
            di[(std::size_t) i] = dryAt (k);
        }

        r.tap (gl.data(), gr.data(), sl.data(), sr.data(), di.data(), n);
    }

    return first + count;
}

// Runs the message loop until the recorder's save completion has run (or a generous limit passes:
// half a minute).
inline void waitForSave (ZB::TapeRecorder& r)
{
    for (int i = 0; i < 6000 && r.saving.load(); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

    ASSERT_FALSE (r.saving.load()) << "the save did not complete";
}

inline void runMessageLoopFor (int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

// A whole WAV file read into memory.
struct WavContent
{
    bool ok = false;
    double rate = 0.0;
    int channels = 0;
    int bits = 0;
    bool floating = false;
    juce::AudioBuffer<float> samples;
};

inline WavContent readWav (const juce::File& f)
{
    WavContent w;
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (f.createInputStream().release(), true));

    if (reader == nullptr)
        return w;

    w.ok = true;
    w.rate = reader->sampleRate;
    w.channels = (int) reader->numChannels;
    w.bits = (int) reader->bitsPerSample;
    w.floating = reader->usesFloatingPointData;
    w.samples.setSize (w.channels, (int) reader->lengthInSamples);
    reader->read (&w.samples, 0, (int) reader->lengthInSamples, 0, true, true);
    return w;
}

// Writes a 32-bit float WAV file whose channel c, frame k holds fn (c, k).
template <typename Fn>
inline void writeWav (const juce::File& f, int channels, double rate, int frames, Fn fn)
{
    f.deleteFile();
    juce::WavAudioFormat wav;
    auto stream = f.createOutputStream();
    ASSERT_NE (stream, nullptr);
    std::unique_ptr<juce::AudioFormatWriter> w (wav.createWriterFor (stream.release(), rate, (unsigned) channels, 32, {}, 0));
    ASSERT_NE (w, nullptr);
    juce::AudioBuffer<float> b (channels, frames);
    for (int c = 0; c < channels; ++c)
        for (int k = 0; k < frames; ++k)
            b.setSample (c, k, fn (c, k));
    w->writeFromAudioSampleBuffer (b, 0, frames);
}
} // namespace vant::test

#pragma once

#include "tests/common/MessageLoop.h"

#include <juce_events/juce_events.h>

#include <cmath>
#include <functional>
#include <vector>

namespace vant::test
{
// Frequency of a sine from its rising zero crossings (linearly interpolated), in Hz.
inline double zeroCrossingFrequency (const float* x, int count, double rate)
{
    double first = -1, last = -1;
    int crossings = 0;
    for (int i = 1; i < count; ++i)
        if (x[i - 1] < 0.0f && x[i] >= 0.0f)
        {
            const double t = (i - 1) + (double) -x[i - 1] / ((double) x[i] - x[i - 1]);
            if (first < 0)
                first = t;
            else
                ++crossings;
            last = t;
        }
    return crossings > 0 ? crossings * rate / (last - first) : 0.0;
}

inline double rms (const float* x, int count)
{
    double sum = 0;
    for (int i = 0; i < count; ++i)
        sum += (double) x[i] * x[i];
    return count > 0 ? std::sqrt (sum / count) : 0.0;
}

// Magnitude of one frequency in a block (Goertzel), normalised so a unit sine gives about 0.5.
inline double toneLevel (const float* x, int count, double frequency, double rate)
{
    const double w = 2.0 * 3.14159265358979323846 * frequency / rate;
    double re = 0, im = 0;
    for (int i = 0; i < count; ++i)
    {
        re += x[i] * std::cos (w * i);
        im -= x[i] * std::sin (w * i);
    }
    return std::sqrt (re * re + im * im) / count;
}
} // namespace vant::test

#include "core/SongList.h"
#include "core/TapeSong.h"

namespace vant::test
{
// A song made in memory: count samples per channel at rate, sample value from fn (channel, index).
inline ZB::Tape::SongPtr makeSong (double rate, int count, const std::function<float (int, int)>& fn,
                                   const juce::String& path = "/tmp/made-song.wav")
{
    auto song = std::make_shared<ZB::Tape::Song>();
    song->samples.setSize (2, count);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < count; ++i)
            song->samples.setSample (c, i, fn (c, i));
    song->sampleRate = rate;
    song->path = path;
    song->name = juce::File (path).getFileNameWithoutExtension();
    ZB::Tape::computeOverview (*song);
    return song;
}

// Sample value that names its own index exactly (up to 2^24 samples).
inline float indexValue (int i) noexcept { return (float) i * (1.0f / 65536.0f); }
} // namespace vant::test

#pragma once

#include "engine/ModelWriter.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <vector>

// Small sound-set fixtures for tests: WAV images and models written in memory.
namespace vant::test
{
// A mono WAV image (32-bit float unless `bits` says otherwise) of the given samples at `rate` Hz.
inline juce::MemoryBlock wavBytes (const std::vector<float>& samples, double rate, int bits = 32)
{
    juce::MemoryBlock block;
    {
        juce::WavAudioFormat wav;
        auto* stream = new juce::MemoryOutputStream (block, false);
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream, rate, 1, bits, {}, 0));
        if (writer == nullptr)
        {
            delete stream;
            return {};
        }
        const float* channels[1] = { samples.data() };
        writer->writeFromFloatArrays (channels, 1, static_cast<int> (samples.size()));
    }
    return block;
}

// A unit impulse of `length` samples, the 1 at `delay`, scaled by `gain`.
inline std::vector<float> impulse (int length, int delay = 0, float gain = 1.0f)
{
    std::vector<float> x (static_cast<size_t> (length), 0.0f);
    x[static_cast<size_t> (delay)] = gain;
    return x;
}

// A model whose weights are all zero: it passes its input unchanged.
inline juce::MemoryBlock identityModel (int hidden = 8, int inputs = 1)
{
    return writeZbm (LstmWeights::zeros (hidden, inputs));
}
} // namespace vant::test

#pragma once

#include "core/OddFrequencyTransform.h"

#include <cstddef>
#include <vector>

namespace vant
{

// Short-time spectral frame of the time-stretch: a ring of recent input per channel cut into
// windowed blocks and turned into half-bin spectra, and windowed overlap-add of processed spectra
// into output rings, divided by the running sum of window products so the gain stays exact.
// Audio thread only; allocates only in configure.
class StftFrame
{
public:
    // The input side: rings of inputLength samples per analysis channel and the shared write position.
    struct InputState
    {
        std::vector<float> rings;
        int writePos = 0;
    };

    // The output side: rings of Nb samples per synthesis channel, the read position and the
    // window-sum ring at that position.
    struct OutputState
    {
        std::vector<float> rings;
        std::vector<float> windowSum;
        int readPos = 0;
    };

    // FFT length for a block of blockLength samples: 4 × a power of two × one of 1, 2, 3, 4, 5, 6, 8.
    static int fftSizeFor (int blockLength) noexcept;

    void configure (int analysisChannels, int synthesisChannels, int blockLength, int inputLength);
    void setInterval (int hop);
    void reset (float weight) noexcept;

    void writeInput (int channel, int count, const float* samples) noexcept;
    void advanceWrite (int count) noexcept;   // the shared write position, after every channel is written
    void analyse (int channel, int offset) noexcept;
    void synthesise (int channel) noexcept;
    float readOutput (int channel) const noexcept;
    void moveOutput (int count) noexcept;

    float* spectrumRe (int channel) noexcept { return specRe.data() + (std::size_t) channel * (std::size_t) bands; }
    float* spectrumIm (int channel) noexcept { return specIm.data() + (std::size_t) channel * (std::size_t) bands; }

    InputState& input() noexcept { return in; }
    OutputState& output() noexcept { return out; }

    int blockLength() const noexcept { return nb; }
    int interval() const noexcept { return hop; }
    int fftSize() const noexcept { return fftN; }
    int numBands() const noexcept { return bands; }
    int inputLength() const noexcept { return inLength; }
    int analysisPeak() const noexcept { return ao; }
    int synthesisPeak() const noexcept { return so; }
    const std::vector<float>& synthesisWindow() const noexcept { return synthWindow; }

private:
    void addWindowProducts() noexcept;

    int analysisChannels = 0, synthesisChannels = 0;
    int nb = 0, hop = 0, fftN = 0, bands = 0, inLength = 0;
    int ao = 0, so = 0;
    InputState in;
    OutputState out;
    std::vector<float> analysisWindow, synthWindow;
    std::vector<float> timeBuffer;
    std::vector<float> specRe, specIm;
    OddFrequencyTransform transform;
};
} // namespace vant

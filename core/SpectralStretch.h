#pragma once

#include "core/SpectralFrame.h"

#include <array>
#include <cstdint>
#include <random>
#include <cstddef>
#include <vector>

namespace vant
{

// Time-stretch without a change of pitch: each process call turns m input samples into n output
// samples (m ≈ n × speed). Short-time spectra are taken every hop; each band's phase is predicted
// from the previous block and from neighbouring bands. With split computation the work of one
// block is spread evenly over the hop's output samples, at the price of one hop of latency.
// Audio thread only; allocates only in configure.
class SpectralStretch
{
public:
    SpectralStretch();

    void configure (int channels, int blockSamples, int intervalSamples, bool splitComputation);

    // With split computation: spread each hop's work over the part-th of `parts` equal sections of
    // the hop instead of the whole hop (0 of 1). The output is the same; two engines that run side by
    // side in one audio block (a stereo pair) given different parts never do their heaviest steps
    // (the transforms) in the same block. Kept by configure and reset.
    void setComputeShare (int part, int parts) noexcept;
    void reset() noexcept;

    // Writes n samples to every output channel from m input samples per channel.
    void process (const float* const* input, int m, float* const* output, int n) noexcept;

    // Samples of input held inside the engine: one hop with split computation, plus the
    // synthesis window's peak index.
    int outputLatency() const noexcept;

    int channels() const noexcept { return numChannels; }
    int blockLength() const noexcept { return frame.blockLength(); }
    int interval() const noexcept { return frame.interval(); }
    int fftSize() const noexcept { return frame.fftSize(); }
    int numBands() const noexcept { return frame.numBands(); }
    int longVerticalStep() const noexcept { return lv; }
    bool isActive() const noexcept { return active; }
    const StftFrame& spectralFrame() const noexcept { return frame; }

private:
    struct Cpx
    {
        float re = 0.0f, im = 0.0f;
    };
    struct Band
    {
        Cpx input, prevInput, output;
        float energy = 0.0f;
    };
    struct Prediction
    {
        float energy = 0.0f;
        Cpx input;
    };
    [[gnu::always_inline]] static Cpx mul (Cpx a, Cpx b) noexcept
    {
        return { a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re };
    }
    [[gnu::always_inline]] static Cpx conj (Cpx a) noexcept { return { a.re, -a.im }; }

    enum class StepKind : std::uint8_t
    {
        analysePrevious, copyPrevious, analyse, copyInput, rotate, energy, twist, phase, keepInput,
        copyOutput, synthesise
    };
    struct Step
    {
        StepKind kind;
        int arg;
    };

    static constexpr std::uint64_t noBlock = ~std::uint64_t (0);
    static constexpr int maxSteps = 64;

    void startBlock (int i, int m, int n) noexcept;
    void runStep (const Step& s) noexcept;
    void feedInput (int upTo) noexcept;
    void clearBands() noexcept;
    void phaseStep (int part) noexcept;
    [[gnu::always_inline]] inline Cpx bandAt (int channel, float x) const noexcept;
    float drawFactor (float t) noexcept;
    Band& band (int c, int b) noexcept { return bandTable[(std::size_t) c * (std::size_t) bands + (std::size_t) b]; }
    Prediction& prediction (int c, int b) noexcept { return predictionTable[(std::size_t) c * (std::size_t) bands + (std::size_t) b]; }

    StftFrame frame;
    int numChannels = 0, nb = 0, hop = 0, bands = 0, lv = 1;
    bool split = false;
    int sharePart = 0, shareParts = 1;
    std::vector<Band> bandTable;
    std::vector<Prediction> predictionTable;
    StftFrame::InputState inputCopy;
    StftFrame::OutputState outputCopy;

    std::uint64_t samplesSinceBlock = noBlock;
    int steps = 0, stepsDone = 0;
    bool newSpectrum = false, reanalysePrevious = false;
    float timeFactor = 1.0f;
    std::array<Step, maxSteps> plan {};

    int previousOffset = -1;
    std::uint64_t silence = 0;
    bool active = false;

    // The current call's input, fed into the frame up to `fed`.
    const float* const* callInput = nullptr;
    int fed = 0;

    std::mt19937 generator;
};
} // namespace vant

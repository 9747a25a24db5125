#pragma once


#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace vant
{
// The result of one tuner analysis.
struct TunerReading
{
    bool fresh = false;            // a pitch was detected in this analysis
    int targetNote = 0;            // MIDI note compared against (string, or nearest in chromatic mode)
    double centsFromTarget = 0.0;
    bool hasPitch = false;         // a pitch is shown (fresh or held)
    double frequency = 0.0;        // smoothed, Hz
    int nearestNote = 0;           // MIDI, 69 = A
    double centsFromNearest = 0.0;
    int stringIndex = -1;          // 0..5 (0 lowest), -1 none or chromatic
    bool steady = false;           // held in tune
    float level = 0.0f;            // RMS of the analysed input
};

// The input history the tuner analyses. Writer: the audio thread (VantCore's tuner tap), without a
// lock, only while the tuner is active. Reader: the message thread's analysis, which tolerates
// samples of a block being overwritten while it reads. Owned by PitchDetector; nothing to free.
struct TunerRing
{
    static constexpr int size = 65536;
    static constexpr uint32_t mask = size - 1;

    TunerRing();
    void write (const float* samples, int count) noexcept; // audio thread
    float read (uint64_t position) const noexcept { return samples[(size_t) (position & mask)].load (std::memory_order_relaxed); }

    std::unique_ptr<std::atomic<float>[]> samples;
    std::atomic<uint64_t> written { 0 }; // samples written so far
};

// The tuner's state and pitch analysis: finds the fundamental between 40 and 500 Hz with a
// normalised square difference function, refines it in the time domain and by the phase advance of
// an 8192-point spectrum, smooths it and relates it to the strings of the tuning.
class PitchDetector
{
public:
    PitchDetector();

    // ---- audio thread ----
    // The tuner tap: copies the input into the ring while the tuner is active.
    void tapInput (const float* input, int count) noexcept
    {
        if (active.load (std::memory_order_relaxed))
            ring.write (input, count);
    }
    bool shouldMuteOutput() const noexcept
    {
        return active.load (std::memory_order_relaxed) && muteWhileTuning.load (std::memory_order_relaxed);
    }

    // ---- message thread ----
    // The device rate; 48000 when it is not a finite value above 1000. Call while no analysis runs.
    void setSampleRate (double rate) noexcept;
    double getSampleRate() const noexcept { return sampleRate; }
    double getAnalysisRate() const noexcept { return analysisRate; }
    static int decimationFactor (double rate) noexcept;

    std::array<int, 6> stringNotes() const noexcept;
    const char* noteName (int note) const noexcept;
    TunerReading detect();

    // Written by the room view (active) and the tuner face (the rest); the audio thread reads the two atomics.
    std::atomic<bool> active { false };
    std::atomic<bool> muteWhileTuning { false };
    int tuning = 0;          // 0 standard, 1 half step down, 2 whole step down, 3 1.5 steps down, 4 drop D
    bool chromatic = true;
    int targetString = -1;   // -1 nearest string, 0..5 fixed
    float referenceA = 440.0f;

    TunerRing ring;

private:
    struct Estimate
    {
        bool found = false;
        double period = 0.0;
        double clarity = 0.0;
    };

    Estimate estimatePeriod (const float* x, int n);
    static double refinePeriod (const float* x, int count, double coarsePeriod);
    double refineFrequencyByPhase (double frequency);
    TunerReading finishReading (TunerReading reading);
    TunerReading holdOrClear (float level);

    double sampleRate = 48000.0;
    double analysisRate = 48000.0;
    std::vector<float> analysis, reduced, window2048, window8192, phaseA, phaseB, correlationWork, nsdf;
    std::vector<double> energy;
    std::vector<int> keyLags;
    juce::dsp::FFT fft4096 { 12 }, fft8192 { 13 };

    double history[8] = {};
    int historyCount = 0, historyWrite = 0, missCount = 0;
    uint64_t lastAnalysed = 0;
    TunerReading held;
    bool cachedChromatic = true;
    int cachedTuning = 0, cachedTargetString = -1;
    float cachedReferenceA = 440.0f;

    JUCE_DECLARE_NON_COPYABLE (PitchDetector)
};
} // namespace vant

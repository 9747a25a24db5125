// FFTW's planner is one per process, shared by everything in it that links the library: our tuner and
// convolutions (through JUCE's FFT) and another plug-in in the same host that plans with no
// lock of ours. It is made thread-safe before our first plan, so plans made on many threads at once,
// ours and the other's, still give the right transforms.
#include "core/PitchDetector.h"

#include <fftw3.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <complex>
#include <thread>
#include <vector>

TEST (FftPlanner, PlansMadeOnManyThreadsAtOnceGiveTheRightTransforms)
{
    vant::PitchDetector tuner; // our first plans, made as the core builds its tuner
    std::atomic<int> wrong { 0 };
    // A unit impulse one sample late: every bin's magnitude is 1.
    auto check = [&wrong] (const float* magnitudes, int bins) {
        for (int k = 0; k < bins; ++k)
            if (std::abs (magnitudes[k] - 1.0f) > 1e-4f)
                return (void) ++wrong;
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t)
        threads.emplace_back ([t, &check] {
            for (int round = 0; round < 60; ++round)
            {
                const int order = 6 + (t + round) % 7;
                const int n = 1 << order;
                if (t % 2 == 0) // ours, through JUCE
                {
                    juce::dsp::FFT fft (order);
                    std::vector<float> data ((size_t) (2 * n), 0.0f);
                    data[1] = 1.0f;
                    fft.performFrequencyOnlyForwardTransform (data.data());
                    check (data.data(), n / 2 + 1);
                    continue;
                }
                // Another plug-in's, straight to the library.
                std::vector<float> in ((size_t) n, 0.0f), magnitudes ((size_t) (n / 2 + 1));
                std::vector<std::complex<float>> out ((size_t) (n / 2 + 1));
                auto plan = fftwf_plan_dft_r2c_1d (n, in.data(), reinterpret_cast<fftwf_complex*> (out.data()), FFTW_ESTIMATE);
                in[1] = 1.0f;
                fftwf_execute (plan);
                fftwf_destroy_plan (plan);
                for (size_t k = 0; k < out.size(); ++k)
                    magnitudes[k] = std::abs (out[k]);
                check (magnitudes.data(), n / 2 + 1);
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ (wrong.load(), 0);
}

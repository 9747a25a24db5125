#include "AllocCounter.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

// juce::dsp::FFT as the convolutions and the tuner use it: every size from the convolutions' 64 points to
// the tuner's 8192 transforms correctly (a cosine lands in its bin, real and complex round trips give the
// input back) and allocates nothing while it transforms. FFTW's in-place unaligned plans took heap
// memory on every real transform of 256 points or more.
TEST (FftAlloc, EverySizeTransformsCorrectlyWithoutAllocating)
{
    for (int order = 5; order <= 13; ++order)
    {
        SCOPED_TRACE ("order " + std::to_string (order));
        const int n = 1 << order;
        const int bin = n / 8 + 1;
        juce::dsp::FFT fft (order);
        std::vector<float> input ((size_t) n), data ((size_t) (2 * n));
        for (int i = 0; i < n; ++i)
            input[(size_t) i] = std::cos (2.0 * juce::MathConstants<double>::pi * bin * i / n) + 0.25f * (float) ((i * 7919) % 13 - 6) / 6.0f;
        std::vector<std::complex<float>> cin ((size_t) n), cout ((size_t) n), cback ((size_t) n);
        for (int i = 0; i < n; ++i)
            cin[(size_t) i] = { input[(size_t) i], 0.5f * input[(size_t) ((i + 3) % n)] };

        std::vector<float> spectrum ((size_t) (2 * n));
        const auto count = vant::test::countAllocations ([&] {
            for (int repeat = 0; repeat < 4; ++repeat)
            {
                std::copy (input.begin(), input.end(), data.begin());
                fft.performRealOnlyForwardTransform (data.data(), repeat % 2 == 0);
                if (repeat == 1)
                    spectrum = data; // the full, mirrored spectrum (no allocation: same size)
                fft.performRealOnlyInverseTransform (data.data());
                fft.perform (cin.data(), cout.data(), false);
                fft.perform (cout.data(), cback.data(), true);
            }
        });
        EXPECT_EQ (count, 0u);

        for (int i = 0; i < n; ++i)
        {
            ASSERT_NEAR (data[(size_t) i], input[(size_t) i], 1.0e-4f) << i;
            ASSERT_NEAR (std::abs (cback[(size_t) i] - cin[(size_t) i]), 0.0f, 1.0e-4f) << i;
        }
        // The cosine's bin holds n / 2 (plus the small noise), and the mirrored half is its conjugate.
        const auto* s = reinterpret_cast<const std::complex<float>*> (spectrum.data());
        EXPECT_NEAR (s[bin].real(), 0.5f * (float) n, 0.05f * (float) n);
        EXPECT_NEAR (std::abs (s[n - bin] - std::conj (s[bin])), 0.0f, 1.0e-3f * (float) n);
        EXPECT_LT (std::abs (s[bin + 5]), 0.1f * (float) n);
    }
}

/*
 * Builds WAV images in memory and checks that decoding appends one slot holding the first channel,
 * its rate and its target, or appends nothing when the image is unusable. One helper patches the
 * rate in an otherwise good image, so that the rate alone decides the outcome. Resampling is then
 * tested on a synthetic response for output length and for the sum of its samples.
 */
#include "engine/ImpulseResponse.h"
#include "tests/common/SoundFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numeric>

using namespace vant;

namespace
{
// Writes `rate` into the sample-rate field of the WAV image's "fmt " chunk.
juce::MemoryBlock withHeaderRate (juce::MemoryBlock b, std::uint32_t rate)
{
    auto* p = static_cast<unsigned char*> (b.getData());
    // The search starts at 12, past the RIFF size and WAVE tag. The rate lies 12 bytes into the
    // chunk, after its tag, size, format and channel count, so the bound keeps all four bytes
    // inside the image. They go in low byte first: 1000 becomes E8 03 00 00.
    for (size_t i = 12; i + 16 < b.getSize(); ++i)
        if (std::memcmp (p + i, "fmt ", 4) == 0)
        {
            for (int k = 0; k < 4; ++k)
                p[i + 12 + size_t (k)] = static_cast<unsigned char> (rate >> (8 * k));
            return b;
        }
    ADD_FAILURE() << "no fmt chunk";
    return b;
}
} // namespace

TEST (ImpulseResponse, DecodesTheFirstChannelAndItsRate)
{
    std::vector<IrSlot> slots;
    const std::vector<float> x { 0.5f, -0.25f, 0.125f, 0.0f, 1.0f };
    ASSERT_TRUE (decodeImpulseResponse (slots, IrTarget::cabinetRight, test::wavBytes (x, 44100)));
    ASSERT_EQ (slots.size(), 1u);
    EXPECT_EQ (slots[0].target, IrTarget::cabinetRight);
    EXPECT_EQ (slots[0].sampleRate, 44100.0);
    EXPECT_EQ (slots[0].samples, x);

    // The list is not cleared, so finding this result at index 1 proves that decoding appends. The
    // tolerance is about three 16-bit steps.
    ASSERT_TRUE (decodeImpulseResponse (slots, IrTarget::toneLeft, test::wavBytes (x, 96000, 16)));
    EXPECT_NEAR (slots[1].samples[1], -0.25f, 1e-4f);
}

TEST (ImpulseResponse, UnreadableImagesAppendNothing)
{
    const auto good = test::wavBytes (test::impulse (16), 48000);
    struct Case { const char* what; juce::MemoryBlock bytes; };
    const Case cases[] {
        { "empty", {} },
        { "not a wav", juce::MemoryBlock ("hello world, not a wave file", 28) },
        { "zero samples", test::wavBytes ({}, 48000) },
        { "rate 0", withHeaderRate (good, 0) },
        { "rate 999", withHeaderRate (good, 999) },
        { "header only", juce::MemoryBlock (good.getData(), 44) },
    };
    for (const auto& c : cases)
    {
        std::vector<IrSlot> slots;
        EXPECT_FALSE (decodeImpulseResponse (slots, IrTarget::cabinetLeft, c.bytes)) << c.what;
        EXPECT_TRUE (slots.empty()) << c.what;
    }
    // The same patched image passes at 1000, which places the lower rate limit just above 999.
    std::vector<IrSlot> slots;
    EXPECT_TRUE (decodeImpulseResponse (slots, IrTarget::cabinetLeft, withHeaderRate (good, 1000)));
}

// Resampling keeps the sum (DC gain) and gives ceil(length x b / a) samples. The response starts
// and ends softly, as a cabinet's does, so no ringing of an abrupt edge is cut off at sample 0.
TEST (ImpulseResponse, ResamplingKeepsLengthRuleAndSum)
{
    std::vector<float> ir (2000);
    for (size_t i = 0; i < ir.size(); ++i)
    {
        const double t = double (i) / double (ir.size() - 1);
        ir[i] = float (0.5 * (1 - std::cos (2 * 3.14159265358979 * t)) * (1 + 0.5 * std::cos (0.05 * double (i))));
    }
    const double sum = std::accumulate (ir.begin(), ir.end(), 0.0);
    for (auto [a, b] : { std::pair { 44100.0, 48000.0 }, { 48000.0, 44100.0 }, { 96000.0, 48000.0 }, { 22050.0, 96000.0 } })
    {
        const auto out = resampleResponse (ir, a, b);
        // For example, 44100 to 48000 gives 2176.87, hence 2177 samples.
        EXPECT_EQ (out.size(), size_t (std::ceil (2000.0 * b / a))) << a << " -> " << b;
        EXPECT_NEAR (std::accumulate (out.begin(), out.end(), 0.0), sum, 1e-3 * std::abs (sum)) << a << " -> " << b;
    }
    // Within 1 Hz: an exact copy.
    EXPECT_EQ (resampleResponse (ir, 48000.0, 48000.0), ir);
    EXPECT_EQ (resampleResponse (ir, 48000.0, 48000.5), ir);
}

/*
 * Checks the slowing-down engine at two levels: StftFrame, which windows, analyses and
 * overlap-adds blocks, and SpectralStretch, which is fed fewer input samples than it is asked to
 * give back. The frame tests drive single steps by hand in the order write, advance, analyse,
 * synthesise, read. The stretch tests call process in blocks and carry the fraction of an input
 * sample from call to call, so that the average speed is exact. Measurements skip the start of the
 * output, where latency and the first blocks would distort pitch and level.
 */
#include "core/SpectralFrame.h"
#include "core/SpectralStretch.h"
#include "TapeTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace vant;

namespace
{
constexpr double pi = 3.14159265358979323846;

// Runs a sine through the stretch at a speed in blocks of `block` output samples, carrying the
// fraction of an input sample from block to block as the tape player does.
std::vector<float> stretchSine (SpectralStretch& s, double rate, double frequency, float amplitude, double speed,
                                int block, int outputCount)
{
    std::vector<float> out ((size_t) outputCount);
    // Up to speed 1 a call needs at most `block` samples, because the carried fraction is below
    // one; the two extra leave a margin.
    std::vector<float> in ((size_t) block + 2);
    double fraction = 0, phase = 0;
    for (int done = 0; done < outputCount; done += block)
    {
        const int n = std::min (block, outputCount - done);
        const double want = n * speed + fraction;
        const int m = (int) std::floor (want);
        // At speed 0.6 and one output sample per call, want runs 0.6, 1.2, 0.8, 1.4, so the calls
        // feed 0, 1, 0 and 1 samples. Without the carry no input would ever be fed.
        fraction = want - m;
        for (int i = 0; i < m; ++i)
        {
            in[(size_t) i] = amplitude * (float) std::sin (phase);
            // The phase moves only with samples that are fed, which keeps the sine unbroken from
            // block to block.
            phase += 2.0 * pi * frequency / rate;
        }
        const float* ins[] = { in.data() };
        float* outs[] = { out.data() + done };
        s.process (ins, m, outs, n);
    }
    return out;
}

void configureForRate (SpectralStretch& s, double rate)
{
    // The products must stay in float before they are cut to int. At 48000 the float product with
    // 0.12f rounds to 5760, while in double it would be about 5759.9999 and be cut to 5759.
    const auto rf = (float) rate;
    s.configure (1, (int) (rf * 0.12f), (int) (rf * 0.03f), true);
}
} // namespace

TEST (StftFrame, FftSizeCoversTheBlock)
{
    // The expected sizes are the smallest power of two, or three times a power of two, that holds
    // the block: 5760 passes 4096 and lands on 6144, which is 3 * 2048.
    struct Case { int block, fft; };
    for (auto c : { Case { 5760, 6144 }, Case { 5292, 6144 }, Case { 11520, 12288 }, Case { 23040, 24576 },
                    Case { 1000, 1024 }, Case { 100, 128 } })
    {
        SCOPED_TRACE (c.block);
        EXPECT_EQ (StftFrame::fftSizeFor (c.block), c.fft);
        EXPECT_GE (StftFrame::fftSizeFor (c.block), c.block);
    }
}

TEST (StftFrame, KaiserWindowIsSymmetricAndPowerNormalised)
{
    StftFrame f;
    f.configure (1, 1, 5760, 5760 + 1440 + 1);
    f.setInterval (1440);
    EXPECT_EQ (f.analysisPeak(), 2880);
    EXPECT_EQ (f.synthesisPeak(), 2880);
    const auto& w = f.synthesisWindow();
    // Starts at 1 because the mirror of index 0 would be 5760, one past the window. The centre of
    // the symmetry is the peak at 2880.
    for (int i = 1; i < 5760; ++i)
        ASSERT_NEAR (w[(size_t) i], w[(size_t) (5760 - i)], 1e-6) << i;
    // Blocks start 1440 apart, so 5760 / 1440 = 4 of them cover each output sample. The squares of
    // the four window values at r, r + 1440, r + 2880 and r + 4320 must add up to 1 for the level
    // to stay even.
    for (int r = 0; r < 1440; r += 37)
    {
        double sum = 0;
        for (int i = r; i < 5760; i += 1440)
            sum += (double) w[(size_t) i] * w[(size_t) i];
        EXPECT_NEAR (sum, 1.0, 1e-5) << r;
    }
}

TEST (StftFrame, SilenceGivesZeroAndConstantComesBackAtItsLevel)
{
    constexpr int nb = 5760, hop = 1440;
    StftFrame f;
    f.configure (1, 1, nb, nb + hop + 1);
    f.setInterval (hop);
    f.reset (0.1f);

    // Silence analysed and synthesised unchanged reads back as exact zeros.
    f.analyse (0, 0);
    f.synthesise (0);
    // An exact comparison, which a NaN from dividing by an empty window sum would also fail.
    EXPECT_EQ (f.readOutput (0), 0.0f);

    // A constant, analysed and synthesised unchanged every hop.
    f.reset (0.1f);
    std::vector<float> ones ((size_t) hop, 0.5f);
    // Collects 12 * 1440 = 17280 samples. The check below leaves out the first 5760 + 2880 = 8640
    // and tests the other half.
    std::vector<float> read;
    for (int block = 0; block < 12; ++block)
    {
        f.writeInput (0, hop, ones.data());
        // The hop must be written and the write position advanced before analysing, so that the
        // block includes the new samples.
        f.advanceWrite (hop);
        f.analyse (0, 0);
        f.synthesise (0);
        for (int i = 0; i < hop; ++i)
        {
            read.push_back (f.readOutput (0));
            f.moveOutput (1);
        }
    }
    // Once Nb samples have been read after the reset the pre-loaded sums are used up.
    for (size_t i = (size_t) nb + 2 * hop; i < read.size(); ++i)
        ASSERT_NEAR (read[i], 0.5f, 1e-3) << i;
}

TEST (StftFrame, ReadPositionWrapsAndLeavesTheFloorBehind)
{
    StftFrame f;
    f.configure (1, 1, 64, 64 + 16 + 1);
    f.setInterval (16);
    f.reset (0.1f);
    f.moveOutput (64 - 16 - 1); // read position 63
    // One step past index 63 returns to 0, so the position wraps at the block length of 64.
    f.moveOutput (1);
    EXPECT_EQ (f.output().readPos, 0);
    // The slot just left holds a tiny positive value, neither zero nor its old sum.
    EXPECT_EQ (f.output().windowSum[63], 1e-30f);
}

TEST (SpectralStretch, SizesAndLatencyFollowTheRate)
{
    // The latency is the block less one hop, for example 5760 - 1440 = 4320 and 5292 - 1323 =
    // 3969.
    struct Case { double rate; int block, hop, fft, latency; };
    for (auto c : { Case { 48000, 5760, 1440, 6144, 4320 }, Case { 44100, 5292, 1323, 6144, 3969 },
                    Case { 96000, 11520, 2880, 12288, 8640 }, Case { 192000, 23040, 5760, 24576, 17280 } })
    {
        SCOPED_TRACE (c.rate);
        SpectralStretch s;
        configureForRate (s, c.rate);
        EXPECT_EQ (s.blockLength(), c.block);
        EXPECT_EQ (s.interval(), c.hop);
        EXPECT_EQ (s.fftSize(), c.fft);
        EXPECT_EQ (s.numBands(), c.fft / 2);
        EXPECT_EQ (s.outputLatency(), c.latency);
    }
    SpectralStretch s;
    configureForRate (s, 48000);
    EXPECT_EQ (s.longVerticalStep(), 4);
}

// Pitch and level of a slowed sine over a table of rates, speeds and block sizes.
TEST (SpectralStretch, SlowedSineKeepsPitchAndLevel)
{
    struct Case { double rate; double speed; int block; };
    for (auto c : { Case { 48000, 0.75, 64 }, Case { 48000, 0.5, 256 }, Case { 44100, 0.75, 128 },
                    Case { 96000, 0.9, 64 }, Case { 48000, 0.6, 1 } })
    {
        SCOPED_TRACE (testing::Message() << c.rate << " Hz, speed " << c.speed << ", block " << c.block);
        SpectralStretch s;
        configureForRate (s, c.rate);
        // With one-sample blocks each output sample costs a process call, so that case runs for 1
        // s instead of 2.5 s.
        const int total = (int) (c.rate * (c.block == 1 ? 1.0 : 2.5));
        const auto out = stretchSine (s, c.rate, 440.0, 0.5f, c.speed, c.block, total);

        // At 48 kHz this skips 4320 + 5760 = 10080 samples, which leaves 37920 even of the
        // one-second run.
        const int from = s.outputLatency() + s.blockLength();
        const int count = total - from;
        ASSERT_GT (count, (int) (c.rate * 0.3));
        const double f = test::zeroCrossingFrequency (out.data() + from, count, c.rate);
        // The difference is in cents, 1200 to the octave; 2 cents at 440 Hz is about half a hertz.
        EXPECT_NEAR (1200.0 * std::log2 (f / 440.0), 0.0, 2.0) << f;
        const double dB = 20.0 * std::log10 (test::rms (out.data() + from, count) / (0.5 / std::sqrt (2.0)));
        EXPECT_NEAR (dB, 0.0, 1.0);
    }
}

TEST (SpectralStretch, ZeroOutputCountOnlyFeedsInput)
{
    SpectralStretch s;
    configureForRate (s, 48000);
    std::vector<float> in (64, 0.25f);
    // An output count of zero must leave the buffer alone, and 7 is a value the 0.25 input would
    // hardly produce.
    float sentinel[4] = { 7.0f, 7.0f, 7.0f, 7.0f };
    const float* ins[] = { in.data() };
    float* outs[] = { sentinel };
    s.process (ins, 64, outs, 0);
    EXPECT_EQ (sentinel[0], 7.0f);
}

TEST (SpectralStretch, LongSilenceClearsAndPassesInputThrough)
{
    SpectralStretch s;
    configureForRate (s, 48000);
    // 480 samples in for 640 out is speed 0.75.
    std::vector<float> tone (480), silence (480, 0.0f), out (640);
    for (size_t i = 0; i < tone.size(); ++i)
        tone[i] = 0.5f * (float) std::sin (2.0 * pi * 440.0 * (double) i / 48000.0);
    const float* toneIn[] = { tone.data() };
    const float* silentIn[] = { silence.data() };
    float* outs[] = { out.data() };
    // 40 calls feed 19200 samples, more than three blocks of 5760, so the engine is full of sound
    // before the silence begins.
    for (int k = 0; k < 40; ++k)
        s.process (toneIn, 480, outs, 640);
    EXPECT_TRUE (s.isActive());

    // 24 silent calls of 480 samples reach the 11520-sample hold; the next one clears the engine.
    for (int k = 0; k < 24; ++k)
        s.process (silentIn, 480, outs, 640);
    // Reaching the hold is not enough: the engine is still active after exactly 11520 silent
    // samples.
    EXPECT_TRUE (s.isActive());
    s.process (silentIn, 480, outs, 640);
    EXPECT_FALSE (s.isActive());
    for (float v : out)
        ASSERT_EQ (v, 0.0f);

    // Sound returns: processing restarts from the cleared state.
    s.process (toneIn, 480, outs, 640);
    EXPECT_TRUE (s.isActive());
}

// Two channels: each band takes its phase from the louder channel and the other follows it, so
// a quiet copy of the same sine comes out as the same scaled copy.
TEST (SpectralStretch, QuieterChannelIsPhaseLockedToTheLouder)
{
    SpectralStretch s;
    s.configure (2, 5760, 1440, true);
    const int total = 48000 * 2, block = 64;
    std::vector<float> a ((size_t) block), b ((size_t) block), oa ((size_t) total), ob ((size_t) total);
    double fraction = 0, phase = 0;
    for (int done = 0; done < total; done += block)
    {
        const double want = block * 0.7 + fraction;
        const int m = (int) want;
        fraction = want - m;
        for (int i = 0; i < m; ++i)
        {
            b[(size_t) i] = 0.5f * (float) std::sin (phase);
            // The quieter copy goes in as the first channel, so an engine that simply followed
            // channel 0 would not be taking the louder one.
            a[(size_t) i] = 0.1f * b[(size_t) i];
            phase += 2.0 * pi * 440.0 / 48000.0;
        }
        const float* ins[] = { a.data(), b.data() };
        float* outs[] = { oa.data() + done, ob.data() + done };
        s.process (ins, m, outs, block);
    }
    const int from = 48000;
    double worst = 0;
    for (int i = from; i < total; ++i)
        worst = std::max (worst, (double) std::abs (oa[(size_t) i] - 0.1f * ob[(size_t) i]));
    EXPECT_LT (worst, 1e-3);
    // Guards the comparison above, which two silent outputs would pass too. A sine of amplitude
    // 0.5 has an RMS of about 0.354.
    EXPECT_GT (test::rms (ob.data() + from, total - from), 0.3);
}

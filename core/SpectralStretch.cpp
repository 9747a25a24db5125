/*
 * Stretches audio by taking input blocks at a varying distance and laying them out at a fixed hop,
 * with phases rebuilt to fit the new spacing. process starts a block every hop output samples;
 * startBlock finds the matching input position and writes a plan of steps, which runStep carries
 * out in order, at once or spread over the hop. The steps pass data from the frame's spectra into
 * the band and prediction tables, through the phase prediction, and back into the frame for
 * synthesis. With split computation, copies of the frame's rings keep reading and pending work
 * apart. configure must come before process.
 */
#include "core/SpectralStretch.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vant
{

namespace
{
constexpr double pi = 3.14159265358979323846264338327950288;
constexpr float noiseFloor = 1e-15f;      // energy
constexpr float minTimeFactor = 0.5f;
constexpr float randomiseAbove = 2.0f;
// Lets a share of 1 floor to the full step count, while the first step still waits for a small
// part of the section.
constexpr float spreadMargin = 0.999f;
constexpr int phaseParts = 8;
} // namespace


// The seed comes from the system, so the draws in drawFactor, used for factors above 2, differ
// from run to run.
SpectralStretch::SpectralStretch()
{
    std::random_device device;
    generator.seed (device());
}

void SpectralStretch::configure (int channels, int blockSamples, int intervalSamples, bool splitComputation)
{
    numChannels = std::clamp (channels, 1, 8);
    nb = std::max (blockSamples, 2);
    hop = std::clamp (intervalSamples, 1, nb);
    split = splitComputation;

    // The input ring holds a block plus one hop, so the block one hop earlier can still be
    // analysed.
    frame.configure (numChannels, numChannels, nb, nb + hop + 1);
    frame.setInterval (hop);
    bands = frame.numBands();
    // round (N / H), halves away from zero
    lv = std::max (1, (int) std::lround ((double) frame.fftSize() / hop));

    bandTable.assign ((size_t) numChannels * (size_t) bands, Band {});
    predictionTable.assign ((size_t) numChannels * (size_t) bands, Prediction {});
    frame.reset (0.1f);
    // Allocates the copies here; later assignments of the same size reuse this storage on the
    // audio thread.
    inputCopy = frame.input();
    outputCopy = frame.output();
    // With -1, a first block at input offset 0 sees an advance of 1 and so counts as new input.
    previousOffset = -1;
    // The largest 64-bit value passes the hop test, so the next processed sample starts a block.
    samplesSinceBlock = noBlock;
    steps = stepsDone = 0;
    silence = 0;
    active = false;
}

void SpectralStretch::reset() noexcept
{
    frame.reset (0.1f);
    // Same sizes as the frame's: these copies reuse their storage.
    inputCopy.rings = frame.input().rings;
    inputCopy.writePos = frame.input().writePos;
    outputCopy.rings = frame.output().rings;
    outputCopy.windowSum = frame.output().windowSum;
    outputCopy.readPos = frame.output().readPos;
    previousOffset = -1;
    std::fill (bandTable.begin(), bandTable.end(), Band {});
    std::fill (predictionTable.begin(), predictionTable.end(), Prediction {});
    silence = 0;
    samplesSinceBlock = noBlock;
    steps = stepsDone = 0;
}

void SpectralStretch::setComputeShare (int part, int parts) noexcept
{
    // parts is limited first because the upper bound of part depends on it.
    shareParts = std::clamp (parts, 1, 16);
    sharePart = std::clamp (part, 0, shareParts - 1);
}

int SpectralStretch::outputLatency() const noexcept
{
    // A block of 4096 with a hop of 1024 gives 3072 samples when split and 2048 otherwise.
    return (split ? hop : 0) + nb / 2;
}

void SpectralStretch::clearBands() noexcept
{
    for (auto& b : bandTable)
        b = Band {};
}

// Brings the frame's input ring up to position upTo of the current call. fed only grows, so a
// sample is not written twice.
void SpectralStretch::feedInput (int upTo) noexcept
{
    // Older samples than this cannot be reached by an analysis, so a long jump writes just the
    // end. With nb 4000, hop 1000 and upTo 12000 from 0, samples 7000 to 11999 are written.
    const int count = std::min (upTo - fed, nb + hop);
    if (count > 0 && callInput != nullptr)
    {
        for (int c = 0; c < numChannels; ++c)
            frame.writeInput (c, count, callInput[c] + (upTo - count));
        frame.advanceWrite (count);
    }
    fed = std::max (fed, upTo);
}

void SpectralStretch::process (const float* const* input, int m, float* const* output, int n) noexcept
{
    if (bands == 0)
        return;
    callInput = input;
    fed = 0;
    m = std::max (m, 0);
    n = std::max (n, 0);

    double energy = 0.0;
    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < m; ++i)
            energy += (double) input[c][i] * input[c][i];

    if (energy < noiseFloor)
    {
        // silence counts input samples, so a call with m = 0 does not move it. Until two block
        // lengths have passed, quiet input still runs through the normal path and the tails play
        // on.
        if (silence >= (std::uint64_t) (2 * nb))
        {
            // Long silence: forget everything and pass the (silent) input through.
            if (active)
            {
                active = false;
                samplesSinceBlock = noBlock;
                clearBands();
            }
            for (int c = 0; c < numChannels; ++c)
                for (int i = 0; i < n; ++i)
                    output[c][i] = m > 0 ? input[c][i % m] : 0.0f;
            // Keeps the ring current, so the first block after the pause sees the silence before
            // it.
            feedInput (m);
            return;
        }
        silence += (std::uint64_t) m;
    }
    else
    {
        silence = 0;
        active = true;
    }

    for (int i = 0; i < n; ++i)
    {
        if (samplesSinceBlock >= (std::uint64_t) hop)
            startBlock (i, m, n);

        int target = steps;
        if (split)
        {
            // This engine's section of the hop: 0 before it, 1 from its end (the hop's last sample at
            // the latest, so every step is done before the next block starts).
            const float share = (float) (samplesSinceBlock + 1) / (float) hop * (float) shareParts - (float) sharePart;
            // With 20 steps, one part and a hop of 1000, half the hop gives floor (0.5 * 20.999) =
            // 10 steps done.
            target = std::min (steps, (int) std::floor (std::clamp (share, 0.0f, 1.0f) * ((float) steps + spreadMargin)));
        }
        while (stepsDone < target)
            runStep (plan[(size_t) stepsDone++]);

        ++samplesSinceBlock;

        if (split)
        {
            // The reading side trails the side being synthesised by one hop.
            auto& o = frame.output();
            // readOutput and moveOutput work on the frame's own state, so the copy is swapped in
            // for them. Swapping vectors exchanges their storage without copying samples.
            std::swap (o.rings, outputCopy.rings);
            std::swap (o.windowSum, outputCopy.windowSum);
            std::swap (o.readPos, outputCopy.readPos);
            for (int c = 0; c < numChannels; ++c)
                output[c][i] = frame.readOutput (c);
            frame.moveOutput (1);
            // Must be swapped back before the next step runs, or synthesise would add its block to
            // the ring being played.
            std::swap (o.rings, outputCopy.rings);
            std::swap (o.windowSum, outputCopy.windowSum);
            std::swap (o.readPos, outputCopy.readPos);
        }
        else
        {
            for (int c = 0; c < numChannels; ++c)
                output[c][i] = frame.readOutput (c);
            frame.moveOutput (1);
        }
    }

    feedInput (m);
    // Restates the last block's position relative to the next call. With m 512 and a block at 400
    // it becomes -112, so a block at 100 in the next call has advanced 212.
    previousOffset -= m;
}

void SpectralStretch::startBlock (int i, int m, int n) noexcept
{
    // Maps the output index to the input: i 100 with m 256 and n 512 gives 50.
    const int o = (int) std::round ((float) i * (float) m / (float) n);
    const int d = o - previousOffset;
    previousOffset = o;
    stepsDone = 0;
    samplesSinceBlock = 0;

    // Feeds exactly up to the block's position, then takes a snapshot. The rest of the call's
    // input goes into the frame's ring while steps may still be waiting, and they must not see it.
    feedInput (o);
    inputCopy.rings = frame.input().rings;
    inputCopy.writePos = frame.input().writePos;
    if (split)
    {
        const auto& out = frame.output();
        // The steps of the last block are all done by now, so the copy is complete for the coming
        // hop. The frame's side then moves a hop ahead, where the new block will be added.
        outputCopy.rings = out.rings;
        outputCopy.windowSum = out.windowSum;
        outputCopy.readPos = out.readPos;
        frame.moveOutput (hop);
    }

    // Without an advance in the input the stored spectrum is used again.
    newSpectrum = d >= 1;
    // The twist step needs a previous spectrum one hop before the current one. The stored one is d
    // samples back, so it serves only when d is within one sample of hop; with hop 1024 and d 512
    // it is analysed anew.
    reanalysePrevious = newSpectrum && std::abs (d - hop) >= 2;
    timeFactor = (float) hop / (float) std::max (d, 1);

    int k = 0;
    // The longest plan has 5 steps per channel plus 13, which is 53 for eight channels and fits
    // maxSteps. More channels or phase parts need that limit checked.
    auto add = [&] (StepKind kind, int arg) { plan[(size_t) k++] = { kind, arg }; };
    if (reanalysePrevious)
    {
        for (int c = 0; c < numChannels; ++c)
            add (StepKind::analysePrevious, c);
        // Has to come before the analyse steps, which write to the same spectrum buffers.
        add (StepKind::copyPrevious, 0);
    }
    if (newSpectrum)
    {
        for (int c = 0; c < numChannels; ++c)
            add (StepKind::analyse, c);
        add (StepKind::copyInput, 0);
        for (int c = 0; c < numChannels; ++c)
            add (StepKind::rotate, c);
    }
    add (StepKind::energy, 0);
    for (int c = 0; c < numChannels; ++c)
        add (StepKind::twist, c);
    for (int j = 0; j < phaseParts; ++j)
        add (StepKind::phase, j);
    // Has to follow the twist steps, which still need the older spectrum.
    if (newSpectrum)
        add (StepKind::keepInput, 0);
    add (StepKind::copyOutput, 0);
    for (int c = 0; c < numChannels; ++c)
        add (StepKind::synthesise, c);
    steps = k;
}

void SpectralStretch::runStep (const Step& s) noexcept
{
    switch (s.kind)
    {
        case StepKind::analysePrevious:
        case StepKind::analyse:
        {
            // Analyse the input as it was when the block started.
            auto& in = frame.input();
            // The frame analyses its own ring, so the snapshot takes its place for the call and is
            // swapped back after it.
            std::swap (in.rings, inputCopy.rings);
            std::swap (in.writePos, inputCopy.writePos);
            frame.analyse (s.arg, s.kind == StepKind::analysePrevious ? hop : 0);
            std::swap (in.rings, inputCopy.rings);
            std::swap (in.writePos, inputCopy.writePos);
            break;
        }

        case StepKind::copyPrevious:
        case StepKind::copyInput:
            for (int c = 0; c < numChannels; ++c)
            {
                const float* re = frame.spectrumRe (c);
                const float* im = frame.spectrumIm (c);
                for (int b = 0; b < bands; ++b)
                {
                    auto& target = s.kind == StepKind::copyPrevious ? band (c, b).prevInput : band (c, b).input;
                    target = { re[b], im[b] };
                }
            }
            break;

        case StepKind::rotate:
        {
            // Phase a stationary tone at the band's centre gains over one hop.
            const double step = 2.0 * pi * hop / frame.fftSize();
            // Bands sit on half bins, so band 0 starts at half a step. With N 1024 and hop 256 a
            // step is a quarter turn: band 0 turns by 45 degrees and band 1 by 135.
            double rr = std::cos (step / 2.0), ri = std::sin (step / 2.0);
            const double sr = std::cos (step), si = std::sin (step);
            for (int b = 0; b < bands; ++b)
            {
                const Cpx rot { (float) rr, (float) ri };
                auto& bd = band (s.arg, b);
                // Both values get the same turn, so their relative phase, which twist uses, is
                // unchanged. Turning just one would shift the prediction.
                bd.output = mul (bd.output, rot);
                bd.prevInput = mul (bd.prevInput, rot);
                const double nr = rr * sr - ri * si;
                ri = rr * si + ri * sr;
                rr = nr;
            }
            break;
        }

        case StepKind::energy:
            for (auto& bd : bandTable)
                bd.energy = bd.input.re * bd.input.re + bd.input.im * bd.input.im;
            break;

        case StepKind::twist:
            for (int b = 0; b < bands; ++b)
            {
                auto& bd = band (s.arg, b);
                auto& pr = prediction (s.arg, b);
                // Read before it is overwritten: the table still holds the energy of the block
                // before.
                const float previousEnergy = pr.energy;
                pr.energy = bd.energy;
                pr.input = bd.input;
                const Cpx twist = mul (bd.input, conj (bd.prevInput));
                // Dividing by the larger energy makes the prediction weak where the level jumps.
                // For steady energy 1 the result has size 1; after a rise from 0.01 to 1 it is
                // about 0.01, so phaseStep gives such a band little weight as a neighbour.
                const float scale = 1.0f / (std::max (previousEnergy, pr.energy) + noiseFloor);
                const Cpx o = mul (bd.output, twist);
                bd.output = { o.re * scale, o.im * scale };
            }
            break;

        case StepKind::phase:
            phaseStep (s.arg);
            break;

        case StepKind::keepInput:
            for (auto& bd : bandTable)
                bd.prevInput = bd.input;
            break;

        case StepKind::copyOutput:
            for (int c = 0; c < numChannels; ++c)
            {
                float* re = frame.spectrumRe (c);
                float* im = frame.spectrumIm (c);
                for (int b = 0; b < bands; ++b)
                {
                    re[b] = band (c, b).output.re;
                    im[b] = band (c, b).output.im;
                }
            }
            break;

        case StepKind::synthesise:
            frame.synthesise (s.arg);
            break;
    }
}

// Reads the input spectrum between two bands by linear interpolation, so 8.5 is half of band 8 and
// half of band 9. Bands outside the table count as 0, which lets callers pass positions below 0 or
// past the end.
inline SpectralStretch::Cpx SpectralStretch::bandAt (int channel, float x) const noexcept
{
    const float lowF = std::floor (x);
    const int low = (int) lowF;
    const float w = x - lowF;
    Cpx r;
    if (low >= 0 && low < bands)
    {
        const auto& v = bandTable[(size_t) channel * (size_t) bands + (size_t) low].input;
        r.re += v.re * (1.0f - w);
        r.im += v.im * (1.0f - w);
    }
    if (low + 1 >= 0 && low + 1 < bands)
    {
        const auto& v = bandTable[(size_t) channel * (size_t) bands + (size_t) (low + 1)].input;
        r.re += v.re * w;
        r.im += v.im * w;
    }
    return r;
}

float SpectralStretch::drawFactor (float t) noexcept
{
    if (t <= randomiseAbove)
        return t;
    const float u = (float) (generator() >> 8) * (1.0f / 16777216.0f);
    // Spreads the result evenly from 4 - t up to t, with a mean of 2; for t = 3 that is 1 to 3. u
    // has 24 bits, which a float holds exactly, so it stays below 1.
    return (4.0f - t) + u * (2.0f * t - 4.0f);
}

// Replaces the outputs of one range of bands with their final values. Parts must run in rising
// order: the bands below are final by then, while those above still hold the time prediction from
// twist.
void SpectralStretch::phaseStep (int part) noexcept
{
    const int from = (int) ((long long) part * bands / phaseParts);
    const int to = (int) ((long long) (part + 1) * bands / phaseParts);
    const float t = std::max (timeFactor, minTimeFactor);

    auto predict = [] (const Prediction& pr, Cpx phase)
    {
        float p = phase.re * phase.re + phase.im * phase.im;
        // Written as a negated test so that NaN also takes this path. When the neighbours give no
        // usable phase, the input's own phase is used.
        if (! (p > noiseFloor))
        {
            phase = pr.input;
            p = phase.re * phase.re + phase.im * phase.im + noiseFloor;
        }
        // Sets the energy of the result to that of the input band, so only the phase comes from
        // the prediction.
        const float g = std::sqrt (pr.energy / p);
        return Cpx { phase.re * g, phase.im * g };
    };

    for (int b = from; b < to; ++b)
    {
        // The loudest channel leads; on a tie the lower index stays.
        int lead = 0;
        for (int c = 1; c < numChannels; ++c)
            if (prediction (c, b).energy > prediction (lead, b).energy)
                lead = c;

        Cpx phase;
        const Cpx here = prediction (lead, b).input;
        if (b > 0)
        {
            const float t1 = drawFactor (t);
            // Stretching by t makes the phase slope across bands t times steeper, so one output
            // band corresponds to t input bands. With b 10 and t 2, the change from input band 8
            // to 10 is added to output band 9.
            const Cpx a = mul (band (lead, b - 1).output, mul (here, conj (bandAt (lead, (float) b - t1))));
            phase.re += a.re;
            phase.im += a.im;
            if (b >= lv)
            {
                // The same prediction over a longer distance: lv output bands against lv * t1
                // input bands.
                const Cpx v = mul (band (lead, b - lv).output,
                                       mul (here, conj (bandAt (lead, (float) b - (float) lv * t1))));
                phase.re += v.re;
                phase.im += v.im;
            }
        }
        if (b < bands - 1)
        {
            const float t2 = drawFactor (t);
            const Cpx up = prediction (lead, b + 1).input;
            const Cpx rel = mul (up, conj (bandAt (lead, (float) (b + 1) - t2)));
            // Comes from above, so the phase change is taken off instead of added.
            const Cpx a = mul (band (lead, b + 1).output, conj (rel));
            phase.re += a.re;
            phase.im += a.im;
            if (b < bands - lv)
            {
                const Cpx upV = prediction (lead, b + lv).input;
                const Cpx relV = mul (upV, conj (bandAt (lead, (float) (b + lv) - (float) lv * t2)));
                const Cpx v = mul (band (lead, b + lv).output, conj (relV));
                phase.re += v.re;
                phase.im += v.im;
            }
        }

        const Cpx leadOut = predict (prediction (lead, b), phase);
        band (lead, b).output = leadOut;
        // The other channels keep the phase difference to the leader that they have in the input,
        // which preserves the stereo image.
        for (int c = 0; c < numChannels; ++c)
            if (c != lead)
                band (c, b).output = predict (prediction (c, b),
                                              mul (leadOut, mul (prediction (c, b).input, conj (here))));
    }
}
} // namespace vant

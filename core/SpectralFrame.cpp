/*
 * Cuts windowed blocks out of an input ring, turns them into spectra and overlap-adds spectra back
 * into an output ring. configure sizes the storage, setInterval then replaces the flat windows,
 * and reset fills the output side from those windows. A caller writes the channels, moves the
 * shared write position once, analyses, edits the spectra in place, synthesises, and then
 * alternates readOutput with moveOutput. Window products gather in a ring shared by the channels,
 * and readOutput divides by it.
 */
#include "core/SpectralFrame.h"

#include "core/MixedRadixFft.h"

#include <algorithm>
#include <cmath>

namespace vant
{

namespace
{
constexpr double pi = 3.14159265358979323846264338327950288;
constexpr float windowSumFloor = 1e-30f; // never exactly 0, so the division is always defined
} // namespace

// Builds the length as 4 * g * m and rounds up at each division, so the result is never below
// blockLength. For 1000 samples f is 250, g grows to 32 and m is 8, which gives 1024.
int StftFrame::fftSizeFor (int blockLength) noexcept
{
    const int half = (std::max (blockLength, 1) + 1) / 2;
    const int f = (half + 1) / 2;
    int g = 1;
    while (g < f && g * 2 < 16)
        g *= 2;
    while (8 * g < f)
        g *= 2;
    int m = (f + g - 1) / g;
    // Seven is not among the allowed factors, so 800 samples (f 200, g 32, m 7) get 1024 and not
    // 896.
    if (m == 7)
        m = 8;
    return 4 * g * m;
}

void StftFrame::configure (int analysisCh, int synthesisCh, int blockLength, int inputLength)
{
    analysisChannels = std::max (analysisCh, 0);
    synthesisChannels = std::max (synthesisCh, 0);
    nb = std::max (blockLength, 1);
    inLength = std::max (inputLength, nb + 1);
    fftN = fftSizeFor (nb);
    bands = fftN / 2;
    transform.setSize (fftN);

    in.rings.assign ((size_t) analysisChannels * (size_t) inLength, 0.0f);
    in.writePos = 0;
    out.rings.assign ((size_t) synthesisChannels * (size_t) nb, 0.0f);
    out.windowSum.assign ((size_t) nb, windowSumFloor);
    out.readPos = 0;
    analysisWindow.assign ((size_t) nb, 1.0f);
    synthWindow.assign ((size_t) nb, 1.0f);
    timeBuffer.assign ((size_t) std::max (fftN, nb), 0.0f);
    const auto spectrumSize = (size_t) std::max (analysisChannels, synthesisChannels) * (size_t) bands;
    specRe.assign (spectrumSize, 0.0f);
    specIm.assign (spectrumSize, 0.0f);
    hop = std::max (nb / 4, 1);
    ao = so = nb / 2;
}

void StftFrame::setInterval (int newHop)
{
    hop = std::clamp (newHop, 1, nb);

    // Kaiser window with a bandwidth chosen from the overlap.
    const double overlap = (double) nb / hop;
    double w = overlap + 8.0 / ((overlap + 3.0) * (overlap + 3.0)) + 0.25 * std::max (3.0 - overlap, 0.0);
    // Keeps the root below real. An overlap of 4 gives w of about 4.16 and beta of about 5.74.
    w = std::max (w, 2.0);
    const double beta = pi * std::sqrt (w * w / 4.0 - 1.0);
    const double norm = besselI0 (beta);
    for (int i = 0; i < nb; ++i)
    {
        // The parity term puts x = 0 exactly on index nb / 2: i = 4 for a block of 8, i = 3 for a
        // block of 7.
        const double x = (2.0 * i + (nb % 2)) / nb - 1.0;
        synthWindow[(size_t) i] = (float) (besselI0 (beta * std::sqrt (std::max (1.0 - x * x, 0.0))) / norm);
    }

    // Power normalisation: the squared window summed over all hops is 1 at every position.
    if (analysisChannels > 0)
    {
        // Window samples a hop apart meet at the same output position, so each remainder r is
        // scaled on its own. This holds even when hop does not divide nb.
        for (int r = 0; r < hop; ++r)
        {
            double sum = 0.0;
            for (int i = r; i < nb; i += hop)
                sum += (double) synthWindow[(size_t) i] * synthWindow[(size_t) i];
            const double scale = sum > 0.0 ? 1.0 / std::sqrt (sum) : 1.0;
            for (int i = r; i < nb; i += hop)
                synthWindow[(size_t) i] = (float) (synthWindow[(size_t) i] * scale);
        }
        analysisWindow = synthWindow;
    }
    else
    {
        std::fill (analysisWindow.begin(), analysisWindow.end(), 1.0f);
    }

    auto peakOf = [this] (const std::vector<float>& window)
    {
        // Starting at the centre with a strict comparison keeps nb / 2 when other samples tie with
        // it.
        int peak = nb / 2;
        for (int i = 0; i < nb; ++i)
            if (window[(size_t) i] > window[(size_t) peak])
                peak = i;
        return peak;
    };
    ao = peakOf (analysisWindow);
    so = peakOf (synthWindow);
}

// Adds one block's share to the divisor ring, starting at the read position. analyse and
// synthesise each rotate by their own window's peak, so the shift pairs the samples where the
// peaks meet. fftN is part of the product, so readOutput divides by it too.
void StftFrame::addWindowProducts() noexcept
{
    const int shift = so - ao;
    const float scale = (float) fftN;
    for (int i = 0; i < nb; ++i)
    {
        const int ai = i - shift;
        if (ai < 0 || ai >= nb)
            continue;
        const int at = (out.readPos + i) % nb;
        out.windowSum[(size_t) at] += scale * analysisWindow[(size_t) ai] * synthWindow[(size_t) i];
    }
}

void StftFrame::reset (float weight) noexcept
{
    in.writePos = nb % inLength;
    out.readPos = 0;
    std::fill (in.rings.begin(), in.rings.end(), 0.0f);
    std::fill (out.rings.begin(), out.rings.end(), 0.0f);
    std::fill (specRe.begin(), specRe.end(), 0.0f);
    std::fill (specIm.begin(), specIm.end(), 0.0f);
    std::fill (out.windowSum.begin(), out.windowSum.end(), 0.0f);

    // Steady-state sum of all overlapping blocks, so the first blocks come out near full level.
    addWindowProducts();
    // Runs downwards because each position needs the finished sum one hop above it. With nb 8 and
    // hop 2, position 0 collects products 0, 2, 4 and 6.
    for (int i = nb - hop - 1; i >= 0; --i)
        out.windowSum[(size_t) i] += out.windowSum[(size_t) (i + hop)];
    for (auto& s : out.windowSum)
        s = weight * s + windowSumFloor;

    // Steps over the first hop, so what remains is the tail that earlier blocks would leave under
    // the next one.
    moveOutput (hop);
}

void StftFrame::writeInput (int channel, int count, const float* samples) noexcept
{
    float* ring = in.rings.data() + (size_t) channel * (size_t) inLength;
    int at = in.writePos;
    for (int i = 0; i < count; ++i)
    {
        ring[at] = samples[i];
        if (++at == inLength)
            at = 0;
    }
}

void StftFrame::advanceWrite (int count) noexcept
{
    in.writePos = (int) (((long long) in.writePos + count) % inLength);
}

void StftFrame::analyse (int channel, int offset) noexcept
{
    const float* ring = in.rings.data() + (size_t) channel * (size_t) inLength;
    // The block ends offset samples before the write position. nb + offset must not exceed
    // inLength, or newer input has replaced its start.
    const long long start = (((long long) in.writePos + 2LL * inLength - nb - offset) % inLength + inLength) % inLength;
    float* t = timeBuffer.data();

    // Rotate so the window peak lands at index 0; the wrapped part is negated (anti-periodic over N).
    int at = (int) start;
    for (int j = 0; j < nb; ++j)
    {
        const float v = ring[at] * analysisWindow[(size_t) j];
        if (j >= ao)
            t[j - ao] = v;
        else
            t[fftN - ao + j] = -v;
        if (++at == inLength)
            at = 0;
    }
    // Clears the gap between the two parts, which would otherwise keep old values. With nb 1000,
    // fftN 1024 and ao 500 it is 500 to 523.
    for (int j = nb - ao; j < fftN - ao; ++j)
        t[j] = 0.0f;

    transform.forward (t, spectrumRe (channel), spectrumIm (channel));
}

void StftFrame::synthesise (int channel) noexcept
{
    // The divisor is shared, so it must grow once per block and not once per channel.
    if (channel == 0)
        addWindowProducts();

    float* t = timeBuffer.data();
    transform.inverse (spectrumRe (channel), spectrumIm (channel), t);

    float* ring = out.rings.data() + (size_t) channel * (size_t) nb;
    int at = out.readPos;
    for (int j = 0; j < nb; ++j)
    {
        // Undoes the rotation and the sign change of analyse, here around the synthesis peak.
        const float v = j >= so ? t[j - so] : -t[fftN - so + j];
        ring[at] += v * synthWindow[(size_t) j];
        if (++at == nb)
            at = 0;
    }
}

float StftFrame::readOutput (int channel) const noexcept
{
    return out.rings[(size_t) channel * (size_t) nb + (size_t) out.readPos] / out.windowSum[(size_t) out.readPos];
}

// Empties each slot as it is left, because that slot becomes the far end of the ring, where the
// next block is added.
void StftFrame::moveOutput (int count) noexcept
{
    for (int k = 0; k < count; ++k)
    {
        for (int c = 0; c < synthesisChannels; ++c)
            out.rings[(size_t) c * (size_t) nb + (size_t) out.readPos] = 0.0f;
        out.windowSum[(size_t) out.readPos] = windowSumFloor;
        if (++out.readPos == nb)
            out.readPos = 0;
    }
}
} // namespace vant

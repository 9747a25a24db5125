/*
 * Estimates the pitch of the newest samples in a ring buffer and turns it into a note reading with
 * cents and target string. detect averages the input down to the analysis rate, finds a rough
 * period on a further reduced copy, sharpens it by correlation and then by the phase advance
 * between two spectra. A success goes through finishReading, which smooths it over recent results;
 * a failure goes through holdOrClear, which repeats the last reading for a while. Both share the
 * history, the held reading and the miss count.
 */
#include "core/PitchDetector.h"

#include <algorithm>
#include <cmath>

namespace vant
{
namespace
{
// Equals frameLength + hop, so two full frames fit, the second starting 512 samples after the
// first.
constexpr int analysisLength = 8704; // newest samples analysed, at the analysis rate
constexpr int hop = 512;             // offset of the second phase frame, samples
constexpr int frameLength = 8192;
constexpr int reducedLength = 2048;  // the period search runs at a quarter of the analysis rate
constexpr double pi = 3.14159265358979323846;

// Dividing by n - 1 makes the window symmetric with zeros at both ends, so n must be above 1.
std::vector<float> hannWindow (int n)
{
    std::vector<float> w ((size_t) n);
    for (int i = 0; i < n; ++i)
        w[(size_t) i] = (float) (0.5 - 0.5 * std::cos (2.0 * pi * i / (n - 1)));
    return w;
}

// Rounds halves away from zero.
double roundHalfAway (double x) noexcept
{
    return x < 0.0 ? -std::floor (-x + 0.5) : std::floor (x + 0.5);
}
} // namespace

TunerRing::TunerRing()
    : samples (new std::atomic<float>[(size_t) size])
{
    for (int i = 0; i < size; ++i)
        samples[(size_t) i].store (0.0f, std::memory_order_relaxed);
}

// Assumes one writing thread, since the counter is loaded and stored separately. The counter is a
// running total, wrapped only when used as an index. The samples are stored first and the release
// store publishes them, pairing with the acquire load in detect.
void TunerRing::write (const float* input, int count) noexcept
{
    if (count <= 0)
        return;
    const uint64_t w = written.load (std::memory_order_relaxed);
    for (int i = 0; i < count; ++i)
        samples[(size_t) ((w + (uint64_t) i) & mask)].store (input[i], std::memory_order_relaxed);
    written.store (w + (uint64_t) count, std::memory_order_release);
}

// The transform buffers hold twice the transform size because the JUCE real-only calls work in
// place and return interleaved complex values. energy has one extra entry for the leading zero of
// its running sum.
PitchDetector::PitchDetector()
    : analysis ((size_t) analysisLength), reduced ((size_t) reducedLength),
      window2048 (hannWindow (reducedLength)), window8192 (hannWindow (frameLength)),
      phaseA ((size_t) 2 * frameLength), phaseB ((size_t) 2 * frameLength),
      correlationWork ((size_t) 2 * 4096), nsdf ((size_t) reducedLength),
      energy ((size_t) reducedLength + 1)
{
    // At most one lag is stored per positive lobe, so this capacity keeps detect from growing the
    // list.
    keyLags.reserve ((size_t) reducedLength);
}

void PitchDetector::setSampleRate (double rate) noexcept
{
    // A rate that is not finite, or not above 1000, falls back to 48000.
    sampleRate = std::isfinite (rate) && rate > 1000.0 ? rate : 48000.0;
    analysisRate = sampleRate / decimationFactor (sampleRate);
}

int PitchDetector::decimationFactor (double rate) noexcept
{
    // Rates up to 60000 are used as they are. Above that the factor is at least 2: 96000 gives 2,
    // 176400 gives 3.675 and so 4, and 61000 rounds to 1 but is raised to 2.
    if (! (rate > 60000.0) || ! std::isfinite (rate))
        return 1;
    return (int) juce::jlimit (2.0, 4.0, roundHalfAway (rate / 48000.0));
}

std::array<int, 6> PitchDetector::stringNotes() const noexcept
{
    // MIDI note numbers from the lowest string up. Tunings 1 to 3 lower every string by that many
    // semitones; tuning 4 lowers only the first, from 40 to 38.
    std::array<int, 6> notes { 40, 45, 50, 55, 59, 64 };
    if (tuning >= 1 && tuning <= 3)
        for (auto& n : notes)
            n -= tuning;
    else if (tuning == 4)
        notes[0] = 38;
    return notes;
}

const char* PitchDetector::noteName (int note) const noexcept
{
    static const char* const sharps[12] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    static const char* const flats[12] = { "C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A", "Bb", "B" };
    // The second modulo keeps negative notes in range: -1 gives 11, not -1.
    const int pc = ((note % 12) + 12) % 12;
    return (tuning == 1 || tuning == 3) ? flats[pc] : sharps[pc];
}

TunerReading PitchDetector::detect()
{
    // History is stored in cents relative to referenceA and the held reading depends on all four
    // settings, so old results cannot be mixed with new ones after a change.
    if (chromatic != cachedChromatic || tuning != cachedTuning || targetString != cachedTargetString
        || referenceA != cachedReferenceA)
    {
        cachedChromatic = chromatic;
        cachedTuning = tuning;
        cachedTargetString = targetString;
        cachedReferenceA = referenceA;
        held = {};
        historyCount = historyWrite = missCount = 0;
    }

    const uint64_t written = ring.written.load (std::memory_order_acquire);
    // No new samples since the last call counts as a miss, as do too few samples, a low level and
    // an unclear period.
    if (written == lastAnalysed)
        return holdOrClear (0.0f);
    lastAnalysed = written;

    const int b = decimationFactor (sampleRate);
    analysisRate = sampleRate / b;
    // At a factor of 2 this asks for 17408 raw samples.
    const uint64_t needed = (uint64_t) b * analysisLength;
    if (written < needed)
        return holdOrClear (0.0f);

    // The newest b * 8704 samples, averaged in groups of b.
    uint64_t pos = written - needed;
    double sum = 0.0;
    for (int i = 0; i < analysisLength; ++i)
    {
        float acc = 0.0f;
        for (int j = 0; j < b; ++j)
            acc += ring.read (pos++);
        analysis[(size_t) i] = acc / (float) b;
        sum += analysis[(size_t) i];
    }

    // A constant offset would raise the level and the correlation at every lag, so it is removed
    // before both are measured.
    const auto mean = (float) (sum / analysisLength);
    double squares = 0.0;
    for (auto& x : analysis)
    {
        x -= mean;
        squares += (double) x * x;
    }
    const auto level = (float) std::sqrt (squares / analysisLength);
    // The threshold is an RMS of about -65 dB relative to 1.0. Written negated, it also rejects a
    // NaN level.
    if (! (level >= 0.00056f))
        return holdOrClear (level);

    for (int j = 0; j < reducedLength; ++j)
    {
        // Skips the oldest 512 samples so that 2048 groups of four end exactly on the newest one:
        // 512 + 4·2047 + 3 = 8703.
        const float* a = analysis.data() + 512 + 4 * j;
        reduced[(size_t) j] = 0.25f * (a[0] + a[1] + a[2] + a[3]) * window2048[(size_t) j];
    }

    const auto estimate = estimatePeriod (reduced.data(), reducedLength);
    if (! estimate.found || estimate.clarity < 0.8)
        return holdOrClear (level);

    // The estimate is in reduced samples, hence the factor 4 to return to the analysis rate.
    const double period = refinePeriod (analysis.data() + 512, frameLength, 4.0 * estimate.period);
    double f = analysisRate / period;
    const double f2 = refineFrequencyByPhase (f);
    // The phase result replaces the correlation result only when the two agree within 40 cents.
    // Testing for a positive value first keeps the logarithm valid.
    if (f2 > 0.0 && std::abs (1200.0 * std::log2 (f2 / f)) < 40.0)
        f = f2;

    TunerReading r;
    r.fresh = true;
    r.hasPitch = true;
    r.frequency = f;
    r.level = level;
    return finishReading (r);
}

PitchDetector::Estimate PitchDetector::estimatePeriod (const float* x, int n)
{
    // Autocorrelation through a zero-padded 4096-point transform: r(tau) = sum x[j] x[j + tau].
    std::fill (correlationWork.begin(), correlationWork.end(), 0.0f);
    // The zeros after the 2048 samples stop the circular correlation from wrapping its end onto
    // its start.
    std::copy (x, x + n, correlationWork.begin());
    fft4096.performRealOnlyForwardTransform (correlationWork.data(), false);
    for (int k = 0; k < 4096; ++k)
    {
        const float re = correlationWork[(size_t) (2 * k)], im = correlationWork[(size_t) (2 * k + 1)];
        correlationWork[(size_t) (2 * k)] = re * re + im * im;
        correlationWork[(size_t) (2 * k + 1)] = 0.0f;
    }
    fft4096.performRealOnlyInverseTransform (correlationWork.data());
    const float* r = correlationWork.data();

    energy[0] = 0.0;
    for (int k = 0; k < n; ++k)
        energy[(size_t) k + 1] = energy[(size_t) k] + (double) x[k] * x[k];

    for (int tau = 0; tau < n; ++tau)
    {
        // Sums the energy of the two overlapping stretches, x[tau..n-1] and x[0..n-tau-1], from
        // the running total. Dividing 2·r by it keeps the measure between -1 and 1 apart from
        // rounding, even as the overlap shrinks.
        const double m = energy[(size_t) n] - energy[(size_t) tau] + energy[(size_t) (n - tau)];
        nsdf[(size_t) tau] = m > 1e-12 ? (float) (2.0 * r[tau] / m) : 0.0f;
    }

    // Lags count reduced samples of four analysis samples each, so the limits are 2 ms and 25 ms,
    // or 500 Hz down to 40 Hz. Capping at n - 2 keeps the lag + 1 read below in range.
    const int minLag = (int) (0.0005 * analysisRate);
    const int maxLag = std::min ((int) (0.00625 * analysisRate), n - 2);

    // Steps past the lobe around lag zero, which is high for any signal and says nothing about its
    // period.
    int t = 1;
    while (t < n && nsdf[(size_t) t] > 0.0f)
        ++t;
    if (t >= n)
        t = n - 1;

    keyLags.clear();
    float highest = 0.0f;
    while (t < maxLag)
    {
        while (t < maxLag && nsdf[(size_t) t] <= 0.0f)
            ++t;
        if (t >= maxLag)
            break;
        int best = t;
        while (t < maxLag && nsdf[(size_t) t] > 0.0f)
        {
            if (nsdf[(size_t) t] > nsdf[(size_t) best])
                best = t;
            ++t;
        }
        if (best >= minLag)
        {
            keyLags.push_back (best);
            highest = std::max (highest, nsdf[(size_t) best]);
        }
    }

    Estimate e;
    for (int lag : keyLags)
    {
        // Takes the first strong peak, not the highest, because multiples of the period peak too.
        // With 0.93 at lag 36 and 0.98 at lag 72 the bar is 0.882, so 36 wins.
        if (nsdf[(size_t) lag] >= 0.9f * highest)
        {
            const double a = nsdf[(size_t) lag - 1], v = nsdf[(size_t) lag], c = nsdf[(size_t) lag + 1];
            const double d = a - 2.0 * v + c;
            e.found = true;
            // Vertex of the parabola through three neighbours. Values 0.90, 1.00, 0.94 give d =
            // -0.16 and a shift of 0.125 towards the higher side; a nearly flat d keeps the whole
            // lag.
            e.period = std::abs (d) > 1e-12 ? lag + 0.5 * (a - c) / d : (double) lag;
            e.clarity = v;
            break;
        }
    }
    return e;
}

double PitchDetector::refinePeriod (const float* x, int count, double coarsePeriod)
{
    // Tries up to seven lags around the rounded period. Every lag sums the same number of
    // products, set by the largest one, so the scores compare fairly: a period near 436 uses lags
    // 433 to 439 and 7753 products.
    const int m = (int) roundHalfAway (coarsePeriod);
    const int lo = std::max (m - 3, 2);
    const int hi = m + 3;
    const int length = count - hi;
    if (length <= 0 || lo > hi)
        return coarsePeriod;

    double e0 = 0.0;
    for (int i = 0; i < length; ++i)
        e0 += (double) x[i] * x[i];

    double rho[7] = {};
    int best = 0;
    const int lags = hi - lo + 1;
    for (int l = 0; l < lags; ++l)
    {
        const int tau = lo + l;
        double cross = 0.0, shifted = 0.0;
        for (int i = 0; i < length; ++i)
        {
            cross += (double) x[i] * x[i + tau];
            shifted += (double) x[i + tau] * x[i + tau];
        }
        rho[l] = cross / std::sqrt (e0 * shifted + 1e-20);
        if (rho[l] > rho[best])
            best = l;
    }

    double lag = lo + best;
    // A best lag at either edge lacks a neighbour on one side and is returned as a whole number.
    if (best > 0 && best < lags - 1)
    {
        const double d = rho[best - 1] - 2.0 * rho[best] + rho[best + 1];
        if (std::abs (d) > 1e-12)
            lag += 0.5 * (rho[best - 1] - rho[best + 1]) / d;
    }
    return lag;
}

double PitchDetector::refineFrequencyByPhase (double f)
{
    for (int i = 0; i < frameLength; ++i)
    {
        phaseA[(size_t) i] = analysis[(size_t) i] * window8192[(size_t) i];
        phaseB[(size_t) i] = analysis[(size_t) (i + hop)] * window8192[(size_t) i];
    }
    fft8192.performRealOnlyForwardTransform (phaseA.data(), true);
    fft8192.performRealOnlyForwardTransform (phaseB.data(), true);

    // Looks for the strongest bin within two of the expected one; hi is exclusive. At 48000, 110
    // Hz falls at 18.77, so k0 is 18 and bins 16 to 20 are tried.
    const int k0 = (int) (f * frameLength / analysisRate);
    const int lo = juce::jlimit (1, 4095, k0 - 2);
    const int hi = std::min (k0 + 3, 4095);
    int k = lo;
    float bestPower = -1.0f;
    for (int bin = lo; bin < hi; ++bin)
    {
        const float re = phaseA[(size_t) (2 * bin)], im = phaseA[(size_t) (2 * bin + 1)];
        const float power = re * re + im * im;
        if (power > bestPower)
        {
            bestPower = power;
            k = bin;
        }
    }

    const float phiA = std::atan2 (phaseA[(size_t) (2 * k + 1)], phaseA[(size_t) (2 * k)]);
    const float phiB = std::atan2 (phaseB[(size_t) (2 * k + 1)], phaseB[(size_t) (2 * k)]);
    // A tone exactly on bin k advances by 2π·k·512/8192 = k·π/8 between the frames. The remainder
    // is wrapped to -π..π, with fmod's negative results lifted first, and each π/8 of it is one
    // bin of offset.
    double delta = (double) phiB - (double) phiA - k * pi / 8.0;
    delta = std::fmod (delta + pi, 2.0 * pi);
    if (delta < 0.0)
        delta += 2.0 * pi;
    delta -= pi;
    return (k + delta * 8.0 / pi) * analysisRate / frameLength;
}

TunerReading PitchDetector::finishReading (TunerReading r)
{
    missCount = 0;
    history[historyWrite] = 1200.0 * std::log2 (r.frequency / (double) referenceA);
    historyWrite = (historyWrite + 1) % 8;
    historyCount = std::min (historyCount + 1, 8);

    const int h = std::min (historyCount, 5);
    double newest[5];
    // Walks back from the latest entry; adding 16 keeps the index positive. With historyWrite at 0
    // the first read is 15 % 8 = 7.
    for (int i = 0; i < h; ++i)
        newest[i] = history[(historyWrite - 1 - i + 16) % 8];
    for (int i = 1; i < h; ++i) // insertion sort of at most five values
        for (int j = i; j > 0 && newest[j - 1] > newest[j]; --j)
            std::swap (newest[j - 1], newest[j]);
    // The median ignores a single outlier once three values exist. With an even count it is the
    // upper of the middle two.
    const double s = newest[h / 2];

    // Note 69 is the reference pitch. With a reference of 440, a median at 110.5 Hz is about
    // -2392.1 cents, so note 45.08, nearest 45 and 7.9 cents sharp.
    const double note = 69.0 + s / 100.0;
    r.nearestNote = (int) roundHalfAway (note);
    r.centsFromNearest = (note - r.nearestNote) * 100.0;
    r.frequency = (double) referenceA * std::pow (2.0, s / 1200.0);

    const auto strings = stringNotes();
    int closest = 0;
    for (int i = 1; i < 6; ++i)
        if (std::abs (note - strings[(size_t) i]) < std::abs (note - strings[(size_t) closest]))
            closest = i;
    r.stringIndex = targetString >= 0 && targetString <= 5 ? targetString : closest;
    r.targetNote = strings[(size_t) r.stringIndex];
    if (chromatic)
    {
        r.targetNote = r.nearestNote;
        r.stringIndex = -1;
    }
    r.centsFromTarget = (note - r.targetNote) * 100.0;

    r.steady = false;
    // All eight raw entries must lie within 3 cents of each other, so a reading cannot be steady
    // until eight successes follow a reset.
    if (historyCount == 8)
    {
        double lo = 1e300, hi = -1e300;
        for (double entry : history)
        {
            const double cents = (69.0 + entry / 100.0 - r.nearestNote) * 100.0;
            lo = std::min (lo, cents);
            hi = std::max (hi, cents);
        }
        r.steady = hi - lo < 3.0 && std::abs (r.centsFromTarget) < 1.5;
    }

    held = r;
    return r;
}

TunerReading PitchDetector::holdOrClear (float level)
{
    ++missCount;
    // Up to eleven misses in a row repeat the held reading, marked as not fresh; the twelfth drops
    // it.
    if (missCount < 12 && held.hasPitch)
    {
        auto r = held;
        r.fresh = false;
        r.steady = false;
        r.level = level;
        return r;
    }
    held = {};
    // historyWrite may stay where it is, because finishReading reads backwards from it and only as
    // far as historyCount allows.
    historyCount = 0;
    TunerReading empty;
    empty.level = level;
    return empty;
}
} // namespace vant

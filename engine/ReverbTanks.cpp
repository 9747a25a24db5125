/*
 * Turns one mono input sample into one reverb sample per call, through eight feedback delay lines.
 * In both tanks the lines are read first, a quarter of their sum is subtracted from each, and the
 * result is scaled by a decay gain, joined by fresh diffused input, damped and written back. That
 * subtraction keeps the total energy, so the decay gains and the damping alone decide how the tail
 * dies. Call prepare before process, since it sizes the buffers and derives the coefficients;
 * setDecay afterwards only moves ramp targets, which process follows sample by sample.
 */
#include "engine/ReverbTanks.h"

#include <cmath>
#include <cstdint>

namespace vant
{
namespace
{
constexpr double twoPi = 6.283185307179586;

double safeRate (double fs) noexcept { return std::isfinite (fs) && fs >= 1000.0 ? fs : 48000.0; }
// NaN, infinity and anything up to 0.1 give 1, not the nearest limit; only large finite values are
// clamped, to 4.
float safeScale (float s) noexcept { return std::isfinite (s) && s > 0.1f ? std::min (s, 4.0f) : 1.0f; }
int rampLength (double fs) noexcept { return std::max (1, (int) std::floor (fs * 0.02)); }

// Gain per pass of a line of `samples` length for a 60 dB fall over `seconds`.
float loopGain (double samples, double fs, double seconds) noexcept
{
    // 2400 samples at 48 kHz with a 2 s decay give 10^-0.075, about 0.841 or -1.5 dB per pass, so
    // 40 passes make 60 dB. Longer lines get lower gains, which lets all eight fade at the same
    // pace.
    return (float) std::pow (10.0, -3.0 * samples / (fs * seconds));
}

// Triangle in -1..1 from a phase in 0..4.
float triangle (float phase) noexcept
{
    // Phases 0, 1, 2, 3 and 4 give 0, 1, 0, -1 and 0, so wrapping from 4 to 0 causes no jump.
    return phase <= 1.0f ? phase : (phase <= 3.0f ? 2.0f - phase : phase - 4.0f);
}

constexpr double plateLineSeconds[8] = { 0.0237, 0.0293, 0.0371, 0.0419, 0.0473, 0.0539, 0.0591, 0.0677 };
constexpr double plateAllpassSeconds[4] = { 0.00477, 0.00359, 0.01273, 0.00931 };
constexpr double tightLineSeconds[8] = { 0.0293, 0.0377, 0.0431, 0.0533, 0.0611, 0.0719, 0.0833, 0.0971 };
constexpr double roomLineSeconds[8] = { 0.0311, 0.0437, 0.0593, 0.0679, 0.0797, 0.0893, 0.1019, 0.1133 };
} // namespace

//==============================================================================
void PlateTank::prepare (double sampleRate, float sizeScale)
{
    rate = safeRate (sampleRate);
    scale = safeScale (sizeScale);
    for (size_t i = 0; i < lengths.size(); ++i)
        lengths[i] = 1 + (int) std::floor (scale * rate * plateLineSeconds[i]);
    // Room for the longest line plus the modulation's swing (6 samples) and its interpolation.
    frameCount = *std::max_element (lengths.begin(), lengths.end()) + 64;
    // The eight spare floats leave room to move the first frame up to a 32-byte boundary. With a
    // misalignment of 16 bytes, frames starts 4 floats in. It points into ring, so it must be
    // worked out again after any reallocation.
    ring.assign ((size_t) frameCount * 8 + 8, 0.0f);
    const auto misalignment = reinterpret_cast<std::uintptr_t> (ring.data()) % 32;
    frames = ring.data() + (misalignment == 0 ? 0 : (32 - misalignment) / sizeof (float));
    writeFrame = 0;
    for (size_t i = 0; i < allpasses.size(); ++i)
        allpasses[i].allocate ((size_t) (1 + std::floor (rate * plateAllpassSeconds[i])));
    predelay.allocate ((size_t) std::floor (rate * 0.2) + 2);
    // process reads one sample further back than this, so the cap at size - 1 keeps that read
    // within the buffer. At 48 kHz the predelay is 572 samples.
    predelaySamples = std::min ((int) std::floor (predelayMs * 0.001 * rate), (int) predelay.data.size() - 1);
    for (auto& g : gains)
        g.reset (rampLength (rate));
    // Needs rate and lengths, and the ramps already reset; the closing reset() then jumps the
    // gains to these targets instead of gliding.
    setDecay (decayTime);
    // One-pole feedback coefficient, about 0.427 at 48 kHz. Staying below 1 keeps the recursion
    // stable.
    damping = (float) std::clamp (std::exp (-twoPi * dampingHz / rate), 0.0, 0.999);
    // The triangle's period is 4, so 0.6 per second is one swing in about 6.7 s.
    modIncrement = (float) (0.6 / rate);
    reset();
}

void PlateTank::reset() noexcept
{
    std::fill (ring.begin(), ring.end(), 0.0f);
    writeFrame = 0;
    for (auto& a : allpasses)
        a.clear();
    predelay.clear();
    dampState.fill (0.0f);
    for (auto& g : gains)
        g.setCurrentAndTarget (g.target);
    modPhase = 0.0f;
}

void PlateTank::setDecay (float seconds) noexcept
{
    decayTime = std::isfinite (seconds) ? std::max (seconds, 0.05f) : 2.4f;
    for (size_t i = 0; i < gains.size(); ++i)
        gains[i].setTargetExact (loopGain (lengths[i], rate, decayTime));
}

float PlateTank::process (float x) noexcept
{
    predelay.write (x);
    // write() has moved past the new sample, so "the predelay ago" is predelay + 1 behind the next write.
    float diffused = predelay.readWhole (predelaySamples + 1);
    for (auto& a : allpasses)
        diffused = a.process (diffused, 0.62f);

    modPhase += modIncrement;
    if (modPhase >= 4.0f)
        modPhase -= 4.0f;
    const float m = triangle (modPhase);

    // Lines 0 and 1 swing by up to 6 samples and are read between samples; the other six at their
    // whole lengths, so interpolation would add exactly 0 to them.
    alignas (32) float y[8];
    for (int i = 0; i < 2; ++i)
    {
        // Reads happen before this sample's frame is written, so the frame at writeFrame still
        // holds the oldest data.
        double p = (double) writeFrame - ((double) lengths[(size_t) i] + 6.0 * m);
        while (p < 0.0)
            p += frameCount;
        // A tiny negative p can round to exactly frameCount after the wrap; the cap keeps the
        // index inside the ring.
        const int i0 = std::min ((int) p, frameCount - 1);
        const int i1 = i0 + 1 < frameCount ? i0 + 1 : 0;
        const float frac = (float) (p - i0);
        const float a = frames[i0 * 8 + i], b = frames[i1 * 8 + i];
        y[i] = a + (b - a) * frac;
    }
    for (int i = 2; i < 8; ++i)
    {
        const int f = writeFrame - lengths[(size_t) i];
        y[i] = frames[(f < 0 ? f + frameCount : f) * 8 + i];
    }

    float sum = 0.0f;
    for (int i = 0; i < 8; ++i) // in line order, as the output has always summed them
        sum += y[i];
    // Subtracting 2/8 of the sum is a reflection that preserves energy: a lone 1 becomes 0.75 and
    // seven times -0.25, whose squares again add up to 1.
    const float quarter = sum * 0.25f;

    alignas (32) float g[8];
    for (size_t i = 0; i < 8; ++i)
        g[i] = gains[i].next();
    float* out = frames + writeFrame * 8;
    float* state = dampState.data();
    for (int i = 0; i < 8; ++i) // one vector: no lane depends on another
    {
        const float in = (y[i] - quarter) * g[i] + diffused;
        // Low-pass with unity gain at DC, so damping shortens the highs without changing the decay
        // of the lows.
        state[i] = in + (state[i] - in) * damping;
        out[i] = state[i];
    }
    if (++writeFrame >= frameCount)
        writeFrame = 0;
    return sum * 0.125f;
}

//==============================================================================
void RoomTank::prepare (double sampleRate, float sizeScale)
{
    rate = safeRate (sampleRate);
    scale = safeScale (sizeScale);
    const double* seconds = tight ? tightLineSeconds : roomLineSeconds;
    for (size_t i = 0; i < lines.size(); ++i)
    {
        lengths[i] = rate * scale * seconds[i];
        // The lengths stay fractional here. The 32 extra samples cover the swing of up to 12 and
        // the interpolation neighbour.
        lines[i].allocate ((size_t) std::floor (lengths[i]) + 32);
    }
    // Delays grow with the stage, from 14 to 96 samples at 48 kHz and scale 1. All sixteen are
    // sized, though process runs only four unless tight is set.
    for (size_t i = 0; i < allpasses.size(); ++i)
        allpasses[i].allocate ((size_t) std::max (1.0, std::floor (((double) i * 0.000113 + 0.00031) * rate * scale)));
    input.allocate (1 + (size_t) std::floor (0.15 * rate));
    inputHighPass.setCoefficients (highPassBiquad (rate, tight ? 180.0 : 100.0, 0.707));
    outputLowPass.setCoefficients (lowPassBiquad (rate, tight ? 4600.0 : 10000.0));
    damping = (float) std::exp (-twoPi * (tight ? 3600.0 : 5700.0) / rate);
    modIncrement = (float) ((moving ? 0.43 : 0.13) / rate);
    for (auto& g : gains)
        g.reset (rampLength (rate));
    // Preparing discards an earlier decay setting, so callers must set it again. applyGains is
    // called directly because setDecay would return early on an equal value and leave gains for
    // the old lengths.
    decayTime = 2.4f;
    applyGains();
    reset();
}

void RoomTank::reset() noexcept
{
    for (auto& l : lines)
        l.clear();
    for (auto& a : allpasses)
        a.clear();
    input.clear();
    inputHighPass.reset();
    outputLowPass.reset();
    dampState.fill (0.0f);
    for (auto& g : gains)
        g.setCurrentAndTarget (g.target);
    modPhase = 0.0f;
}

void RoomTank::applyGains() noexcept
{
    for (size_t i = 0; i < gains.size(); ++i)
        gains[i].setTargetExact (loopGain (lengths[i], rate, decayTime));
}

void RoomTank::setDecay (float seconds) noexcept
{
    const float s = std::isfinite (seconds) ? std::clamp (seconds, 0.3f, 6.0f) : 2.4f;
    if (s == decayTime)
        return;
    decayTime = s;
    applyGains();
}

float RoomTank::process (float x) noexcept
{
    input.write (inputHighPass.process (x));
    // Taps are measured from the sample just written, which is one behind the next write.
    const auto tap = [this] (double secondsBack) { return input.read (secondsBack * rate + 1.0); };
    float b = tap (tight ? 0.004 : 0.019);
    // These reflections go straight to the output sum and bypass the diffuser and the feedback
    // loop.
    const float early = tight ? 0.0f : 0.13f * tap (0.047) + 0.19f * tap (0.027) - 0.08f * tap (0.071);

    const int stages = tight ? 16 : 4;
    const float g = tight ? 0.72f : 0.57f;
    for (int i = 0; i < stages; ++i)
        b = allpasses[(size_t) i].process (b, g);

    modPhase += modIncrement;
    if (modPhase >= 1.0f)
        modPhase -= 1.0f;

    std::array<float, 8> y;
    float sum = 0.0f;
    for (size_t i = 0; i < lines.size(); ++i)
    {
        float offset = 0.0f;
        if (! tight)
        {
            // Each line runs an eighth of a cycle after the previous one, so the lengths do not
            // all move together.
            float p = modPhase + (float) i / 8.0f;
            if (p >= 1.0f)
                p -= 1.0f;
            const float d = std::abs (p - 0.5f);
            offset = moving ? 12.0f - 48.0f * d : 1.2f - 4.8f * d;
        }
        y[i] = lines[i].read (lengths[i] + offset);
        sum += y[i];
    }
    const float quarter = sum * 0.25f;
    // Writing waits until all eight lines are read, because the mix needs the complete sum.
    for (size_t i = 0; i < lines.size(); ++i)
    {
        const float in = (y[i] - quarter) * gains[i].next() + b;
        dampState[i] = in + (dampState[i] - in) * damping;
        lines[i].write (dampState[i]);
    }
    const float out = (y[0] - y[1] + y[2] - y[3] + y[4] - y[5] + y[6] - y[7]) * 0.125f + early;
    return outputLowPass.process (out);
}
} // namespace vant

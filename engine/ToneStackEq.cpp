/*
 * Runs audio through up to ten biquads in series: six fixed voicing bands, then four tone bands
 * whose gains glide. setGains only sets ramp targets; advanceControls moves the ramps by one
 * sample and rebuilds the tone filters from their current values. The block version of process
 * takes a shorter path when nothing glides, and processFour runs four matching stacks in vector
 * lanes. Both must leave filter and glide state as sample-by-sample processing would, because the
 * next block may take another path.
 */
#include "engine/ToneStackEq.h"

#include <algorithm>
#include <cmath>

namespace vant
{
namespace
{
struct Band
{
    double hz, dB;
};
// Fixed voicing correction, peaking bands with Q 0.9, in series in this order.
constexpr Band voicingBands[6] = { { 84.0, -2.5 }, { 173.0, -1.57 }, { 353.0, 1.01 },
                                   { 707.0, 1.93 }, { 2828.0, -1.03 }, { 9165.0, -0.57 } };

// A NaN kept in gainsDb would never compare equal, and setGains would then retarget the ramps on
// every call.
float finiteOrZero (float v) noexcept { return std::isfinite (v) ? std::clamp (v, -60.0f, 60.0f) : 0.0f; }
} // namespace

ToneStackEq::ToneStackEq() { prepare (48000.0); }

void ToneStackEq::prepare (double sampleRate)
{
    rate = std::isfinite (sampleRate) && sampleRate >= 1.0 ? sampleRate : 48000.0;
    // Glides last 20 ms: 960 samples at 48000. Rates below 50 would give 0, hence the minimum of
    // 1.
    const int length = std::max (1, (int) std::floor (rate * 0.02));
    for (size_t i = 0; i < gainRamps.size(); ++i)
    {
        gainRamps[i].reset (length);
        // Ends a running glide at its target. This has to precede buildToneFilters, which reads
        // the ramps' current values.
        gainRamps[i].setCurrentAndTarget (gainsDb[i]);
    }
    for (size_t i = 0; i < voicing.size(); ++i)
        voicing[i].setCoefficients (peakingBiquad (rate, voicingBands[i].hz, 0.9, voicingBands[i].dB));
    buildToneFilters();
    sampleCounter = 0;
    rampsWereMoving = false;
    reset();
}

void ToneStackEq::reset() noexcept
{
    for (auto& b : voicing)
        b.reset();
    for (auto& b : tone)
        b.reset();
}

void ToneStackEq::setGains (float bassDb, float midDb, float trebleDb, float presenceDb) noexcept
{
    const std::array<float, 4> g { finiteOrZero (bassDb), finiteOrZero (midDb), finiteOrZero (trebleDb),
                                   finiteOrZero (presenceDb) };
    // Repeated calls with unchanged settings leave a running glide alone. The test follows the
    // clamp, so 70 dB after 60 dB also counts as unchanged.
    if (g == gainsDb)
        return;
    gainsDb = g;
    for (size_t i = 0; i < g.size(); ++i)
        gainRamps[i].setTargetExact (g[i]);
}

void ToneStackEq::buildToneFilters() noexcept
{
    tone[0].setCoefficients (lowShelfBiquad (rate, 120.0, gainRamps[0].current));
    tone[1].setCoefficients (peakingBiquad (rate, 650.0, 0.7, gainRamps[1].current));
    tone[2].setCoefficients (highShelfBiquad (rate, 2600.0, gainRamps[2].current));
    tone[3].setCoefficients (peakingBiquad (rate, 4200.0, 0.8, gainRamps[3].current));
}

bool ToneStackEq::advanceControls() noexcept
{
    bool moving = false;
    for (auto& r : gainRamps)
    {
        // Each ramp is stepped before the result is combined, so one moving ramp cannot keep the
        // others from advancing.
        r.next();
        moving = moving || r.isMoving();
    }
    // Retune every 16th sample while a gain glides, and once more on the ramp's last step.
    bool rebuilt = false;
    if (moving)
    {
        if (++sampleCounter >= 16)
        {
            sampleCounter = 0;
            buildToneFilters();
            rebuilt = true;
        }
    }
    else if (rampsWereMoving)
    {
        // The last periodic rebuild may be up to 15 samples old, so this one brings the filters to
        // the final gains. Clearing the counter gives the next glide a full first interval.
        sampleCounter = 0;
        buildToneFilters();
        rebuilt = true;
    }
    rampsWereMoving = moving;
    return rebuilt;
}

bool ToneStackEq::controlsAtRest() const noexcept
{
    // The closing rebuild is still due while this flag is set, even if no ramp moves any more.
    if (rampsWereMoving)
        return false;
    for (const auto& r : gainRamps)
        if (r.isMoving())
            return false;
    return true;
}

float ToneStackEq::process (float x) noexcept
{
    advanceControls();
    if (correctionOn)
        for (auto& b : voicing)
            x = b.process (x);
    for (auto& b : tone)
        x = b.process (x);
    return x;
}

void ToneStackEq::process (float* data, int n) noexcept
{
    if (! controlsAtRest())
    {
        for (int i = 0; i < n; ++i)
            data[i] = process (data[i]);
        return;
    }
    // At rest the controls do not change within the block.
    if (correctionOn)
        for (auto& b : voicing)
            for (int i = 0; i < n; ++i)
                data[i] = b.process (data[i]);
    // Running one band over the whole block before the next gives the same result, since a band
    // depends only on its own input and past state.
    for (auto& b : tone)
        if (! b.isIdentityAtRest())
            for (int i = 0; i < n; ++i)
                data[i] = b.process (data[i]);
}

// Filter states are not compared, because each lane loads and stores its own.
bool ToneStackEq::inStepWith (const ToneStackEq& o) const noexcept
{
    if (rate != o.rate || correctionOn != o.correctionOn || gainsDb != o.gainsDb || sampleCounter != o.sampleCounter
        || rampsWereMoving != o.rampsWereMoving)
        return false;
    for (size_t i = 0; i < gainRamps.size(); ++i)
    {
        const auto &a = gainRamps[i], &b = o.gainRamps[i];
        if (a.current != b.current || a.target != b.target || a.countdown != b.countdown || a.step != b.step
            || a.length != b.length)
            return false;
    }
    return true;
}

namespace
{
typedef float Lanes __attribute__ ((vector_size (16))); // four channels

// One section over four lanes: the same operations in the same order as Biquad::process.
struct QuadSection
{
    Lanes b0, b1, b2, a1, a2, s1, s2;

    void load (const Biquad* const sections[4]) noexcept
    {
        // One stack's coefficients serve all lanes; processFour has already checked that the
        // stacks are in step.
        setCoefficients (sections[0]->coefficients());
        for (int c = 0; c < 4; ++c)
        {
            s1[c] = sections[c]->state1();
            s2[c] = sections[c]->state2();
        }
    }

    void setCoefficients (const BiquadCoefficients& k) noexcept
    {
        // Adding a scalar to a zero vector copies it into all four lanes.
        b0 = Lanes {} + k.b0, b1 = Lanes {} + k.b1, b2 = Lanes {} + k.b2, a1 = Lanes {} + k.a1, a2 = Lanes {} + k.a2;
    }

    void store (Biquad* const sections[4]) const noexcept
    {
        for (int c = 0; c < 4; ++c)
            sections[c]->setState (s1[c], s2[c]);
    }

    Lanes process (Lanes x) noexcept
    {
        const Lanes y = b0 * x + s1;
        // s1 needs the old s2, so it is updated first.
        s1 = b1 * x - a1 * y + s2;
        s2 = b2 * x - a2 * y;
        return y;
    }
};
} // namespace

void ToneStackEq::processFour (ToneStackEq* const stacks[4], float* const data[4], int n) noexcept
{
    for (int c = 1; c < 4; ++c)
        if (! stacks[c]->inStepWith (*stacks[0]))
        {
            for (int k = 0; k < 4; ++k)
                stacks[k]->process (data[k], n);
            return;
        }

    ToneStackEq& lead = *stacks[0];
    const bool atRest = lead.controlsAtRest();
    QuadSection sections[10];
    int count = 0;
    int toneFirst = 0;
    const auto gather = [&] (auto member, size_t index) {
        const Biquad* column[4];
        for (int c = 0; c < 4; ++c)
            column[c] = &(stacks[c]->*member)[index];
        sections[count++].load (column);
    };
    if (lead.correctionOn)
        for (size_t b = 0; b < 6; ++b)
            gather (&ToneStackEq::voicing, b);
    toneFirst = count;
    // Maps a tone section back to its band. With correction on and only mid active at rest,
    // toneFirst is 6, sections[6] holds mid and toneBand[0] is 1.
    int toneBand[4] {};
    for (size_t b = 0; b < 4; ++b)
    {
        // A band is left out only at rest and only if all four stacks can skip it; one lane that
        // needs it keeps it for all.
        bool skip = atRest;
        for (int c = 0; c < 4 && skip; ++c)
            skip = stacks[c]->tone[b].isIdentityAtRest();
        if (! skip)
        {
            // gather increments count, so the band must be noted first.
            toneBand[count - toneFirst] = (int) b;
            gather (&ToneStackEq::tone, b);
        }
    }

    for (int i = 0; i < n; ++i)
    {
        // Only the lead's ramps advance; its rebuilt coefficients go to all lanes before the
        // sample is filtered, as in process.
        if (! atRest && lead.advanceControls())
            for (int t = toneFirst; t < count; ++t)
                sections[t].setCoefficients (lead.tone[(size_t) toneBand[t - toneFirst]].coefficients());
        Lanes x { data[0][i], data[1][i], data[2][i], data[3][i] };
        for (int s = 0; s < count; ++s)
            x = sections[s].process (x);
        for (int c = 0; c < 4; ++c)
            data[c][i] = x[c];
    }

    // The lanes' states back into their stacks, and the lead's glide state into the other three.
    int s = 0;
    // s must visit the sections in the order gather filled them, or states would land in the wrong
    // filters.
    const auto scatter = [&] (auto member, size_t index) {
        Biquad* column[4];
        for (int c = 0; c < 4; ++c)
            column[c] = &(stacks[c]->*member)[index];
        sections[s++].store (column);
    };
    if (lead.correctionOn)
        for (size_t b = 0; b < 6; ++b)
            scatter (&ToneStackEq::voicing, b);
    for (int t = toneFirst; t < count; ++t)
        scatter (&ToneStackEq::tone, (size_t) toneBand[t - toneFirst]);
    for (int c = 1; c < 4; ++c)
    {
        auto& other = *stacks[c];
        // The other ramps stood still during the loop. Without this copy the stacks would be out
        // of step at the next block after a glide.
        other.gainRamps = lead.gainRamps;
        other.sampleCounter = lead.sampleCounter;
        other.rampsWereMoving = lead.rampsWereMoving;
        for (size_t b = 0; b < 4; ++b)
            other.tone[b].setCoefficients (lead.tone[b].coefficients());
    }
}
} // namespace vant

/*
 * Computes complex Fourier transforms of general length by splitting the length into a power of
 * two and an odd remainder. The power-of-two part runs as passes that swap between the output and
 * a scratch buffer; the odd part is a short butterfly across the resulting blocks. setSize builds
 * the tables and a list of steps, and a transform walks that list in order, because later steps
 * work on what earlier ones left in the work and output arrays. Both directions use the same
 * tables, with the imaginary sign flipped for the inverse. Scratch belongs to the object, so it
 * can carry one transform at a time.
 */
#include "core/MixedRadixFft.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace vant
{

namespace
{
constexpr double twoPi = 6.283185307179586476925286766559;

// Angle worked out in double, rounded to float, then sine and cosine in single precision.
inline void unitRoot (double angle, float& re, float& im) noexcept
{
    const auto a = static_cast<float> (angle);
    re = std::cos (a);
    im = std::sin (a);
}

// Clearing the lowest set bit leaves zero only for a power of two: 8 & 7 is 0, while 12 & 11 is 8.
// The attribute is needed because the one call sits inside an assert, which disappears when NDEBUG
// is defined.
[[maybe_unused]] bool isPowerOfTwo (int v) noexcept { return v > 0 && (v & (v - 1)) == 0; }
} // namespace

//==============================================================================
void Pow2Fft::setSize (int newSize)
{
    // Lengths 0 and 1 pass the check and end up with zero passes; run deals with them before its
    // main loop. A negative length becomes 0.
    assert (newSize <= 1 || isPowerOfTwo (newSize));
    n = std::max (newSize, 0);
    // Walks the same sequence of lengths as run, so the two must change together. 32 goes to 8, 2,
    // 1 and counts three passes; 16 goes to 4, 1 and counts two.
    passes = 0;
    for (int len = n; len > 1; len /= (len == 2 ? 2 : 4))
        ++passes;

    // One table serves every pass. A pass of length len needs e^(-2πi·p/len), and since s·len
    // stays equal to n that is entry p·s.
    twRe.assign ((size_t) n, 0.0f);
    twIm.assign ((size_t) n, 0.0f);
    for (int j = 0; j < n; ++j)
        unitRoot (-twoPi * j / n, twRe[(size_t) j], twIm[(size_t) j]);
    tmpRe.assign ((size_t) n, 0.0f);
    tmpIm.assign ((size_t) n, 0.0f);
}

void Pow2Fft::forward (const float* inRe, const float* inIm, float* outRe, float* outIm) noexcept
{
    run<false> (inRe, inIm, outRe, outIm);
}

void Pow2Fft::inverse (const float* inRe, const float* inIm, float* outRe, float* outIm) noexcept
{
    run<true> (inRe, inIm, outRe, outIm);
}

// Each pass reads from xr/xi and writes to yr/yi in an order that sorts as it goes, so no bit
// reversal is needed afterwards. The template flag fixes the direction at compile time and keeps
// the test out of the inner loops.
template <bool Inverse>
void Pow2Fft::run (const float* inRe, const float* inIm, float* outRe, float* outIm) noexcept
{
    if (n < 2)
    {
        if (n == 1)
        {
            outRe[0] = inRe[0];
            outIm[0] = inIm[0];
        }
        return;
    }

    const float sign = Inverse ? -1.0f : 1.0f; // flips the imaginary part of every twiddle
    const float* xr = inRe;
    const float* xi = inIm;
    // len is the transform length still to be split and s the spacing built up so far; their
    // product stays n. For n = 32 the pairs (len, s) run (32, 1), (8, 4), (2, 16).
    int len = n, s = 1;

    for (int pass = 0; pass < passes; ++pass)
    {
        // The passes alternate between the output and the scratch so that the last lands in the output.
        const bool toOut = ((passes - 1 - pass) % 2) == 0;
        // Three passes write output, scratch, output; two write scratch, output. With an odd count
        // the first pass fills the output while still reading the input, which would be corrupted
        // if they overlapped.
        float* yr = toOut ? outRe : tmpRe.data();
        float* yi = toOut ? outIm : tmpIm.data();

        if (len == 2)
        {
            // Length 2 comes up only in the last pass, where s is n / 2 and the sole twiddle is 1,
            // so a plain sum and difference are enough.
            for (int k = 0; k < s; ++k)
            {
                const float ar = xr[k], ai = xi[k], br = xr[k + s], bi = xi[k + s];
                yr[k] = ar + br;
                yi[k] = ai + bi;
                yr[k + s] = ar - br;
                yi[k + s] = ai - bi;
            }
            len = 1;
        }
        else
        {
            const int m4 = len / 4;
            for (int p = 0; p < m4; ++p)
            {
                // p·s is below n / 4, so the largest index, 3·t1, stays below 3n / 4 and needs no
                // wrapping. For n = 16 in the first pass, p = 3 reads entries 3, 6 and 9.
                const int t1 = p * s;
                const float w1r = twRe[(size_t) t1], w1i = sign * twIm[(size_t) t1];
                const float w2r = twRe[(size_t) (2 * t1)], w2i = sign * twIm[(size_t) (2 * t1)];
                const float w3r = twRe[(size_t) (3 * t1)], w3i = sign * twIm[(size_t) (3 * t1)];
                // The four inputs of a butterfly lie n / 4 apart, while its four outputs lie s
                // apart. This regrouping is what leaves the final result in natural order.
                const float* ar = xr + s * p;
                const float* ai = xi + s * p;
                const float* br = ar + s * m4;
                const float* bi = ai + s * m4;
                const float* cr = br + s * m4;
                const float* ci = bi + s * m4;
                const float* dr = cr + s * m4;
                const float* di = ci + s * m4;
                float* y0r = yr + s * 4 * p;
                float* y0i = yi + s * 4 * p;

                for (int k = 0; k < s; ++k)
                {
                    const float apcR = ar[k] + cr[k], apcI = ai[k] + ci[k];
                    const float amcR = ar[k] - cr[k], amcI = ai[k] - ci[k];
                    const float bpdR = br[k] + dr[k], bpdI = bi[k] + di[k];
                    const float bmdR = br[k] - dr[k], bmdI = bi[k] - di[k];
                    // forward: -i·(b - d); inverse: +i·(b - d)
                    const float jR = Inverse ? -bmdI : bmdI;
                    const float jI = Inverse ? bmdR : -bmdR;

                    y0r[k] = apcR + bpdR;
                    y0i[k] = apcI + bpdI;

                    const float x1r = amcR + jR, x1i = amcI + jI;
                    y0r[k + s] = x1r * w1r - x1i * w1i;
                    y0i[k + s] = x1r * w1i + x1i * w1r;

                    const float x2r = apcR - bpdR, x2i = apcI - bpdI;
                    y0r[k + 2 * s] = x2r * w2r - x2i * w2i;
                    y0i[k + 2 * s] = x2r * w2i + x2i * w2r;

                    const float x3r = amcR - jR, x3i = amcI - jI;
                    y0r[k + 3 * s] = x3r * w3r - x3i * w3i;
                    y0i[k + 3 * s] = x3r * w3i + x3i * w3r;
                }
            }
            len = m4;
            s *= 4;
        }
        // The buffer just written feeds the next pass, so the caller's input is read by the first
        // pass only.
        xr = yr;
        xi = yi;
    }
}

//==============================================================================
void MixedRadixFft::setSize (int newSize)
{
    // The old plan is dropped before the zero test, so size 0 leaves no steps and the transforms
    // then do nothing.
    m = std::max (newSize, 0);
    plan.clear();
    if (m == 0)
    {
        p = q = 0;
        inner.setSize (0);
        return;
    }

    // Pulls out every factor of two, which leaves q odd. For m = 12, p goes 1, 2, 4 and stops
    // because 12 % 8 is 4, giving q = 3.
    p = 1;
    while ((m % (p * 2)) == 0)
        p *= 2;
    q = m / p;
    inner.setSize (p);

    workRe.assign ((size_t) m, 0.0f);
    workIm.assign ((size_t) m, 0.0f);
    // Row r = 0 would be all ones and is not stored, so row r starts at p·(r - 1). For m = 12 that
    // makes 4·2 = 8 entries, and for q = 1 none.
    stageRe.assign ((size_t) (p * std::max (q - 1, 0)), 0.0f);
    stageIm.assign (stageRe.size(), 0.0f);
    for (int r = 1; r < q; ++r)
        for (int i = 0; i < p; ++i)
            unitRoot (-twoPi * (double) r * i / m, stageRe[(size_t) (i + p * (r - 1))], stageIm[(size_t) (i + p * (r - 1))]);

    genRe.clear();
    genIm.clear();
    // Only the generic butterfly reads this table. It is cleared first so that a change to a
    // smaller q does not keep the old roots.
    if (q > 5)
    {
        genRe.resize ((size_t) q);
        genIm.resize ((size_t) q);
        for (int k = 0; k < q; ++k)
            unitRoot (-twoPi * k / q, genRe[(size_t) k], genIm[(size_t) k]);
    }
    genTmpRe.assign ((size_t) q, 0.0f);
    genTmpIm.assign ((size_t) q, 0.0f);

    if (q == 1)
    {
        // A pure power of two needs no reordering or stage twiddles, so the inner transform goes
        // straight from input to output.
        plan.push_back ({ StepKind::whole, 0 });
        return;
    }
    // The order is binding from one kind of step to the next, though the blocks touch separate
    // ranges. m = 12 gives six steps: permute, blocks at 0, 4 and 8, twiddle, butterfly.
    plan.push_back ({ StepKind::permute, 0 });
    for (int r = 0; r < q; ++r)
        plan.push_back ({ StepKind::block, p * r });
    plan.push_back ({ StepKind::twiddle, 0 });
    plan.push_back ({ StepKind::butterfly, 0 });
}

// Indices must run from 0 to numSteps() - 1 without another transform on this object in between,
// since partial results stay in the work arrays and in the caller's output.
void MixedRadixFft::runStep (int index, const float* inRe, const float* inIm, float* outRe, float* outIm) noexcept
{
    step<false> (index, inRe, inIm, outRe, outIm);
}

void MixedRadixFft::runInverseStep (int index, const float* inRe, const float* inIm, float* outRe, float* outIm) noexcept
{
    step<true> (index, inRe, inIm, outRe, outIm);
}

void MixedRadixFft::forward (const float* inRe, const float* inIm, float* outRe, float* outIm) noexcept
{
    for (int s = 0; s < numSteps(); ++s)
        step<false> (s, inRe, inIm, outRe, outIm);
}

void MixedRadixFft::inverse (const float* inRe, const float* inIm, float* outRe, float* outIm) noexcept
{
    for (int s = 0; s < numSteps(); ++s)
        step<true> (s, inRe, inIm, outRe, outIm);
}

template <bool Inverse>
void MixedRadixFft::step (int index, const float* inRe, const float* inIm, float* outRe, float* outIm) noexcept
{
    // An index outside the plan is ignored, which covers any index when the size is 0.
    if (index < 0 || index >= numSteps())
        return;
    const Step st = plan[(size_t) index];

    switch (st.kind)
    {
        case StepKind::whole:
            if (Inverse) inner.inverse (inRe, inIm, outRe, outIm);
            else inner.forward (inRe, inIm, outRe, outIm);
            break;

        case StepKind::permute:
            // Decimation in time: element Q·j + r goes to block r, place j.
            for (int r = 0; r < q; ++r)
            {
                // With q = 3 and p = 4, block 1 collects elements 1, 4, 7 and 10. After this copy
                // the input is no longer read.
                float* dr = workRe.data() + p * r;
                float* di = workIm.data() + p * r;
                for (int j = 0; j < p; ++j)
                {
                    dr[j] = inRe[q * j + r];
                    di[j] = inIm[q * j + r];
                }
            }
            break;

        case StepKind::block:
            if (Inverse) inner.inverse (workRe.data() + st.offset, workIm.data() + st.offset, outRe + st.offset, outIm + st.offset);
            else inner.forward (workRe.data() + st.offset, workIm.data() + st.offset, outRe + st.offset, outIm + st.offset);
            break;

        case StepKind::twiddle:
        {
            const float sign = Inverse ? -1.0f : 1.0f;
            // Works in place on the output. Block 0 is skipped because its factors are all 1.
            for (int r = 1; r < q; ++r)
            {
                float* xr = outRe + p * r;
                float* xi = outIm + p * r;
                const float* wr = stageRe.data() + p * (r - 1);
                const float* wi = stageIm.data() + p * (r - 1);
                for (int i = 0; i < p; ++i)
                {
                    const float a = xr[i], b = xi[i], c = wr[i], d = sign * wi[i];
                    xr[i] = a * c - b * d;
                    xi[i] = a * d + b * c;
                }
            }
            break;
        }

        case StepKind::butterfly:
            butterflies<Inverse> (outRe, outIm);
            break;
    }
}

template <bool Inverse>
void MixedRadixFft::butterflies (float* re, float* im) noexcept
{
    // s·(x) below is the sign of the imaginary unit of the roots: -1 forward, +1 inverse.
    const float sg = Inverse ? 1.0f : -1.0f;

    // Each i takes one value from every block, at i, i + p, i + 2p and so on, and result k goes
    // back to i + p·k, its final position. All inputs are therefore loaded or combined before the
    // first store.
    if (q == 2)
    {
        for (int i = 0; i < p; ++i)
        {
            const float ar = re[i], ai = im[i], br = re[i + p], bi = im[i + p];
            re[i] = ar + br; im[i] = ai + bi;
            re[i + p] = ar - br; im[i + p] = ai - bi;
        }
    }
    else if (q == 3)
    {
        // The roots at 120° and 240° are conjugates with real part -0.5 and imaginary parts
        // ±0.8660254, so outputs 1 and 2 share m and differ only in the sign of the h terms.
        const float h = 0.8660254f * sg;
        for (int i = 0; i < p; ++i)
        {
            const float x0r = re[i], x0i = im[i];
            const float x1r = re[i + p], x1i = im[i + p];
            const float x2r = re[i + 2 * p], x2i = im[i + 2 * p];
            const float tr = x1r + x2r, ti = x1i + x2i;
            const float dr = x1r - x2r, di = x1i - x2i;
            const float mr = x0r - 0.5f * tr, mi = x0i - 0.5f * ti;
            // X1 = m + sg·i·h·d, X2 = m - sg·i·h·d (h already carries sg)
            re[i] = x0r + tr; im[i] = x0i + ti;
            re[i + p] = mr - h * di; im[i + p] = mi + h * dr;
            re[i + 2 * p] = mr + h * di; im[i + 2 * p] = mi - h * dr;
        }
    }
    else if (q == 4)
    {
        for (int i = 0; i < p; ++i)
        {
            const float ar = re[i], ai = im[i];
            const float br = re[i + p], bi = im[i + p];
            const float cr = re[i + 2 * p], ci = im[i + 2 * p];
            const float dr = re[i + 3 * p], di = im[i + 3 * p];
            const float apcR = ar + cr, apcI = ai + ci, amcR = ar - cr, amcI = ai - ci;
            const float bpdR = br + dr, bpdI = bi + di, bmdR = br - dr, bmdI = bi - di;
            // sg·i·(b - d)
            const float jR = -sg * bmdI, jI = sg * bmdR;
            re[i] = apcR + bpdR; im[i] = apcI + bpdI;
            re[i + p] = amcR + jR; im[i + p] = amcI + jI;
            re[i + 2 * p] = apcR - bpdR; im[i + 2 * p] = apcI - bpdI;
            re[i + 3 * p] = amcR - jR; im[i + 3 * p] = amcI - jI;
        }
    }
    else if (q == 5)
    {
        // Cosines and sines of 72° and 144°. Inputs 1 and 4, and 2 and 3, meet conjugate roots, so
        // their sums take the cosines and their differences the sines.
        const float c1 = 0.30901699f, c2 = -0.80901699f;
        const float s1 = 0.95105652f * sg, s2 = 0.58778525f * sg;
        for (int i = 0; i < p; ++i)
        {
            const float x0r = re[i], x0i = im[i];
            const float a1r = re[i + p] + re[i + 4 * p], a1i = im[i + p] + im[i + 4 * p];
            const float b1r = re[i + p] - re[i + 4 * p], b1i = im[i + p] - im[i + 4 * p];
            const float a2r = re[i + 2 * p] + re[i + 3 * p], a2i = im[i + 2 * p] + im[i + 3 * p];
            const float b2r = re[i + 2 * p] - re[i + 3 * p], b2i = im[i + 2 * p] - im[i + 3 * p];

            const float m1r = x0r + c1 * a1r + c2 * a2r, m1i = x0i + c1 * a1i + c2 * a2i;
            const float m2r = x0r + c2 * a1r + c1 * a2r, m2i = x0i + c2 * a1i + c1 * a2i;
            // n1 = s1·b1 + s2·b2, n2 = s2·b1 - s1·b2; X1 = m1 + i·n1, X4 = m1 - i·n1, ...
            const float n1r = s1 * b1r + s2 * b2r, n1i = s1 * b1i + s2 * b2i;
            const float n2r = s2 * b1r - s1 * b2r, n2i = s2 * b1i - s1 * b2i;

            re[i] = x0r + a1r + a2r; im[i] = x0i + a1i + a2i;
            re[i + p] = m1r - n1i; im[i + p] = m1i + n1r;
            re[i + 4 * p] = m1r + n1i; im[i + 4 * p] = m1i - n1r;
            re[i + 2 * p] = m2r - n2i; im[i + 2 * p] = m2i + n2r;
            re[i + 3 * p] = m2r + n2i; im[i + 3 * p] = m2i - n2r;
        }
    }
    else
    {
        // Direct sum for the remaining q, from 7 upwards. Its cost grows with q² for each of the p
        // positions, so lengths with a large odd factor are slow.
        const float sign = Inverse ? -1.0f : 1.0f;
        for (int i = 0; i < p; ++i)
        {
            for (int k = 0; k < q; ++k)
            {
                float sr = 0.0f, si = 0.0f;
                for (int r = 0; r < q; ++r)
                {
                    // Roots repeat after q, so the exponent is reduced to a table index: q = 7, r
                    // = 5, k = 4 gives 20 % 7 = 6. The 64-bit product keeps a large q from
                    // overflowing int.
                    const int w = (int) (((long long) r * k) % q);
                    const float wr = genRe[(size_t) w], wi = sign * genIm[(size_t) w];
                    const float xr = re[i + p * r], xi = im[i + p * r];
                    sr += xr * wr - xi * wi;
                    si += xr * wi + xi * wr;
                }
                // Results wait in scratch because each of the q sums needs all q original values.
                genTmpRe[(size_t) k] = sr;
                genTmpIm[(size_t) k] = si;
            }
            for (int k = 0; k < q; ++k)
            {
                re[i + p * k] = genTmpRe[(size_t) k];
                im[i + p * k] = genTmpIm[(size_t) k];
            }
        }
    }
}

//==============================================================================
double besselI0 (double x) noexcept
{
    // Power series in h = (x / 2)², where term k is h^k / (k!)², built from the term before. For x
    // = 2, h is 1 and the sum is 1 + 1 + 0.25 + 0.02778 + 0.00174, about 2.2795; the next term,
    // 0.00007, ends it unadded.
    const double h = (x * 0.5) * (x * 0.5);
    double sum = 1.0, term = 1.0;
    for (int k = 1; k < 10000; ++k)
    {
        term *= h / ((double) k * k);
        // The negated comparison also stops on NaN, which a plain "term <= 0.0001" would let
        // through.
        if (! (term > 0.0001))
            break;
        sum += term;
    }
    return sum;
}
} // namespace vant

#include "room/QuadTransform.h"
#include "room/ShownParts.h"

#include <cmath>
#include <cstring>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
  #define VANT_WARP_X86 1
  #include <immintrin.h>
#else
  #define VANT_WARP_X86 0
#endif

QuadTransform::QuadTransform (juce::Point<float> p0, juce::Point<float> p1, juce::Point<float> p2, juce::Point<float> p3)
{
    const double x0 = p0.x, y0 = p0.y, x1 = p1.x, y1 = p1.y, x2 = p2.x, y2 = p2.y, x3 = p3.x, y3 = p3.y;
    const double sx = x0 - x1 + x2 - x3, sy = y0 - y1 + y2 - y3;
    if (std::abs (sx) < 1e-9 && std::abs (sy) < 1e-9)
    {
        // A parallelogram: the map is affine.
        a = x1 - x0; b = x2 - x1; c = x0;
        d = y1 - y0; e = y2 - y1; f = y0;
        g = h = 0;
        valid = true;
        return;
    }
    const double dx1 = x1 - x2, dx2 = x3 - x2, dy1 = y1 - y2, dy2 = y3 - y2;
    const double det = dx1 * dy2 - dx2 * dy1;
    if (std::abs (det) < 1e-12)
        return;
    g = (sx * dy2 - dx2 * sy) / det;
    h = (dx1 * sy - dy1 * sx) / det;
    a = x1 - x0 + g * x1; b = x3 - x0 + h * x3; c = x0;
    d = y1 - y0 + g * y1; e = y3 - y0 + h * y3; f = y0;
    valid = true;
}

bool QuadTransform::toUnitSquare (juce::Point<float> p, double& u, double& v) const
{
    if (! valid)
        return false;
    const double x = p.x, y = p.y;
    const double w = x * (d * h - e * g) + y * (g * b - h * a) + (a * e - b * d);
    if (std::abs (w) < 1e-12)
        return false;
    u = (x * (e - f * h) + y * (c * h - b) + (f * b - e * c)) / w;
    v = (x * (g * f - d) + y * (a - g * c) + (d * c - a * f)) / w;
    return true;
}

juce::Point<double> QuadTransform::fromUnitSquare (double u, double v) const
{
    const double den = g * u + h * v + 1.0;
    if (std::abs (den) < 1e-12)
        return {};
    return { (a * u + b * v + c) / den, (d * u + e * v + f) / den };
}

namespace
{
struct Edge
{
    double nx = 0, ny = 0, k = 0;
    double at (double x, double y) const { return nx * x + ny * y + k; }
};

Edge makeEdge (juce::Point<double> A, juce::Point<double> B, juce::Point<double> M)
{
    Edge edge { A.y - B.y, B.x - A.x, 0.0 };
    edge.k = -(edge.nx * A.x + edge.ny * A.y);
    const double len = std::hypot (edge.nx, edge.ny);
    if (len > 0)
    {
        edge.nx /= len; edge.ny /= len; edge.k /= len;
    }
    if (edge.at (M.x, M.y) < 0)
    {
        edge.nx = -edge.nx; edge.ny = -edge.ny; edge.k = -edge.k;
    }
    return edge;
}

juce::Point<double> corner (double nx, double ny, double den)
{
    if (std::abs (den) < 1e-12)
        return {};
    return { nx / den, ny / den };
}
} // namespace

namespace
{
// The four bytes of a pixel spread into 16-bit lanes (0x00AA00RR00GG00BB for ARGB), so one 64-bit
// multiply weights all channels; a lane holds at most 255 x 256.
inline std::uint64_t spreadPixel (const juce::uint8* p)
{
    std::uint32_t x;
    std::memcpy (&x, p, 4);
    return (std::uint64_t) (x & 0xffu) | ((std::uint64_t) (x & 0xff00u) << 8) | ((std::uint64_t) (x & 0xff0000u) << 16)
         | ((std::uint64_t) (x & 0xff000000u) << 24);
}

inline void storePixel (juce::uint8* p, std::uint64_t lanes)
{
    const auto x = (std::uint32_t) ((lanes & 0xffu) | ((lanes >> 8) & 0xff00u) | ((lanes >> 16) & 0xff0000u)
                                    | ((lanes >> 24) & 0xff000000u));
    std::memcpy (p, &x, 4);
}

// (a (256 - f) + b f) >> 8 per lane: the same as a + ((b - a) f >> 8) with an arithmetic shift.
inline std::uint64_t blendLanes (std::uint64_t a, std::uint64_t b, int f)
{
    constexpr std::uint64_t laneMask = 0x00ff00ff00ff00ffull;
    return ((a * (std::uint64_t) (256 - f) + b * (std::uint64_t) f) >> 8) & laneMask;
}

// Bilinear reads of a premultiplied ARGB source at unit-square (u, v): 8-bit weights, edge pixels
// repeated.
struct BilinearSource
{
    const juce::uint8* data;
    size_t stride;
    int W, H;

    // The two source columns (or rows) a coordinate reads and the second one's 8-bit weight.
    static void axis (double u, int size, int& i0, int& i1, int& f)
    {
        u = juce::jlimit (0.0, 1.0, u);
        const double s = u * size - 0.5;
        // floor for the range -0.5 .. size - 0.5 that the clamp leaves.
        i0 = (int) s;
        i0 -= s < i0 ? 1 : 0;
        f = (int) ((s - i0) * 256);
        i0 = juce::jlimit (0, size - 1, i0);
        i1 = juce::jmin (i0 + 1, size - 1);
    }

    std::uint64_t sample (double u, double v) const
    {
        int x0, x1, fx, y0, y1, fy;
        axis (u, W, x0, x1, fx);
        axis (v, H, y0, y1, fy);
        const juce::uint8* r0 = data + (size_t) y0 * stride;
        const juce::uint8* r1 = data + (size_t) y1 * stride;
        const auto top = blendLanes (spreadPixel (r0 + 4 * x0), spreadPixel (r0 + 4 * x1), fx);
        const auto bottom = blendLanes (spreadPixel (r1 + 4 * x0), spreadPixel (r1 + 4 * x1), fx);
        return blendLanes (top, bottom, fy);
    }
};
} // namespace

namespace
{
// The per-row terms of one output row's warp: pixel (col, row) maps back to the source through
// (x ux + uyy + u0) / w and (x vx + vyy + v0) / w, w = x wx + wyy + w0, x the column's centre
// rounded to float as QuadTransform::toUnitSquare takes it.
struct RowTerms
{
    double wx, wyy, w0, ux, uyy, u0, vx, vyy, v0;
    int targetX;
};

// One wholly covered pixel as the warp gives it (false when the map cannot be inverted there).
inline bool warpPixel (const RowTerms& k, const BilinearSource& sampler, int col, std::uint64_t& pixel)
{
    const double sx0 = k.targetX + col + 0.5;
    const double x = (double) (float) sx0;
    const double w = x * k.wx + k.wyy + k.w0;
    if (std::abs (w) < 1e-12)
        return false;
    pixel = sampler.sample ((x * k.ux + k.uyy + k.u0) / w, (x * k.vx + k.vyy + k.v0) / w);
    return true;
}

void warpSpanScalar (const RowTerms& k, const BilinearSource& sampler, juce::uint8* line, int col, int end)
{
    for (; col < end; ++col)
        if (std::uint64_t pixel; warpPixel (k, sampler, col, pixel))
            storePixel (line + 4 * col, pixel);
}

// The source columns and weights of an upright warp's output columns (from the region's left).
struct ColumnTable
{
    std::vector<int> left, right, weight; // byte offsets in a source row; 8-bit weight of `right`
    int firstColumn = 0;
};

// The wholly covered span [col, end) of an upright warp's row, whose source rows and weight are
// the row's own and whose columns come from the table.
void warpUprightSpanScalar (const ColumnTable& t, const juce::uint8* r0, const juce::uint8* r1, int fy, juce::uint8* line,
                            int col, int end)
{
    for (; col < end; ++col)
    {
        const int i = col - t.firstColumn, c0 = t.left[(size_t) i], c1 = t.right[(size_t) i], fx = t.weight[(size_t) i];
        const auto top = blendLanes (spreadPixel (r0 + c0), spreadPixel (r0 + c1), fx);
        const auto bottom = blendLanes (spreadPixel (r1 + c0), spreadPixel (r1 + c1), fx);
        storePixel (line + 4 * col, blendLanes (top, bottom, fy));
    }
}

#if VANT_WARP_X86
  // No "fma" here: fused multiply-adds would round differently from the scalar form.
  #define VANT_WARP_AVX2 __attribute__ ((target ("avx2")))

// Each pixel's 8-bit weight in the four 16-bit lanes of its channels.
VANT_WARP_AVX2 inline __m256i spreadWeights (__m128i f)
{
    __m256i t = _mm256_cvtepu32_epi64 (f);
    t = _mm256_or_si256 (t, _mm256_slli_epi64 (t, 16));
    return _mm256_or_si256 (t, _mm256_slli_epi64 (t, 32));
}

// (a (256 - f) + b f) >> 8 per 16-bit lane, as blendLanes.
VANT_WARP_AVX2 inline __m256i blendWords (__m256i a, __m256i b, __m256i f)
{
    const __m256i w256 = _mm256_set1_epi16 (256);
    return _mm256_srli_epi16 (_mm256_add_epi16 (_mm256_mullo_epi16 (a, _mm256_sub_epi16 (w256, f)), _mm256_mullo_epi16 (b, f)), 8);
}

// jlimit (0, 1, u) lane by lane, NaN kept.
VANT_WARP_AVX2 inline __m256d clampUnit (__m256d u)
{
    const __m256d zero = _mm256_setzero_pd(), one = _mm256_set1_pd (1.0);
    u = _mm256_blendv_pd (u, one, _mm256_cmp_pd (one, u, _CMP_LT_OQ));
    return _mm256_blendv_pd (u, zero, _mm256_cmp_pd (u, zero, _CMP_LT_OQ));
}

// The wholly covered span [col, end) of a row, four pixels at a time: the same double maths as
// warpPixel lane by lane (IEEE divisions and roundings are exact per lane), the bilinear blend
// in 16-bit lanes as blendLanes does it. Groups with a lane the map cannot take go the scalar way.
// Needs source byte offsets below 2^31 and whole-pixel rows.
VANT_WARP_AVX2 void warpSpanAvx2 (const RowTerms& k, const BilinearSource& s, juce::uint8* line, int col, int end)
{
    const __m256d wx = _mm256_set1_pd (k.wx), wyy = _mm256_set1_pd (k.wyy), w0 = _mm256_set1_pd (k.w0);
    const __m256d ux = _mm256_set1_pd (k.ux), uyy = _mm256_set1_pd (k.uyy), u0 = _mm256_set1_pd (k.u0);
    const __m256d vx = _mm256_set1_pd (k.vx), vyy = _mm256_set1_pd (k.vyy), v0 = _mm256_set1_pd (k.v0);
    const __m256d half = _mm256_set1_pd (0.5);
    const __m256d fW = _mm256_set1_pd ((double) s.W), fH = _mm256_set1_pd ((double) s.H);
    const __m256d f256 = _mm256_set1_pd (256.0), tiny = _mm256_set1_pd (1e-12);
    const __m256d absMask = _mm256_castsi256_pd (_mm256_set1_epi64x (0x7fffffffffffffffll));
    const __m128i lastX = _mm_set1_epi32 (s.W - 1), lastY = _mm_set1_epi32 (s.H - 1), i0 = _mm_setzero_si128();
    const __m128i oneI = _mm_set1_epi32 (1), stride = _mm_set1_epi32 ((int) s.stride), steps = _mm_setr_epi32 (0, 1, 2, 3);
    const auto* base = reinterpret_cast<const int*> (s.data);

    for (; col + 4 <= end; col += 4)
    {
        const __m128i cols = _mm_add_epi32 (_mm_set1_epi32 (k.targetX + col), steps);
        const __m256d x = _mm256_cvtps_pd (_mm256_cvtpd_ps (_mm256_add_pd (_mm256_cvtepi32_pd (cols), half)));
        const __m256d w = _mm256_add_pd (_mm256_add_pd (_mm256_mul_pd (x, wx), wyy), w0);
        const __m256d u = clampUnit (_mm256_div_pd (_mm256_add_pd (_mm256_add_pd (_mm256_mul_pd (x, ux), uyy), u0), w));
        const __m256d v = clampUnit (_mm256_div_pd (_mm256_add_pd (_mm256_add_pd (_mm256_mul_pd (x, vx), vyy), v0), w));
        const __m256d bad = _mm256_or_pd (_mm256_cmp_pd (_mm256_and_pd (w, absMask), tiny, _CMP_NGE_UQ),
                                          _mm256_cmp_pd (u, v, _CMP_UNORD_Q));
        if (_mm256_movemask_pd (bad) != 0)
        {
            warpSpanScalar (k, s, line, col, col + 4);
            continue;
        }
        const __m256d sx = _mm256_sub_pd (_mm256_mul_pd (u, fW), half), sy = _mm256_sub_pd (_mm256_mul_pd (v, fH), half);
        const __m256d fsx = _mm256_floor_pd (sx), fsy = _mm256_floor_pd (sy);
        const __m128i fx = _mm256_cvttpd_epi32 (_mm256_mul_pd (_mm256_sub_pd (sx, fsx), f256));
        const __m128i fy = _mm256_cvttpd_epi32 (_mm256_mul_pd (_mm256_sub_pd (sy, fsy), f256));
        const __m128i x0 = _mm_min_epi32 (_mm_max_epi32 (_mm256_cvttpd_epi32 (fsx), i0), lastX);
        const __m128i y0 = _mm_min_epi32 (_mm_max_epi32 (_mm256_cvttpd_epi32 (fsy), i0), lastY);
        const __m128i x1 = _mm_min_epi32 (_mm_add_epi32 (x0, oneI), lastX);
        const __m128i y1 = _mm_min_epi32 (_mm_add_epi32 (y0, oneI), lastY);
        const __m128i row0 = _mm_mullo_epi32 (y0, stride), row1 = _mm_mullo_epi32 (y1, stride);
        const __m128i c0 = _mm_slli_epi32 (x0, 2), c1 = _mm_slli_epi32 (x1, 2);
        // Plain loads: gathers are slow on processors with the gather-sampling fix.
        alignas (16) int o00[4], o10[4], o01[4], o11[4];
        _mm_store_si128 (reinterpret_cast<__m128i*> (o00), _mm_add_epi32 (row0, c0));
        _mm_store_si128 (reinterpret_cast<__m128i*> (o10), _mm_add_epi32 (row0, c1));
        _mm_store_si128 (reinterpret_cast<__m128i*> (o01), _mm_add_epi32 (row1, c0));
        _mm_store_si128 (reinterpret_cast<__m128i*> (o11), _mm_add_epi32 (row1, c1));
        const auto fetch = [base] (const int* o) {
            return _mm_setr_epi32 (base[o[0] >> 2], base[o[1] >> 2], base[o[2] >> 2], base[o[3] >> 2]);
        };
        const __m256i p00 = _mm256_cvtepu8_epi16 (fetch (o00));
        const __m256i p10 = _mm256_cvtepu8_epi16 (fetch (o10));
        const __m256i p01 = _mm256_cvtepu8_epi16 (fetch (o01));
        const __m256i p11 = _mm256_cvtepu8_epi16 (fetch (o11));
        const __m256i wfx = spreadWeights (fx);
        const __m256i r = blendWords (blendWords (p00, p10, wfx), blendWords (p01, p11, wfx), spreadWeights (fy));
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (line + 4 * col),
                          _mm_packus_epi16 (_mm256_castsi256_si128 (r), _mm256_extracti128_si256 (r, 1)));
    }
    warpSpanScalar (k, s, line, col, end);
}

// Four pixels of a source row at these byte offsets, spread into 16-bit lanes.
VANT_WARP_AVX2 inline __m256i fetchFour (const juce::uint8* row, const int* c)
{
    std::uint32_t p[4];
    for (int i = 0; i < 4; ++i)
        std::memcpy (p + i, row + c[i], 4);
    return _mm256_cvtepu8_epi16 (_mm_setr_epi32 ((int) p[0], (int) p[1], (int) p[2], (int) p[3]));
}

// warpUprightSpanScalar four pixels at a time.
VANT_WARP_AVX2 void warpUprightSpanAvx2 (const ColumnTable& t, const juce::uint8* r0, const juce::uint8* r1, int fy,
                                         juce::uint8* line, int col, int end)
{
    const __m256i wfy = spreadWeights (_mm_set1_epi32 (fy));
    for (; col + 4 <= end; col += 4)
    {
        const size_t i = (size_t) (col - t.firstColumn);
        const int* c0 = t.left.data() + i;
        const int* c1 = t.right.data() + i;
        const __m256i wfx = spreadWeights (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (t.weight.data() + i)));
        const __m256i top = blendWords (fetchFour (r0, c0), fetchFour (r0, c1), wfx);
        const __m256i bottom = blendWords (fetchFour (r1, c0), fetchFour (r1, c1), wfx);
        const __m256i r = blendWords (top, bottom, wfy);
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (line + 4 * col),
                          _mm_packus_epi16 (_mm256_castsi256_si128 (r), _mm256_extracti128_si256 (r, 1)));
    }
    warpUprightSpanScalar (t, r0, r1, fy, line, col, end);
}

bool vectorWarpAllowed = true;

bool vectorWarpUsable (const BilinearSource& s)
{
    static const bool cpu = __builtin_cpu_supports ("avx2");
    return cpu && vectorWarpAllowed && s.stride % 4 == 0 && (double) s.stride * s.H < 2147483647.0;
}
#else
bool vectorWarpUsable (const BilinearSource&) { return false; }
void warpUprightSpanAvx2 (const ColumnTable& t, const juce::uint8* r0, const juce::uint8* r1, int fy, juce::uint8* line,
                          int col, int end)
{
    warpUprightSpanScalar (t, r0, r1, fy, line, col, end);
}
void warpSpanAvx2 (const RowTerms& k, const BilinearSource& s, juce::uint8* line, int col, int end)
{
    warpSpanScalar (k, s, line, col, end);
}
#endif

// Warps the pixels of `region` (output pixels, inside the output image) and leaves the others
// untouched; the region's pixels must be transparent on entry.
void warpRegion (const juce::Image& source, const QuadTransform& t, juce::Rectangle<int> target, juce::Image& out,
                 juce::Rectangle<int> region)
{
    const int outW = out.getWidth();
    const juce::Image src = source.convertedToFormat (juce::Image::ARGB);
    const juce::Image::BitmapData in (src, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData dst (out, juce::Image::BitmapData::readWrite);

    const auto P0 = juce::Point<double> (t.c, t.f);
    const auto P1 = corner (t.a + t.c, t.d + t.f, t.g + 1);
    const auto P2 = corner (t.a + t.b + t.c, t.d + t.e + t.f, t.g + t.h + 1);
    const auto P3 = corner (t.b + t.c, t.e + t.f, t.h + 1);
    const double mden = (t.g + t.h) / 2 + 1;
    const auto M = juce::Point<double> ((t.c + (t.a + t.b) / 2) / mden, (t.f + (t.d + t.e) / 2) / mden);
    const Edge edges[4] = { makeEdge (P0, P1, M), makeEdge (P1, P2, M), makeEdge (P2, P3, M), makeEdge (P3, P0, M) };

    // The inverse map's terms (QuadTransform::toUnitSquare) held in locals, each sum formed in the
    // same order as there, so every pixel is the same to the bit as mapping it on its own.
    const double wx = t.d * t.h - t.e * t.g, wy = t.g * t.b - t.h * t.a, w0 = t.a * t.e - t.b * t.d;
    const double ux = t.e - t.f * t.h, uy = t.c * t.h - t.b, u0 = t.f * t.b - t.e * t.c;
    const double vx = t.g * t.f - t.d, vy = t.a - t.g * t.c, v0 = t.d * t.c - t.a * t.f;
    const BilinearSource sampler { in.data, (size_t) in.lineStride, src.getWidth(), src.getHeight() };
    const bool vector = vectorWarpUsable (sampler);
    const double tx = target.getX() + 0.5;

    // An upright quad (the close views' screens): with the cross terms zero and w constant, u
    // depends on the column alone and v on the row alone (up to the sign of a zero sum, which
    // the clamp to 0 .. 1 makes no matter), so each column's source columns are found once.
    const bool upright = wx == 0 && wy == 0 && uy == 0 && vx == 0 && std::abs (w0) >= 1e-12;
    ColumnTable columns;
    if (upright)
    {
        const double y = (double) (float) (target.getY() + region.getY() + 0.5);
        const RowTerms k { wx, y * wy, w0, ux, y * uy, u0, vx, y * vy, v0, target.getX() };
        columns.firstColumn = region.getX();
        for (auto* v : { &columns.left, &columns.right, &columns.weight })
            v->resize ((size_t) region.getWidth());
        for (int col = region.getX(); col < region.getRight(); ++col)
        {
            const double x = (double) (float) (target.getX() + col + 0.5);
            const double w = x * k.wx + k.wyy + k.w0;
            int x0, x1, fx;
            BilinearSource::axis ((x * k.ux + k.uyy + k.u0) / w, sampler.W, x0, x1, fx);
            const auto i = (size_t) (col - region.getX());
            columns.left[i] = 4 * x0;
            columns.right[i] = 4 * x1;
            columns.weight[i] = fx;
        }
    }

    for (int row = region.getY(); row < region.getBottom(); ++row)
    {
        const double sy0 = target.getY() + row + 0.5;
        const double y = (double) (float) sy0;
        const RowTerms k { wx, y * wy, w0, ux, y * uy, u0, vx, y * vy, v0, target.getX() };
        double edgeY[4];
        for (int i = 0; i < 4; ++i)
            edgeY[i] = edges[i].ny * sy0;

        // Columns [first, end) may be covered (every edge distance above -0.5 pixel); inside
        // [inner, innerEnd) every distance is at least 0.5 and the coverage is whole. Both are
        // found from the edge lines with two pixels to spare for rounding; pixels near an edge are
        // tested one by one. A near-horizontal edge limits the inner span by its distance along
        // the row and the outer span not at all.
        double left = 0.0, right = (double) outW, innerLeft = 0.0, innerRight = (double) outW;
        for (int i = 0; i < 4; ++i)
        {
            const auto& e = edges[i];
            if (std::abs (e.nx) > 1.0e-6)
            {
                const double out0 = (-0.5 - edgeY[i] - e.k) / e.nx - tx, in0 = (0.5 - edgeY[i] - e.k) / e.nx - tx;
                if (! std::isfinite (out0) || ! std::isfinite (in0))
                {
                    innerRight = -1.0;
                    continue;
                }
                if (e.nx > 0)
                {
                    left = juce::jmax (left, out0 - 2.0);
                    innerLeft = juce::jmax (innerLeft, in0 + 2.0);
                }
                else
                {
                    right = juce::jmin (right, out0 + 3.0);
                    innerRight = juce::jmin (innerRight, in0 - 2.0);
                }
            }
            else
            {
                const double d0 = e.nx * tx + edgeY[i] + e.k, d1 = e.nx * (tx + outW - 1) + edgeY[i] + e.k;
                if (! (d0 >= 0.51 && d1 >= 0.51))
                    innerRight = -1.0;
            }
        }
        if (! (left < right))
            continue;
        const int first = juce::jmax (region.getX(), (int) left), end = juce::jmin (region.getRight(), (int) right);
        if (first >= end)
            continue;
        int inner = first, innerEnd = first;
        if (innerLeft < innerRight)
        {
            inner = juce::jlimit (first, end, (int) std::ceil (innerLeft));
            innerEnd = juce::jlimit (inner, end, (int) innerRight);
        }

        auto* line = dst.getLinePointer (row);
        // The pixels near an edge: covered in part, faded by their distance to the nearest edge.
        const auto edgePixels = [&] (int from, int to) {
            for (int col = from; col < to; ++col)
            {
                const double sx0 = target.getX() + col + 0.5;
                double coverage = 1.0e9;
                for (int i = 0; i < 4; ++i)
                    coverage = juce::jmin (coverage, edges[i].nx * sx0 + edgeY[i] + edges[i].k);
                coverage = juce::jmin (coverage + 0.5, 1.0);
                if (! (coverage > 0))
                    continue;
                std::uint64_t pixel;
                if (! warpPixel (k, sampler, col, pixel))
                    continue;
                if (coverage < 1.0)
                {
                    const int alpha = (int) std::lround (coverage * 255) + 1;
                    pixel = ((pixel * (std::uint64_t) alpha) >> 8) & 0x00ff00ff00ff00ffull;
                }
                storePixel (line + 4 * col, pixel);
            }
        };
        edgePixels (first, inner);
        if (upright && inner < innerEnd)
        {
            const double x = (double) (float) (tx + inner);
            const double w = x * k.wx + k.wyy + k.w0;
            int y0, y1, fy;
            BilinearSource::axis ((x * k.vx + k.vyy + k.v0) / w, sampler.H, y0, y1, fy);
            const auto* r0 = sampler.data + (size_t) y0 * sampler.stride;
            const auto* r1 = sampler.data + (size_t) y1 * sampler.stride;
            if (vector)
                warpUprightSpanAvx2 (columns, r0, r1, fy, line, inner, innerEnd);
            else
                warpUprightSpanScalar (columns, r0, r1, fy, line, inner, innerEnd);
        }
        else if (vector)
            warpSpanAvx2 (k, sampler, line, inner, innerEnd);
        else
            warpSpanScalar (k, sampler, line, inner, innerEnd);
        edgePixels (innerEnd, end);
    }
}
} // namespace

void setQuadWarpVectorised (bool allowed)
{
#if VANT_WARP_X86
    vectorWarpAllowed = allowed;
#else
    juce::ignoreUnused (allowed);
#endif
}

juce::Image warpImageToQuad (const juce::Image& source, const QuadTransform& t, juce::Rectangle<int> target)
{
    const int outW = juce::jmax (1, target.getWidth()), outH = juce::jmax (1, target.getHeight());
    juce::Image out (juce::Image::ARGB, outW, outH, true, juce::SoftwareImageType());
    if (source.isValid() && t.valid)
        warpRegion (source, t, target, out, out.getBounds());
    return out;
}

void rewarpImageRegion (const juce::Image& source, const QuadTransform& t, juce::Rectangle<int> target, juce::Image& out,
                        juce::Rectangle<int> region)
{
    region = region.getIntersection (out.getBounds());
    if (region.isEmpty())
        return;
    out.clear (region);
    if (source.isValid() && t.valid)
        warpRegion (source, t, target, out, region);
}

juce::Rectangle<int> changedPixelArea (const juce::Image& before, const juce::Image& after)
{
    if (! before.isValid() || ! after.isValid() || before.getBounds() != after.getBounds()
        || before.getFormat() != juce::Image::ARGB || after.getFormat() != juce::Image::ARGB
        || before.getPixelData() == after.getPixelData())
        return after.getBounds();
    const juce::Image::BitmapData a (before, juce::Image::BitmapData::readOnly), b (after, juce::Image::BitmapData::readOnly);
    const int w = after.getWidth();
    int top = -1, bottom = -1, left = w, right = 0;
    for (int y = 0; y < after.getHeight(); ++y)
    {
        const auto* pa = a.getLinePointer (y);
        const auto* pb = b.getLinePointer (y);
        if (std::memcmp (pa, pb, (size_t) w * 4) == 0)
            continue;
        if (top < 0)
            top = y;
        bottom = y + 1;
        int x = 0;
        while (x < left && std::memcmp (pa + 4 * x, pb + 4 * x, 4) == 0)
            ++x;
        left = juce::jmin (left, x);
        int r = w;
        while (r > right && std::memcmp (pa + 4 * (r - 1), pb + 4 * (r - 1), 4) == 0)
            --r;
        right = juce::jmax (right, r);
    }
    if (top < 0)
        return {};
    return { left, top, right - left, bottom - top };
}

juce::Rectangle<int> warpAreaReading (const QuadTransform& t, juce::Rectangle<int> target, int sourceWidth, int sourceHeight,
                                      juce::Rectangle<int> sourceArea)
{
    const juce::Rectangle<int> whole (0, 0, juce::jmax (1, target.getWidth()), juce::jmax (1, target.getHeight()));
    if (sourceArea.isEmpty())
        return {};
    if (! t.valid || sourceWidth <= 0 || sourceHeight <= 0)
        return whole;
    // The map is continuous over the unit square only while its denominator stays positive there
    // (it is linear, so the corners decide); otherwise every pixel may read anything.
    for (const double den : { 1.0, t.g + 1.0, t.h + 1.0, t.g + t.h + 1.0 })
        if (! (den > 1.0e-9))
            return whole;
    // A pixel reads source columns floor(u W - 0.5) and the next: the columns of the area are read
    // from u within [(x - 0.5) / W, (right + 0.5) / W); one pixel to spare on each side.
    const double u0 = juce::jlimit (0.0, 1.0, (sourceArea.getX() - 1.0) / sourceWidth);
    const double u1 = juce::jlimit (0.0, 1.0, (sourceArea.getRight() + 1.0) / sourceWidth);
    const double v0 = juce::jlimit (0.0, 1.0, (sourceArea.getY() - 1.0) / sourceHeight);
    const double v1 = juce::jlimit (0.0, 1.0, (sourceArea.getBottom() + 1.0) / sourceHeight);
    double x0 = 1.0e300, y0 = 1.0e300, x1 = -1.0e300, y1 = -1.0e300;
    for (const auto& [u, v] : { std::pair (u0, v0), std::pair (u1, v0), std::pair (u1, v1), std::pair (u0, v1) })
    {
        const auto p = t.fromUnitSquare (u, v);
        x0 = juce::jmin (x0, p.x);
        x1 = juce::jmax (x1, p.x);
        y0 = juce::jmin (y0, p.y);
        y1 = juce::jmax (y1, p.y);
    }
    if (! (std::isfinite (x0) && std::isfinite (x1) && std::isfinite (y0) && std::isfinite (y1)))
        return whole;
    // Pixels up to half a pixel outside the quad are anti-aliased from the clamped edge of the
    // source: four pixels of margin hold them.
    const double left = std::floor (x0) - target.getX() - 4.0, top = std::floor (y0) - target.getY() - 4.0;
    const double right = std::ceil (x1) - target.getX() + 4.0, bottom = std::ceil (y1) - target.getY() + 4.0;
    if (right <= whole.getX() || bottom <= whole.getY() || left >= whole.getRight() || top >= whole.getBottom())
        return {};
    const auto clampToWhole = [] (double value, int limit) { return (int) juce::jlimit (0.0, (double) limit, value); };
    const int l = clampToWhole (left, whole.getWidth()), tp = clampToWhole (top, whole.getHeight());
    return { l, tp, clampToWhole (right, whole.getWidth()) - l, clampToWhole (bottom, whole.getHeight()) - tp };
}

juce::Rectangle<int> quadPaintBounds (juce::Point<float> p0, juce::Point<float> p1, juce::Point<float> p2,
                                      juce::Point<float> p3)
{
    auto span = [] (juce::Point<float> a, juce::Point<float> b) { return juce::Rectangle<float> (a, b); };
    auto bounds = span (p1, p2);
    if (bounds.isEmpty())
        bounds = span (p0, p2);
    for (auto r : { span (p0, p2), span (p2, p3), span (p0, p3) })
        if (! r.isEmpty())
            bounds = bounds.isEmpty() ? r : bounds.getUnion (r);
    const int x = (int) std::floor (bounds.getX()) - 1, y = (int) std::floor (bounds.getY()) - 1;
    const int right = (int) std::ceil (bounds.getRight()) + 1, bottom = (int) std::ceil (bounds.getBottom()) + 1;
    return { x, y, right - x, bottom - y };
}

int quadPrescaleSide (int sourceWidth, int boundsWidth)
{
    if (sourceWidth <= 0 || (double) boundsWidth / sourceWidth >= 0.5)
        return 0;
    return juce::jmax (8, (int) std::lround (2.0 * boundsWidth));
}

void paintImageInQuad (juce::Graphics& g, const juce::Image& source, juce::Point<float> p0, juce::Point<float> p1,
                       juce::Point<float> p2, juce::Point<float> p3, juce::Image& cachedImage, juce::String& cachedKey,
                       const juce::String& keyPrefix, float opacity)
{
    const QuadTransform t (p0, p1, p2, p3);
    if (! t.valid)
        return;
    const auto bounds = quadPaintBounds (p0, p1, p2, p3);
    if (bounds.getWidth() <= 0 || bounds.getHeight() <= 0 || bounds.getWidth() > 8000 || bounds.getHeight() > 8000)
        return;

    const auto key = keyPrefix + "|" + juce::String (bounds.getX()) + " " + juce::String (bounds.getY()) + " "
                     + juce::String (bounds.getWidth()) + " " + juce::String (bounds.getHeight()) + "|"
                     + juce::String (t.a, 4) + "," + juce::String (t.e, 4) + "," + juce::String (t.g, 7);
    if (key != cachedKey || ! cachedImage.isValid())
    {
        cachedKey = key;
        const int side = quadPrescaleSide (source.getWidth(), bounds.getWidth());
        if (side == 0 || ! source.isValid())
            cachedImage = warpImageToQuad (source, t, bounds);
        else
            cachedImage = warpImageToQuad (source.rescaled (side, side, juce::Graphics::highResamplingQuality), t, bounds);
    }

    if (g.getClipBounds().isEmpty())
        return;
    blitImage (g, cachedImage, bounds.getX(), bounds.getY(), opacity);
}

juce::RectangleList<int> warpAreasReadingChanges (const juce::Image& before, const juce::Image& after, const QuadTransform& t,
                                                  juce::Rectangle<int> target)
{
    // Compared in tiles of 32 x 32 source pixels, so that a few changed boxes far apart (a value
    // here, an arrow there) re-warp a few small areas rather than the box around all of them.
    constexpr int tile = 32;
    juce::RectangleList<int> areas;
    const auto whole = changedPixelArea (before, after);
    if (whole.isEmpty())
        return areas;
    const bool comparable = before.isValid() && after.isValid() && before.getBounds() == after.getBounds()
                         && before.getFormat() == juce::Image::ARGB && after.getFormat() == juce::Image::ARGB
                         && before.getPixelData() != after.getPixelData();
    if (! comparable)
    {
        areas.add (warpAreaReading (t, target, after.getWidth(), after.getHeight(), whole));
        return areas;
    }
    const juce::Image::BitmapData a (before, juce::Image::BitmapData::readOnly), b (after, juce::Image::BitmapData::readOnly);
    forEachChangedCell (a, b, whole, tile, tile, [&] (juce::Rectangle<int> cell, int, int) {
        areas.add (warpAreaReading (t, target, after.getWidth(), after.getHeight(), cell));
    });
    return areas;
}

void forEachChangedCell (const juce::Image::BitmapData& before, const juce::Image::BitmapData& after, juce::Rectangle<int> within,
                         int cellWidth, int cellHeight, const std::function<void (juce::Rectangle<int> cell, int column, int row)>& changed)
{
    const auto stride = (size_t) before.pixelStride;
    const auto differ = [&] (int y, int x, int width) {
        return std::memcmp (before.getPixelPointer (x, y), after.getPixelPointer (x, y), (size_t) width * stride) != 0;
    };
    for (int top = within.getY(), row = 0; top < within.getBottom(); top += cellHeight, ++row)
    {
        const int bottom = juce::jmin (top + cellHeight, within.getBottom());
        bool bandDiffers = false;
        for (int y = top; y < bottom && ! bandDiffers; ++y)
            bandDiffers = differ (y, within.getX(), within.getWidth());
        if (! bandDiffers)
            continue;
        for (int left = within.getX(), column = 0; left < within.getRight(); left += cellWidth, ++column)
        {
            const auto cell = juce::Rectangle<int> (left, top, cellWidth, cellHeight).getIntersection (within);
            for (int y = cell.getY(); y < cell.getBottom(); ++y)
                if (differ (y, cell.getX(), cell.getWidth()))
                {
                    changed (cell, column, row);
                    break;
                }
        }
    }
}

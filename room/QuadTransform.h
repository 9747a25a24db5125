#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

// Projective map between the unit square and a quad of four corners: (0,0) -> p0, (1,0) -> p1,
// (1,1) -> p2, (0,1) -> p3. Screens, notes, frames and the paper are flat images warped into such quads
// on the plates; clicks are mapped back with toUnitSquare.
//
//   x = (a u + b v + c) / (g u + h v + 1),  y = (d u + e v + f) / (g u + h v + 1)
class QuadTransform
{
public:
    QuadTransform() = default;
    QuadTransform (juce::Point<float> p0, juce::Point<float> p1, juce::Point<float> p2, juce::Point<float> p3);

    // (u, v) of a point; false when the transform is invalid or the point cannot be mapped. Points
    // outside the quad give u or v outside 0..1 (the caller decides).
    bool toUnitSquare (juce::Point<float> p, double& u, double& v) const;
    // The quad point of (u, v); (0, 0) when the denominator vanishes.
    juce::Point<double> fromUnitSquare (double u, double v) const;

    // An invalid transform holds the identity.
    double a = 1, b = 0, c = 0, d = 0, e = 1, f = 0, g = 0, h = 0;
    bool valid = false;
};

// The source warped into the quad, as an ARGB image of max(w, 1) x max(h, 1) pixels whose pixel
// (col, row) shows the quad at (x + col + 0.5, y + row + 0.5); transparent outside the quad. Bilinear
// sampling, edges anti-aliased by their distance.
juce::Image warpImageToQuad (const juce::Image& source, const QuadTransform& transform, juce::Rectangle<int> target);
// Whether the warp may use the processor's vector instructions (true by default; tests set false
// to check the plain form that machines without them use). Set before warping, not during.
void setQuadWarpVectorised (bool allowed);

// Partial re-warps, for a source that changed in part since `out` was warped from it through the
// same transform and target: the pixels of `region` (output pixels) are warped again from the
// source and the others kept, which gives the same image as warping the whole source anew when
// the region holds every pixel that reads a changed source pixel.
void rewarpImageRegion (const juce::Image& source, const QuadTransform& transform, juce::Rectangle<int> target,
                        juce::Image& out, juce::Rectangle<int> region);
// The bounding box of the pixels that differ between two ARGB images of one size; empty when they
// are equal, the whole of `after` when they cannot be compared (other sizes or formats, or one
// and the same pixel memory, whose earlier state is gone).
juce::Rectangle<int> changedPixelArea (const juce::Image& before, const juce::Image& after);
// Calls `changed` with each cell whose pixels differ between two images of one size and format
// (their bitmaps), the cells laid in a grid of cellWidth x cellHeight from within's top-left corner
// and cut by it; (column, row) counts the grid from there. A band of rows without a difference
// across `within` is passed with one comparison a row.
void forEachChangedCell (const juce::Image::BitmapData& before, const juce::Image::BitmapData& after, juce::Rectangle<int> within,
                         int cellWidth, int cellHeight, const std::function<void (juce::Rectangle<int> cell, int column, int row)>& changed);
// The output pixels (as warpAreaReading gives them, without overlaps) of a warp that read source
// pixels changed between `before` and `after`; empty when nothing changed.
juce::RectangleList<int> warpAreasReadingChanges (const juce::Image& before, const juce::Image& after,
                                                  const QuadTransform& transform, juce::Rectangle<int> target);
// The output pixels (relative to the target's top-left corner) of a warp that can read source
// pixels of `sourceArea`, with a margin; the whole output when the map folds over the square.
juce::Rectangle<int> warpAreaReading (const QuadTransform& transform, juce::Rectangle<int> target, int sourceWidth,
                                      int sourceHeight, juce::Rectangle<int> sourceArea);

// Draws the source warped into the quad at the opacity, rebuilding the caller's cached warp only when
// the key (prefix, bounds and three coefficients) changes. The caller keeps cachedImage and cachedKey
// between paints, one pair per surface.
void paintImageInQuad (juce::Graphics& g, const juce::Image& source, juce::Point<float> p0, juce::Point<float> p1,
                       juce::Point<float> p2, juce::Point<float> p3, juce::Image& cachedImage, juce::String& cachedKey,
                       const juce::String& keyPrefix, float opacity);

// The integer bounds paintImageInQuad draws into (one pixel of margin); empty when degenerate.
juce::Rectangle<int> quadPaintBounds (juce::Point<float> p0, juce::Point<float> p1, juce::Point<float> p2,
                                      juce::Point<float> p3);
// The side of the square the source is resampled to before warping into bounds of this width, or 0
// when the source is warped as it is (bounds at least half the source's width).
int quadPrescaleSide (int sourceWidth, int boundsWidth);

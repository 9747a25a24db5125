// The software warp alone: a 1000 x 583 panel warped whole into the metronome close view's upright
// screen (Arg 0) and into a quad in perspective of about the same size (Arg 1).
#include "room/QuadTransform.h"

#include <benchmark/benchmark.h>

#include <random>

namespace
{
juce::Image noisePanel()
{
    juce::Image image (juce::Image::ARGB, 1000, 583, true, juce::SoftwareImageType());
    std::mt19937 rng (3);
    juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            data.setPixelColour (x, y, juce::Colour ((juce::uint32) rng() | 0xff000000u));
    return image;
}

void BM_QuadWarpWhole (benchmark::State& state)
{
    static const auto panel = noisePanel();
    const bool perspective = state.range (0) == 1;
    const QuadTransform t = perspective ? QuadTransform ({ 390, 140 }, { 1130, 118 }, { 1150, 580 }, { 372, 560 })
                                        : QuadTransform ({ 380, 128.664f }, { 1140, 128.664f }, { 1140, 572 }, { 380, 572 });
    const juce::Rectangle<int> target = perspective ? juce::Rectangle<int> (371, 117, 781, 465) : juce::Rectangle<int> (379, 127, 762, 446);
    for (auto _ : state)
        benchmark::DoNotOptimize (warpImageToQuad (panel, t, target).getWidth());
    state.SetLabel (perspective ? "perspective" : "upright");
}
BENCHMARK (BM_QuadWarpWhole)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);
} // namespace

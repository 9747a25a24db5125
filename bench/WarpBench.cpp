// Warping a flat screen picture into a quad in software: the 1000 x 583 metronome panel into the
// metronome close view's screen at 1520 x 840 (an upright rectangle about 762 x 446 pixels) and into
// a tilted quad of about the same size, as the room's screens are drawn when their content changes.
#include "room/QuadTransform.h"

#include <benchmark/benchmark.h>

#include <random>

namespace
{
juce::Image noisePanel()
{
    juce::Image panel (juce::Image::ARGB, 1000, 583, true, juce::SoftwareImageType());
    std::mt19937 rng (7);
    juce::Image::BitmapData data (panel, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < 583; ++y)
        for (int x = 0; x < 1000; ++x)
            data.setPixelColour (x, y, juce::Colour ((juce::uint32) rng() | 0xff000000u));
    return panel;
}

void BM_WarpPanelToQuad (benchmark::State& state)
{
    static const juce::Image panel = noisePanel();
    using P = juce::Point<float>;
    const bool tilted = state.range (0) == 1;
    const QuadTransform t = tilted ? QuadTransform (P (380, 170), P (1140, 130), P (1150, 610), P (370, 580))
                                   : QuadTransform (P (380, 128.664f), P (1140, 128.664f), P (1140, 572), P (380, 572));
    const juce::Rectangle<int> area = tilted ? juce::Rectangle<int> (369, 129, 783, 483) : juce::Rectangle<int> (379, 127, 762, 446);
    for (auto _ : state)
    {
        auto out = warpImageToQuad (panel, t, area);
        benchmark::DoNotOptimize (out.getPixelData());
    }
    state.SetLabel (tilted ? "tilted" : "upright");
}
BENCHMARK (BM_WarpPanelToQuad)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);
} // namespace

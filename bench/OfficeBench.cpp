// The office's frame at 1520 x 840 (the wide view with a note on the desk, and the phone close-up with a
// key lit) and one animation frame of the onboarding card (clipped to its repaint area, as its 33 ms
// timer repaints it), painted into software images.
#include "editor/DialogueCard.h"
#include "editor/OfficeView.h"
#include "room/ArtImage.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
struct OfficeFixture
{
    OfficeFixture()
    {
        office.setSize (1520, 840);
        office.buildScene (findResourceFolder ("render/ui"));
        office.fadeIn = 1.0f;
        office.setNote ("Update 0.7 is out", "A new version is ready.", "download", "not now");
    }
    juce::ScopedJuceInitialiser_GUI gui;
    OfficeView office;
};

OfficeFixture& officeFixture()
{
    static OfficeFixture f;
    return f;
}

void paintFrames (benchmark::State& state, juce::Component& c)
{
    juce::Image target (juce::Image::RGB, 1520, 840, true, juce::SoftwareImageType());
    {
        juce::Graphics warm (target); // the first paint renders the note textures and warps
        c.paint (warm);
    }
    for (auto _ : state)
    {
        juce::Graphics g (target);
        c.paint (g);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed (state.iterations());
}

void BM_OfficeFrameWide (benchmark::State& state)
{
    auto& f = officeFixture();
    f.office.phoneOpen = false;
    paintFrames (state, f.office);
}
BENCHMARK (BM_OfficeFrameWide)->Unit (benchmark::kMillisecond);

void BM_OfficeFramePhone (benchmark::State& state)
{
    auto& f = officeFixture();
    f.office.phoneOpen = true;
    f.office.hoveredKey = "manual";
    f.office.pressedKey = "website";
    f.office.keyFlash = 0.6f;
    paintFrames (state, f.office);
    f.office.phoneOpen = false;
}
BENCHMARK (BM_OfficeFramePhone)->Unit (benchmark::kMillisecond);

// One card frame at card time t of the given step, clipped to the card's repaint area; with sweep set,
// each frame moves on 33 ms through the glide (the card's size changes, so its shadow is drawn anew).
void cardFrames (benchmark::State& state, int step, double t, bool sweep = false)
{
    juce::ScopedJuceInitialiser_GUI gui;
    juce::Component parent;
    parent.setSize (1520, 840);
    parent.setVisible (true);
    DialogueCard card;
    double now = 1000.0;
    card.clock = [&now] { return now; };
    card.showingCheck = [&card] { return card.isVisible(); };
    parent.addAndMakeVisible (card);
    card.setBounds (0, 0, 1520, 840);
    card.show (DialogueFlow::stepContent (step), { 1500, 700, 200, 120 }, 1, t);
    juce::Image target (juce::Image::ARGB, 1520, 840, true, juce::SoftwareImageType());
    int frame = 0;
    for (auto _ : state)
    {
        if (sweep)
        {
            card.carriedTime = 0.16 + std::fmod (0.033 * frame++, 0.62);
            card.bounds = card.cardBounds (card.carriedTime);
        }
        juce::Graphics g (target);
        g.reduceClipRegion (card.repaintArea (card.bounds));
        card.paint (g);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed (state.iterations());
}

void BM_DialogueCardFrameTyping (benchmark::State& state) { cardFrames (state, 1, 0.4); }
BENCHMARK (BM_DialogueCardFrameTyping)->Unit (benchmark::kMillisecond);

void BM_DialogueCardFrameTypedQuestion (benchmark::State& state) { cardFrames (state, 1, 3.0); }
BENCHMARK (BM_DialogueCardFrameTypedQuestion)->Unit (benchmark::kMillisecond);

void BM_DialogueCardFrameGlide (benchmark::State& state) { cardFrames (state, 3, 0.47); }
BENCHMARK (BM_DialogueCardFrameGlide)->Unit (benchmark::kMillisecond);

void BM_DialogueCardFrameGlideSweep (benchmark::State& state) { cardFrames (state, 3, 0.47, true); }
BENCHMARK (BM_DialogueCardFrameGlideSweep)->Unit (benchmark::kMillisecond);
} // namespace

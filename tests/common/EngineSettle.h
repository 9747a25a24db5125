#pragma once

#include "engine/VantEngine.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace vant::test
{
// JUCE's convolutions take a new response on their loader thread and switch to it, with a 50 ms
// cross-fade, at whichever later block finds it ready: until then the output depends on thread timing.
// This feeds silence (blocks of `block` samples through `process`) until every convolution that was
// given a response runs it, then another 100 ms of silence so the cross-fade is over. Silence in gives
// silence out, so two engines settled this way are in the same state whatever the timing was.
template <typename Process>
bool settleConvolutions (VantEngine& engine, double rate, int block, Process&& process)
{
    std::vector<float> silence (static_cast<std::size_t> (block), 0.0f), l (silence.size()), r (silence.size());
    juce::dsp::Convolution* convolutions[] = { &engine.cabinetLeftConv, &engine.cabinetRightConv, &engine.toneLeftConv,
                                               &engine.toneRightConv };
    const auto ready = [&] {
        for (std::size_t i = 0; i < 4; ++i)
            if (engine.convolutionHasResponse[i].load() && convolutions[i]->getCurrentIRSize() == 0)
                return false;
        return true;
    };
    for (int attempt = 0; attempt < 30000 && ! ready(); ++attempt) // at least 30 s
    {
        process (silence.data(), l.data(), r.data(), block);
        juce::Thread::sleep (1);
    }
    for (int done = 0; done < static_cast<int> (rate * 0.1); done += block)
        process (silence.data(), l.data(), r.data(), block);
    return ready();
}
} // namespace vant::test

/*
 * Drives the plugin's processor as a host would, at two sample rates, and expects no heap
 * allocation once it is warm. Each rate gets a fresh processor that is prepared, given a play head
 * and has its metronome toggled, then runs one uncounted block. The counted rounds set parameters,
 * refill the input, process a block and move the play head on.
 */
#include "AllocCounter.h"

#include "plugin/ZbProcessor.h"
#include "tests/common/TempHome.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// A play head that answers every question, as a playing host does.
struct PlayingHead final : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (true);
        info.setBpm (128.0);
        info.setPpqPosition (ppq);
        // With four-beat bars, 3.9 gives a bar start of 0; one step later 4.15 gives 4, so the
        // second counted round already lies in a new bar.
        info.setPpqPositionOfLastBarStart (std::floor (ppq / 4.0) * 4.0);
        info.setTimeSignature (TimeSignature { 4, 4 });
        return info;
    }
    double ppq = 3.9;
};
} // namespace

// The processor's block (host automation in, transport, the core, the host's bypass) never allocates.
TEST (PluginAlloc, ProcessBlockNeverAllocates)
{
    vant::test::TempHome home;
    const auto data = home.path().getChildFile (".config").getChildFile ("Vantoro");
    data.createDirectory();
    data.getChildFile ("online.json").replaceWithText ("{\"siteBaseUrl\": \"https://127.0.0.1:1\"}");

    for (const double rate : { 48000.0, 44100.0 })
    {
        vant::ZbProcessor processor;
        processor.stopTimer();
        processor.setRateAndBufferSizeDetails (rate, 256);
        processor.prepareToPlay (rate, 256);
        PlayingHead head;
        processor.setPlayHead (&head);
        processor.core.metronome.toggleRunning();

        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        const auto fill = [&] {
            for (int i = 0; i < 256; ++i)
                buffer.setSample (0, i, 0.5f * std::sin (0.03f * (float) i));
        };
        fill();
        processor.processBlock (buffer, midi); // one-time initialisations outside the count

        const auto allocations = vant::test::countAllocations ([&] {
            // The fmod keeps each value in the normalised range from 0 up to 1: at index 0, round
            // 2 makes 1.11, which wraps to 0.11.
            for (int round = 0; round < 40; ++round)
            {
                // Host automation of every kind of parameter, applied by the next block.
                for (auto& b : processor.bindings)
                    b.parameter->setValue (std::fmod (0.37f * (float) (round + 1) + 0.01f * (float) b.parameter->getParameterIndex(), 1.0f));
                // processBlock works in place, so the tone must be written again before each call.
                fill();
                processor.processBlock (buffer, midi);
                // At 48 kHz and 128 bpm a block lasts about 0.011 beats, so this step makes the
                // position jump between rounds.
                head.ppq += 0.25;
                if (round % 10 == 9)
                    processor.processBlockBypassed (buffer, midi);
            }
        });
        EXPECT_EQ (allocations, 0u) << rate;
        // The head is declared after the processor and destroyed before it, so the pointer is
        // cleared first.
        processor.setPlayHead (nullptr);
    }
}

#pragma once

#include "plugin/ZbProcessor.h"
#include "tests/common/TempHome.h"

#include <gtest/gtest.h>

#include <memory>

namespace vant::test
{
// A processor built in this process, as a host builds it: fresh HOME (its data folder holds an
// "online.json" that points the version check at a closed loopback port), mono in and stereo out.
class ProcessorFixture : public testing::Test
{
protected:
    ProcessorFixture()
    {
        const auto data = home.path().getChildFile (".config").getChildFile ("Vantoro");
        data.createDirectory();
        data.getChildFile ("online.json").replaceWithText ("{\"siteBaseUrl\": \"https://127.0.0.1:1\"}");
        processor = std::make_unique<ZbProcessor>();
        processor->stopTimer(); // the tests call timerCallback themselves, as one 50 ms tick
    }

    ZbProcessor& p() { return *processor; }
    ToneParams& params() { return processor->core.engine.params; }

    ParameterBinding& binding (const char* id)
    {
        auto* b = processor->findBinding (id);
        EXPECT_NE (b, nullptr) << id;
        return *b;
    }

    // The host moves a parameter to a value in its own units (what automation does).
    void hostSets (const char* id, float value)
    {
        auto& b = binding (id);
        b.parameter->setValue (b.parameter->convertTo0to1 (value));
    }
    float hostValue (const char* id) { return binding (id).hostValue(); }

    void prepare (double rate, int block)
    {
        processor->setRateAndBufferSizeDetails (rate, block);
        processor->prepareToPlay (rate, block);
    }

    // One block through processBlock; the buffer holds max(inputs, outputs) channels.
    void runBlock (juce::AudioBuffer<float>& buffer)
    {
        juce::MidiBuffer midi;
        processor->processBlock (buffer, midi);
    }
    void runSilentBlock (int samples = 256)
    {
        juce::AudioBuffer<float> buffer (2, samples);
        buffer.clear();
        runBlock (buffer);
    }

    TempHome home;
    std::unique_ptr<ZbProcessor> processor;
};
} // namespace vant::test

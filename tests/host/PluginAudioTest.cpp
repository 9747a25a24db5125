/*
 * Checks the built plug-in from the host's side: the latency it reports, the samples it returns in
 * bypass, and the bus layouts it takes. Each test creates its own instance, and the first two
 * prepare it before they rely on its latency or process audio. Parameters are set through the
 * host's notifying call, and latency is read only while the message loop is being run, since it
 * arrives late.
 */
#include "tests/host/PluginHost.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// A latency change reaches the host as a restart request that both sides hand to their message
// loops, so the host's figure arrives after prepareToPlay: run the host's loop until it is there.
bool waitForLatency (juce::AudioPluginInstance& plugin, int expected)
{
    // The loop ends as soon as the figure matches, so a long wait is spent only on a failure: 6000
    // turns of 5 ms make the 30 s. A figure that already matches returns at once, even if it was
    // left by an earlier prepare.
    for (int i = 0; i < 6000 && plugin.getLatencySamples() != expected; ++i) // at least 30 s
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    return plugin.getLatencySamples() == expected;
}

void setHostValue (juce::AudioPluginInstance& plugin, const char* id, float normalised)
{
    // ASSERT_NE needs a void function and leaves only this helper, so after an unknown id the
    // calling test runs on with the failure recorded.
    auto* p = vant::test::findParameter (plugin, id);
    ASSERT_NE (p, nullptr) << id;
    p->setValueNotifyingHost (normalised);
}

// The right channel has twice the frequency and half the level (peak 0.35 against 0.7), so right
// input leaking into an output breaks the comparison.
float testSignal (int channel, int i) { return 0.7f * std::sin (0.013f * (float) i * (float) (channel + 1)) * (channel == 0 ? 1.0f : 0.5f); }
} // namespace

// The resampler's delay at each rate: ceil(rate / 48000 x 64 + 32), none at the model rate.
TEST (PluginHost, ReportsTheLatencyAtEachRate)
{
    auto plugin = vant::test::createVantoroPlugin (44100.0, 256);
    ASSERT_NE (plugin, nullptr);
    const struct
    {
        double rate;
        // At 44100, 58.8 + 32 = 90.8 rounds up to 91. Neighbouring rows need different latencies,
        // or waitForLatency could accept the previous rate's figure.
        int latency;
    } cases[] = { { 44100.0, 91 }, { 48000.0, 0 }, { 88200.0, 150 }, { 96000.0, 160 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rate);
        vant::test::prepareVantoroPlugin (*plugin, c.rate, 256);
        EXPECT_TRUE (waitForLatency (*plugin, c.latency)) << plugin->getLatencySamples();
        plugin->releaseResources();
    }
}

// Engine bypass at the model rate: the dry left input on both outputs, exactly, below the limiter's knee.
TEST (PluginHost, EngineBypassPassesTheLeftInputToBothOutputs)
{
    for (const bool stereoIn : { false, true })
    {
        SCOPED_TRACE (stereoIn ? "stereo in" : "mono in");
        auto plugin = vant::test::createVantoroPlugin (48000.0, 256);
        ASSERT_NE (plugin, nullptr);
        if (stereoIn)
        {
            juce::AudioProcessor::BusesLayout layout;
            layout.inputBuses.add (juce::AudioChannelSet::stereo());
            layout.outputBuses.add (juce::AudioChannelSet::stereo());
            ASSERT_TRUE (plugin->setBusesLayout (layout));
        }
        vant::test::prepareVantoroPlugin (*plugin, 48000.0, 256);
        setHostValue (*plugin, "bypass", 1.0f);

        juce::MidiBuffer midi;
        juce::AudioBuffer<float> buffer (2, 256);
        for (int block = 0; block < 8; ++block)
        {
            // processBlock overwrites its input, so the buffer is refilled for each block and the
            // expected samples are computed afresh. The index runs on across blocks: block 2
            // starts at sample 512.
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 256; ++i)
                    buffer.setSample (ch, i, ch == 1 && ! stereoIn ? 0.0f : testSignal (ch, block * 256 + i));
            plugin->processBlock (buffer, midi);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 256; ++i)
                    ASSERT_EQ (buffer.getSample (ch, i), testSignal (0, block * 256 + i))
                        << "block " << block << " channel " << ch << " sample " << i;
        }
    }
}

TEST (PluginHost, AcceptsMonoAndStereoBusesButNotSurround)
{
    auto plugin = vant::test::createVantoroPlugin (48000.0, 256);
    ASSERT_NE (plugin, nullptr);
    EXPECT_EQ (plugin->getMainBusNumInputChannels(), 1);
    EXPECT_EQ (plugin->getMainBusNumOutputChannels(), 2);

    const auto layoutOf = [] (const juce::AudioChannelSet& in, const juce::AudioChannelSet& out) {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (in);
        layout.outputBuses.add (out);
        return layout;
    };
    const auto mono = juce::AudioChannelSet::mono(), stereo = juce::AudioChannelSet::stereo();
    const auto surround = juce::AudioChannelSet::create5point1();
    EXPECT_TRUE (plugin->checkBusesLayoutSupported (layoutOf (mono, stereo)));
    EXPECT_TRUE (plugin->checkBusesLayoutSupported (layoutOf (stereo, stereo)));
    EXPECT_FALSE (plugin->checkBusesLayoutSupported (layoutOf (surround, stereo)));
    EXPECT_FALSE (plugin->checkBusesLayoutSupported (layoutOf (mono, surround)));

    // Stereo is set first so that the refused surround layout is tried from a count of 2, which
    // differs from both the default 1 and the requested 6.
    EXPECT_TRUE (plugin->setBusesLayout (layoutOf (stereo, stereo)));
    EXPECT_EQ (plugin->getMainBusNumInputChannels(), 2);
    EXPECT_FALSE (plugin->setBusesLayout (layoutOf (surround, surround)));
    EXPECT_EQ (plugin->getMainBusNumInputChannels(), 2); // a refused layout leaves the buses as they were
    EXPECT_TRUE (plugin->setBusesLayout (layoutOf (mono, stereo)));
    EXPECT_EQ (plugin->getMainBusNumInputChannels(), 1);
}

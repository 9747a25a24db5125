/*
 * Loads the plug-in prepared at 48 kHz with 256-sample blocks, feeds it one block of a quiet sine
 * and requires finite output.
 */
#include "tests/host/PluginHost.h"

#include <gtest/gtest.h>

// The built bundle loads through JUCE's VST3 hosting and runs a block.
TEST (PluginHost, LoadsTheBuiltBundleAndRunsABlock)
{
    auto plugin = vant::test::loadVantoroPlugin (48000.0, 256);
    ASSERT_NE (plugin, nullptr);
    EXPECT_EQ (plugin->getName(), "Vantoro");

    juce::AudioBuffer<float> buffer (2, 256);
    buffer.clear();
    // Only the first channel carries the tone; the second stays at the cleared zeros.
    for (int i = 0; i < 256; ++i)
        buffer.setSample (0, i, 0.25f * std::sin (0.05f * (float) i));
    juce::MidiBuffer midi;
    plugin->processBlock (buffer, midi);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 256; ++i)
            ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)));
    plugin->releaseResources();
}

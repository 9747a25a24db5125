#include "tests/standalone/ProcessFixtures.h"

#include <gtest/gtest.h>

// The fixture itself: a private JACK server, and a client that hears its own tone looped back.
TEST (JackFixture, ServerStartsAndAToneLoopsBack)
{
    vant::test::JackServer server;
    ASSERT_TRUE (server.waitUntilReady (5000)) << "jackd -d dummy did not come up";
    vant::test::JackProbe probe (server.name, 440.0, 0.5f, 48000);
    ASSERT_TRUE (probe.isOpen());
    ASSERT_TRUE (probe.connect (probe.toneName(), probe.inputName (0)));
    probe.record();
    juce::Thread::sleep (600);
    const int n = probe.recordedSamples();
    ASSERT_GT (n, 10000);
    EXPECT_NEAR (vant::test::toneAmplitude (probe.channel (0).data(), n, 440.0, probe.sampleRate()), 0.5, 0.05);
    EXPECT_LT (vant::test::toneAmplitude (probe.channel (1).data(), n, 440.0, probe.sampleRate()), 1e-6);
}

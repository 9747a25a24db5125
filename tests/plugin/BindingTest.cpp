#include "tests/plugin/ProcessorFixture.h"

#include <cmath>

using namespace vant::test;

namespace
{
// Counts the values a parameter sends to the host.
struct SendCounter final : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float) override { ++sends; }
    void parameterGestureChanged (int, bool) override {}
    int sends = 0;
};
} // namespace

class Binding : public ProcessorFixture
{
};

TEST_F (Binding, EveryParameterStartsAtItsDefaultWithTheEngineUntouched)
{
    ASSERT_EQ (p().bindings.size(), 42u);
    ASSERT_EQ (p().getParameters().size(), 42);
    int index = 0;
    for (auto& b : p().bindings)
    {
        SCOPED_TRACE (b.parameter->getParameterID());
        EXPECT_EQ (b.parameter, p().getParameters()[index++]); // the host's order is the bindings' order
        EXPECT_FLOAT_EQ (b.lastSent.load(), b.hostValue());
        EXPECT_FLOAT_EQ (b.get(), b.hostValue());
        EXPECT_EQ (b.parameter->getVersionHint(), 1);
    }
    // A host that never touches a parameter never overrides the engine, also where the host's
    // normalised form of the default is a little off it (505 ms in 20..1500, 400 ms in 20..1200).
    params().gateThreshDb = -33.0f;
    params().gateReleaseMs = 800.0f;
    params().delayTimeMs = 730.0f;
    p().syncFromHost();
    EXPECT_EQ (params().gateThreshDb.load(), -33.0f);
    EXPECT_EQ (params().gateReleaseMs.load(), 800.0f);
    EXPECT_EQ (params().delayTimeMs.load(), 730.0f);
    EXPECT_FALSE (p().stateChanged.load());
}

TEST_F (Binding, HostValuesMapOntoTheEngineFields)
{
    hostSets ("power", 0.3f); // snaps to off
    p().syncFromHost();
    EXPECT_TRUE (params().powerOff);
    EXPECT_FLOAT_EQ (binding ("power").get(), 0.0f);
    EXPECT_FALSE (p().isRoomLit());
    binding ("power").parameter->setValue (0.5f);
    p().syncFromHost();
    EXPECT_FALSE (params().powerOff);
    EXPECT_TRUE (p().isRoomLit());

    hostSets ("width", 50.0f);
    hostSets ("reverb_mode", 2.0f); // "Spring"
    hostSets ("gate_thresh", -70.0f);
    hostSets ("eq_1K6", 7.5f);
    hostSets ("metro_sync", 0.0f);
    hostSets ("drive_enabled", 0.0f);
    p().syncFromHost();
    EXPECT_FLOAT_EQ (params().width, 0.5f);
    EXPECT_EQ (params().reverbMode.load(), 2.0f);
    EXPECT_FLOAT_EQ (params().gateThreshDb, -70.0f);
    EXPECT_FLOAT_EQ (params().eqDb[4], 7.5f);
    EXPECT_FALSE (p().core.metronome.hostSync.load());
    EXPECT_FALSE (params().driveOn);
    EXPECT_TRUE (p().stateChanged.load());

    // Room edits reach the host on the next tick in parameter units.
    params().width = 1.2f;
    params().reverbMode = 1.0f; // "Hall"
    params().mono = true;       // no host parameter
    p().timerCallback();
    EXPECT_NEAR (hostValue ("width"), 120.0f, 1.0e-4f);
    EXPECT_EQ (hostValue ("reverb_mode"), 1.0f);
    EXPECT_EQ (binding ("reverb_mode").parameter->getCurrentValueAsText(), "Hall");
}

TEST_F (Binding, ChangesAtOrBelowTheThresholdAreIgnored)
{
    auto& drive = binding ("drive");
    drive.parameter->setValue (0.8f + 0.000005f);
    p().syncFromHost();
    EXPECT_FLOAT_EQ (params().dist, 0.8f);
    EXPECT_FALSE (p().stateChanged.load());

    drive.parameter->setValue (0.8f + 0.00002f);
    p().syncFromHost();
    EXPECT_NEAR (params().dist, 0.80002f, 1.0e-7f);
    EXPECT_TRUE (p().stateChanged.load());
}

TEST_F (Binding, RoomEditsReachTheHostAndAreNotCopiedBack)
{
    params().delayTimeMs = 730.0f;
    params().gateOn = false;
    p().timerCallback();
    EXPECT_NEAR (hostValue ("delay_time"), 730.0f, 1.0e-3f);
    EXPECT_EQ (hostValue ("gate"), 0.0f);
    EXPECT_FLOAT_EQ (binding ("delay_time").lastSent.load(), 730.0f);

    p().syncFromHost();
    p().syncFromHost();
    EXPECT_EQ (params().delayTimeMs.load(), 730.0f); // not even the host's rounding comes back
    EXPECT_FALSE (params().gateOn);
    EXPECT_FALSE (p().stateChanged.load());
    SendCounter counter;
    binding ("delay_time").parameter->addListener (&counter);
    p().timerCallback(); // and nothing is sent again
    p().timerCallback();
    EXPECT_EQ (counter.sends, 0);
    binding ("delay_time").parameter->removeListener (&counter);
}

TEST_F (Binding, HostAutomationWinsOverARoomEditOfTheSameParameter)
{
    hostSets ("bass", 6.0f); // the host moved it since the last exchange
    params().bassDb = -3.0f; // and the room moved it before the next block
    p().timerCallback();     // left to the block: the host changed it
    EXPECT_FLOAT_EQ (hostValue ("bass"), 6.0f);
    p().syncFromHost();
    EXPECT_FLOAT_EQ (params().bassDb, 6.0f);
    p().timerCallback();
    EXPECT_FLOAT_EQ (hostValue ("bass"), 6.0f);
}

TEST_F (Binding, DelayTimeFollowsIntoTheShortTimeInShortMode)
{
    hostSets ("delay_mode", 2.0f); // "Short"
    p().syncFromHost();
    ASSERT_EQ (params().delayMode.load(), 2.0f);

    const struct
    {
        float delayTime, shortTime;
    } cases[] = { { 30.0f, 30.0f }, { 400.0f, 50.0f }, { 20.0f, 20.0f }, { 50.5f, 50.0f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.delayTime);
        hostSets ("delay_time", c.delayTime);
        p().syncFromHost();
        EXPECT_FLOAT_EQ (params().delayShortTimeMs, c.shortTime);
        p().timerCallback(); // the host's "Short Delay Time" follows on the next tick
        EXPECT_NEAR (hostValue ("delay_short_time"), c.shortTime, 1.0e-4f);
    }

    // Both moved in one block: the short time is the host's own.
    hostSets ("delay_time", 35.0f);
    hostSets ("delay_short_time", 44.0f);
    p().syncFromHost();
    EXPECT_FLOAT_EQ (params().delayShortTimeMs, 44.0f);

    // Outside Short mode the delay time leaves the short time alone.
    hostSets ("delay_mode", 1.0f);
    hostSets ("delay_time", 25.0f);
    p().syncFromHost();
    EXPECT_FLOAT_EQ (params().delayShortTimeMs, 44.0f);
}

TEST_F (Binding, HoldIsReleasedOutsideTheHoldModeOfARunningDelay)
{
    hostSets ("delay_hold", 1.0f); // mode "Long"
    p().syncFromHost();
    EXPECT_FALSE (params().delayHold);
    EXPECT_TRUE (p().stateChanged.exchange (false));
    p().timerCallback();
    EXPECT_EQ (hostValue ("delay_hold"), 0.0f);

    // Held in Hold mode with the delay on, it stays until the delay goes off.
    hostSets ("delay", 1.0f);
    hostSets ("delay_mode", 3.0f);
    hostSets ("delay_hold", 1.0f);
    p().syncFromHost();
    EXPECT_TRUE (params().delayHold);
    p().stateChanged = false;
    p().syncFromHost();
    EXPECT_TRUE (params().delayHold);
    EXPECT_FALSE (p().stateChanged.load());
    params().delayOn = false; // the room switched the delay off
    p().syncFromHost();
    EXPECT_FALSE (params().delayHold);
    EXPECT_TRUE (p().stateChanged.load());
}

// Room edits across each range settle after one exchange: no value keeps bouncing between the two
// sides through rounding (the width's percent scale included).
TEST_F (Binding, RoundTripsSettle)
{
    for (const float width : { 0.0f, 0.01f, 0.333f, 1.0f, 1.234567f, 1.5f, 1.99f, 1.9999f, 2.0f })
    {
        params().width = width;
        params().gateReleaseMs = 20.0f + width * 740.0f;
        params().delayTimeMs = 1200.0f - width * 500.0f;
        p().timerCallback();
        for (int round = 0; round < 3; ++round)
        {
            p().syncFromHost();
            p().timerCallback();
        }
        for (auto& b : p().bindings)
        {
            SCOPED_TRACE (b.parameter->getParameterID() + " at width " + juce::String (width));
            const float before = b.lastSent.load();
            p().syncFromHost();
            p().timerCallback();
            EXPECT_EQ (b.lastSent.load(), before);
        }
        EXPECT_NEAR (params().width, width, 1.0e-6f);
    }
}

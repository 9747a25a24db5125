// The room's 16 ms step: fade-in, light, blink and the tuner's smoothing.
#include "RoomTestSupport.h"
#include "tests/common/MessageLoop.h"

namespace
{
using namespace vant::test;

TEST (RoomTick, FadeInAndLightFollowPower)
{
    auto view = makeRoom (generatedArt(), 380, 210);
    view->fadeIn = 0.0f;
    for (int i = 0; i < 24; ++i)
        view->tick();
    EXPECT_NEAR (view->fadeIn, 0.5f, 1e-4f);
    for (int i = 0; i < 30; ++i)
        view->tick();
    EXPECT_EQ (view->fadeIn, 1.0f) << "48 ticks, about 0.77 s";

    view->setPowered (false);
    view->tick();
    EXPECT_NEAR (view->lightLevel, 1.0f - 0.055f, 1e-6f);
    for (int i = 0; i < 200; ++i)
        view->tick();
    EXPECT_LT (view->lightLevel, 0.002f);
    EXPECT_NEAR (view->sceneSeconds, 255 * 0.016666668f, 1e-3f);
}

TEST (RoomTick, DelayBlinksAtItsTimeButNoFasterThanTwentyMilliseconds)
{
    auto view = makeRoom (generatedArt(), 380, 210);
    auto time = makeSlider (1, 2000, 0, 10);
    view->knobStrips["delay_DTIME"].slider = time.get();
    std::vector<float> levels;
    for (int i = 0; i < 5; ++i)
    {
        view->tick();
        levels.push_back (view->delayBlinkLevel);
    }
    // 16.67 / 20 of a period per tick: phases 0.83, 0.67, 0.5, 0.33, 0.17.
    EXPECT_EQ (levels, (std::vector<float> { 0.3f, 0.3f, 0.3f, 1.0f, 1.0f }));

    time->setValue (100, juce::dontSendNotification); // 16.67 / 100 per tick
    view->delayBlinkPhase = 0.0f;
    int lit = 0;
    for (int i = 0; i < 60; ++i)
    {
        view->tick();
        lit += view->delayBlinkLevel == 1.0f ? 1 : 0;
    }
    EXPECT_NEAR (lit, 30, 2);
}

TEST (RoomTick, TunerZonesHaveHysteresisAndAHoldTime)
{
    auto view = makeRoom (generatedArt(), 380, 210);
    vant::TunerReading r;
    r.fresh = r.hasPitch = true;
    r.targetNote = 40;
    double now = 1000.0;
    auto feed = [&] (double cents, int ticks) {
        for (int i = 0; i < ticks; ++i)
        {
            r.centsFromTarget = cents;
            view->applyTunerReading (r, now);
            now += 16.0;
        }
    };
    feed (0.5, 20);
    EXPECT_EQ (view->tunerZone, 2);
    feed (3.0, 60); // between 2 and 4 cents after settling: still in tune
    EXPECT_EQ (view->tunerZone, 2);
    feed (8.0, 6);  // sharp for under 160 ms: not shown yet
    EXPECT_EQ (view->tunerZone, 2);
    feed (8.0, 12);
    EXPECT_EQ (view->tunerZone, 3);
    feed (-8.0, 40);
    EXPECT_EQ (view->tunerZone, 1);

    r.fresh = false;
    view->applyTunerReading (r, now);
    EXPECT_EQ (view->tunerZone, 0);
    EXPECT_EQ (view->tunerLastNote, -1);
}

TEST (RoomTick, ShowViewWhenReadyRetriesWhileTheViewIsMissing)
{
    ZB::UiClock::ManualClock clock; // the retries wait on the user interface's clock
    auto view = makeRoom (generatedArt(), 380, 210);
    const auto tapeFile = view->plateFiles["tape"];
    view->plateFiles.erase ("tape");
    view->showViewWhenReady ("tape", 3);
    EXPECT_TRUE (view->currentView.isEmpty());
    view->plateFiles["tape"] = tapeFile; // the plate arrives after the first try
    // The next try comes 500 ms later, not sooner.
    clock.advance (499.0);
    vant::test::pumpFor (250);
    EXPECT_TRUE (view->currentView.isEmpty());
    clock.advance (1.0);
    EXPECT_TRUE (vant::test::pumpUntil ([&] { return ! view->currentView.isEmpty(); }, 20000));
    EXPECT_EQ (view->currentView, "tape");

    // A retry never touches a view that has gone.
    view->plateFiles.erase ("clock");
    view->showViewWhenReady ("clock", 2);
    view.reset();
    clock.advance (1000.0);
    vant::test::pumpFor (300);
}
} // namespace


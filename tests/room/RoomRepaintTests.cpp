// The room's repaint policy once it has settled: the tick repaints only the boxes whose pixels change.
// A window that keeps what the view painted into the boxes it asked for holds, after every decision,
// the picture a full repaint of today's room would give; at rest those boxes are a small part of the
// view; a view whose window the window system does not show is not painted at all.
#include "RoomTestSupport.h"
#include "room/FadedGlow.h"
#include "room/VisualActivity.h"
#include "tests/common/MessageLoop.h"
#include "tests/common/RepaintRecorder.h"

#include <juce_gui_basics/juce_gui_basics.h>


namespace vant::test
{
void setWindowMapped (juce::Component& c, bool mapped); // WindowMapping.cpp
bool settleWindowPaints (juce::Component& c);
}

namespace
{
using namespace vant::test;

// Pixels that differ by more than a level in some channel, and those that differ by more than two.
std::pair<int, int> difference (const juce::Image& a, const juce::Image& b)
{
    int count = 0, far = 0;
    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly), db (b, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = da.getPixelColour (x, y), q = db.getPixelColour (x, y);
            const int d = juce::jmax (std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                      std::abs (p.getBlue() - q.getBlue()));
            count += d > 1 ? 1 : 0;
            far += d > 2 ? 1 : 0;
        }
    return { count, far };
}

juce::Image fullFrame (VantView& view)
{
    juce::Image image (juce::Image::RGB, view.getWidth(), view.getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    view.paint (g);
    return image;
}

// Two rooms in one state: `shown` is repainted as a window repaints it (only the boxes its tick asks
// for, into the picture it holds); `full` draws today's way, every layer where it is, the whole view on
// every frame.
struct TwoWays
{
    TwoWays()
    {
        for (auto* v : { shown.get(), full.get() })
        {
            v->setVisible (true);
            setUpLiveRoom (*v, sliders);
            v->clock = PracticeClock (clock.now());
        }
        full->paintCache.warmLightSteps = full->paintCache.moteSteps = false;
        recorder = new RepaintRecorder (*shown); // the view owns it
        window = fullFrame (*shown);
    }

    void each (const std::function<void (VantView&)>& f)
    {
        f (*shown);
        f (*full);
    }

    // One decision (two ticks); the window takes what was asked for.
    void decide()
    {
        for (int i = 0; i < 2; ++i)
        {
            clock.advance (16.0);
            each ([] (VantView& v) { v.tick(); });
        }
        const auto areas = recorder->take();
        painted += areaOf (areas);
        if (! areas.isEmpty())
        {
            juce::Graphics g (window);
            g.reduceClipRegion (areas);
            shown->paint (g);
        }
    }

    // Within the room tests' tolerance: a level anywhere (the renderer's seam at the first pixel of each
    // clipped row; the warm light and the motes drawn where they were until they have moved a step, at
    // most a level from where they are now), more on no more pixels than two a row (seams over two
    // blended layers) and far off (the stretched grille's resampled edge) on a handful at most.
    void expectSame (const char* when)
    {
        for (auto* reference : { shown.get(), full.get() })
        {
            const auto [count, far] = difference (window, fullFrame (*reference));
            const char* which = reference == full.get() ? " (today's room)" : " (its own whole repaint)";
            EXPECT_LE (count, 2 * shown->getHeight()) << when << which;
            EXPECT_LE (far, 8) << when << which;
        }
    }

    ZB::UiClock::ManualClock clock;
    std::unique_ptr<VantView> shown = makeRoom(), full = makeRoom();
    std::vector<std::unique_ptr<juce::Slider>> sliders;
    RepaintRecorder* recorder = nullptr;
    juce::Image window;
    juce::int64 painted = 0;
};

TEST (RoomRepaint, TheBoxesRepaintedHoldWhatAFullRepaintShows)
{
    TwoWays two;
    for (int i = 0; i < 80; ++i) // settling (the light comes up): the whole view each time
        two.decide();
    two.expectSame ("settled");

    const struct
    {
        const char* what;
        std::function<void (VantView&)> change;
    } steps[] = {
        { "at rest", [] (VantView&) {} },
        { "the pedal lights dim", [] (VantView& v) { for (auto& l : v.pedalLights) l = 0.3f; } },
        { "the input meter rises", [] (VantView& v) { v.inputLevel = 0.7f; v.outputLevel = 0.4f; } },
        { "the meters fall", [] (VantView& v) { v.inputLevel = v.outputLevel = 0.0f; } },
        { "the speaker breathes", [] (VantView& v) { v.speakerLevel = 1.0f; } },
        { "the gate closes", [] (VantView& v) { v.gateReduction = 0.8f; } },
        { "the amplifier close-up", [] (VantView& v) { v.currentView = "amp"; } },
        { "the pedalboard close-up", [] (VantView& v) { v.currentView = "pedalboard"; } },
        { "the view from above", [] (VantView& v) { v.currentView = "above"; } },
        { "the clock close-up", [] (VantView& v) { v.currentView = "clock"; } },
        { "back in the room", [] (VantView& v) { v.currentView.clear(); } },
        { "the light dims", [] (VantView& v) { v.powered = false; } },
        { "the light comes back", [] (VantView& v) { v.powered = true; } },
    };
    for (const auto& step : steps)
    {
        two.each (step.change);
        for (int i = 0; i < 25; ++i) // 0.8 s: the motes drift, the warm light wanders, a second turns
        {
            two.decide();
            if (i % 6 == 5)
                two.expectSame (step.what);
        }
        two.clock.advance (1000.0); // the practice clock shows the next second
        two.decide();
        two.expectSame (step.what);
        if (::testing::Test::HasFailure())
            return;
    }

    // A knob the host moves.
    for (auto& s : two.sliders)
        s->setValue (0.9, juce::dontSendNotification);
    two.decide();
    two.expectSame ("after a knob move");
}

TEST (RoomRepaint, AtRestTheAreaPaintedEachSecondIsASmallPartOfTheView)
{
    for (const char* view : { "", "amp", "pedalboard" })
    {
        SCOPED_TRACE (*view == 0 ? "room" : view);
        TwoWays two;
        two.each ([view] (VantView& v) { v.currentView = view; });
        for (int i = 0; i < 60; ++i)
            two.decide();
        two.painted = 0;
        for (int i = 0; i < 3 * 31; ++i) // three seconds of decisions
            two.decide();
        const double viewsPerSecond = (double) two.painted / 3.0 / (two.shown->getWidth() * two.shown->getHeight());
        // Today's policy repaints the whole room 31 times a second. At rest the room's warm light (a
        // third of the view) is repainted a few times a second as it wanders, the rest only where a
        // mote drifts, a lamp flickers a level or the clock's second turns.
        EXPECT_LT (viewsPerSecond, 1.5);
        two.expectSame ("after three seconds at rest");
    }
}

TEST (RoomRepaint, AViewWhoseWindowIsUnmappedIsNotPaintedOverTwoSecondsOfTicks)
{
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        GTEST_SKIP() << "no display";
    ZB::UiClock::ManualClock clock;
    auto view = makeRoom (generatedArt(), 760, 420);
    juce::Component window; // the window paints the view through its recorder
    window.setSize (760, 420);
    window.addAndMakeVisible (*view);
    auto* recorder = new RepaintRecorder (*view);
    window.addToDesktop (0);
    window.setVisible (true);
    ASSERT_TRUE (pumpUntil ([&] { return recorder->paints > 0; }, 20000)) << "the window was never painted";
    ASSERT_TRUE (view->isOnScreen());

    setWindowMapped (*view, false);
    ASSERT_TRUE (pumpUntil ([&] { return ! view->isOnScreen(); }, 20000)) << "the unmapped window still counts as shown";
    EXPECT_FALSE (view->isTimerRunning());
    // A paint the window system asked for before the unmap (the first expose) may still be on its way.
    ASSERT_TRUE (settleWindowPaints (window));
    const int paints = recorder->paints, requests = recorder->requests;
    for (int i = 0; i < 125; ++i) // two seconds of 16 ms ticks, as the timer would call them
    {
        clock.advance (16.0);
        view->timerCallback();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }
    EXPECT_EQ (recorder->paints, paints);
    EXPECT_EQ (recorder->requests, requests);

    // Mapped again, it is painted at once and animates again.
    setWindowMapped (*view, true);
    EXPECT_TRUE (pumpUntil ([&] { return recorder->paints > paints && view->isOnScreen() && view->isTimerRunning(); }, 20000));
    window.removeFromDesktop();
    window.removeAllChildren();
}
} // namespace

// The tape close view with a song playing, repainted as a window repaints it: only the boxes the
// room's tick asks for (the reels' boxes, the screen's cells that changed), drawn into the picture the
// window holds. After every decision that picture is the view's own whole repaint, within the room
// tests' tolerance, in the program's default window (the screen drawn from a reduced copy), at the
// room tests' size (the screen warped whole) and in the room, whose tape screen is drawn small.
#include "DeckTestSupport.h"

#include "room/UiClock.h"
#include "tests/common/RepaintRecorder.h"

namespace
{
using namespace vant::test;

struct TapeRepaint : DeckFixture
{
    juce::Image wholeFrame() const
    {
        juce::Image image (juce::Image::RGB, view->getWidth(), view->getHeight(), true, juce::SoftwareImageType());
        juce::Graphics g (image);
        view->paint (g);
        return image;
    }

    void start (int w, int h)
    {
        view->setSize (w, h);
        view->setVisible (true);
        view->fadeIn = 1.0f;
        view->lightLevel = 1.0f;
        recorder = new RepaintRecorder (*view); // the view owns it
        window = wholeFrame();
    }

    // One decision (two ticks of 16 ms); the window repaints what was asked for.
    void decide()
    {
        for (int i = 0; i < 2; ++i)
        {
            clock.advance (16.0);
            view->tick();
        }
        const auto areas = recorder->take();
        if (areas.isEmpty())
            return;
        juce::Graphics g (window);
        g.reduceClipRegion (areas);
        view->paint (g);
    }

    // The room tests' tolerance: a level anywhere, more on at most two pixels a row, and more than
    // two levels on a handful at most.
    void expectWholeRepaint (const juce::String& when)
    {
        const auto whole = wholeFrame();
        int overOne = 0, overTwo = 0;
        const juce::Image::BitmapData a (window, juce::Image::BitmapData::readOnly), b (whole, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < window.getHeight(); ++y)
            for (int x = 0; x < window.getWidth(); ++x)
            {
                const auto* p = a.getPixelPointer (x, y);
                const auto* q = b.getPixelPointer (x, y);
                int most = 0;
                for (int k = 0; k < 3; ++k)
                    most = juce::jmax (most, std::abs ((int) p[k] - (int) q[k]));
                overOne += most > 1;
                overTwo += most > 2;
            }
        EXPECT_LE (overOne, 2 * window.getHeight()) << when;
        EXPECT_LE (overTwo, 8) << when;
    }

    ZB::UiClock::ManualClock clock;
    RepaintRecorder* recorder = nullptr;
    juce::Image window;
};

TEST_F (TapeRepaint, APlayingSongRepaintedInBoxesShowsWhatAWholeRepaintShows)
{
    loadSong (songFile ("beat.wav", 40.0));
    const struct
    {
        int w, h;
        const char* view;
    } cases[] = { { 1064, 588, "tape" }, { 1520, 840, "tape" }, { 1064, 588, "" } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.w) + " x " + juce::String (c.h) + (*c.view == 0 ? " in the room" : " in the tape close view"));
        view->currentView = c.view;
        view->zoom = *c.view == 0 ? 0.0f : 1.0f;
        start (c.w, c.h);
        core.tape.playing.store (true);
        for (int i = 0; i < 30; ++i)
            decide();
        expectWholeRepaint ("settled");

        // The song plays: each decision moves the time on by 33 ms and the meter with the beat;
        // the reels turn with every tick.
        double at = 3.0;
        for (int step = 0; step < 60; ++step)
        {
            at += 0.033;
            core.tape.seek (at);
            core.tape.meter.store (0.5f + 0.45f * (float) std::sin (step * 0.7));
            if (step == 30)
                core.tape.speed.store (0.85f);
            if (step == 45)
                core.tape.loop.store (! core.tape.loop.load());
            decide();
            if (step % 5 == 4)
                expectWholeRepaint ("playing, step " + juce::String (step));
            if (::testing::Test::HasFailure())
                return;
        }
        const auto& drawnWarp = *c.view == 0 ? view->screenSlots.tapeRoomWarp : view->screenSlots.tapeViewWarp;
        EXPECT_TRUE (drawnWarp.image.isValid()) << "the screen is drawn";
        core.tape.playing.store (false);
        decide();
        decide();
        expectWholeRepaint ("paused");
    }
}
} // namespace

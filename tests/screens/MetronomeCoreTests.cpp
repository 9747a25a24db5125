// The metronome screens driven through the core: the run button starts clicks at the panel's tempo,
// tap tempo, SKIP on the ladder, Space held down, and the close view's button sprites.
#include "ScreenTestSupport.h"

#include "core/MetronomeEngine.h"

#include <thread>

namespace
{
using namespace vant::test;

// Each test gets its own room and core, with the metronome view already open before its body runs.
// Controls are found by id in the panel's current list: 15 is the tempo, 13 the volume, 20 the
// SKIP button.
struct Metronome : ::testing::Test
{
    void SetUp() override { room.show ("metronome"); }

    juce::Point<float> buttonCentre (const juce::String& name)
    {
        // The stored box is in the view's own layout, so fitTransform has to map it before a
        // made-up mouse event can use its centre.
        return room.view->viewButtons.at ("metronome").at (name).transformedBy (room.view->fitTransform).getCentre();
    }
    // The result is a copy taken at the time of the call, so fetch it again to see a changed
    // value. An unknown id gives a default-constructed control.
    MetronomeControl control (int id)
    {
        for (const auto& c : room.view->metronomeControls())
            if (c.id == id)
                return c;
        return {};
    }
    // Runs the core on silence and gives the left output.
    std::vector<float> process (int samples)
    {
        std::vector<float> in (512, 0.0f), l (512), r (512), out;
        // Only whole blocks are run, so the length is rounded up: 144000 samples take 282 blocks
        // and give 144384. The core keeps its state between calls.
        for (int done = 0; done < samples; done += 512)
        {
            room.core.process (in.data(), l.data(), r.data(), 512);
            out.insert (out.end(), l.begin(), l.end());
        }
        return out;
    }

    RoomWithCore room;
};

// Sample indices where sound starts after at least 4000 quiet samples.
std::vector<int> onsets (const std::vector<float>& x)
{
    std::vector<int> found;
    // Starting as if the silence had already lasted long enough lets a click on sample 0 count.
    int quiet = 4000;
    for (int i = 0; i < (int) x.size(); ++i)
    {
        if (std::abs (x[(size_t) i]) > 1.0e-3f)
        {
            if (quiet >= 4000)
                found.push_back (i);
            // Every loud sample restarts the count, so the zero crossings inside one click don't
            // split it into several onsets.
            quiet = 0;
        }
        else
            ++quiet;
    }
    return found;
}

TEST_F (Metronome, RunStartsClicksAtThePanelsTempo)
{
    const auto tempo = control (15);
    // Clicking the value box opens number entry, the digits go in as key presses, and Return
    // commits them.
    room.view->clickMetronomePanel (tempo, tempo.valueBox.getCentre());
    for (auto ch : juce::String ("120"))
        room.view->keyPressed (keyFor (ch));
    room.view->keyPressed (keyCode (juce::KeyPress::returnKey));
    // More than one click per beat would shorten the gaps measured below.
    ASSERT_EQ (room.core.metronome.settings.subdivision, 1);

    click (*room.view, buttonCentre ("run"));
    ASSERT_TRUE (room.core.metronome.running.load());
    const auto found = onsets (process (48000 * 3));
    ASSERT_GE (found.size(), 5u);
    // At 120 beats a minute a beat lasts 0.5 s, which is 24000 samples at 48 kHz. The gaps must
    // match to the sample, also across block borders.
    for (size_t i = 1; i < found.size(); ++i)
        EXPECT_EQ (found[i] - found[i - 1], 24000) << i;

    click (*room.view, buttonCentre ("run"));
    EXPECT_FALSE (room.core.metronome.running.load());
}

TEST_F (Metronome, FourTapsSetTheTempo)
{
    ZB::UiClock::ManualClock clock; // the taps are timed on the user interface's clock
    // Four taps enclose three gaps of 300 ms, and 60000 / 300 = 200 beats a minute. The clock
    // stands still during the first tap, as no gap precedes it.
    for (int i = 0; i < 4; ++i)
    {
        if (i > 0)
            clock.advance (300.0);
        click (*room.view, buttonCentre ("tap"));
    }
    EXPECT_EQ (room.core.metronome.settings.start, 200);
    EXPECT_EQ (control (15).valueText, juce::String (room.core.metronome.settings.start));
}

TEST_F (Metronome, SkipMovesToTheNextRung)
{
    auto& m = room.core.metronome;
    m.setMode ("learn");
    m.settings.start = 100;
    m.settings.end = 140;
    m.settings.step = 10;
    m.settings.mode = "step";
    // A rung lasts a minute while each process call runs 4096 samples, under a tenth of a second,
    // so only SKIP can bring the tempo to 110.
    m.settings.stepDurationSec = 60.0;
    m.publishSettings();
    m.toggleRunning();
    process (4096);
    ASSERT_EQ (juce::roundToInt (m.tempo.load()), 100);
    const auto skip = control (20);
    ASSERT_EQ (skip.valueText, "SKIP");
    room.view->clickMetronomePanel (skip, skip.valueBox.getCentre());
    // The tempo is read after more audio has run, giving the engine blocks in which to act on the
    // click.
    process (4096);
    EXPECT_EQ (juce::roundToInt (m.tempo.load()), 110);
}

TEST_F (Metronome, SpaceHeldDownTogglesOnce)
{
    auto& view = *room.view;
    const juce::KeyPress space (juce::KeyPress::spaceKey, {}, ' ');
    EXPECT_TRUE (view.keyPressed (space));
    EXPECT_TRUE (view.keyPressed (space)); // auto-repeat
    EXPECT_TRUE (room.core.metronome.running.load());
    EXPECT_EQ (view.pressedButton, "run");
    // Reporting the key as released ends the hold, so the next press counts as a new one and stops
    // the metronome.
    view.keyStateChanged (false);
    EXPECT_TRUE (view.keyPressed (space));
    EXPECT_FALSE (room.core.metronome.running.load());
}

TEST_F (Metronome, CloseViewShowsPressedAndLitSprites)
{
    auto& view = *room.view;
    const auto tapBox = view.viewButtons.at ("metronome").at ("tap").transformedBy (view.fitTransform).toNearestInt();
    const auto runBox = view.viewButtons.at ("metronome").at ("run").transformedBy (view.fitTransform).toNearestInt();
    const auto idle = paintToImage (view);

    // The button stays down while the picture is taken, and is released before the run button is
    // examined.
    view.mouseDown (mouseAt (view, buttonCentre ("tap"), juce::ModifierKeys::leftButtonModifier));
    const auto pressed = paintToImage (view);
    view.mouseUp (mouseAt (view, buttonCentre ("tap")));
    int changed = 0;
    for (int y = tapBox.getY(); y < tapBox.getBottom(); ++y)
        for (int x = tapBox.getX(); x < tapBox.getRight(); ++x)
            changed += idle.getPixelAt (x, y) != pressed.getPixelAt (x, y) ? 1 : 0;
    // At least a twentieth of the box must differ, so a few stray pixels are not enough.
    EXPECT_GT (changed, tapBox.getWidth() * tapBox.getHeight() / 20);

    // Started on the core rather than by a click, so the run button changes because it is lit, not
    // because it is held.
    room.core.metronome.toggleRunning();
    const auto running = paintToImage (view);
    writePng (running, "metronome_view_standard");
    changed = 0;
    for (int y = runBox.getY(); y < runBox.getBottom(); ++y)
        for (int x = runBox.getX(); x < runBox.getRight(); ++x)
            changed += idle.getPixelAt (x, y) != running.getPixelAt (x, y) ? 1 : 0;
    EXPECT_GT (changed, runBox.getWidth() * runBox.getHeight() / 20);

    // In the dark the close view draws nothing of its own, the screen included.
    const auto screen = view.objectQuad ("metronome");
    // p0 and p2 are opposite corners of the quad, so their midpoint lies inside the screen.
    const auto centre = ((screen.p0 + screen.p2) / 2.0f).transformedBy (view.fitTransform).toInt();
    // Paints the close view alone on a transparent image, where alpha shows what it drew itself.
    auto ownLayer = [&] {
        juce::Image image (juce::Image::ARGB, view.getWidth(), view.getHeight(), true);
        juce::Graphics g (image);
        view.paintMetronomeView (g);
        return image;
    };
    EXPECT_EQ (ownLayer().getPixelAt (centre.x, centre.y).getAlpha(), 255);
    view.lightLevel = 0.0f;
    const auto dark = ownLayer();
    int drawn = 0;
    // Sampling every fourth pixel both ways checks a sixteenth of the image.
    for (int y = 0; y < dark.getHeight(); y += 4)
        for (int x = 0; x < dark.getWidth(); x += 4)
            drawn += dark.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
    EXPECT_EQ (drawn, 0);
}

TEST_F (Metronome, TheBeatLampFollowsTheFlash)
{
    auto& view = *room.view;
    const auto led = view.viewLeds.at ("metronome").front().transformedBy (view.fitTransform).toInt();
    room.core.metronome.flash = 0.0f;
    const auto off = paintToImage (view).getPixelAt (led.x, led.y);
    room.core.metronome.flash = 1.0f;
    const auto on = paintToImage (view).getPixelAt (led.x, led.y);
    EXPECT_GT (on.getRed(), off.getRed() + 40);
    // Red must also clearly exceed blue, so a lamp that merely turned white would fail.
    EXPECT_GT (on.getRed(), on.getBlue() + 80);
}

TEST_F (Metronome, PanelClicksReachThePanelAndNeverTheButtons)
{
    auto& view = *room.view;
    const auto tempo = control (15);
    // The tempo row's right arrow, mapped from the panel into the view.
    const auto quad = view.metronomeScreenQuad();
    const auto arrow = tempo.rightBox.getCentre();
    // Panel coordinates run over 1000 x 583 and the quad takes fractions, so x = 500 becomes 0.5.
    // The click then goes through the view's ordinary mouse handling, not straight to the panel.
    const auto p = quad.fromUnitSquare (arrow.x / 1000.0, arrow.y / 583.0);
    const int before = room.core.metronome.settings.start;
    click (view, { (float) p.x, (float) p.y });
    EXPECT_EQ (room.core.metronome.settings.start, before + 1);
    EXPECT_TRUE (view.pressedButton.isEmpty());

    // Starting an entry and clicking beside the panel ends it.
    view.clickMetronomePanel (tempo, tempo.valueBox.getCentre());
    // The open entry is known by its control's id, and 0 means none is open.
    ASSERT_EQ (view.metronomePanelState.entryId, 15);
    click (view, { 5.0f, 5.0f });
    EXPECT_EQ (view.metronomePanelState.entryId, 0);
}

TEST_F (Metronome, VolumeDragFollowsTheMouseAndStopsAtTheEnds)
{
    auto& view = *room.view;
    const auto volume = control (13);
    const auto quad = view.metronomeScreenQuad();
    auto toView = [&] (float x) {
        const auto p = quad.fromUnitSquare (x / 1000.0, volume.bounds.getCentreY() / 583.0);
        return juce::Point<float> ((float) p.x, (float) p.y);
    };
    // The track ends 52 units before the right box's right edge, and the midpoint of this range
    // must read as half volume.
    const float trackStart = volume.leftBox.getX(), trackEnd = volume.rightBox.getRight() - 52.0f;
    view.mouseDown (mouseAt (view, toView (trackStart + 10.0f), juce::ModifierKeys::leftButtonModifier));
    ASSERT_TRUE (view.metronomeSliderDrag);
    view.mouseDrag (mouseAt (view, toView ((trackStart + trackEnd) / 2.0f), juce::ModifierKeys::leftButtonModifier));
    EXPECT_NEAR (room.core.metronome.settings.clickVolume, 0.5f, 0.01f);
    // Far left of the panel the fraction is -0.4, yet the drag goes on and the volume is held at
    // 0.
    view.mouseDrag (mouseAt (view, toView (-400.0f), juce::ModifierKeys::leftButtonModifier));
    EXPECT_FLOAT_EQ (room.core.metronome.settings.clickVolume, 0.0f);
    view.mouseUp (mouseAt (view, toView (-400.0f)));
    EXPECT_FALSE (view.metronomeSliderDrag);
}
} // namespace

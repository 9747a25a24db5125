// Driving the room's mouse and key handlers with made-up events.
#include "RoomTestSupport.h"

#include "core/MetronomeEngine.h"
#include "engine/SoundFileReader.h"

namespace
{
using namespace vant::test;

// Each test gets a fresh view and calls its handlers directly, with no window or event loop.
// Places on drawn objects are stored in picture coordinates and go through viewPoint before they
// become events, while strip buttons and plain points are already in view coordinates. Sliders,
// switches and callbacks are attached by the test itself, and the outcome is read from them or
// from the view's own state.
class RoomInput : public ::testing::Test
{
protected:
    void SetUp() override { view = makeRoom(); }

    // A view shown as a paint would show it (zoom 1 once the view exists).
    void show (const juce::String& name)
    {
        // Sets the state directly, without a click that opens the view. Turn picture positions
        // into view points only after this call, as the tests here do.
        view->currentView = name;
        view->zoom = view->hasView (name) ? 1.0f : 0.0f;
    }

    // Finds the knob by its key in the view's list. An unknown key marks the test as failed and
    // returns the origin, so the test runs on but cannot pass.
    juce::Point<float> knobCentre (const juce::String& viewName, const juce::String& key)
    {
        for (const auto& k : view->viewKnobs[viewName])
            if (k.key == key)
                return viewPoint (*view, k.px);
        ADD_FAILURE() << "no knob " << key;
        return {};
    }

    // Sends a single drag event that carries the place where the button went down. It sends
    // neither the press nor the release, so a test has to call mouseDown first, and a second drag
    // in the same gesture gives its whole way from the start, not the way since the last one.
    void drag (juce::Point<float> from, juce::Point<float> to, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        view->mouseDrag (mouseAt (*view, to, mods, from));
    }

    std::unique_ptr<VantView> view;
};

// Each row binds its own slider to a knob's strip and plays a full gesture. Plain, 60 of 600 px is
// a tenth of the range, so 0.5 becomes 0.6. With Shift, 220 of 2200 px is a tenth of 80, so -40
// becomes -32.
TEST_F (RoomInput, KnobDragMovesByThePixelsPerStep)
{
    struct Case
    {
        const char* key;
        // An interval of 0 means a continuous slider. With an interval of 1 the drag is counted in
        // whole steps instead of parts of the range.
        double lo, hi, interval, start;
        float pixelsUp;
        bool fine;
        double expected;
    };
    const Case cases[] = {
        { "gate_THRESHOLD", 0, 1, 0, 0.5, 60, false, 0.6 },      // 600 px for the whole range
        { "gate_THRESHOLD", -80, 0, 0, -40, 220, true, -32 },     // 2200 px with Shift
        { "gate_DECAY", 0, 1, 0, 0.9, 300, false, 1.0 },          // clamped at the top
        { "gate_MODE", 0, 2, 1, 0, 48, false, 1 },                // two steps: 48 px each
        { "gate_MODE", 0, 1, 1, 0, 48, false, 1 },                // one step
    };
    for (const auto& c : cases)
    {
        auto slider = makeSlider (c.lo, c.hi, c.interval, c.start);
        view->knobStrips[c.key].slider = slider.get();
        show ("gate");
        const auto p = knobCentre ("gate", c.key);
        view->mouseDown (mouseAt (*view, p, juce::ModifierKeys::leftButtonModifier));
        // The press must have taken hold of exactly this strip. Without that the drag would move
        // nothing, so the test stops here.
        ASSERT_EQ (view->activeKnobStrip, &view->knobStrips[c.key]) << c.key;
        const auto mods = c.fine ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier)
                                 : juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
        // Screen y grows downwards, so an upward drag is a negative offset.
        drag (p, p.translated (0, -c.pixelsUp), mods);
        EXPECT_NEAR (slider->getValue(), c.expected, 1e-4) << c.key << " " << c.pixelsUp;
        view->mouseUp (mouseAt (*view, p));
        EXPECT_EQ (view->activeKnobStrip, nullptr);
        // The slider lives only for this round of the loop, so the strip lets go of it before the
        // next row binds another one.
        view->knobStrips[c.key].slider = nullptr;
    }
}

// The first 60 px count at 600 px for the range and give 0.6, the next 22 px at 2200 and add 0.01.
// If the whole 82 px were measured again on the fine scale, the knob would jump back to about
// 0.537.
TEST_F (RoomInput, ShiftMidDragChangesTheScaleWithoutAJump)
{
    auto slider = makeSlider (0, 1, 0, 0.5);
    view->knobStrips["gate_DECAY"].slider = slider.get();
    show ("gate");
    const auto p = knobCentre ("gate", "gate_DECAY");
    view->mouseDown (mouseAt (*view, p, juce::ModifierKeys::leftButtonModifier));
    drag (p, p.translated (0, -60));
    EXPECT_NEAR (slider->getValue(), 0.6, 1e-5);
    drag (p, p.translated (0, -82), juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier));
    EXPECT_NEAR (slider->getValue(), 0.61, 1e-5);
}

// The drag is relative: pressing at the low end does not pull the slider to -12. The full track is
// worth 0.3 of the range, so the value goes from 0 to 7.2.
TEST_F (RoomInput, FaderDragAlongTheWholeTrackMovesThreeTenths)
{
    // Taking the front of an empty list is undefined, so the test ends here if the view has no
    // faders.
    ASSERT_FALSE (view->viewFaders["eq"].empty());
    const auto track = view->viewFaders["eq"].front();
    auto slider = makeSlider (-12, 12, 0, 0);
    view->bindSlider (track.id, slider.get());
    show ("eq");
    const auto lo = viewPoint (*view, track.lo), hi = viewPoint (*view, track.hi);
    view->mouseDown (mouseAt (*view, lo, juce::ModifierKeys::leftButtonModifier));
    ASSERT_NE (view->activeTrack, nullptr);
    EXPECT_NEAR (view->trackPositionAt (lo), 0.0f, 1e-4f);
    EXPECT_NEAR (view->trackPositionAt (hi), 1.0f, 1e-4f);
    // The position is not limited to the track: a point one track length beyond the high end still
    // reads above 1.
    EXPECT_GT (view->trackPositionAt (hi + (hi - lo)), 1.0f);
    drag (lo, hi);
    EXPECT_NEAR (slider->getValue(), 0.3 * 24, 1e-3); // from the middle of -12..12
}

// The gate's checks build on one another: on from the board, off from the close view, on again by
// a right click. For the EQ a right click asks for its menu and must leave the switch alone.
TEST_F (RoomInput, StompsToggleTheirPedals)
{
    juce::ToggleButton gate, eq, delay;
    view->bindSwitch ("gate", &gate);
    view->bindSwitch ("eq", &eq);
    view->bindSwitch ("delay", &delay);
    int eqMenus = 0;
    view->onEqMenu = [&] { ++eqMenus; };

    show ("pedalboard");
    click (*view, viewPoint (*view, view->boardSwitches["gate"].getCentre()));
    EXPECT_TRUE (gate.getToggleState());
    // Pressing a switch on the board must not open the pedal's close view.
    EXPECT_EQ (view->currentView, "pedalboard");

    show ("gate");
    click (*view, viewPoint (*view, view->viewSwitchBoxes["gate"].getCentre()));
    EXPECT_FALSE (gate.getToggleState());
    click (*view, viewPoint (*view, view->viewSwitchBoxes["gate"].getCentre()), juce::ModifierKeys::rightButtonModifier);
    EXPECT_TRUE (gate.getToggleState()) << "a right click toggles any pedal but the EQ";

    show ("pedalboard");
    click (*view, viewPoint (*view, view->boardSwitches["eq"].getCentre()), juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (eqMenus, 1);
    EXPECT_FALSE (eq.getToggleState());

    // Delay in Hold mode: held while pressed, released with the mouse.
    auto mode = makeSlider (0, 3, 1, 3);
    view->knobStrips["delay_MODE"].slider = mode.get();
    std::vector<bool> holds;
    view->onDelayHold = [&] (bool held) { holds.push_back (held); };
    const auto sw = viewPoint (*view, view->boardSwitches["delay"].getCentre());
    view->mouseDown (mouseAt (*view, sw, juce::ModifierKeys::leftButtonModifier));
    // The hold is reported on the press itself, before any release.
    EXPECT_EQ (holds, std::vector<bool> { true });
    // The release comes far from the switch and must still end the hold, otherwise the delay would
    // stay held after the mouse slid off.
    view->mouseUp (mouseAt (*view, { 3, 3 }));
    EXPECT_EQ (holds, (std::vector<bool> { true, false }));
    // In this mode the press and release drive only the hold, and the pedal's on and off state
    // stays untouched.
    EXPECT_FALSE (delay.getToggleState());
}

TEST_F (RoomInput, RoomClicksOpenViewsAndClickingAwayCloses)
{
    std::vector<juce::Point<float>> roomClicks;
    view->onRoomClick = [&] (juce::Point<float> p) { roomClicks.push_back (p); };
    const auto gateBox = view->pedals[(size_t) view->pedalIndex ("gate")].box;
    // The box is in room coordinates and no close view is open yet, so the click lands on the
    // pedal as it stands in the room.
    click (*view, viewPoint (*view, gateBox.getCentre()));
    EXPECT_EQ (view->currentView, "gate");
    EXPECT_EQ (roomClicks.size(), 1u);

    // Beside the pedal (well outside its bounds): back to the room.
    click (*view, { 4.0f, 300.0f });
    EXPECT_TRUE (view->currentView.isEmpty());

    click (*view, viewPoint (*view, view->metronomeBox.getCentre()));
    EXPECT_EQ (view->currentView, "metronome");
    // The metronome's view has to be closed first, because the amplifier is then clicked in the
    // room itself.
    click (*view, { 4.0f, 300.0f });
    click (*view, viewPoint (*view, view->ampPanel.getCentre()));
    EXPECT_EQ (view->currentView, "amp");
}

// Pins the margin around an object between 10 and 13 units, measured in the picture's coordinates
// before viewPoint converts them. A click within it must not count as a click away.
TEST_F (RoomInput, NearTheObjectKeepsTheCloseView)
{
    show ("gate");
    const auto b = view->objectBounds ("gate");
    ASSERT_FALSE (b.isEmpty());
    EXPECT_TRUE (view->isNearObject ("gate", viewPoint (*view, { b.getRight() + 10.0f, b.getCentreY() })));
    EXPECT_FALSE (view->isNearObject ("gate", viewPoint (*view, { b.getRight() + 13.0f, b.getCentreY() })));
}

// The metronome would open its view in the lit room, as the test above shows, but must do nothing
// here. The meter reaches the owner's audio callback and opens no view either.
TEST_F (RoomInput, DarkRoomOnlyTheMeterAnswers)
{
    int audio = 0;
    view->onAudio = [&] { ++audio; };
    view->setPowered (false);
    click (*view, viewPoint (*view, view->metronomeBox.getCentre()));
    EXPECT_TRUE (view->currentView.isEmpty());
    EXPECT_EQ (audio, 0);
    click (*view, viewPoint (*view, view->meterBox.getCentre()));
    EXPECT_TRUE (view->currentView.isEmpty());
    EXPECT_EQ (audio, 1);
}

TEST_F (RoomInput, StripButtonsCallTheOwner)
{
    paintToImage (*view); // lays out the strip
    int mono = 0, office = 0, help = 0;
    view->onMono = [&] { ++mono; };
    view->onOffice = [&] { ++office; };
    view->onHelp = [&] { ++help; };
    int anyDown = 0;
    view->onAnyMouseDown = [&] (const juce::MouseEvent&) { ++anyDown; };
    click (*view, view->monoButtonArea.getCentre());
    click (*view, view->officeButtonArea.getCentre());
    click (*view, view->helpButtonArea.getCentre());
    EXPECT_EQ (mono, 1);
    EXPECT_EQ (office, 1);
    EXPECT_EQ (help, 1);
    // Three buttons were clicked but only the mono and office ones are counted.
    EXPECT_EQ (anyDown, 2) << "the help button is not reported as any mouse-down";
    // This click comes last because it turns the room dark.
    click (*view, view->powerButtonArea.getCentre());
    EXPECT_FALSE (view->powered);
}

// The amplifier's drawn POWER toggle: its hotspot lies on the drawn switch and a click on it does what
// the strip's POWER does (the owner hears it, the room goes dark and back to the room).
TEST_F (RoomInput, TheAmpsPowerToggleSwitchesThePowerLikeTheStrip)
{
    ASSERT_TRUE (view->hasView ("amp"));
    const auto power = view->viewButtons["amp"].find ("power");
    // The entry is dereferenced below, so a missing hotspot has to end the test here.
    ASSERT_NE (power, view->viewButtons["amp"].end());
    const auto& plate = view->plateImage ("amp");
    ASSERT_TRUE (plate.isValid());
    const auto c = power->second.getCentre();
    // The hotspot is stored in the plate picture's own pixels, so its centre can be looked up
    // there without conversion. A middle brightness would mean that it has slipped off the drawn
    // switch.
    const auto body = plate.getPixelAt ((int) c.x, (int) c.y);
    EXPECT_TRUE (body.getBrightness() < 0.2f || body.getBrightness() > 0.8f) // the dark body or its light lever
        << body.toDisplayString (true);

    std::vector<bool> calls;
    view->onPower = [&] (bool on) { calls.push_back (on); };
    show ("amp");
    // The point lies 60 plate pixels left of the hotspot's edge, which checks that the hotspot is
    // no wider than intended.
    click (*view, viewPoint (*view, { power->second.getX() - 60.0f, c.y })); // beside it: nothing
    EXPECT_TRUE (view->powered);
    EXPECT_TRUE (calls.empty());
    click (*view, viewPoint (*view, c));
    EXPECT_FALSE (view->powered);
    EXPECT_EQ (calls, std::vector<bool> { false });
    EXPECT_TRUE (view->currentView.isEmpty()); // as the strip's POWER leaves a close view
}

// The first press starts the metronome and marks the run button as pressed. While that mark
// stands, further presses are accepted but change nothing, so a held key does not switch it on and
// off.
TEST_F (RoomInput, HeldSpaceStartsTheMetronomeOnce)
{
    vant::MetronomeEngine metronome;
    view->metronome = &metronome;
    show ("metronome");
    const juce::KeyPress space (juce::KeyPress::spaceKey);
    EXPECT_TRUE (view->keyPressed (space));
    EXPECT_TRUE (metronome.running.load());
    EXPECT_TRUE (view->keyPressed (space)); // key repeat
    EXPECT_TRUE (metronome.running.load());
    EXPECT_EQ (view->pressedButton, "run");
    // Reports the key as released. Without this the next press would count as another repeat and
    // the metronome would keep running.
    view->keyStateChanged (false);
    EXPECT_TRUE (view->keyPressed (space));
    EXPECT_FALSE (metronome.running.load());
    // The engine is local to this test and ends before the fixture's view does, so it is detached
    // first.
    view->metronome = nullptr;
}

TEST_F (RoomInput, KeysAndDrops)
{
    int helpKeys = 0;
    view->onHelpKey = [&] { ++helpKeys; };
    EXPECT_TRUE (view->keyPressed (juce::KeyPress (juce::KeyPress::F1Key)));
    EXPECT_EQ (helpKeys, 1);
    // A handler that returns true uses up the key, so the help callback stays at one call.
    view->onKey = [] (const juce::KeyPress&) { return true; };
    EXPECT_TRUE (view->keyPressed (juce::KeyPress (juce::KeyPress::F1Key)));
    EXPECT_EQ (helpKeys, 1) << "the owner's key handler goes first";
    view->onKey = nullptr;

    juce::File dropped;
    view->onSongFile = [&] (const juce::File& f) { dropped = f; };
    const juce::StringArray files { "/tmp/notes.txt", "/tmp/Song.FLAC" };
    // One song among the dragged files is enough.
    EXPECT_TRUE (view->isInterestedInFileDrag (files));
    // Only the file's own ending counts: a folder whose name ends in .wav does not make the file
    // inside it a song.
    EXPECT_FALSE (view->isInterestedInFileDrag ({ "/tmp/a.txt", "/tmp/folder.wav/readme" }));
    // Every format the song reader reads is taken, in either letter case (".opus" among them).
    for (const char* extension : vant::songFileExtensions)
    {
        EXPECT_TRUE (VantView::isSongFile (juce::String ("/tmp/song") + extension)) << extension;
        EXPECT_TRUE (VantView::isSongFile (juce::String ("/tmp/SONG") + juce::String (extension).toUpperCase())) << extension;
    }
    // The text file comes first and is passed over, the song is handed to the owner although its
    // ending is in capitals, and the drop opens the tape view.
    view->filesDropped (files, 0, 0);
    EXPECT_EQ (dropped.getFileName(), "Song.FLAC");
    EXPECT_EQ (view->currentView, "tape");
}
} // namespace

// The tape deck's input and its close view: clicks on the screen (strip drags, setting boxes, number
// entry) and on the machine's buttons, Space, the warped screen with its turning reels and lamps, and
// the deck's share of the room's 16 ms tick.
#include "room/VantView.h"

#include "core/TapePlayer.h"
#include "core/TapeRecorder.h"

#include <cmath>

namespace
{
// The stops that minus and plus walk through in the ramp box. A typed number may also lie between
// them, up to the same maximum of 0.1.
constexpr float rampSteps[] = { 0.0f, 0.01f, 0.02f, 0.03f, 0.05f, 0.1f };

juce::Rectangle<float> boundsOfMapped (juce::Rectangle<float> box, const juce::AffineTransform& t)
{
    return box.transformedBy (t); // bounding box of the four mapped corners
}

// The LEVEL box and the deck's LEVEL knob (the editor's "tape_LEVEL" control) show one level: the knob
// follows the box without notifying, as the player already holds the value.
void storeTapeLevel (const VantView& view, ZB::Tape::Player& p, float level)
{
    p.level.store (level);
    if (auto* knob = view.sliderFor ("tape_LEVEL"))
        knob->setValue (level, juce::dontSendNotification);
}
} // namespace

// Undoes the screen's perspective to get a position in the unit square, then scales it to the 1840
// by 520 picture: the middle (0.5, 0.5) becomes (920, 260). Outside the screen it returns false
// and leaves out untouched.
bool VantView::toTapeScreenPoint (juce::Point<float> viewPoint, juce::Point<float>& out) const
{
    double u = 0, v = 0;
    if (! tapeScreenQuad().toUnitSquare (viewPoint, u, v) || u < 0 || u > 1 || v < 0 || v > 1)
        return false;
    out = { (float) (u * 1840.0), (float) (v * 520.0) };
    return true;
}

// The strip runs from x 60 to 1200, 1140 wide. In a song of 200 s, x 630 gives 200 * 570 / 1140 =
// 100 s. Positions past either end give the start or the end, and without a song the result is 0.
double VantView::tapeTimeAtX (float x) const
{
    const double length = tapePlayer != nullptr ? tapePlayer->lengthSeconds() : 0.0;
    const double t = length * ((double) x - 60.0) / 1140.0;
    return t < 0 ? 0.0 : juce::jmin (t, length);
}

// The first stop only pauses; another one while stoppedOnce is still set also switches the loop
// off and clears its count. Callers must have checked that there is a player.
void VantView::pauseTape()
{
    auto& p = *tapePlayer;
    p.playing.store (false);
    if (p.stoppedOnce)
    {
        p.loop.store (false);
        p.loopCount.store (0);
    }
    p.stoppedOnce = true;
}

// Box 0 means that no entry is open. The digits are thrown away, so a typed value has to be
// applied before this is called.
void VantView::closeTapeEntry()
{
    deck.entryBox = 0;
    deck.entryDigits.clear();
}

// Tries the screen first, then the window outline, then the machine's keys, and returns true once
// something has taken the click. tapeDragMode is set here and decides what dragTapeDeck does until
// the button is released.
bool VantView::clickTapeDeck (const juce::MouseEvent& e)
{
    if (tapePlayer == nullptr)
        return false;
    auto& p = *tapePlayer;
    juce::Point<float> s;
    const bool onScreen = toTapeScreenPoint (e.position, s);
    // Clicking off the screen abandons a half-typed number, but the click still goes on to
    // whatever lies under it.
    if (deck.entryBox != 0 && ! onScreen)
    {
        closeTapeEntry();
        repaint();
    }
    if (onScreen)
    {
        const double length = p.lengthSeconds();
        // Two places open the song browser: a band at the top of the screen, and the whole strip
        // area as long as no song is loaded.
        if ((s.x >= 540 && s.x < 850 && s.y >= 8 && s.y < 56) || (length <= 0 && s.x >= 60 && s.x < 1200 && s.y >= 96 && s.y < 246))
        {
            if (onBrowseSong)
                onBrowseSong();
            return true;
        }
        // The active area reaches 30 beyond each end of the strip, so that a loop handle sitting
        // right at the start or end can still be grabbed.
        if (length > 0 && s.y >= 52 && s.y <= 282 && s.x >= 30 && s.x <= 1230)
        {
            // A loop end of 0 stands for not set, and its handle is then at the end of the song.
            const double b = p.loopB.load() > 0 ? p.loopB.load() : length;
            // The reverse of tapeTimeAtX. With A at 50 s of 200 s, ax is 60 + 1140 * 0.25 = 345,
            // and a click less than 22 away takes hold of it. A is tested first, so it wins where
            // both handles are in reach.
            const float ax = (float) (60.0 + 1140.0 * p.loopA.load() / length), bx = (float) (60.0 + 1140.0 * b / length);
            if (std::abs (s.x - ax) < 22.0f)
                tapeDragMode = 2;
            else if (std::abs (s.x - bx) < 22.0f)
                tapeDragMode = 3;
            else
            {
                // Away from the handles a press seeks at once and becomes the fixed end of a new
                // loop, should a drag follow.
                tapeDragMode = 1;
                deck.dragAnchor = tapeTimeAtX (s.x);
                p.seek (deck.dragAnchor);
            }
            repaint();
            return true;
        }
        // The take panel lies in the right column, so it is asked before the recent list.
        if (clickTakePanel (s) || clickRecentColumn (s))
            return true;
        for (const auto& box : tapeDeckBoxes())
            if (box.contains (s))
            {
                // Ids from 10 up are rows of the recent list, so id 12 is row 2; lower ids are
                // setting boxes.
                if (box.id >= 10)
                    clickRecentRow (box.id - 10, s);
                else
                    clickTapeSettingBox (box, s, e.mods.isShiftDown());
                repaint();
                return true;
            }
        // The rest of the screen takes the click too, so it cannot reach a window or key tested
        // below.
        return true;
    }

    if (auto w = viewWindows.find ("tape"); w != viewWindows.end())
    {
        const auto& q = w->second;
        juce::Path outline;
        outline.startNewSubPath (q.p0);
        outline.lineTo (q.p1);
        outline.lineTo (q.p2);
        outline.lineTo (q.p3);
        outline.closeSubPath();
        // The outline is in plate coordinates, so the click is taken back through the fit
        // transform instead of mapping the four corners forward.
        if (outline.contains (e.position.transformedBy (fitTransform.inverted())))
        {
            if (onBrowseSong)
                onBrowseSong();
            return true;
        }
    }
    if (auto buttons = viewButtons.find ("tape"); buttons != viewButtons.end())
        for (const auto& [name, box] : buttons->second)
        {
            // The key boxes are in plate coordinates as well, but here the box is mapped into the
            // view. Right and bottom edges are excluded, so adjoining boxes do not both claim a
            // point.
            const auto r = boundsOfMapped (box, fitTransform);
            if (e.position.x >= r.getX() && e.position.x < r.getRight() && e.position.y >= r.getY() && e.position.y < r.getBottom())
            {
                // Lights the key at full strength; tickTapeDeck lets it fade once the mouse is up.
                deck.pressedButton = name;
                deck.pressFlash = 1.0f;
                pressTapeButton (name);
                repaint();
                return true;
            }
        }
    return false;
}

// Box ids are 1 speed, 2 loop, 3 ramp, 4 cap and 5 level. Minus and plus sit in the lower corners
// and the space between them opens number entry. The loop box has neither, so a click anywhere on
// it toggles.
void VantView::clickTapeSettingBox (const TapeDeckBox& box, juce::Point<float> s, bool shift)
{
    auto& p = *tapePlayer;
    const float step = shift ? 0.01f : 0.05f;
    const float x = box.x, y = box.y, w = box.w, h = box.h;
    const bool minus = box.id != 2 && juce::Rectangle<float> (x + 2, y + h - 74, 52, 70).contains (s);
    const bool plus = box.id != 2 && juce::Rectangle<float> (x + w - 54, y + h - 74, 52, 70).contains (s);
    // Typing starts from an empty number, and without the keyboard focus the keys would not arrive
    // here. The value stays as it is until Return.
    if (box.id != 2 && ! minus && ! plus && s.y > y + 34)
    {
        deck.entryBox = box.id;
        deck.entryDigits.clear();
        grabKeyboardFocus();
        repaint();
        return;
    }
    deck.entryBox = 0;
    deck.entryDigits.clear();
    const float d = plus ? step : -step; // a click in the caption band steps down
    switch (box.id)
    {
        case 1:
            p.speed.store (juce::jlimit (0.5f, 1.0f, p.speed.load() + d));
            // Speed may not exceed the cap, so the value just changed pulls the other along: at
            // speed and cap 0.80, plus gives 0.85 for both. Moving the cap down lowers the speed
            // in the same way.
            if (p.speed.load() > p.cap.load())
                p.cap.store (p.speed.load());
            break;
        case 2:
        {
            const bool on = ! p.loop.load();
            p.loop.store (on);
            // Repeats are counted afresh each time the loop is switched, on or off.
            p.loopCount.store (0);
            if (on && p.cap.load() < p.speed.load())
                p.cap.store (p.speed.load());
            if (on)
                p.rememberSong();
            break;
        }
        case 3:
        {
            // Finds the current stop. The tolerance of 0.004 is under half the smallest gap of
            // 0.01, so no two stops can match. From 0.03, plus goes to 0.05; at either end the
            // limit holds it there. Shift makes no difference here.
            int n = 0;
            for (int i = 0; i < 6; ++i)
                if (std::abs (rampSteps[i] - p.ramp.load()) <= 0.004f)
                    n = i;
            p.ramp.store (rampSteps[juce::jlimit (0, 5, plus ? n + 1 : n - 1)]);
            break;
        }
        case 4:
            p.cap.store (juce::jlimit (0.5f, 1.0f, p.cap.load() + d));
            if (p.speed.load() > p.cap.load())
                p.speed.store (p.cap.load());
            break;
        case 5:
            storeTapeLevel (*this, p, juce::jlimit (0.0f, 1.0f, p.level.load() + d));
            break;
        default:
            break;
    }
}

// While an entry is open every key is reported as used, even one that does nothing, so typing
// cannot set off a shortcut. With no entry open, keys pass through.
bool VantView::keyTapeNumberEntry (const juce::KeyPress& key)
{
    if (deck.entryBox == 0 || tapePlayer == nullptr)
        return false;
    auto& p = *tapePlayer;
    const auto mods = key.getModifiers();
    const bool plain = ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown();
    const int code = key.getKeyCode();
    if (plain && code == juce::KeyPress::escapeKey)
        closeTapeEntry();
    else if (plain && code == juce::KeyPress::backspaceKey)
        deck.entryDigits = deck.entryDigits.dropLastCharacters (1);
    else if (plain && code == juce::KeyPress::returnKey)
    {
        // Return on an empty entry closes it and keeps the old value.
        if (deck.entryDigits.isNotEmpty())
        {
            // Digits are read as percent: "85" is 0.85. The limits of each box then apply, so "5"
            // typed for speed becomes 0.5.
            const float e = (float) deck.entryDigits.getIntValue() * 0.01f;
            switch (deck.entryBox)
            {
                case 1:
                    p.speed.store (juce::jlimit (0.5f, 1.0f, e));
                    if (p.cap.load() < p.speed.load())
                        p.cap.store (p.speed.load());
                    break;
                case 3: p.ramp.store (juce::jlimit (0.0f, 0.1f, e)); break;
                case 4:
                    p.cap.store (juce::jlimit (0.5f, 1.0f, e));
                    if (p.cap.load() < p.speed.load())
                        p.speed.store (p.cap.load());
                    break;
                case 5: storeTapeLevel (*this, p, juce::jlimit (0.0f, 1.0f, e)); break;
                default: break;
            }
        }
        closeTapeEntry();
    }
    else
    {
        const auto c = key.getTextCharacter();
        // Three digits at most, enough for 100; further digits and other characters are ignored.
        if (c < '0' || c > '9' || deck.entryDigits.length() > 2)
            return true;
        deck.entryDigits += juce::String::charToString (c);
    }
    repaint();
    return true;
}

void VantView::dragTapeDeck (const juce::MouseEvent& e)
{
    if (tapePlayer == nullptr)
        return;
    double u = 0, v = 0;
    // Unlike toTapeScreenPoint this accepts points outside the screen, so a drag may run over the
    // edge; tapeTimeAtX holds the time within the song.
    if (! tapeScreenQuad().toUnitSquare (e.position, u, v))
        return;
    auto& p = *tapePlayer;
    const float x = (float) (u * 1840.0), y = (float) (v * 520.0);
    if (tapeDragMode == 4)
        scrollRecentTo (y);
    else
    {
        const double t = tapeTimeAtX (x);
        // Mode 1 spans from the press to the pointer, and t is below the anchor when dragging to
        // the left. Modes 2 and 3 move one end and pass the other one on unchanged.
        if (tapeDragMode == 1)
            p.setLoopPoints (deck.dragAnchor, t);
        else if (tapeDragMode == 2)
            p.setLoopPoints (t, p.loopB.load() > 0 ? p.loopB.load() : p.lengthSeconds());
        else if (tapeDragMode == 3)
            p.setLoopPoints (p.loopA.load(), t);
    }
    repaint();
}

void VantView::releaseTapeDeck()
{
    // Only mode 1 switches looping on, and only for a stored range longer than a quarter of a
    // second. Moving a single handle leaves the loop switch as it was.
    if (tapePlayer != nullptr && tapeDragMode == 1 && tapePlayer->loopB.load() - tapePlayer->loopA.load() > 0.25)
    {
        auto& p = *tapePlayer;
        p.loop.store (true);
        p.loopCount.store (0);
        // The same rule as in the setting boxes: the cap may not lie below the speed.
        if (p.cap.load() < p.speed.load())
            p.cap.store (p.speed.load());
        p.rememberSong();
    }
    tapeDragMode = 0;
    repaint();
}

// Needs a player. The loop key goes through clickTapeSettingBox with the second entry of
// tapeDeckBoxes(), so that entry must stay the one with id 2; the point and shift passed along
// then have no effect.
void VantView::pressTapeButton (const juce::String& name)
{
    auto& p = *tapePlayer;
    const double at = p.position.load();
    if (name == "play")
    {
        if (p.playing.load())
            pauseTape();
        else
            p.play();
    }
    else if (name == "stop")
    {
        // The take is closed before the tape is paused, the same order as in pressRec.
        if (takeRecorder != nullptr && takeRecorder->recording.load())
            stopTake();
        pauseTape();
    }
    else if (name == "rec")
        pressRec();
    else if (name == "rew")
        p.seek (at - 5.0);
    else if (name == "ff")
        p.seek (at + 5.0);
    else if (name == "a")
    {
        // Setting A at or past B would leave an empty loop, so B goes back to 0, meaning the end
        // of the song: A at 40 s with B at 30 s gives 40 s to the end.
        p.loopA.store (at);
        if (p.loopB.load() > 0 && p.loopB.load() <= at)
            p.loopB.store (0.0);
        p.loopCount.store (0);
    }
    else if (name == "b")
    {
        // The mirror case: B at or before A sends A back to the start of the song.
        p.loopB.store (at);
        if (at <= p.loopA.load())
            p.loopA.store (0.0);
        p.loopCount.store (0);
        p.rememberSong();
    }
    else if (name == "loop")
        clickTapeSettingBox (tapeDeckBoxes()[1], { 0, 0 }, false);
    else if (name == "rtz")
        p.seek (p.loop.load() ? p.loopA.load() : 0.0);
}

// False tells the caller that the key was not used, which is the case in the metronome view, while
// a name or number is being typed, and when there is no song.
bool VantView::toggleTapePlayback()
{
    if (currentView == "metronome" || tapePlayer == nullptr || paper.nameFieldFocused || deck.entryBox != 0
        || tapePlayer->currentSong() == nullptr)
        return false;
    if (tapePlayer->playing.load())
        pauseTape();
    else
        tapePlayer->play();
    // Shows the play key going down just as a mouse click on it would.
    deck.pressedButton = "play";
    deck.pressFlash = 1.0f;
    repaint();
    return true;
}

// Paints from back to front: the screen, the turning reels, the keys, then the lamp. All of it is
// scaled by zoom times room light, so it fades in with the close view.
void VantView::paintTapeView (juce::Graphics& g)
{
    if (currentView != "tape" || zoom < 0.02f || tapePlayer == nullptr)
        return;
    const float a = zoom * lightLevel;
    // Through the shared warp slots: the close-up's "tape_screen" on the same quad gives the same
    // warp key, so a changed screen is warped once for both.
    const auto quad = tapeScreenScenePoints();
    // Opposite corners that coincide mean a quad without area, which cannot be warped. The
    // visibility test also spares rendering the screen when it is not going to be drawn.
    if (quad.p0 != quad.p2 && isScreenQuadVisible (g, quad))
    {
        const auto& image = renderTapeScreen();
        paintScreenQuad (g, quad, a, image, deck.screenKey, screenSlots.tapeViewWarp, screenSlots.tapeScaledPanel);
    }

    if (tapePlayer->currentSong() != nullptr)
        if (auto hubs = viewHubs.find ("tape"); hubs != viewHubs.end())
        {
            const auto& plate = plateImage ("tape");
            for (size_t k = 0; k < hubs->second.size(); ++k)
            {
                const auto& hub = hubs->second[k];
                auto& sprite = deck.reelSprites[k == 0 ? 0 : 1];
                // Each reel is cut out of the plate once and kept. While the plate is not valid
                // this is tried again on the next paint. The first hub uses sprite 0, any other
                // sprite 1.
                if (! sprite.isValid() && plate.isValid() && hub.r > 0)
                {
                    sprite = juce::Image (juce::Image::ARGB, 96, 96, true);
                    juce::Graphics sg (sprite);
                    juce::Path circle;
                    circle.addEllipse (0, 0, 96, 96);
                    sg.reduceClipRegion (circle);
                    // Puts the hub at the sprite's centre (48, 48) and its radius at 48 pixels.
                    // The vertical scale is larger because the hub appears flattened on the plate,
                    // to 48 / 49.740932 or about 0.965 of its width; stretched like this it is
                    // round and can be turned.
                    sg.drawImageTransformed (plate, juce::AffineTransform::scale (48.0f / hub.r, 49.740932f / hub.r)
                                                        .translated (48.0f - 48.0f * hub.x / hub.r, 48.0f - 49.740932f * hub.y / hub.r));
                }
                if (! sprite.isValid())
                    continue;
                const float s = hub.r * fitScale;
                const auto c = juce::Point<float> (hub.x, hub.y).transformedBy (fitTransform);
                const float angle = k == 0 ? deck.reelAngle : 1.35f * deck.reelAngle;
                // The turned sprite stays within its square turned 45 degrees about the hub.
                const ClipToBox save (g, juce::Rectangle<float> (c.x - 1.45f * s, c.y - 1.45f * s, 2.9f * s, 2.9f * s)
                                             .getSmallestIntegerContainer().expanded (2));
                if (! save.visible)
                    continue;
                g.setOpacity (a);
                // The turn comes before the flattening: the round sprite rotates and is then
                // squashed again, so the outline stays still. The other way round, the ellipse
                // itself would wobble.
                g.drawImageTransformed (sprite, juce::AffineTransform::rotation (angle, 48.0f, 48.0f)
                                                    .translated (-48.0f, -48.0f)
                                                    .scaled (s / 48.0f, s / 49.740932f)
                                                    .translated (c.x, c.y));
            }
        }

    const bool recording = takeRecorder != nullptr && takeRecorder->recording.load();
    const bool blink = takeBlinkOn();
    if (auto buttons = viewButtons.find ("tape"); buttons != viewButtons.end())
    {
        for (const auto& [name, box] : buttons->second)
        {
            float h = name == deck.pressedButton ? deck.pressFlash : 0.0f;
            // Recording makes the REC key alternate: pressed art in the dark phase, lit art with
            // the glow below in the bright one.
            if (name == "rec" && recording && ! blink)
                h = 1.0f;
            const bool on = (name == "play" && tapePlayer->playing.load()) || (name == "loop" && tapePlayer->loop.load())
                            || (name == "rec" && recording);
            const float l = juce::jlimit (0.0f, 1.0f, h);
            // The pressed art wins over the lit one while a flash is fading. A key that is neither
            // pressed nor on paints nothing here.
            if (a >= 0.01f && (on || l >= 0.01f))
                ButtonArtPainter (*this, "tape", name, g, a).paint (l > 0 ? "_pressed" : "_on");
        }
        if (auto rec = buttons->second.find ("rec"); blink && rec != buttons->second.end())
            paintHaloGlow (g, rec->second.getCentre(), 0.9f * rec->second.getWidth(), juce::Colour (0xffff2a14), 0.55f * a);
    }
    if (auto leds = viewLeds.find ("tape"); leds != viewLeds.end() && ! leds->second.empty() && tapePlayer->loop.load())
    {
        const auto led = leds->second.front();
        paintHaloGlow (g, led, 9.0f * ledRadius ("tape"), juce::Colour (0xffff8a30), 0.55f * a);
        // The plain glow is the fallback for when no lamp patch was painted.
        if (! paintLampPatch (g, "tape", "tape", a))
            paintLedGlow (g, led, 2.4f * ledRadius ("tape"), juce::Colour (0xffff7a2c), a);
    }
}

// Runs only while the tape view is showing, so the time limits below are checked, and finished
// takes listed, only then.
void VantView::tickTapeDeck()
{
    if (tapePlayer == nullptr || currentView != "tape" || zoom <= 0.02f)
        return;
    auto& p = *tapePlayer;
    // What this changes on screen (the reels, the keys, the screen's picture) the view's repaint
    // policy finds by itself.
    listFinishedTake();
    dropDeletedSong();
    const auto now = ZB::UiClock::nowMs();
    // Code that sets a message need not start a timer: the change is noticed here and gets 6
    // seconds. Setting the same text again while it is still up does not extend its time.
    if (deck.takeMessage != deck.takeMessageSeen)
    {
        deck.takeMessageSeen = deck.takeMessage;
        deck.takeMessageTime = now;
    }
    else if (deck.takeMessage.isNotEmpty() && now - deck.takeMessageTime > 6000u)
    {
        deck.takeMessage.clear();
    }
    // Another song has taken the take's place without restoreDisplacedSong, so the remembered song
    // is no longer wanted. The check waits while a load is running.
    if (deck.takeSong != nullptr && ! p.loading.load() && p.currentSong() != deck.takeSong)
    {
        deck.takeSong.reset();
        deck.displacedSong.reset();
    }
    if (deck.takeButtonIndex >= 0 && now - deck.takeButtonTime > 320u)
        deck.takeButtonIndex = -1;
    // The reels follow the tempo: 0.11 radians a tick at full speed, 0.055 at half speed.
    if (p.playing.load())
        deck.reelAngle += p.speed.load() * 0.11f;
    // A held key stays lit. After release the flash drops by 0.06 a tick and is gone after 17
    // ticks, a little over a quarter of a second.
    if (! mouseIsDown && deck.pressFlash > 0)
        deck.pressFlash = juce::jmax (deck.pressFlash - 0.06f, 0.0f);
}

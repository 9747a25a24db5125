// Mouse, wheel, keys and file drops of the room: which object a click hits and what it does, knob
// and fader drags, pedal stomps, and songs dropped on the window.
#include "core/MetronomeEngine.h"
#include "core/TapePlayer.h"
#include "engine/SoundFileReader.h"
#include "room/VantView.h"

#include <cmath>

namespace
{
// Projects p onto the line through a and b and clamps the result to the segment, so past an end
// the distance is to that end. With a (0,0), b (10,0) and p (13,4), t is 1.3, clamped to 1, and
// the distance is 5.
float distanceToSegment (juce::Point<float> p, juce::Point<float> a, juce::Point<float> b)
{
    const auto e = b - a;
    const float len2 = e.x * e.x + e.y * e.y;
    // Ends that coincide would make the division below a division by zero, so the segment counts
    // as a single point.
    if (len2 < 1e-6f)
        return p.getDistanceFrom (a);
    const float t = juce::jlimit (0.0f, 1.0f, ((p - a).x * e.x + (p - a).y * e.y) / len2);
    return p.getDistanceFrom (a + e * t);
}

bool hasArea (juce::Rectangle<float> r)
{
    return r.getWidth() > 0 && r.getHeight() > 0;
}
} // namespace

bool VantView::isSongFile (const juce::String& path)
{
    // The extension keeps its dot and is lowered, so "Song.WAV" compares as ".wav"; entries in
    // songFileExtensions must be lower case with the dot to match. The unchecked constructor
    // accepts text that is not a full path.
    const auto ext = juce::File::createFileWithoutCheckingPath (path).getFileExtension().toLowerCase();
    for (const char* known : vant::songFileExtensions)
        if (ext == known)
            return true;
    return false;
}

// A drag has either a track with its slider, a knob strip, or a slider alone. mouseDown clears all
// of them before hit-testing, because closeViewDispatch and mouseDrag tell the cases apart by
// which pointers are null.
void VantView::clearDragTargets()
{
    activeSlider = nullptr;
    activeTrack = nullptr;
    activeKnobStrip = nullptr;
    trackStart = 0.0f;
}

// Works from the top layer down: strip buttons, then the note, then the close view or the room.
// The first layer that takes the click ends it.
void VantView::mouseDown (const juce::MouseEvent& e)
{
    const auto p = e.position;
    // Runs ahead of all hit-testing, so the listener hears clicks that a button or the note then
    // takes; only the help button is left out.
    if (onAnyMouseDown && ! helpButtonArea.contains (p))
        onAnyMouseDown (e);
    if (currentView.isEmpty() && onRoomClick)
        onRoomClick (p);

    // Slots use the numbering of stripHover in mouseMove: 1 power, 2 office, 3 audio, 4 help, 5
    // mono. The flash starts before the callback runs.
    auto pressStrip = [&] (int slot) {
        stripPressed = slot;
        stripFlash[(size_t) slot] = 1.0f;
        repaint();
    };
    // Audio, mono and help return before any view is looked at, so they work the same in the room
    // and in a close view, and leave currentView alone.
    if (audioButtonArea.contains (p))
    {
        pressStrip (3);
        if (onAudio)
            onAudio();
        return;
    }
    if (monoButtonArea.contains (p))
    {
        pressStrip (5);
        if (onMono)
            onMono();
        return;
    }
    if (helpButtonArea.contains (p))
    {
        pressStrip (4);
        if (onHelp)
            onHelp();
        return;
    }

    mouseIsDown = true;
    if (currentView == "metronome")
        grabKeyboardFocus();

    if (clickNote (p))
        return;

    // p is in view pixels and q is the same point on the room plate. Strip buttons and boxes put
    // through fitTransform are tested with p, room boxes with q.
    const auto q = toPlate (p);
    clearDragTargets();

    const bool onOffice = officeButtonArea.contains (p), onPowerButton = powerButtonArea.contains (p);
    // Past half zoom the close view owns the click. Earlier in the zoom the click is still treated
    // as one in the room, even with currentView set.
    if (zoom > 0.5f && currentView.isNotEmpty())
    {
        if (! onOffice && ! onPowerButton)
        {
            // The result is not needed here: a click in a close view never falls through to the
            // room behind it.
            closeViewDispatch (e, p, q);
            return;
        }
        // Office always leaves the close view, while power leaves only "above" and otherwise
        // switches with the view still open. roomDispatch then handles the button itself.
        if (onOffice || currentView == "above")
            currentView.clear();
        closeTapeEntry();
    }
    roomDispatch (e, p, q);
}

// Tests the controls of the open view from the most specific to the least, with leaving the view
// as the last resort. The order matters: a fader or knob must win over the switch, panel or
// outline beneath it.
bool VantView::closeViewDispatch (const juce::MouseEvent& e, juce::Point<float> p, juce::Point<float> q)
{
    // A copy, so the tests keep the name the click began with even after a branch changes
    // currentView.
    const auto view = currentView;
    if (view == "guitar" && clickTunerFace (q))
    {
        repaint();
        return true;
    }
    // "frame12" gives slot 12. The length test is needed because containsOnly is true for an empty
    // string, so plain "frame" would otherwise pass.
    if (view.startsWith ("frame") && view.substring (5).containsOnly ("0123456789") && view.length() > 5 && hitsObjectQuad (view, p))
    {
        const int slot = view.substring (5).getIntValue();
        if (e.mods.isRightButtonDown() || e.mods.isCtrlDown())
            clearFramePicture (slot);
        else
            chooseFramePicture (slot);
        return true;
    }

    // Faders: the nearest track with a bound control, within its width.
    if (auto faders = viewFaders.find (view); faders != viewFaders.end())
    {
        const ControlTrack* best = nullptr;
        float bestDistance = 0.0f;
        for (const auto& track : faders->second)
        {
            // A track with no slider bound is skipped, so it cannot take the click from a working
            // neighbour.
            if (sliderFor (track.id) == nullptr)
                continue;
            const float d = distanceToSegment (p, track.lo.transformedBy (fitTransform), track.hi.transformedBy (fitTransform));
            // The reach grows with the drawn width plus 6 pixels of slack: width 20 at scale 0.5
            // gives 20 * 0.5 * 1.1 + 6 = 17 pixels.
            if (d < track.width * fitScale * 1.1f + 6.0f && (best == nullptr || d < bestDistance))
            {
                best = &track;
                bestDistance = d;
            }
        }
        if (best != nullptr)
        {
            // activeTrack points at a member copy and not into viewFaders, so it stays valid
            // through the drag whatever happens to the map.
            activeTrackCopy = *best;
            activeTrack = &activeTrackCopy;
            activeSlider = sliderFor (best->id);
            // Value and pointer position are both noted at the grab; mouseDrag works from their
            // difference, so pressing a fader does not make it jump.
            dragValue = normalisedValue (activeSlider);
            trackStart = trackPositionAt (p);
            return true;
        }
    }

    // Knobs: the nearest centre within the knob's radius.
    if (auto knobs = viewKnobs.find (view); knobs != viewKnobs.end())
    {
        const KnobSpot* best = nullptr;
        float bestDistance = 0.0f;
        for (const auto& knob : knobs->second)
        {
            if (sliderFor (knob.key) == nullptr)
                continue;
            const float d = p.getDistanceFrom (knob.px.transformedBy (fitTransform));
            // A radius of 30 at scale 0.5 gives a reach of 23 pixels; the fixed 8 keeps small
            // knobs easy to hit.
            if (d < fitScale * knob.r + 8.0f && (best == nullptr || d < bestDistance))
            {
                best = &knob;
                bestDistance = d;
            }
        }
        if (best != nullptr)
        {
            // A strip with its own slider takes precedence over the plain one. Just one of the two
            // pointers gets set, and mouseDrag picks its control by that.
            auto strip = knobStrips.find (best->key);
            if (strip != knobStrips.end() && strip->second.slider != nullptr)
                activeKnobStrip = &strip->second;
            else
                activeSlider = sliderFor (best->key);
            dragLastY = e.position.y;
            dragValue = normalisedValue (activeKnobStrip != nullptr ? activeKnobStrip->slider : activeSlider);
            return true;
        }
    }

    // Every pedal on the board can be switched from this one view; a single pedal's view has one
    // switch box, looked up under the view's name below.
    if (view == "pedalboard")
        for (const auto& [name, box] : boardSwitches)
            if (box.transformedBy (fitTransform).contains (p))
            {
                toggleStomp (name, e.mods.isRightButtonDown(), p.x);
                return true;
            }
    if (auto sw = viewSwitchBoxes.find (view); sw != viewSwitchBoxes.end() && sw->second.transformedBy (fitTransform).contains (p))
    {
        toggleStomp (view, e.mods.isRightButtonDown(), p.x);
        return true;
    }

    if (view == "metronome")
    {
        MetronomeControl control;
        juce::Point<float> panelPoint;
        if (hitMetronomePanel (p, control, panelPoint))
        {
            // A click on the panel that hits no enabled control closes any number entry in
            // progress, but still counts as handled.
            if (control.id != 0 && control.enabled != 0)
                clickMetronomePanel (control, panelPoint);
            else
                metronomePanelState.entryId = 0;
            repaint();
            return true;
        }
        metronomePanelState.entryId = 0;
        if (auto buttons = viewButtons.find (view); buttons != viewButtons.end())
            for (const auto& [name, box] : buttons->second)
                if (box.transformedBy (fitTransform).contains (p))
                {
                    pressedButton = name;
                    pressFlash = 1.0f;
                    // Other button names only show the press; run and tap also need a metronome to
                    // be attached.
                    if (metronome != nullptr && name == "run")
                        metronome->toggleRunning();
                    // The tap time goes over in seconds: 2500 ms becomes 2.5.
                    if (metronome != nullptr && name == "tap")
                        metronome->tapTempoAt (ZB::UiClock::nowHiResMs() * 0.001);
                    repaint();
                    return true;
                }
    }
    if (view == "tape" && tapePlayer != nullptr && clickTapeDeck (e))
        return true;
    // The amplifier's own POWER toggle does what the control strip's POWER does.
    if (view == "amp")
        if (auto buttons = viewButtons.find (view); buttons != viewButtons.end())
            if (auto power = buttons->second.find ("power");
                power != buttons->second.end() && power->second.transformedBy (fitTransform).contains (p))
            {
                setPowered (! powered);
                repaint();
                return true;
            }
    if (view == "meter")
        if (const auto* buttons = meterObject())
            for (const auto& [name, box] : *buttons)
                if (box.transformedBy (fitTransform).contains (p))
                {
                    pressedButton = name;
                    pressFlash = 1.0f;
                    if (name == "audio" && onAudio)
                        onAudio();
                    if (name == "reset" && onReset)
                        onReset();
                    repaint();
                    return true;
                }
    // Zero is a valid button id, and a negative one means that no button was hit.
    if (view == "clock")
        if (const int id = clockButtonAt (clockButtons(), p); id >= 0) // the buttons are in view pixels
        {
            applyClockButton (id);
            repaint();
            return true;
        }
    if (view == "pedalboard")
    {
        // Reached once faders, knobs and switches have passed on the click. Bare board keeps the
        // view open; anywhere outside the outline goes back to the room.
        if (boardOutline.contains (q))
        {
            repaint();
            return true;
        }
        currentView.clear();
        repaint();
        return true;
    }
    // Neighbouring pedals visible in a pedal's close view can be clicked to go straight to them,
    // without returning to the room.
    if (pedalIndex (view) >= 0)
        if (auto others = viewOthers.find (view); others != viewOthers.end())
            for (const auto& [name, box] : others->second)
                if (box.transformedBy (fitTransform).contains (p) && hasView (name))
                {
                    currentView = name;
                    repaint();
                    return true;
                }
    if (view == "paper")
    {
        const auto quad = objectQuad ("paper");
        // The paper appears as a general four-sided shape, so the click is mapped back to the unit
        // square through its corners, taken in view pixels to match p.
        const QuadTransform t (quad.p0.transformedBy (fitTransform), quad.p1.transformedBy (fitTransform),
                               quad.p2.transformedBy (fitTransform), quad.p3.transformedBy (fitTransform));
        double u, v;
        if (t.toUnitSquare (p, u, v) && u >= 0 && u <= 1 && v >= 0 && v <= 1)
        {
            // Scales the unit square to a page of 630 by 891 units, so the middle of the sheet
            // arrives as (315, 445.5).
            clickPaper ({ (float) (u * 630.0), (float) (v * 891.0) }, e.mods.isShiftDown());
            repaint();
            return true;
        }
    }
    // Nothing took the click: away from the object it leaves the view, while on or near the object
    // it is swallowed and the view stays.
    if (! isNearObject (view, p))
    {
        currentView.clear();
        repaint();
    }
    return true;
}

void VantView::roomDispatch (const juce::MouseEvent&, juce::Point<float> p, juce::Point<float> q)
{
    // Tested before the badge, so where the two areas overlap the click dismisses the note and
    // does not open the office.
    if (noteWaiting && noteBadgeCloseArea.contains (p))
    {
        if (onDismissNote)
            onDismissNote();
        return;
    }
    if (officeButtonArea.contains (p) || (noteWaiting && noteBadgeArea.contains (p)))
    {
        stripPressed = 2;
        stripFlash[2] = 1.0f;
        repaint();
        if (onOffice)
            onOffice();
        return;
    }
    if (powerButtonArea.contains (p))
    {
        stripPressed = 1;
        stripFlash[1] = 1.0f;
        repaint();
        setPowered (! powered);
        return;
    }
    // Comes after the office and power tests, so those two still work while the power is off.
    if (! powered)
    {
        // In the dark only the meter answers: it opens the audio set-up.
        if (hasArea (meterBox) && meterBox.contains (q) && onAudio)
            onAudio();
        return;
    }

    juce::String target;
    // The board is the fallback inside its outline; the first pedal box holding the point replaces
    // it.
    if (roomOutline.contains (q) && hasView ("pedalboard"))
    {
        target = "pedalboard";
        for (const auto& pedal : pedals)
            if (pedal.box.contains (q))
            {
                target = pedal.name;
                break;
            }
    }
    if (target.isEmpty())
    {
        const std::pair<const juce::Rectangle<float>*, const char*> boxes[] = {
            { &metronomeBox, "metronome" }, { &tapeBox, "tape" }, { &meterBox, "meter" }, { &paperBox, "paper" }, { &tableBox, "table" }
        };
        // Each later test runs only while target is empty, so where boxes overlap the earlier one
        // wins.
        for (const auto& [box, name] : boxes)
            if (hasArea (*box) && box->contains (q) && hasView (name))
            {
                target = name;
                break;
            }
    }
    if (target.isEmpty())
        for (const auto& t : targets)
            if (t.box.contains (q) && hasView (t.name))
            {
                target = t.name;
                break;
            }
    // The clock gets a margin of 10 plate units around its case, which makes it easier to hit.
    if (target.isEmpty() && hasArea (clockCase) && clockCase.expanded (10.0f).contains (q))
        target = "clock";
    // Catches pedals outside the outline, and all of them when there is no pedalboard view.
    if (target.isEmpty())
        for (const auto& pedal : pedals)
            if (pedal.box.contains (q))
            {
                target = pedal.name;
                break;
            }
    if (target.isEmpty() && hasArea (ampPanel) && ampPanel.contains (q))
        target = "amp";

    // Clicking the object already chosen goes back to the room, which can happen while the zoom is
    // still under way. A click on nothing leaves target empty and clears the view as well.
    currentView = target == currentView ? juce::String() : target;
    if (currentView == "metronome")
        grabKeyboardFocus();
    repaint();
}

void VantView::mouseMove (const juce::MouseEvent& e)
{
    const auto p = e.position, q = toPlate (p);
    if (hoverNote (p))
        return;
    juce::String hovered;
    for (const auto& pedal : pedals)
        if (pedal.box.contains (q))
            hovered = pedal.name;
    if (hovered.isEmpty() && hasArea (ampPanel) && ampPanel.contains (q))
        hovered = "amp";
    // Repaints only on a change, since mouse moves arrive far more often than the hovered object
    // changes.
    if (hovered != hoveredObject)
    {
        hoveredObject = hovered;
        repaint();
    }

    int hover = 0;
    if (powerButtonArea.contains (p))
        hover = 1;
    else if (officeButtonArea.contains (p) || (noteWaiting && noteBadgeArea.contains (p)))
        hover = 2;
    else if (audioButtonArea.contains (p))
        hover = 3;
    else if (helpButtonArea.contains (p))
        hover = 4;
    else if (monoButtonArea.contains (p))
        hover = 5;
    if (hover != stripHover)
    {
        stripHover = hover;
        repaint();
    }
    const bool frameHover = currentView.startsWith ("frame") && zoom > 0.5f && hitsObjectQuad (currentView, p);
    setMouseCursor (stripHover != 0 || frameHover ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    if (currentView == "paper" && zoom > 0.5f)
        updatePaperHover (e);
}

void VantView::mouseExit (const juce::MouseEvent&)
{
    if (stripHover != 0 || stripPressed != 0)
    {
        stripHover = stripPressed = 0;
        repaint();
    }
}

void VantView::mouseDrag (const juce::MouseEvent& e)
{
    if (dragScreens (e))
        return;
    if (tapeDragMode != 0 && tapePlayer != nullptr)
    {
        dragTapeDeck (e);
        return;
    }
    // Faders are measured from the grab: dragValue stays fixed, so from 0.5 a position change of
    // 1.0 gives 0.5 + 0.3 = 0.8.
    if (activeTrack != nullptr && activeSlider != nullptr)
    {
        const float v = juce::jlimit (0.0f, 1.0f, dragValue + (trackPositionAt (e.position) - trackStart) * 0.3f);
        setNormalisedValue (activeSlider, v);
        repaint();
        return;
    }
    auto* control = activeSlider != nullptr ? activeSlider : (activeKnobStrip != nullptr ? activeKnobStrip->slider : nullptr);
    if (control == nullptr)
        return;
    // The width control holds still while mono is shown.
    if (control == widthSlider && monoShown)
        return;
    // Moving up raises the value, as y grows downwards: 20 pixels up over a 200-pixel range adds
    // 0.1. Value and y are stored again after each event, so pressing or letting go of Shift
    // mid-drag changes the rate from there on without a jump.
    const float v = juce::jlimit (0.0f, 1.0f, dragValue + (dragLastY - e.position.y) / dragPixelsForFullRange (control, e.mods.isShiftDown()));
    dragValue = v;
    dragLastY = e.position.y;
    setNormalisedValue (control, v);
    repaint();
}

void VantView::mouseUp (const juce::MouseEvent&)
{
    mouseIsDown = false;
    pressFlash = 0.0f;
    deck.pressFlash = 0.0f;
    repaint();
    // The flag pairs each hold-on with one hold-off; it is cleared before the callback runs.
    if (delayHoldHeld)
    {
        delayHoldHeld = false;
        if (onDelayHold)
            onDelayHold (false);
    }
    // The deck must be released while tapeDragMode still tells which drag was under way, so the
    // mode is zeroed afterwards.
    if (tapeDragMode != 0 && tapePlayer != nullptr)
        releaseTapeDeck();
    tapeDragMode = 0;
    if (stripPressed != 0)
    {
        stripPressed = 0;
        repaint();
    }
    metronomeSliderDrag = false;
    releaseScreens();
    clearDragTargets();
}

// Losing focus ends a held delay as well, so it cannot stay on if no mouse-up follows. With the
// flag cleared here, a later mouseUp sends no second hold-off.
void VantView::focusLost (FocusChangeType)
{
    mouseIsDown = false;
    pressFlash = 0.0f;
    deck.pressFlash = 0.0f;
    if (delayHoldHeld)
    {
        delayHoldHeld = false;
        if (onDelayHold)
            onDelayHold (false);
    }
    repaint();
}

void VantView::mouseDoubleClick (const juce::MouseEvent& e)
{
    doubleClickScreens (e);
}

void VantView::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // Only the tape deck's recent list (tape-screen x from 1240) scrolls; anything else goes up.
    juce::Point<float> screen;
    // toTapeScreenPoint fills in screen, so it has to come before the test of screen.x.
    if (currentView != "tape" || tapePlayer == nullptr || zoom <= 0.5f || ! toTapeScreenPoint (e.position, screen) || screen.x < 1240.0f)
    {
        juce::Component::mouseWheelMove (e, wheel);
        return;
    }
    const int n = (int) recentEntries().size(), r = recentVisibleRows();
    if (n <= r || std::abs (wheel.deltaY) <= 0.01f)
        return;
    const auto now = ZB::UiClock::nowMs();
    // Steps closer than 70 to the last one are dropped, so a fast stream of wheel events does not
    // race through the list.
    if (now - lastWheelStep < 70)
        return;
    lastWheelStep = now;
    // Each accepted step moves one row, however large deltaY is. With 12 entries and 5 visible
    // rows the offset stays within 0 to 7.
    setRecentScrollOffset (juce::jlimit (0, n - r, recentScrollOffset() + (wheel.deltaY > 0 ? -1 : 1)));
    repaint();
}

// Right-clicking "eq" opens its menu when a handler is set; otherwise either mouse button works
// the switch. The click's x position is not used.
void VantView::toggleStomp (const juce::String& name, bool rightButton, float)
{
    if (name == "eq" && rightButton && onEqMenu)
    {
        onEqMenu();
        return;
    }
    const int index = pedalIndex (name);
    if (index < 0 || pedals[(size_t) index].button == nullptr)
        return;
    // With delay_MODE at 2.5 or above the switch is momentary: it holds while the mouse is down
    // and mouseUp ends it, leaving the toggle state alone.
    if (name == "delay" && onDelayHold)
        if (auto* mode = sliderFor ("delay_MODE"); mode != nullptr && mode->getValue() >= 2.5)
        {
            delayHoldHeld = true;
            onDelayHold (true);
            repaint();
            return;
        }
    auto* button = pedals[(size_t) index].button;
    // Notifies synchronously, so the button's listeners have run before the repaint is requested.
    button->setToggleState (! button->getToggleState(), juce::sendNotificationSync);
    repaint();
}

// Offers the key to one handler after another and stops at the first that takes it. onKey comes
// first and can override everything below, F1 included.
bool VantView::keyPressed (const juce::KeyPress& key)
{
    endNameFieldOffPaper();
    if (onKey && onKey (key))
        return true;
    const auto mods = key.getModifiers();
    const bool plain = ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown();
    if (key.getKeyCode() == juce::KeyPress::F1Key && plain)
    {
        if (onHelpKey)
            onHelpKey();
        return true;
    }
    if (keyPaper (key)) // before Space, so a space typed into the tone name stays in it
        return true;
    if (currentView == "tape" && keyTapeNumberEntry (key))
        return true;
    if (key.getKeyCode() == juce::KeyPress::spaceKey && plain && currentView == "metronome" && metronome != nullptr
        && metronomePanelState.entryId == 0)
    {
        // Holding the key down sends repeats; these are swallowed so that the metronome toggles
        // once per press.
        if (spaceHeld)
            return true;
        spaceHeld = true;
        metronome->toggleRunning();
        pressedButton = "run";
        pressFlash = 1.0f;
        repaint();
        return true;
    }
    if (key.getKeyCode() == juce::KeyPress::spaceKey && plain && toggleTapePlayback())
        return true;
    return keyMetronomeEntry (key);
}

// Re-arms the space bar once it is really up. Returning false lets other components see the key
// change too.
bool VantView::keyStateChanged (bool isKeyDown)
{
    if (! isKeyDown && ! juce::KeyPress::isKeyCurrentlyDown (juce::KeyPress::spaceKey))
        spaceHeld = false;
    return false;
}

// One song among the dragged files is enough to accept the drag; filesDropped then picks it out.
bool VantView::isInterestedInFileDrag (const juce::StringArray& files)
{
    for (const auto& f : files)
        if (isSongFile (f))
            return true;
    return false;
}

void VantView::filesDropped (const juce::StringArray& files, int, int)
{
    for (const auto& f : files)
        if (isSongFile (f))
        {
            // Only the first song in the drop is used, and the return below skips the rest. It is
            // handed over even when there is no tape view to switch to.
            if (onSongFile)
                onSongFile (juce::File (f));
            if (hasView ("tape"))
            {
                currentView = "tape";
                repaint();
            }
            return;
        }
}

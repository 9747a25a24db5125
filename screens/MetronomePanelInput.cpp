// Clicks, the volume drag and typed digits on the metronome's panel: the control under a point of the
// room view, and what each control does to the metronome's settings.
#include "core/MetronomeEngine.h"
#include "room/VantView.h"

#include <cmath>
#include <mutex>

// Turns clicks, drags and digits on the metronome's panel into edits of its settings. A view point
// is mapped back through the screen's quad to panel units, and the control found there goes to the
// click handler, which steps a value, opens a typed entry or asks a question first. Arrow steps
// and typed numbers both end in setMetronomeValue, clamped by this range table. Clicks leave state
// that later calls need: the dragged volume control, the open entry and the pending question.
// Edits are made under the metronome's lock and then published.
bool metronomeValueRange (int id, double& low, double& high, double& step)
{
    switch (id)
    {
        case 1: case 2: case 15: low = 20; high = 400; step = id == 15 ? 1 : 5; return true;
        case 3: low = 1; high = 60; step = 1; return true;
        case 4: low = 5; high = 600; step = 5; return true;
        case 5: low = 0; high = 120; step = 1; return true;
        case 8: low = 1; high = 16; step = 1; return true;
        case 9: low = 1; high = 8; step = 1; return true;
        case 13: low = 0; high = 100; step = 5; return true;
        // The outputs stay unset here, so a caller must test the result before it reads them.
        default: return false;
    }
}

QuadTransform VantView::metronomeScreenQuad() const
{
    const auto q = objectQuad ("metronome");
    return { q.p0.transformedBy (fitTransform), q.p1.transformedBy (fitTransform), q.p2.transformedBy (fitTransform),
             q.p3.transformedBy (fitTransform) };
}

// True for any point on the panel; between controls, control is just reset, and the click handler
// ignores id 0.
bool VantView::hitMetronomePanel (juce::Point<float> viewPoint, MetronomeControl& control, juce::Point<float>& panelPoint)
{
    double u = 0, v = 0;
    // Written as a negated range test so that a NaN coordinate also counts as a miss.
    if (! metronomeScreenQuad().toUnitSquare (viewPoint, u, v) || ! (u >= 0.0 && u <= 1.0 && v >= 0.0 && v <= 1.0))
        return false;
    panelPoint = { (float) (u * 1000.0), (float) (v * 583.0) };
    control = {};
    for (const auto& c : metronomeControls())
        if (c.labelOnly == 0 && c.bounds.contains (panelPoint))
        {
            control = c;
            break;
        }
    return true;
}

void VantView::setMetronomeValue (int id, double value)
{
    double low, high, step;
    if (metronome == nullptr || ! metronomeValueRange (id, low, high, step))
        return;
    // The lock is recursive because clickMetronomePanel already holds it when it calls in here.
    std::lock_guard<std::recursive_mutex> lock (metronome->lock);
    auto& s = metronome->settings;
    // NaN and anything below the range become low, so 7 typed for a tempo gives 20 and 9999 gives
    // 400.
    const double x = std::isnan (value) || value < low ? low : juce::jmin (value, high);
    switch (id)
    {
        case 1: s.start = (int) x; break;
        case 2: s.end = (int) x; break;
        case 3: s.step = (int) x; break;
        case 4: s.stepDurationSec = x; break;
        case 5: s.rampSec = x; break;
        case 8: s.beatsPerMeasure = (int) x; break;
        case 9:
            // Clamped to 1 to 8, which bounds the flag list. Going from 4 to 2 drops two flags, so
            // going back to 4 brings steps 3 and 4 back unmuted.
            s.subdivision = (int) x;
            s.mutes.resize ((size_t) s.subdivision, false); // new steps sound; the others keep their flags
            break;
        case 13: s.clickVolume = (float) (x * 0.01); break;
        case 15: s.start = s.end = (int) x; break;
        default: break;
    }
    metronome->publishSettings();
}

// Handles a click in stages: an open question first, then the volume slider, then the arrow and
// value boxes, and last the effect by id. A click that misses those boxes, such as one on a row's
// label, changes nothing.
void VantView::clickMetronomePanel (const MetronomeControl& control, juce::Point<float> p)
{
    const int c = control.id;
    if (metronome == nullptr || c == 0)
        return;
    std::lock_guard<std::recursive_mutex> lock (metronome->lock);
    auto& m = metronomePanelState;
    auto& s = metronome->settings;
    auto touch = [&] {
        m.lastTouchedId = c;
        m.touchLevel = 1.0f;
    };

    // An open question takes the next click on any control: id 50 confirms, any other id cancels,
    // and the clicked control does nothing else.
    if (m.pendingSlot >= 0)
    {
        if (c == 50)
        {
            // pendingSlot counts from 0 within the mode's own presets. A reset stores 99 only to
            // mark the question open, and its branch does not use slot.
            const int slot = m.pendingSlot + metronome->firstSlotOfMode();
            if (m.pendingAction == 2)
            {
                s = vant::MetronomeSettings::defaultsFor (metronome->uiMode);
                metronome->publishSettings();
            }
            else if (m.pendingAction == 1)
            {
                metronome->storeSlot (slot);
            }
            else if (metronome->hasSlot (slot))
            {
                s.copyFrom (metronome->slots[slot]);
                metronome->publishSettings();
            }
            m.saveArmed = false;
            metronome->publishSettings();
        }
        m.pendingSlot = -1;
        touch();
        return;
    }

    // Comes before the arrow tests because this row's side boxes mark the ends of the slider
    // track, not arrows.
    if (c == 13)
    {
        s.clickVolume = control.sliderFraction (p.x);
        metronome->publishSettings();
        metronomeSliderDrag = true;
        // dragMetronomeVolume measures against this copy, as the control list is rebuilt on each
        // call.
        m.draggedControl = control;
        touch();
        return;
    }

    int d = 0;
    double low, high, step;
    const bool ranged = metronomeValueRange (c, low, high, step);
    if (control.leftBox.contains (p))
        d = -1;
    else if (control.rightBox.contains (p))
        d = 1;
    else if (control.valueBox.contains (p))
    {
        // Only kind 0 opens typing. Subdivision has a range but is kind 1, so a click on its value
        // falls through to a step up.
        if (control.kind == 0 && ranged)
        {
            m.entryId = c;
            m.entryText.clear();
            grabKeyboardFocus();
            repaint();
            return;
        }
        d = 1;
    }
    else
        return;

    m.entryId = 0;
    const bool learn = metronome->uiMode == "learn";
    if (ranged)
    {
        double current = 0;
        switch (c)
        {
            case 1: case 15: current = s.start; break;
            case 2: current = s.end; break;
            case 3: current = s.step; break;
            case 4: current = s.stepDurationSec; break;
            case 5: current = s.rampSec; break;
            case 8: current = s.beatsPerMeasure; break;
            case 9: current = s.subdivision; break;
            case 13: current = s.clickVolume * 100.0; break;
            default: break;
        }
        // Steps from the present value, not to a grid: 123 goes to 128, and 398 is clamped to 400.
        setMetronomeValue (c, current + d * step);
    }
    else if (c == 6)
    {
        if (learn)
            s.mode = s.mode == "random" ? "step" : "random";
        else if (d > 0)
            s.mode = s.mode == "step" ? "ramp" : s.mode == "ramp" ? "random" : "step";
        else
            s.mode = s.mode == "step" ? "random" : s.mode == "random" ? "ramp" : "step";
    }
    else if (c == 7)
        s.loop = ! s.loop;
    else if (c == 16)
        s.halfSpeed = ! s.halfSpeed;
    else if (c == 11)
    {
        const int cls = s.feel > 0.55 ? 2 : s.feel >= 0.45 ? 0 : 1; // 0 normal, 1 shuffle, 2 swing
        static const double feels[] = { 0.5, 0.38, 0.62 };
        // Adding 2 modulo 3 goes back one without a negative index. From 0.5 (class 0) forward
        // gives 0.38 and back gives 0.62.
        s.feel = feels[d > 0 ? (cls + 1) % 3 : (cls + 2) % 3];
    }
    else if (c == 12)
    {
        if (d > 0)
            s.sound = s.sound == "beep" ? "wood" : s.sound == "wood" ? "click" : "beep";
        else
            s.sound = s.sound == "beep" ? "click" : s.sound == "click" ? "wood" : "beep";
    }
    else if (c == 14)
    {
        bool was = metronome->hostSync.load();
        // A failed exchange reloads was, so the flip applies to the latest value even if another
        // thread changed it.
        while (! metronome->hostSync.compare_exchange_weak (was, ! was)) {}
    }
    else if (c == 20)
        metronome->requestNextRung();
    else if (c == 40)
    {
        m.saveArmed = ! m.saveArmed;
        m.pendingSlot = -1;
    }
    else if (c == 41)
    {
        m.saveArmed = false;
        m.pendingSlot = 99;
        m.pendingAction = 2;
    }
    else if (c >= 60 && c <= 62)
    {
        static const char* const modes[] = { "standard", "learn", "advanced" };
        metronome->setMode (modes[c - 60]);
        m.saveArmed = false;
        m.entryId = 0;
        m.pendingSlot = -1;
    }
    else if (c >= 30 && c <= 32)
    {
        // While save is armed, an empty preset is stored at once and a used one asks before
        // overwriting; otherwise a used one asks before loading and an empty one does nothing.
        const int n = c - 30, slot = metronome->firstSlotOfMode() + n;
        const bool used = metronome->hasSlot (slot);
        if (m.saveArmed)
        {
            if (used)
            {
                m.pendingSlot = n;
                m.pendingAction = 1;
            }
            else
            {
                metronome->storeSlot (slot);
                m.saveArmed = false;
            }
        }
        else if (used)
        {
            m.pendingSlot = n;
            m.pendingAction = 0;
        }
    }
    else if (c >= 100)
    {
        const int k = c - 100;
        if (k < (int) s.mutes.size())
            s.mutes[(size_t) k] = ! s.mutes[(size_t) k];
    }
    else
        m.pendingSlot = -1;

    if (c < 20 || (c >= 30 && c <= 39) || c >= 100)
        metronome->publishSettings();
    if (c == 15)
        metronome->applyModeRules();
    touch();
}

// Follows the press on id 13 that stored draggedControl. There is no test against the panel's
// edges, since only x counts and sliderFraction clamps it.
void VantView::dragMetronomeVolume (juce::Point<float> viewPoint)
{
    if (metronome == nullptr)
        return;
    std::lock_guard<std::recursive_mutex> lock (metronome->lock);
    double u = 0, v = 0;
    if (! metronomeScreenQuad().toUnitSquare (viewPoint, u, v))
        return;
    metronome->settings.clickVolume = metronomePanelState.draggedControl.sliderFraction ((float) (u * 1000.0));
    metronome->publishSettings();
    repaint();
}

bool VantView::keyMetronomeEntry (const juce::KeyPress& key)
{
    auto& m = metronomePanelState;
    if (currentView != "metronome" || m.entryId == 0)
        return false;
    const auto mods = key.getModifiers();
    const bool plain = ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown() && ! mods.isCommandDown();
    const int code = key.getKeyCode();
    if (code == juce::KeyPress::escapeKey && plain)
        m.entryId = 0;
    else if (code == juce::KeyPress::returnKey && plain)
    {
        if (m.entryText.isNotEmpty() && metronome != nullptr)
            setMetronomeValue (m.entryId, (double) m.entryText.getLargeIntValue());
        m.lastTouchedId = m.entryId;
        m.touchLevel = 1.0f;
        m.entryId = 0;
    }
    else if (code == juce::KeyPress::backspaceKey && plain)
        m.entryText = m.entryText.dropLastCharacters (1);
    else
    {
        const auto ch = key.getTextCharacter();
        // At most four digits are held; the range clamp on Return deals with a number that is too
        // large.
        if (ch < '0' || ch > '9' || m.entryText.length() > 3)
            return false;
        m.entryText << juce::String::charToString (ch);
    }
    repaint();
    return true;
}

void VantView::tickMetronomePanel()
{
    auto& m = metronomePanelState;
    m.touchLevel *= 0.86f;
    if (m.saveArmed)
    {
        ++m.blinkTicks;
        // The blink is part of the panel's state key: the screens showing it are repainted with it.
        m.saveBlink = ((m.blinkTicks / 10) % 2) != 0;
    }
    else
        m.saveBlink = false;
}

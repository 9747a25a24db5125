// The editor's 100 ms tick (room settings, cabinet check, guide, mono indicator, help map follow-up,
// daily version check, autosave, meters and lamps), its keys, paint and layout, and the help map.
#include "editor/VantUi.h"

#include <cmath>
#include <utility>

namespace
{
// F1 counts only when pressed on its own; with Shift, Ctrl or Alt held, keyPressed passes the key
// on to the dialogue instead.
bool plainKey (const juce::KeyPress& key)
{
    const auto m = key.getModifiers();
    return ! m.isShiftDown() && ! m.isCtrlDown() && ! m.isAltDown();
}

const char* const lampPedals[] = { "gate", "comp", "drive", "eq", "delay", "reverb" };
} // namespace

// Besides the timer, handleAsyncUpdate calls this for a catch-up tick, so ticks may follow each
// other closely. Work that has to keep a period therefore compares clock times below instead of
// counting calls.
void VantUi::timerCallback()
{
    engine->applyRoomSettings();
    checkCabinet();
    tickGuide();
    auto& params = engine->params;

    if (view != nullptr)
    {
        // Locked means the host's mono output forces the sign on, whatever params.mono says. In
        // the standalone program a mono output alone does not light it: with monoOutput true and
        // params.mono false, both flags stay false.
        const bool locked = core->monoOutput.load() && ! standaloneApp;
        const bool shown = locked || params.mono;
        if (shown != view->monoShown || locked != view->monoLocked)
        {
            view->monoShown = shown;
            view->monoLocked = locked;
            view->repaint();
        }
        // Once per core (the flag lives as long as it): a plug-in on a mono track says so.
        if (locked && ! core->monoNoticeShown.load() && ! popup.isVisible() && ! officeShown)
        {
            // Set before the notice opens, so later ticks do not raise it again. While a popup or
            // the office is up the flag stays false, and the notice waits for a tick that finds
            // the room free.
            core->monoNoticeShown = true;
            showMonoTrackNotice();
        }
    }

    // Mode 1 is the office's map and mode 0 the room's, as showHelpMap sets them. The map closes
    // as soon as the screen under it no longer meets the conditions showHelpMap opened it on.
    if (isHelpMapShown())
    {
        if (officeShown)
        {
            if (office == nullptr || office->noteOpen || office->phoneOpen || helpMap.mode != 1)
                hideHelpMap();
        }
        else if (view != nullptr && (view->currentView.isNotEmpty() || ! view->powered || helpMap.mode != 0))
        {
            hideHelpMap();
        }
    }

    // Elapsed time, not a count of ticks: the tick runs slowly while the editor is off screen.
    const auto now = ZB::UiClock::nowMs();
    if (now - lastVersionCheckMs >= versionCheckEveryMs)
    {
        // Stamped before the request goes out, so whatever comes of it the next one waits the full
        // interval.
        lastVersionCheckMs = now;
        core->startUpdateCheck();
    }
    if (now - lastAutosaveMs >= autosaveEveryMs)
    {
        lastAutosaveMs = now;
        autosaveLastState();
    }

    const float in = inputPeak->load(), out = outputPeak->load();
    // Decibels to a linear factor: a trim of +6 dB gives 10^0.3, about 2, and -20 dB gives 0.1.
    // Under bypass the peak is shown untrimmed.
    const float inputLevel = params.bypass ? in : in * std::pow (10.0f, 0.05f * params.inputTrimDb.load());
    if (view != nullptr)
    {
        view->inputLevel = inputLevel;
        view->outputLevel = out;
        const bool silent = params.powerOff || params.bypass;
        // Forced to zero while powered off or bypassed, so the last reading does not stay lit on
        // the pedal.
        view->gateReduction.exchange (silent ? 0.0f : juce::jlimit (0.0f, 1.0f, engine->gateReduction.load()));
        // Reads view->outputLevel, so it has to come after the assignment above.
        setPedalLamps();
    }
    // Last, so the rate follows the screen as this tick leaves it, for example after a notice or a
    // closed map.
    setTickRate();
}

bool VantUi::isOnScreen() const
{
    // The office answers for the window while it covers the room. With no view yet the editor
    // counts as on screen, which keeps the fast rate.
    if (officeShown && office != nullptr)
        return office->onScreen();
    return view == nullptr || view->isOnScreen();
}

void VantUi::setTickRate()
{
    // A suspended editor (no plug-in window holds it) runs no tick at all.
    if (! isTimerRunning())
        return;
    const int interval = isOnScreen() ? tickMs : hiddenTickMs;
    // Starting a running timer begins its countdown afresh, so it is left alone unless the
    // interval really changes.
    if (getTimerInterval() != interval)
        startTimer (interval);
}

void VantUi::paintOverChildren (juce::Graphics&)
{
    // Nothing is drawn here. Being painted at the slow rate means the window can be seen again, so
    // a tick is requested at once. It is posted, not called, because a tick may repaint or open a
    // popup, which does not belong inside a paint; the flag keeps repeated paints from asking
    // twice.
    if (getTimerInterval() == hiddenTickMs && ! catchUpPending)
    {
        catchUpPending = true;
        triggerAsyncUpdate();
    }
}

void VantUi::handleAsyncUpdate()
{
    // The flag is cleared before the tick, so a later paint can ask again. The timer test keeps a
    // suspended editor from ticking.
    if (std::exchange (catchUpPending, false) && isTimerRunning())
        timerCallback();
}

void VantUi::setPedalLamps()
{
    const float out = view->outputLevel;
    for (const char* name : lampPedals)
    {
        const auto* toggle = toggleForPedal (name);
        // A pedal that is on glows at 0.45 in silence and brightens with the output: a level of
        // 0.1 gives 0.65, and full brightness comes at 0.275. A pedal that is off, or has no
        // toggle, is dark.
        const float level = toggle != nullptr && toggle->getToggleState() ? juce::jlimit (0.0f, 1.0f, 2.0f * out + 0.45f) : 0.0f;
        const int slot = view->pedalIndex (name);
        if (slot >= 0 && slot < (int) view->pedalLights.size())
            view->pedalLights[(size_t) slot] = level;
    }
}

bool VantUi::isRoomIdle() const
{
    return view != nullptr && view->currentView.isEmpty() && view->powered && ! officeShown && ! audioSetupOpen
           && ! firstLightPending && ! popup.isVisible();
}

int VantUi::dialogueStep() const { return dialogue.step; }

GuideDriver VantUi::guideDriver()
{
    // Built anew for each call, so nothing kept in the driver object itself lasts from one call to
    // the next.
    return { dialogue, guideState, guidePreview, lastDialogueCounter, lastGuideTick, onboardedFile, guide };
}

GuideSituation VantUi::guideSituation() const
{
    GuideSituation s;
    s.roomExists = view != nullptr;
    s.officeShown = officeShown;
    s.audioSetupOpen = audioSetupOpen;
    s.firstLightPending = firstLightPending;
    s.popupVisible = popup.isVisible();
    s.isPlugin = isPlugin;
    // Without a room the remaining fields keep their defaults.
    if (view == nullptr)
        return s;
    s.currentView = view->currentView;
    s.powered = view->powered;
    s.powerButton = view->powerButtonArea;
    // Steps 3 and 9 point at the Audio Station in the room, and at its AUDIO spot inside it.
    if (view->currentView.isEmpty())
    {
        if (! view->meterBox.isEmpty())
            s.audioTarget = view->meterBox.transformedBy (view->fitTransform);
    }
    else if (view->currentView == "meter")
    {
        if (const auto* spots = view->meterObject())
            if (const auto audio = spots->find ("audio"); audio != spots->end())
                s.audioTarget = audio->second.transformedBy (view->fitTransform);
    }
    return s;
}

void VantUi::tickGuide()
{
    if (view == nullptr)
        return;
    guideDriver().tick (guideSituation(), ZB::UiClock::nowHiResMs());
}

// The office is left and the room's zoomed view cleared before guideSituation() is taken, so the
// restarted guide sees the room as it now stands and not the screen the user came from.
void VantUi::restartGuide()
{
    guidePreview = 0;
    guideState = -1;
    setOfficeShown (false);
    if (view != nullptr)
    {
        view->currentView.clear();
        view->zoom = 0.0f;
        view->repaint();
    }
    dialogue.isPlugin = isPlugin;
    guideDriver().restart (guideSituation(), ZB::UiClock::nowHiResMs());
}

void VantUi::endDialogue() { guideDriver().endDialogue (guideSituation()); }

void VantUi::audioSetupOpened() { guideDriver().audioSetupOpened (firstLightPending); }

bool VantUi::keyPressed (const juce::KeyPress& key)
{
    if (key.getKeyCode() == juce::KeyPress::F1Key && plainKey (key))
    {
        restartGuide();
        return true;
    }
    return guideDriver().dialogueKey (key, guideSituation());
}

bool VantUi::isHelpMapShown() const { return helpMap.isVisible(); }

void VantUi::showHelpMap()
{
    int wanted = 0;
    if (officeShown)
    {
        if (office == nullptr || office->noteOpen || office->phoneOpen)
            return;
        wanted = 1;
    }
    else if (view == nullptr || view->currentView.isNotEmpty() || ! view->powered)
    {
        return;
    }
    // The map is one component for both screens, so it is redrawn only when it last served the
    // other one.
    if (helpMap.mode != wanted)
    {
        helpMap.mode = wanted;
        helpMap.repaint();
    }
    helpMap.setVisible (true);
    helpMap.toFront (true);
    // Both screens are flagged whichever one opened the map, and hideHelpMap clears both again.
    if (view != nullptr && ! view->helpShown)
    {
        view->helpShown = true;
        view->repaint();
    }
    if (office != nullptr && ! office->helpMapShown)
    {
        office->helpMapShown = true;
        office->repaint();
    }
}

void VantUi::hideHelpMap()
{
    helpMap.setVisible (false);
    if (view != nullptr && view->helpShown)
    {
        view->helpShown = false;
        view->repaint();
    }
    if (office != nullptr && office->helpMapShown)
    {
        office->helpMapShown = false;
        office->repaint();
    }
}

void VantUi::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff0b0a0c));
}

void VantUi::resized()
{
    const auto all = getLocalBounds();
    if (view != nullptr)
        view->setBounds (all);
    // Skipped until the scene is built; setOfficeShown calls resized() after building, which gives
    // the office its first bounds.
    if (office != nullptr && officeBuilt)
        office->setBounds (all);
    guide.setBounds (all);
    helpMap.setBounds (all);
    if (supportCard != nullptr)
        supportCard->setBounds (all);
    updateCard.setBounds (all);
    popup.setBounds (all);
}

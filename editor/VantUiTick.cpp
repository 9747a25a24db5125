// The editor's 100 ms tick (room settings, cabinet check, guide, mono indicator, help map follow-up,
// daily version check, autosave, meters and lamps), its keys, paint and layout, and the help map.
#include "editor/VantUi.h"

#include <cmath>

namespace
{
bool plainKey (const juce::KeyPress& key)
{
    const auto m = key.getModifiers();
    return ! m.isShiftDown() && ! m.isCtrlDown() && ! m.isAltDown();
}

const char* const lampPedals[] = { "gate", "comp", "drive", "eq", "delay", "reverb" };
} // namespace

void VantUi::timerCallback()
{
    engine->applyRoomSettings();
    checkCabinet();
    tickGuide();
    auto& params = engine->params;

    if (view != nullptr)
    {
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
            core->monoNoticeShown = true;
            showMonoTrackNotice();
        }
    }

    if (isHelpMapShown())
    {
        // [office view] in the office: hide when its note or phone opens, or the map's mode is not 1.
        if (! officeShown && view != nullptr && (view->currentView.isNotEmpty() || ! view->powered))
            hideHelpMap();
    }

    if (++versionCheckTicks >= versionCheckEvery)
    {
        versionCheckTicks = 0;
        core->startUpdateCheck();
    }
    if (++autosaveTicks >= autosaveEvery)
    {
        autosaveTicks = 0;
        autosaveLastState();
    }

    const float in = inputPeak->load(), out = outputPeak->load();
    const float inputLevel = params.bypass ? in : in * std::pow (10.0f, 0.05f * params.inputTrimDb.load());
    if (view != nullptr)
    {
        view->inputLevel = inputLevel;
        view->outputLevel = out;
        const bool silent = params.powerOff || params.bypass;
        view->gateReduction.exchange (silent ? 0.0f : juce::jlimit (0.0f, 1.0f, engine->gateReduction.load()));
        setPedalLamps();
    }
}

void VantUi::setPedalLamps()
{
    const float out = view->outputLevel;
    for (const char* name : lampPedals)
    {
        const auto* toggle = toggleForPedal (name);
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

int VantUi::dialogueStep() const
{
    return 0; // [dialogue flow] the dialogue's current step; 0 while no dialogue runs
}

void VantUi::tickGuide()
{
    if (view == nullptr)
        return;
    const double now = juce::Time::getMillisecondCounterHiRes();
    const double dt = juce::jlimit (0.0, 0.25, (now - lastGuideTick) / 1000.0);
    lastGuideTick = now;
    const bool lightsHint = firstLightPending && ! officeShown && ! audioSetupOpen && view->currentView.isEmpty()
                            && ! view->powered;
    if (guideState == -2 && ! lightsHint)
    {
        // [guide] the guide is hidden here.
        guideState = -1;
    }
    if (guidePreview == 0 && lightsHint)
    {
        // [guide] showPill (or setTarget while already shown) with view->powerButtonArea.
        guideState = -2;
        return;
    }
    // [dialogue flow] the dialogue's per-tick step with dt, its card and target rectangle land here.
    juce::ignoreUnused (dt);
}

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
    // [dialogue flow] reset: plug-in flag, time in step 0, delay 0, counter + 1, step 4 (plug-in) or 1.
    lastGuideTick = juce::Time::getMillisecondCounterHiRes();
    tickGuide();
}

void VantUi::endDialogue()
{
    // [dialogue flow] step 0, time in step 0, delay 0, counter + 1.
    guideState = -1;
    // [guide] while dialogueMode: the card suppresses itself when the room is not idle.
    // [dialogue flow] unless guidePreview: mark the "onboarded" marker.
}

bool VantUi::keyPressed (const juce::KeyPress& key)
{
    if (key.getKeyCode() == juce::KeyPress::F1Key && plainKey (key))
    {
        restartGuide();
        return true;
    }
    if (dialogueStep() == 0)
        return false;
    if (key.getKeyCode() == juce::KeyPress::escapeKey && plainKey (key))
    {
        endDialogue();
        return true;
    }
    // [guide] when the room is idle, the dialogue card may take the key.
    return false;
}

bool VantUi::isHelpMapShown() const
{
    // [help map] the help map's visibility; until it lands the room's help flag stands for it.
    return view != nullptr && view->helpShown;
}

void VantUi::showHelpMap()
{
    if (officeShown)
        return; // [office view] in the office: unless its note or phone is open, mode 1
    if (view == nullptr || view->currentView.isNotEmpty() || ! view->powered)
        return;
    // [help map] mode 0, made visible and brought to the front with keyboard focus.
    if (! view->helpShown)
    {
        view->helpShown = true;
        view->repaint();
    }
}

void VantUi::hideHelpMap()
{
    // [help map] made invisible; [office view] its helpMapShown cleared.
    if (view != nullptr && view->helpShown)
    {
        view->helpShown = false;
        view->repaint();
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
    // [office view] (when built), [guide], [help map] get the whole editor here, in this order.
    supportCard.setBounds (all);
    updateCard.setBounds (all);
    popup.setBounds (all);
}

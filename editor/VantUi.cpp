// The editor's construction, the start-up switches read from the environment, and its teardown.
#include "editor/VantUi.h"

#include "core/ToneState.h"
#include "engine/Version.h"
#include "platform/Launch.h"
#include "room/ArtImage.h"

#include <cstdlib>

namespace
{
juce::File markerBesideLastState (const juce::String& name)
{
    const auto last = vant::ToneState::lastStateFile();
    return last == juce::File() ? juce::File() : last.getSiblingFile (name);
}

juce::String environmentValue (const char* name, bool& isSet)
{
    const char* value = std::getenv (name);
    isSet = value != nullptr;
    return isSet ? juce::String::fromUTF8 (value) : juce::String();
}

bool hasUpdatedSwitch (const juce::String& commandLine)
{
    return commandLine.trimStart().contains ("--updated");
}
} // namespace

VantUi::Environment VantUi::Environment::fromProcess()
{
    Environment e;
    e.standaloneApp = juce::JUCEApplicationBase::isStandaloneApp();
    e.commandLine = juce::JUCEApplicationBase::getCommandLineParameters();
    e.artFolder = uiFolder();
    return e;
}

juce::File VantUi::uiFolder() { return findResourceFolder ("render/ui"); }

VantUi::VantUi (vant::VantCore& c, bool plugin) : VantUi (c, plugin, Environment::fromProcess()) {}

VantUi::VantUi (vant::VantCore& c, bool plugin, const Environment& environment)
    : onboardedFile (markerBesideLastState ("onboarded")),
      monoSoundFile (markerBesideLastState ("mono-sound")),
      firstLightFile (markerBesideLastState ("first-light-on")),
      lastGuideTick (ZB::UiClock::nowHiResMs()),
      isPlugin (plugin),
      standaloneApp (environment.standaloneApp),
      core (&c),
      engine (&c.engine),
      metronome (&c.metronome),
      inputPeak (&c.inputPeak),
      outputPeak (&c.outputPeak)
{
    auto& params = engine->params;
    setLookAndFeel (&lookAndFeel);
    setUpControls();

    // The room, then the office, from the same artwork folder.
    view = std::make_unique<VantView> (environment.artFolder);
    view->setOpaque (true); // it fills itself whole, so the editor's own fill beneath it is skipped
    office = std::make_unique<OfficeView>();
    office->onBack = [this] { setOfficeShown (false); };
    office->onSupport = [this] { openSupportCard(); };

    openPage = [] (const juce::String& url) { return vant::platform::openUrl (url); };
    installerHooks = ZB::Updater::defaultLaunchHooks();

    addChildComponent (updateCard);
    addChildComponent (*office);
    addChildComponent (fire); // hidden: no room picture shows a fireplace, and hidden it runs no timer

    bindControlsToRoom();
    view->isPlugin = isPlugin;
    view->isStandaloneApp = standaloneApp;
    view->metronome = metronome;
    view->pitchDetector = &core->tuner;
    view->tapePlayer = &core->tape;
    view->takeRecorder = &core->recorder;

    if (isStandaloneProgram())
        params.mono = monoSoundFile.existsAsFile(); // the marker is the standalone program's alone

    // From here on the room covers the editor and no parameter control is ever shown.
    addChildComponent (*view);
    hideFallbackControls();
    view->setVisible (true);

    // A newer version already known: the update note takes the status (with nothing known it is empty).
    core->onUpdateInfo = [this] (const UpdateCheck::Info& info) {
        setStatus ({}); // with the newer version now known this refreshes the update note
        announceUpdate (info);
    };
    core->updateInfoListener = this;
    if (core->latestUpdate.version.isNotEmpty())
        setStatus ({});

    const bool updated = hasUpdatedSwitch (environment.commandLine) && core->latestUpdate.version.isEmpty();
    if (updated)
    {
        showRoomNote (1, "updated",
                      juce::String ("You are on ") + vant::productName() + " " + vant::versionText()
                          + " now. Everything is where you left it.",
                      {}, "ok", false);
        updatedNoteShown = true;
    }

    core->startSound();
    setOfficeShown (false);
    if (keepsLastState())
        vant::ToneState::loadPreset (params, *metronome, vant::ToneState::lastStateFile());
    syncControlsFromEngine();

    setBounds (getX(), getY(), 1520, 840);
    lastVersionCheckMs = lastAutosaveMs = ZB::UiClock::nowMs();
    startTimer (tickMs);

    addChildComponent (guide);
    bindLateSwitches();
    installCallbacks();
    addChildComponent (helpMap);
    helpMap.setWantsKeyboardFocus (true);
    installOverlayCallbacks();

    popup.onAction = [this] (int id) { handlePopupAction (id); };
    addChildComponent (popup);

    if (updated)
        showUpdatedNotice();

    if (readOnboardedCount (onboardedFile) < 1)
        dialogue.start (onboardedFile, isPlugin);

    // First light: the standalone program starts dark until the power is first switched on.
    if (! isPlugin && ! firstLightFile.existsAsFile())
    {
        firstLightPending = true;
        params.powerOff = true;
        view->powered = false;
        view->fadeIn = 1.0f;
        view->lightLevel = 0.0f;
        view->repaint();
    }

    runEnvironmentHooks();
}

void VantUi::runEnvironmentHooks()
{
    juce::WeakReference<VantUi> weak (this);
    bool viewSet = false, metroSet = false, tapeSet = false, guideSet = false, helpSet = false;
    const auto viewName = environmentValue ("ZB_VIEW", viewSet);
    if (viewSet)
    {
        const auto mode = environmentValue ("ZB_METRO", metroSet);
        const auto tapeFile = environmentValue ("ZB_TAPE", tapeSet);
        if (tapeFile.isNotEmpty())
            core->tape.loadSong (tapeFile, [weak] (const juce::String& error) {
                if (auto* ui = weak.get())
                    ui->setUpStartSong (error);
            });
        startViewStep.callAfter (900, [this, viewName, mode] { applyStartView (viewName, mode); });
    }

    const auto guide = environmentValue ("ZB_GUIDE", guideSet);
    if (guideSet)
    {
        guideDriver().preview (guide, isPlugin);
    }

    const auto helpMap = environmentValue ("ZB_HELPMAP", helpSet);
    if (helpSet)
        helpMapStep.callAfter (1000, [this, helpMap] {
            if (helpMap == "office")
                setOfficeShown (true);
            helpMapStep.callAfter (10, [this] { showHelpMap(); });
        });
}

VantUi::~VantUi()
{
    // The look-and-feel member goes before the component: take it off the editor first.
    setLookAndFeel (nullptr);
    stopTimer();

    auto& params = engine->params;
    params.delayHold = false;
    core->tuner.active = false;
    if (updateRequest != nullptr)
        updateRequest->stop();
    if (core->updateInfoListener == this)
    {
        core->onUpdateInfo = nullptr;
        core->updateInfoListener = nullptr;
    }
    if (keepsLastState())
        vant::ToneState::savePreset (params, *metronome, vant::ToneState::lastStateFile());
    masterReference.clear();
    // Members then go in reverse order: the cards, the room view (before the controls it points at),
    // the song chooser, the controls, the look-and-feel, the popup and the update request.
}

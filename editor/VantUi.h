#pragma once

#include "core/VantCore.h"
#include "editor/GuideDriver.h"
#include "editor/HelpMap.h"
#include "editor/NoticePopup.h"
#include "editor/OfficeView.h"
#include "editor/VantLookAndFeel.h"
#include "online/BackgroundRequest.h"
#include "online/SupportCard.h"
#include "online/UpdateCard.h"
#include "online/Updater.h"
#include "room/FireCanvas.h"
#include "room/VantView.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

// The room editor both deliverables show (1520 x 840 design size, 38:21): it owns the room view and
// its overlays, binds the room's drawn knobs, faders and switches to the engine's tone block through
// hidden JUCE controls, shows status notes and message cards, keeps "last.xml" current in the
// standalone program, runs its 100 ms tick and answers F1 and Escape. One per VantCore; the core must
// outlive it. Message thread only; every ToneParams write is an atomic exchange.
class VantUi : public juce::Component, public juce::Timer, private juce::AsyncUpdater
{
public:
    // What construction takes from the process. fromProcess asks JUCE; tests build their own so the
    // standalone-only paths run in a plain test program.
    struct Environment
    {
        bool standaloneApp = false; // juce::JUCEApplicationBase::isStandaloneApp()
        juce::String commandLine;   // the command line without the program's path
        juce::File artFolder;       // the room artwork ("render/ui")
        static Environment fromProcess();
    };

    VantUi (vant::VantCore& core, bool isPlugin);
    VantUi (vant::VantCore& core, bool isPlugin, const Environment& environment);
    ~VantUi() override;

    // ---- layout, paint, keys, tick ------------------------------------------------------------------
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;
    void timerCallback() override; // the 100 ms tick (1 s while nothing of the editor is on screen)
    // A paint while the tick runs slowly: the tick runs at once after it and takes its frame rate
    // again, so an editor shown again shows the current meters, lamps and cards straight away.
    void paintOverChildren (juce::Graphics&) override;
    // Whether the room or the office, whichever the editor shows, is on screen (as its watcher last saw).
    bool isOnScreen() const;

    bool isRoomIdle() const;
    void tickGuide();
    void restartGuide();
    void endDialogue();
    void audioSetupOpened(); // the standalone program's audio setup dialog opens
    void showHelpMap();
    void hideHelpMap();
    bool isHelpMapShown() const;

    // ---- tone binding -------------------------------------------------------------------------------
    void updateDelayTimeRange();
    void syncControlsFromEngine();
    void resetToDefaults();
    // The hidden slider bound to a tone field (null for fields without one); the toggle of a pedal.
    juce::Slider* sliderForField (vant::ToneField field) const;
    juce::ToggleButton* toggleForPedal (const juce::String& pedal);

    // ---- last state and tones -----------------------------------------------------------------------
    void autosaveLastState();
    bool saveToneAs (const juce::String& name);
    juce::String lastStateText() const; // the tone-and-metronome document as single-line XML
    // "last.xml" is loaded, kept current and saved at teardown only in the standalone program.
    bool keepsLastState() const { return ! isPlugin && standaloneApp; }

    // ---- notices and commands -----------------------------------------------------------------------
    void setStatus (const juce::String& message);
    void checkCabinet();
    void handlePopupAction (int actionId);
    void showSongLoadProblem (const juce::String& error);
    void songLoadFinished (const juce::String& error);
    void chooseSong();
    void songChosen (const juce::File& file); // the song chooser's result
    void showEqCharacterMenu();
    void setPower (bool on);
    void openAudioSetup();
    void confirmDeleteTake (int takeNumber);
    void confirmRemoveFromList (int count, const juce::String& name);
    void showMonoTrackNotice();
    void applyEqCharacterChoice (int menuResult); // 1 Clean, 2 Warm; 0 (dismissed) changes nothing
    void toggleMono(); // the strip's MONO/STEREO button
    void showUpdatedNotice();
    void refreshUpdateStatus();

    // ---- update flow on screen ----------------------------------------------------------------------
    // The standalone program: a standalone JUCE application that is not the plug-in (a plug-in inside a
    // host that is itself a JUCE application sees isStandaloneApp true). Only it keeps the "mono-sound"
    // marker, and only it installs updates, where the system starts installers at all
    // (installerHooks.startsInstallers; not on Linux); otherwise the user is sent to the site.
    bool isStandaloneProgram() const { return standaloneApp && ! isPlugin; }
    bool installsUpdates() const { return isStandaloneProgram() && installerHooks.startsInstallers; }
    bool canInstallHere (const UpdateCheck::Info& info) const;
    static bool canInstallHere (const UpdateCheck::Info& info, bool installs);
    juce::String updateOfferText (const UpdateCheck::Info& info) const;
    // The plug-in's text when not installable names the host; the standalone's only the site.
    static juce::String updateOfferText (const UpdateCheck::Info& info, bool installable, bool inPlugin = true);
    // The release page to open: the record's page when it is a plain https address, else the site's
    // download page (the record comes from the network and the address goes to the desktop's opener).
    static juce::String updatePageAddress (const UpdateCheck::Info& info);
    UpdateCheck::Info offeredUpdate() const; // updateInfo when it names a version, else the core's newest
    void postNote (const juce::String& title, const juce::String& text, const juce::String& firstAction,
                   const juce::String& secondAction);
    void startUpdateDownload();
    void pauseOrCancelUpdate();
    void announceUpdate (const UpdateCheck::Info& info);
    void verifyThenInstall();
    void scheduleInstallOnNextStart();
    // The standalone start-up's saved update: a checked download waiting (state 3) or its problem (5).
    void enterSavedUpdate (const ZB::Updater::Pending& pending);
    static juce::File updatePopupMarker(); // "update-popup-shown" beside "last.xml"

    // ---- handlers shared by the room and the office --------------------------------------------------
    void noteAction (bool first); // a note's first (true) or second (false) action, room or office
    void toggleHelpMap();         // the help button of the room and of the office
    void clickAway();             // a press outside the help button, room or office
    bool deleteToneFile (const juce::File& file); // the paper's delete; false when the file stays
    // The note headline of a status message: up to the first " - ", then up to the first ". ".
    static juce::String statusHeadline (const juce::String& message);

    // ---- views --------------------------------------------------------------------------------------
    void setOfficeShown (bool office);
    void hideFallbackControls();
    void applyStartView (const juce::String& viewName, const juce::String& metronomeMode);
    void setUpStartSong (const juce::String& error);
    static juce::File uiFolder();

    // ---- plug-in window ------------------------------------------------------------------------------
    // Pauses the room while no plug-in window shows it (nothing stays grabbed or held, no timer, tuner
    // off) and resumes it when a window takes it again. Message thread.
    void setSuspended (bool suspend);

    // ---- members in declaration order (the order sets construction and destruction) -----------------
    std::function<void()> onAudioSetup;   // the standalone program's audio set-up; empty in the plug-in
    std::function<bool()> isAudioBlocked; // while true the power may not be switched on

    // Update flow on screen.
    int updateState = 0;
    UpdateCheck::Info updateInfo;
    juce::String updateStatus;
    std::unique_ptr<ZB::BackgroundRequest<ZB::Updater::Progress>> updateRequest;
    bool updateRunning = false, installPending = false;
    // How pages and the installer are started (tests record them instead): pages through the desktop's
    // opener with an argument list, the installer through its launch hooks.
    std::function<bool (const juce::String&)> openPage;
    ZB::Updater::LaunchHooks installerHooks;

    NoticePopup popup; // the general message card
    bool cabinetPopupShown = false;
    bool updatedNoticeShown = false;
    int guidePreview = 0; // set by ZB_GUIDE; 0 when the dialogue runs normally

    juce::File onboardedFile, monoSoundFile, firstLightFile; // markers beside "last.xml"
    bool firstLightPending = false;
    int guideState = -1;
    DialogueFlow dialogue; // the onboarding state machine
    bool audioSetupOpen = false;
    int lastDialogueCounter = -1;
    double lastGuideTick = 0.0; // high-resolution ms
    bool updatingDelayRange = false;

    VantLookAndFeel lookAndFeel;
    const bool isPlugin;
    const bool standaloneApp; // juce::JUCEApplicationBase::isStandaloneApp, or the injected flag
    vant::VantCore* core = nullptr;
    vant::VantEngine* engine = nullptr;
    vant::MetronomeEngine* metronome = nullptr;

    // Parameter controls (hidden; the room draws and moves them). Names follow their captions.
    juce::Slider thresholdKnob, releaseKnob;
    juce::Slider gateModeSlider, delayModeSlider, reverbModeSlider;
    juce::Slider reverbToneSlider;
    std::array<juce::Slider, vant::numEqBands> eqBandSliders;
    juce::Slider eqLevelSlider;
    juce::Slider sensitivityKnob, compOutputKnob, driveKnob, levelKnob, bassKnob, midKnob, trebleKnob, presenceKnob,
        timeKnob, repeatsKnob, delayMixKnob, reverbMixKnob, decayKnob, inputKnob, masterKnob, widthKnob;
    juce::Slider tapeLevelSlider; // no parent; exists only for the room
    juce::ToggleButton gateToggle, compToggle, driveToggle, eqToggle, delayToggle, reverbToggle;

    std::unique_ptr<juce::FileChooser> songChooser;
    std::unique_ptr<VantView> view; // the guitar room
    std::unique_ptr<OfficeView> office; // the office
    Guide guide;                        // the first-run hint and the dialogue card
    // Made when the user first opens it: each of its text fields listens to the mouse on the whole
    // desktop, which makes the toolkit ask the window system for the pointer ten times a second.
    std::unique_ptr<SupportCard> supportCard;
    UpdateCard updateCard;
    // The fireplace's ember glow: a hidden child (no room picture shows a fireplace yet); hidden, it
    // runs no timer.
    FireCanvas fire;
    // When the tick last ran the daily version check and the autosave (user-interface clock, ms).
    juce::uint32 lastVersionCheckMs = 0, lastAutosaveMs = 0;
    bool catchUpPending = false; // a paint asked for a tick at once
    juce::String lastSavedState;
    bool officeShown = false, officeBuilt = false;
    HelpMap helpMap; // the help overlay
    bool cabinetChecked = false, cabinetProblem = false;
    int checkedSoundGeneration = 0;
    const std::atomic<float>* inputPeak = nullptr;
    const std::atomic<float>* outputPeak = nullptr;

    // What the editor last put on the room's sticky note (the room keeps and draws the note).
    struct NoteShown
    {
        int colour = 1;
        juce::String headline, body, firstAction, secondAction;
        bool held = false;
    };
    NoteShown noteShown;
    bool updatedNoteShown = false; // the "--updated" note is up: an empty status leaves it
    int pendingDeleteTake = 0;     // the take number the "Delete take n?" card asks about
    // The start-up switches' delayed steps (the view, the help map); destroying the editor cancels them.
    ZB::OwnedDelay startViewStep, helpMapStep;

    // Elapsed time after which the tick runs its daily version check and its autosave.
    static constexpr juce::uint32 versionCheckEveryMs = 24u * 60u * 60u * 1000u; // a day
    static constexpr juce::uint32 autosaveEveryMs = 2000;
    // The tick's interval while the editor is on screen, and while nothing of it is (the autosave and
    // the version check keep their times within a second; a paint brings the frame rate back).
    static constexpr int tickMs = 100, hiddenTickMs = 1000;

private:
    void handleAsyncUpdate() override; // the tick a paint asked for
    void setTickRate();                // tickMs or hiddenTickMs, from whether the editor is on screen
    void setUpControls();
    void bindControlsToRoom();
    void bindLateSwitches();
    void installCallbacks();
    void runEnvironmentHooks();
    void showRoomNote (int colour, const juce::String& headline, const juce::String& body,
                       const juce::String& firstAction, const juce::String& secondAction, bool held);
    void clearRoomNote();
    void onDelayModeChanged (float v);
    void updateDownloadReport (const UpdateCheck::Info& info, const ZB::Updater::Progress& report);
    void savedInstallerChecked (const ZB::Updater::Progress& report);
    void installCheckFinished (const ZB::Updater::Progress& report);
    void updateFailed (const juce::String& message);
    int dialogueStep() const;
    // The guide driver over this editor's guide state, and what it needs to know of the room now.
    GuideDriver guideDriver();
    GuideSituation guideSituation() const;
    void installOverlayCallbacks();
    void openSupportCard();
    void setPedalLamps();

    // The table of sliders bound to tone fields, in set-up order (the delay time is the Time knob).
    std::vector<std::pair<vant::ToneField, juce::Slider*>> fieldSliders;

    JUCE_DECLARE_WEAK_REFERENCEABLE (VantUi)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VantUi)
};

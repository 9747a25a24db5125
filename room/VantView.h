#pragma once

#include "core/PitchDetector.h"
#include "core/SongList.h"
#include "room/ArtLoader.h"
#include "room/FadedGlow.h"
#include "room/NoteSurface.h"
#include "room/OwnedDelay.h"
#include "room/PracticeClock.h"
#include "room/QuadTransform.h"
#include "room/RestingRoom.h"
#include "room/SceneTypes.h"
#include "room/ShownParts.h"
#include "room/TextFieldModel.h"
#include "room/UiClock.h"
#include "screens/MetronomePanelState.h"
#include "screens/ScreenSlots.h"
#include "screens/ToneBrowserState.h"
#include "screens/TapeDeckState.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace vant
{
class MetronomeEngine;
}
namespace ZB
{
class TapeRecorder;
class VisualActivity;
namespace Tape
{
class Player;
}
} // namespace ZB

// The guitar room: one component that draws the room plate and every close view of the objects in
// it, switches between them at once (no cross-fade), animates lights on a 16 ms timer while showing,
// feeds the tuner display and hands user actions to its owner through the callback members below.
//
// Message thread only. The editor sets the core pointers, sliders and callbacks after construction;
// gateReduction is the one member written with an atomic exchange.
class VantView : public juce::Component, public juce::FileDragAndDropTarget, public juce::Timer
{
public:
    explicit VantView (const juce::File& artFolder);
    ~VantView() override;

    // ---- the editor's side -------------------------------------------------------------------------
    void bindSlider (const juce::String& id, juce::Slider* slider);
    void bindSwitch (const juce::String& name, juce::Button* button);
    void setPowered (bool on);
    void setStripFlags (bool noteWaiting, bool forceLit);
    void setRoomActive (bool active);
    bool hasView (const juce::String& name) const;
    void showViewWhenReady (const juce::String& name, int retries);
    float prewarmNextView();
    void refreshActivity();
    int pedalIndex (const juce::String& name) const;
    juce::Slider* sliderFor (const juce::String& id) const;

    // The sticky note: the editor's status and message notes, and the close view that shows the note.
    void showNote (int colour, const juce::String& headline, const juce::String& body, const juce::String& firstAction,
                   const juce::String& secondAction, bool held);
    void showMessageNote (const juce::String& text);
    juce::String noteViewName() const;

    // ---- scene -------------------------------------------------------------------------------------
    void buildScene (const juce::File& folder);
    void updateFit();
    const juce::Image& plateImage (const juce::String& name);
    void ensureViewPatches (const juce::String& view);
    void loadViewSprites (const juce::String& view);
    void loadKnobStrips (const juce::File& spritesFolder);
    const juce::StringArray& artFilesForView (const juce::String& view);
    juce::Rectangle<float> objectBounds (const juce::String& name) const;
    bool isNearObject (const juce::String& name, juce::Point<float> viewPoint) const;
    SceneQuad objectQuad (const juce::String& name) const;
    bool hitsObjectQuad (const juce::String& name, juce::Point<float> viewPoint) const;
    const std::map<juce::String, juce::Rectangle<float>>* meterObject() const;
    float ledRadius (const juce::String& view) const;

    // ---- painting ----------------------------------------------------------------------------------
    void paint (juce::Graphics& g) override;
    void paintScene (juce::Graphics& g);
    void paintCloseUp (juce::Graphics& g);
    void paintRoomFaders (juce::Graphics& g);
    void paintRoomKnobStrips (juce::Graphics& g, float light);
    void paintRoomLeds (juce::Graphics& g, float light);
    void paintSpeakerBreath (juce::Graphics& g, float light);
    void paintAmpGlow (juce::Graphics& g, float light);
    void paintCablePulses (juce::Graphics& g);
    void paintDustMotes (juce::Graphics& g, float light);
    void paintWarmLight (juce::Graphics& g, float light);
    void paintStripFrame (juce::Graphics& g, SpriteStrip& strip, float value, float opacity);
    bool paintPointerOverlay (juce::Graphics& g, SpriteStrip& strip, const juce::Image& plate, juce::Point<float> px,
                              juce::Point<float> ex, juce::Point<float> ey, float rotation, float opacity);
    void paintFaderCap (juce::Graphics& g, const ControlTrack& track, juce::Slider* slider, float opacity);
    void paintControlStrip (juce::Graphics& g);
    void paintHaloGlow (juce::Graphics& g, juce::Point<float> centre, float radius, juce::Colour colour, float level);
    juce::Rectangle<int> liveRegion() const;
    void repaintLiveRegion();
    float trackPositionAt (juce::Point<float> viewPoint) const;

    // The room's lamp patches and drawn LED glows, the sticky note, the picture frames, the clock and the
    // meter, each in the room and in its close view; the lights over the "above" view and the close-ups.
    bool paintLampPatch (juce::Graphics& g, const juce::String& view, const juce::String& name, float opacity);
    void paintLedGlow (juce::Graphics& g, juce::Point<float> centre, float radius, juce::Colour colour, float alpha);
    void paintRoomNote (juce::Graphics& g);
    void paintNoteView (juce::Graphics& g);
    void paintRoomFrames (juce::Graphics& g);
    void paintCloseUpFrames (juce::Graphics& g);
    void paintRoomClock (juce::Graphics& g);
    void paintClockView (juce::Graphics& g);
    void paintRoomMeter (juce::Graphics& g);
    void paintMeterView (juce::Graphics& g);
    void paintAboveLights (juce::Graphics& g);
    void paintCloseUpLights (juce::Graphics& g);
    // Lights and meters: a pedal's lamp level in a close-up, its LEDs, and the meter ladders.
    float pedalLight (const juce::String& name) const;
    void paintPedalLeds (juce::Graphics& g, const juce::String& pedal, const std::vector<juce::Point<float>>& points, float light);
    void paintTwelveStepLadders (juce::Graphics& g, const juce::String& view, float opacity);
    void paintMeterLadders (juce::Graphics& g, const std::vector<juce::Point<float>>& leds, const juce::String& view,
                            float opacity, float glowRadius);
    // The screens' painters, and what the paint, input and tick handlers call of the picture frames,
    // the clock, the tuner face, the tape deck, the metronome panel and the paper.
    void paintMetronomeScreen (juce::Graphics& g, const SceneQuad& quad, float opacity, ScreenImageSlot& warp);
    void paintTapeScreen (juce::Graphics& g, const SceneQuad& quad, float opacity, ScreenImageSlot& warp);
    void paintTunerFace (juce::Graphics& g);
    juce::String tunerFaceKey() const; // everything the tuner face shows
    void paintMetronomeView (juce::Graphics& g);
    void paintTapeView (juce::Graphics& g);
    void paintPaper (juce::Graphics& g);
    void setupFrameSlots();
    void chooseFramePicture (int slot);
    void clearFramePicture (int slot);
    std::vector<ClockButton> clockButtons() const;
    void applyClockButton (int id);
    void tickClock();
    bool clickTunerFace (juce::Point<float> platePoint);
    bool clickTapeDeck (const juce::MouseEvent& e);
    bool keyTapeNumberEntry (const juce::KeyPress& key);
    bool hitMetronomePanel (juce::Point<float> viewPoint, MetronomeControl& control, juce::Point<float>& panelPoint);
    void clickMetronomePanel (const MetronomeControl& control, juce::Point<float> panelPoint);
    void rescanTones();
    bool toPaperPoint (juce::Point<float> viewPoint, juce::Point<float>& out) const;
    void clickPaper (juce::Point<float> paperPoint, bool shift);
    void updatePaperHover (const juce::MouseEvent& e);
    void listFinishedTake();
    void dropDeletedSong();
    bool toTapeScreenPoint (juce::Point<float> viewPoint, juce::Point<float>& out) const;
    const std::vector<ZB::Tape::SongEntry>& recentEntries();
    int recentVisibleRows() const;
    int recentScrollOffset() const;
    void setRecentScrollOffset (int firstRow);

    // ---- room screens: screen panels, metronome panel and close view, tuner face -----------------------
    bool isScreenQuadVisible (juce::Graphics& g, const SceneQuad& quad) const;
    // The map and view area a screen drawn into the quad is warped with; none when it is not drawn.
    struct ScreenWarp
    {
        QuadTransform map;
        juce::Rectangle<int> area;
    };
    std::optional<ScreenWarp> screenWarpOf (const SceneQuad& quad) const;
    // The view pixels of a screen drawn into the quad that read the panel's pixels of panelArea,
    // with the warp's margin; empty when the screen is not drawn there.
    juce::Rectangle<int> screenAreaReading (const SceneQuad& quad, int panelWidth, int panelHeight,
                                            juce::Rectangle<int> panelArea) const;
    void paintScreenQuad (juce::Graphics& g, const SceneQuad& quad, float opacity, const juce::Image& source,
                          const juce::String& sourceKey, ScreenImageSlot& warp, ScreenImageSlot& scaled,
                          bool onlyUncovered = false);
    // Rebuilds a warp slot for a new key: in part when only part of a full-size panel changed.
    void refreshWarp (ScreenImageSlot& warp, ScreenImageSlot& scaled, const juce::Image& source, const juce::String& sourceKey,
                      const juce::String& warpKey, const QuadTransform& map, juce::Rectangle<int> area);
    // Whether the metronome close view's own screen will cover this quad at full strength.
    bool metronomeViewCovers (const SceneQuad& quad) const;
    std::pair<juce::Image, juce::String> currentMetronomePanel();
    juce::String metronomePanelStateKey();
    std::vector<MetronomeControl> metronomeControls() const;
    void paintMetronomePanel (juce::Graphics& g);
    juce::String metronomeOrderText() const;
    juce::String metronomeSubdivisionText() const;
    int shownMetronomeTempo() const;
    QuadTransform metronomeScreenQuad() const;
    void setMetronomeValue (int id, double value);
    bool keyMetronomeEntry (const juce::KeyPress& key);
    void dragMetronomeVolume (juce::Point<float> viewPoint);
    void tickMetronomePanel();
    // The room's handlers hand these to the screens: true when a screen took the event.
    bool dragScreens (const juce::MouseEvent& e);
    void releaseScreens();
    void doubleClickScreens (const juce::MouseEvent& e);
    void tickScreens();
    // Tone paper.
    void saveToneFromPaper();
    void runPendingToneAction (const juce::String& path);
    void showPaperMessage (const juce::String& text);
    void clickToneRow (int index);
    void startToneAction (int action, int index);
    void cancelToneAction();
    struct PaperHotspot
    {
        juce::Rectangle<float> area;
        int id;
    };
    std::vector<PaperHotspot> paperHotspots() const;
    int paperHotspotAt (juce::Point<float> paperPoint) const;
    float paperTextWidth (int n) const;
    int paperCaretAt (float x) const;
    void renderPaper (juce::Graphics& g);
    // Everything the sheet shows; without the caret's blink for the repaint policy (the caret has a part
    // of its own, its box).
    juce::String paperCacheKey (bool withCaret = true) const;
    juce::Rectangle<int> paperCaretBox() const; // view pixels; empty while no caret shows
    bool keyPaper (const juce::KeyPress& key);
    void tickPaper();
    // The tone-name field is edited only on the paper: once another view shows, it loses the focus
    // (its text stays). Keys and the 16 ms tick call it first, wherever the view was changed.
    void endNameFieldOffPaper();
    ScreenSlots screenSlots;
    MetronomePanelState metronomePanelState;
    ToneBrowserState paper;
    // ---- tape deck (screen, controls, take panel, recent list; defined in screens/) -----------------
    const juce::Image& renderTapeScreen();
    juce::String tapeScreenStateKey();
    // The screen rendered for the current state, and the versions of its cells (TapeDeckState).
    const std::vector<juce::uint32>& tapeScreenCells();
    // The view boxes of those cells on a quad the screen is drawn into (screenAreaReading).
    const std::vector<juce::Rectangle<int>>& tapeScreenCellBoxes (const SceneQuad& quad);
    std::vector<TapeDeckBox> tapeDeckBoxes() const;
    QuadTransform tapeScreenQuad() const;
    SceneQuad tapeScreenScenePoints() const; // the close view's screen quad, unfitted
    juce::String tapeTitle (const ZB::Tape::Song& song);
    double tapeTimeAtX (float x) const;
    void dragTapeDeck (const juce::MouseEvent& e);
    void releaseTapeDeck();
    bool toggleTapePlayback();
    void pauseTape();
    void tickTapeDeck();
    void closeTapeEntry();
    void clickTapeSettingBox (const TapeDeckBox& box, juce::Point<float> p, bool shift);
    void pressTapeButton (const juce::String& name);
    bool isTakePanelShown() const;
    bool takeBlinkOn() const;
    void paintTakePanel (juce::Graphics& g, juce::Colour amber, juce::Colour dim, juce::Colour dark);
    bool clickTakePanel (juce::Point<float> p);
    void pressRec();
    void stopTake();
    void pressTakeButton (int index);
    bool isTakePlaybackLoaded() const;
    void openTakeFile (const juce::File& file);
    void takeLoadFinished (const juce::String& error);
    bool restoreDisplacedSong();
    void unloadTape();
    void deleteTake (int takeNumber);
    void scrollRecentTo (float y);
    void paintRecentList (juce::Graphics& g, const ZB::Tape::Song* song);
    bool clickRecentColumn (juce::Point<float> p);
    void clickRecentRow (int row, juce::Point<float> p);
    void recentLoadFinished (const juce::String& file, const juce::String& error);
    void removeSelectedRecent();

    // ---- input -------------------------------------------------------------------------------------
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    bool keyPressed (const juce::KeyPress& key) override;
    bool keyStateChanged (bool isKeyDown) override;
    void focusLost (FocusChangeType cause) override;
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;
    void toggleStomp (const juce::String& name, bool rightButton, float x);

    void visibilityChanged() override;
    void resized() override;
    void timerCallback() override;

    // One 16 ms step of the animation and repaint policy (the timer calls it while showing and active).
    void tick();
    // Showing in a window the window system shows (a host may unmap its plug-in window unannounced).
    bool isOnScreen() const;

    // ---- repaint policy (room/RoomRepaint.cpp) ------------------------------------------------------
    // The tick's last look at every moving part: its box and what its pixels depend on. Once the room
    // has settled, a tick repaints only the parts whose pixels changed since that look.
    ShownParts shownParts;
    void collectShownParts (ShownParts& parts);
    void repaintChangedParts();
    // The lit room at rest painted from its standing picture (room/RestingRoom.cpp): false, having drawn
    // nothing, when the paint is not one of boxes the tick asked for in the lit room at rest.
    RestingRoom resting;
    bool paintRestingRoom (juce::Graphics& g);
    void paintRoomStanding (juce::Graphics& g); // the room's layers under the dust motes
    // Where the warm light is drawn. Its glow is so soft (about 10 levels over 430 plate pixels) that
    // a move of a few pixels changes no pixel by more than a level: it is drawn where it was until it
    // has moved a step of 6 % of its radius or its opacity byte changed, so its big box is repainted a
    // few times a second instead of every frame. With paintCache.warmLightSteps off it is drawn where it is.
    struct WarmLightPlace
    {
        juce::Point<int> at;
        int side = 0;
        float level = 0.0f;
        bool placed = false;
    };
    WarmLightPlace warmLight;
    void placeWarmLight();
    // Where the warm light is drawn now, its sprite made for that size; none while it is too dim to show.
    std::optional<WarmLightPlace> warmLightNow (float light);
    // The levels and places the painters draw from and the tick compares.
    float roomLedLevel (const LedSpot& led) const;
    float ampJewelLevel() const;
    float ampGlowLevel() const;
    struct MotePlace
    {
        juce::Point<float> centre; // view pixels
        float radius = 0.0f, alpha = 0.0f;
        int alphaByte = 0; // the colour's alpha as drawn; 0: not drawn
        juce::Rectangle<float> disc() const { return { centre.x - radius, centre.y - radius, 2 * radius, 2 * radius }; }
        juce::Colour colour() const { return juce::Colour (0xffffe6c4).withAlpha (juce::jmin (alpha, 1.0f)); }
        // The pixels the mote's disc can touch.
        juce::Rectangle<int> box() const { return disc().getSmallestIntegerContainer().expanded (1); }
    };
    MotePlace motePlace (const DustMote& mote) const;
    void paintDustMote (juce::Graphics& g, const MotePlace& place); // its disc, under the clip as it is
    // Where the motes are drawn. A mote of alpha byte a moved d pixels (d < 1) and changed by b bytes
    // changes no pixel by more than a d + b levels, so each is drawn where it was until that reaches
    // one level (a visible step): the faint ones are repainted less often than every frame, and a
    // frame repaints about half of them. With paintCache.moteSteps off they are drawn where they are.
    std::vector<MotePlace> shownMotes;
    juce::AffineTransform shownMotesFit;
    void placeMotes();
    // The lit stretch of a cable (point indices), false when none shows.
    bool cableSpan (const std::vector<juce::Point<float>>& cable, int& first, int& last) const;
    // The grille's swell e (0 .. 0.01), 0 when the breath is not drawn.
    float speakerStretch() const;
    // Smooths one tuner reading into tunerCents and the shown zone; nowMs on the high-resolution clock.
    void applyTunerReading (const vant::TunerReading& reading, double nowMs);

    static bool isSongFile (const juce::String& path);

    // ---- owned objects and pointers (in construction order) -----------------------------------------
    struct CacheUser
    {
        CacheUser();
        ~CacheUser();
    };
    // Destruction runs backwards: the picture pool finishes its jobs before the frame slots they
    // fill go, and the art loader's workers stop after that.
    CacheUser fittedArtUser;
    std::unique_ptr<ZB::ArtLoader> artLoader;
    std::array<FrameSlot, 8> frameSlots;
    juce::File artFolder;
    juce::ThreadPool picturePool { 1 }; // decodes chosen frame pictures; its thread is named "Pool"
    // Calls refreshActivity when the view moves, resizes, changes peer or visibility, so the timer
    // runs exactly while the room is on screen.
    std::unique_ptr<ZB::VisualActivity> activityWatcher;
    // Tone-name field of the paper (the paper keeps its own editing and caret flags).
    TextFieldModel nameField;

    // ---- sticky note (one at a time, on the wall spot of its colour) --------------------------------
    NoteSurface note;     // starts cleared: blue, no text
    bool noteHeld = false; // a held note is not replaced by messages nor cleared by its second action
    juce::Image noteFarTexture, noteNearTexture; // rendered for noteTextureKey
    juce::String noteTextureKey;
    juce::Image noteWallWarp, noteViewWarp; // the warp caches of the wall note and the note view
    juce::String noteWallWarpKey, noteViewWarpKey;
    bool roomNoteQuad (SceneQuad& out) const; // view pixels; false without text or spot
    void ensureNoteTextures();
    bool clickNote (juce::Point<float> p);    // the mouse-down's note rule; true when it took the click
    bool hoverNote (juce::Point<float> p);    // the note view's hover; true when nothing else may hover

    // ---- picture frames (declared after the picture pool: the open chooser goes first) -------------
    juce::String frameDefaults;                   // eight "d" (built-in picture) or "-" (empty)
    std::array<int, 8> frameGenerations {};       // raised by every choice and clear of a slot
    std::unique_ptr<juce::FileChooser> frameChooser; // the picture chooser now open
    std::map<juce::String, juce::Image> viewLightImages;
    void ensureFrameDefaults();
    void loadFramePictures();
    void framePictureChosen (int slot, const juce::File& result);
    void loadFramePictureAsync (int slot, const juce::File& file);
    const juce::Image& roomLightMap();
    juce::Image viewLightMap (const juce::String& view);

    vant::MetronomeEngine* metronome = nullptr;
    ZB::Tape::Player* tapePlayer = nullptr;
    ZB::TapeRecorder* takeRecorder = nullptr;
    vant::PitchDetector* pitchDetector = nullptr;
    juce::Slider* inputSlider = nullptr;
    juce::Slider* masterSlider = nullptr;
    juce::Slider* widthSlider = nullptr;
    bool isPlugin = false;
    // Editor frame: flags the editor sets on the room.
    bool isStandaloneApp = false; // the process is the standalone program
    bool monoLocked = false;      // the strip's mono indicator follows a one-channel output and is locked
    // Tape screen entry points the editor calls after its confirmation cards and song loads.
    void rereadRecentList(); // the next recent-list request reads the song list again

    std::map<juce::String, juce::Slider*> boundSliders;

    // ---- view state ----------------------------------------------------------------------------------
    juce::String currentView, lastPaintedView, hoveredObject;
    float zoom = 0.0f;
    bool powered = true;
    float lightLevel = 1.0f;
    float fadeIn = 0.0f;
    bool roomActive = true;
    bool wasShowing = false;
    bool mouseIsDown = false;

    float inputLevel = 0.0f, outputLevel = 0.0f;
    std::array<float, 8> pedalLights {};
    std::atomic<float> gateReduction { 0.0f };

    float lampLevel = 0.0f, cableLevel = 0.0f, speakerLevel = 0.0f, travelPhase = 0.0f;
    float flickerTime = 0.0f, sceneSeconds = 0.0f, glowSeconds = 0.0f;
    float delayBlinkPhase = 0.0f, delayBlinkLevel = 1.0f;
    float pressFlash = 0.0f;
    juce::String pressedButton;
    int skipCounter = 0;

    // Control strip (view pixels, rewritten by every paint).
    juce::Rectangle<float> powerButtonArea, officeButtonArea, audioButtonArea, helpButtonArea, monoButtonArea,
        noteBadgeArea, noteBadgeCloseArea;
    bool noteWaiting = false, forceLit = false, monoShown = false, helpShown = false;
    int stripHover = 0, stripPressed = 0;
    std::array<float, 6> stripGlow {}, stripFlash {}; // slots 1..5

    // Tuner display.
    vant::TunerReading tunerReading;
    double tunerCents = 0.0;
    int tunerZone = 0, tunerCandidateZone = 0;
    double tunerZoneSince = 0.0, tunerLastTick = 0.0;
    int tunerLastNote = -1;
    float strobePhase = 0.0f;

    // Practice clock (timer, time of day, countdown); advanced by tickClock on the 16 ms timer.
    PracticeClock clock { ZB::UiClock::nowHiResMs() };
    juce::String clockText() const;

    // Fit: plate pixels -> view pixels (cover, centred across, bottom aligned).
    juce::AffineTransform fitTransform;
    float fitScale = 1.0f;
    float fitStamp = 0.0f;

    // Prewarm.
    juce::StringArray prewarmViews;
    bool prewarmListMade = false;
    int prewarmIndex = 0;
    juce::Rectangle<int> prewarmSize;
    juce::Image prewarmImage;

    std::vector<DustMote> dustMotes;

    // ---- scene description (filled by buildScene) ----------------------------------------------------
    juce::Image roomPlate, roomOffPlate, bootImage, roomLightImage, grillePlate;
    juce::File roomLightFile;
    juce::Point<int> grilleOrigin;
    std::map<juce::String, juce::File> plateFiles;
    std::map<juce::String, std::vector<KnobSpot>> viewKnobs;
    std::map<juce::String, juce::Rectangle<float>> viewScreens;
    std::map<juce::String, SceneQuad> viewScreenQuads;
    std::map<juce::String, std::map<int, SceneQuad>> viewFrameQuads;
    std::map<juce::String, SceneQuad> viewWindows;
    std::map<juce::String, std::vector<Hub>> viewHubs;
    std::map<juce::String, SceneQuad> viewMetroScreens, viewTapeScreens;
    std::map<juce::String, juce::File> viewLightFiles;
    std::map<juce::String, juce::Rectangle<float>> viewSwitchBoxes;
    std::map<juce::String, std::vector<juce::Point<float>>> viewLeds;
    std::map<juce::String, std::map<juce::String, std::vector<juce::Point<float>>>> viewOtherLeds;
    std::map<juce::String, std::vector<ControlTrack>> viewFaders;
    std::map<juce::String, juce::Rectangle<float>> viewBodies;
    std::map<juce::String, std::map<juce::String, juce::Rectangle<float>>> viewOthers;
    std::map<juce::String, float> viewLedRadius;
    std::map<juce::String, std::map<juce::String, juce::Rectangle<float>>> viewButtons;
    juce::Path roomOutline, boardOutline;
    std::map<juce::String, juce::Rectangle<float>> boardSwitches;
    std::map<juce::String, PatchSource> patchSources;
    std::map<juce::String, juce::StringArray> viewPatchNames;
    std::map<juce::String, ScenePatch> patches;
    std::map<juce::String, ScenePatch> roomLampPatches;
    bool renderedKnobStrips = false;
    std::vector<PedalSpot> pedals;
    std::vector<LedSpot> pedalLeds;
    std::map<juce::String, std::vector<ControlTrack>> pedalFaders;
    juce::Point<float> ampJewel;
    bool hasAmpJewel = false;
    juce::Rectangle<float> ampPanel, meterBox, metronomeBox, paperBox, tapeBox, tableBox, clockScreen, clockCase, grilleBox;
    SceneQuad tapeScreenQuadPoints, metronomeScreenQuadPoints;
    juce::Point<float> metronomeLed;
    std::vector<juce::Point<float>> meterLeds, meterKnobs;
    float meterLedRadius = 0.0f;
    std::vector<std::vector<juce::Point<float>>> cables;
    std::vector<ZoomTarget> targets;
    std::map<juce::String, NoteSpot> noteSpots;

    // Sprites.
    std::map<juce::String, std::map<juce::String, SpriteStrip>> viewKnobSprites, viewFaderSprites, viewFaderBackgrounds;
    std::set<juce::String> spriteViewsLoaded;
    std::map<juce::String, juce::StringArray> viewArtFiles;
    std::map<juce::String, KnobStrip> knobStrips;
    juce::Image ampLedOnImage;
    juce::Point<int> ampLedOnOrigin;
    int ampLedOnTile = 0;

    // ---- drawing caches -------------------------------------------------------------------------------
    std::map<juce::String, juce::Image> plateImages;
    juce::Image closeUpImage, closeUpSource;
    juce::AffineTransform closeUpTransform;
    juce::Rectangle<int> closeUpCacheSize;
    std::list<std::pair<juce::String, juce::Image>> closeUpCache; // most recent at the back
    // The lit and the dark room plate as drawn for the current fit (view-sized RGB), each rebuilt only
    // when the size or the fit changes; the blend while the light changes mixes the two.
    struct FittedPlate
    {
        juce::Image image;
        juce::Rectangle<int> size;
        float stamp = -1.0f;
    };
    FittedPlate roomPlateCache, roomOffPlateCache;
    const juce::Image& fittedRoomPlate (bool lit);
    // A small picture (a strip frame, the grille front, a lamp patch) drawn once through the fit, with
    // its sub-pixel offset baked in, and then blitted at whole pixels until the fit or the frame changes.
    struct FittedSprite
    {
        juce::Image image;
        juce::Point<int> at;
        int frame = -1;
        juce::Rectangle<int> size;
        float stamp = -1.0f;
        juce::ImagePixelData* source = nullptr;
    };
    std::map<juce::String, FittedSprite> roomKnobFrames;
    // Each lamp patch resampled to the view once per fit (by view and name): a flicker then costs a
    // blit at the lamp's opacity, not a resampling.
    std::map<juce::String, FittedSprite> fittedLamps;
    FittedSprite grilleFitted;
    void drawFitted (juce::Graphics& g, FittedSprite& cache, const juce::Image& source, juce::Rectangle<int> sourceArea,
                     juce::Point<float> platePosition, int frame, float opacity);
    // Soft radial glows drawn once per size and then blitted at their level.
    juce::Image warmLightSprite, ampGlowSprite;
    RoomPaintCache paintCache; // the glows' faded copies

    // ---- input state -----------------------------------------------------------------------------------
    juce::Slider* activeSlider = nullptr;
    const ControlTrack* activeTrack = nullptr;
    ControlTrack activeTrackCopy;
    float trackStart = 0.0f;
    KnobStrip* activeKnobStrip = nullptr;
    float dragLastY = 0.0f;
    float dragValue = 0.0f;
    bool delayHoldHeld = false;
    bool spaceHeld = false;
    int tapeDragMode = 0;
    bool metronomeSliderDrag = false;
    juce::uint32 lastWheelStep = 0;
    TapeDeckState deck; // the tape deck's screen, entry, take and recent-list state

    // ---- owner callbacks (empty until the editor sets them; empty ones are skipped) ----------------------
    std::function<void()> onHelp;
    // Called on every tick that decides what the view repaints (every 32 ms at rest), after its repaint
    // requests: an overlay animating in front of the view asks for its own boxes here, so both land in
    // one paint instead of a paint each.
    std::function<void()> onRepaintDecision;
    std::function<void (const juce::MouseEvent&)> onAnyMouseDown;
    std::function<void (juce::Point<float>)> onRoomClick;
    std::function<bool (const juce::KeyPress&)> onKey;
    std::function<void()> onHelpKey, onReset, onAudio, onMono, onOffice, onDismissNote;
    std::function<void (bool)> onPower, onDelayHold, onNoteAction;
    std::function<void()> onEqMenu;
    std::function<void (const juce::File&)> onSongFile;
    std::function<void()> onBrowseSong;
    std::function<void (const juce::File&)> onLoadTone;
    std::function<void()> onSavePresetAs;
    std::function<bool (const juce::String&)> onSaveTone;
    std::function<bool (const juce::File&)> onDeleteFile; // true when the file is gone
    std::function<void (int, const juce::String&)> onRemoveRecent;
    std::function<void (int)> onDeleteTake;

private:
    void clearDragTargets();
    void tickTuner();
    void tickLights();
    void queueViewArt (const juce::String& view);
    juce::Point<float> toPlate (juce::Point<float> viewPoint) const;
    void paintRoomLayers (juce::Graphics& g);
    void paintFadeIn (juce::Graphics& g);
    void roomDispatch (const juce::MouseEvent& e, juce::Point<float> p, juce::Point<float> q);
    bool closeViewDispatch (const juce::MouseEvent& e, juce::Point<float> p, juce::Point<float> q);

    juce::String lastQueuedView;
    ZB::OwnedDelay viewRetry; // the next try of showViewWhenReady; cancelled with the view
    bool paperEntered = false;
    juce::WeakReference<VantView>::Master masterReference;
    friend class juce::WeakReference<VantView>;

    JUCE_DECLARE_NON_COPYABLE (VantView)
};

// Control-value helpers shared by the room's painters and input.
float normalisedValue (const juce::Slider* control);
void setNormalisedValue (juce::Slider* control, float v);
float dragPixelsForFullRange (const juce::Slider* control, bool fine);
float modeSwitchPosition (const juce::String& id, float v);
float modeSwitchPosition (const juce::String& id, float v, int frames);
int stripFrameFor (float value, int count);

// Paints one control-strip button body; returns 1 when the label moves down by a pixel (pressed).
int paintStripButton (juce::Graphics& g, juce::Rectangle<float> area, float hoverGlow, float pressFlash,
                      juce::Colour border, juce::Colour accent);

// Draws a close-up object's pre-rendered button art for one state ("_pressed", "_on").
class ButtonArtPainter
{
public:
    ButtonArtPainter (VantView& view, const juce::String& closeUp, const juce::String& button, juce::Graphics& g,
                      float opacity);
    void paint (const juce::String& suffix);

private:
    VantView& view;
    juce::String closeUp, button;
    juce::Graphics& g;
    float opacity;
};

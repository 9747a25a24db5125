// The room view: construction, fit, view switching, prewarming, activity and the 16 ms tick.
#include "room/VantView.h"

#include "core/MetronomeEngine.h"
#include "core/TapePlayer.h"
#include "core/TapeRecorder.h"
#include "room/ArtImage.h"
#include "room/FittedArtCache.h"
#include "room/RoomLights.h"
#include "room/VisualActivity.h"

#include <cmath>

// Registers the view with the shared cache for the member's lifetime. It is declared ahead of the
// art loader and the frame slots, so it unregisters after both are gone.
VantView::CacheUser::CacheUser() { ZB::FittedArtCache::instance().addUser(); }
VantView::CacheUser::~CacheUser() { ZB::FittedArtCache::instance().removeUser(); }

VantView::VantView (const juce::File& folder)
{
    tunerLastTick = 0.0;
    setName ("VantoroRoom");
    artFolder = folder;
    buildScene (artFolder);
    artLoader = std::make_unique<ZB::ArtLoader>();
    roomLightMap();

    // The same motes on every start.
    juce::Random random (0x59474D);
    dustMotes.resize (130);
    for (auto& mote : dustMotes)
    {
        // The draws need a fixed order: swapping them would give every mote other values from the
        // same seed.
        const float r1 = random.nextFloat(), r2 = random.nextFloat(), r3 = random.nextFloat(), r4 = random.nextFloat();
        mote.size = r1;
        mote.x = r2 * 1900.0f;
        mote.y = r3 * 660.0f;
        mote.phase = r4 * 6.2831855f;
        mote.speed = mote.size * 1.9f + 0.6f;
    }

    setWantsKeyboardFocus (true);
    setInterceptsMouseClicks (true, true);
    rescanTones();
    activityWatcher = std::make_unique<ZB::VisualActivity> (this, [this] { refreshActivity(); });
    // Sets the timer and the showing state now, without waiting for the watcher's first call.
    refreshActivity();
}

VantView::~VantView()
{
    // The watcher goes first, because its callback could start the timer again after stopTimer.
    // Clearing the master reference then makes weak references read null before the members are
    // destroyed.
    activityWatcher.reset();
    stopTimer();
    masterReference.clear();
}

void VantView::bindSlider (const juce::String& id, juce::Slider* slider)
{
    boundSliders[id] = slider;
}

void VantView::bindSwitch (const juce::String& name, juce::Button* button)
{
    for (auto& pedal : pedals)
        if (pedal.name == name)
            pedal.button = button;
}

void VantView::setPowered (bool on)
{
    if (on == powered)
        return;
    // The new state and view are in place before onPower runs, so an owner that reads them in its
    // callback sees the result. Switching off closes every close view except "above", which can
    // also be shown dark.
    powered = on;
    if (! on && currentView.isNotEmpty() && currentView != "above")
        currentView.clear();
    if (onPower)
        onPower (on);
    repaint();
}

void VantView::setStripFlags (bool waiting, bool lit)
{
    if (waiting == noteWaiting && lit == forceLit)
        return;
    noteWaiting = waiting;
    forceLit = lit;
    repaint();
}

void VantView::setRoomActive (bool active)
{
    roomActive = active;
    refreshActivity();
}

bool VantView::hasView (const juce::String& name) const
{
    return name.isNotEmpty() && plateFiles.count (name) != 0;
}

// Tries now and then every 500 ms: with retries = 4 there are up to five tries over about two
// seconds, after which it gives up silently.
void VantView::showViewWhenReady (const juce::String& name, int retries)
{
    if (hasView (name))
    {
        currentView = name;
        zoom = 1.0f;
        repaint();
        return;
    }
    if (retries <= 0)
        return;
    viewRetry.callAfter (500, [this, name, retries] { showViewWhenReady (name, retries - 1); });
}

int VantView::pedalIndex (const juce::String& name) const
{
    for (size_t i = 0; i < pedals.size(); ++i)
        if (pedals[i].name == name)
            return (int) i;
    return -1;
}

// The order decides: a knob strip's own slider wins, then the fixed meter ids, then the sliders
// from bindSlider. A meter id returns its member even when that is null, without looking further.
juce::Slider* VantView::sliderFor (const juce::String& id) const
{
    if (auto strip = knobStrips.find (id); strip != knobStrips.end() && strip->second.slider != nullptr)
        return strip->second.slider;
    if (id == "meter_IN" || id == "meter_INPUT")
        return inputSlider;
    if (id == "meter_MASTER")
        return masterSlider;
    if (id == "meter_WIDTH")
        return widthSlider;
    if (auto bound = boundSliders.find (id); bound != boundSliders.end())
        return bound->second;
    return nullptr;
}

const juce::Image& VantView::plateImage (const juce::String& name)
{
    static const juce::Image none;
    if (auto found = plateImages.find (name); found != plateImages.end())
        return found->second;
    auto file = plateFiles.find (name);
    if (file == plateFiles.end())
        return none;
    // The result is stored whatever the load returned, so each file is read once. Returned
    // references stay valid while other plates are added, because a std::map does not move its
    // elements.
    return plateImages[name] = loadArtImage (file->second);
}

void VantView::ensureViewPatches (const juce::String& view)
{
    auto& names = viewPatchNames[view];
    for (const auto& name : names)
    {
        auto& patch = patches[name];
        if (patch.image.isValid())
            continue;
        // A name without a source is skipped: painting must never fail on the scene.
        auto source = patchSources.find (name);
        if (source == patchSources.end())
            continue;
        patch.image = loadLightPatchImage (source->second.file, source->second.feathered);
    }
}

void VantView::updateFit()
{
    if (! roomPlate.isValid())
        return;
    const float pw = (float) roomPlate.getWidth(), ph = (float) roomPlate.getHeight();
    const float w = (float) getWidth(), h = (float) getHeight();
    // The larger ratio makes the plate cover the view. A 2000 x 1000 plate in a 1000 x 800 view
    // gets scale 0.8 and becomes 1600 x 800, shifted 300 pixels left. When the width decides, the
    // surplus height is cut off at the top.
    fitScale = juce::jmax (w / pw, h / ph);
    fitTransform = juce::AffineTransform::scale (fitScale).translated ((w - fitScale * pw) / 2.0f, h - fitScale * ph);
    fitStamp = 1.0f;
}

void VantView::resized()
{
    updateFit();
}

juce::Point<float> VantView::toPlate (juce::Point<float> p) const
{
    return p.transformedBy (fitTransform.inverted());
}

// Paints one view per call into an off-screen image, so that the pictures painting loads are ready
// before the view is first shown. The return value is the share done: with four entries 0.25, 0.5,
// 0.75 and 1. Callers repeat until it reaches 1; a changed size starts the round again.
float VantView::prewarmNextView()
{
    const auto size = getLocalBounds();
    if (size != prewarmSize)
    {
        prewarmSize = size;
        prewarmIndex = 0;
    }
    if (! prewarmListMade)
    {
        prewarmListMade = true;
        for (const auto& [name, file] : plateFiles)
        {
            const auto json = file.withFileExtension ("json");
            if (json.existsAsFile())
                prewarmViews.add (name);
        }
        if (hasView ("above_off"))
            prewarmViews.add ("above_off");
        // The empty name stands for the room itself.
        prewarmViews.add ({});
    }
    if (prewarmIndex >= prewarmViews.size())
        return 1.0f;

    const auto name = prewarmViews[prewarmIndex++];
    // paintScene reads the view, zoom, fade and light from the members, so they are borrowed for
    // this one paint and must all be put back before returning.
    const auto savedView = currentView;
    const float savedZoom = zoom, savedFade = fadeIn, savedLight = lightLevel;
    currentView = name == "above_off" ? juce::String ("above") : name;
    zoom = currentView.isNotEmpty() ? 1.0f : 0.0f;
    fadeIn = 1.0f;
    lightLevel = name == "above_off" ? 0.0f : 1.0f;
    updateFit();

    const int w = juce::jmax (1, getWidth()), h = juce::jmax (1, getHeight());
    if (! prewarmImage.isValid() || prewarmImage.getWidth() != w || prewarmImage.getHeight() != h)
        prewarmImage = juce::Image (juce::Image::RGB, w, h, false, juce::SoftwareImageType());
    {
        juce::Graphics g (prewarmImage);
        paintScene (g);
    }

    currentView = savedView;
    zoom = savedZoom;
    fadeIn = savedFade;
    lightLevel = savedLight;
    updateFit();
    return (float) prewarmIndex / (float) juce::jmax (1, prewarmViews.size());
}

bool VantView::isOnScreen() const
{
    return activityWatcher != nullptr ? activityWatcher->isOnScreen() : isShowing();
}

// The timer runs only while the view is on screen and the room is active. Without it tickTuner no
// longer sets the detector's flag, so it is set here: off when hidden, and by the current view at
// the moment the room appears.
void VantView::refreshActivity()
{
    const bool showing = isOnScreen();
    const bool becameShowing = showing && ! wasShowing;
    wasShowing = showing;
    if (showing && roomActive)
    {
        if (! isTimerRunning())
            startTimer (16);
        repaint();
        return;
    }
    stopTimer();
    if (pitchDetector != nullptr)
    {
        if (! showing)
            pitchDetector->active = false;
        else if (becameShowing)
            pitchDetector->active = currentView == "guitar" && zoom > 0.5f;
    }
}

void VantView::visibilityChanged()
{
    // A view hidden during a hold may never get the mouse-up, so the hold is released here. The
    // flag is cleared before the callback, so the release is reported once.
    if (! isVisible() && delayHoldHeld)
    {
        delayHoldHeld = false;
        if (onDelayHold)
            onDelayHold (false);
    }
    refreshActivity();
}

void VantView::queueViewArt (const juce::String& view)
{
    // The view is shown at once; its files are queued first so later frames find them decoded.
    if (view.isEmpty() || artLoader == nullptr || ! hasView (view))
        return;
    for (const auto& path : artFilesForView (view))
        if (! artLoader->isDone (path))
            artLoader->queue (path, true);
}

void VantView::tickTuner()
{
    if (pitchDetector == nullptr)
        return;
    const bool active = currentView == "guitar" && zoom > 0.5f;
    pitchDetector->active = active;
    if (! active)
        return;
    tunerReading = pitchDetector->detect();
    applyTunerReading (tunerReading, ZB::UiClock::nowHiResMs());
}

// Zone 2 is in tune, 1 below the target, 3 above it and 0 none. Cents are smoothed first, then a
// zone must persist before it is shown.
void VantView::applyTunerReading (const vant::TunerReading& r, double now)
{
    const double c = r.centsFromTarget;
    if (r.fresh && r.hasPitch && std::isfinite (c))
    {
        // A new note, or the first one after silence, starts from its raw value so that the
        // display does not glide over from the old note. A tunerLastTick of 0 marks the silence.
        if (r.targetNote != tunerLastNote || tunerLastTick == 0.0)
        {
            tunerLastNote = r.targetNote;
            tunerZone = tunerCandidateZone = 0;
            tunerCents = c;
            tunerZoneSince = now;
        }
        // The smoothing depends on elapsed time: a 16 ms step closes about 15 % of the gap. The
        // 0.1 s limit keeps a late tick to about 63 %.
        const double dt = juce::jlimit (0.0, 0.1, (now - tunerLastTick) * 0.001);
        tunerLastTick = now;
        tunerCents += (c - tunerCents) * (1.0 - std::exp (-10.0 * dt));
        // Hysteresis: in tune below 2 cents, and stays in tune up to 4.
        int candidate;
        if (std::abs (tunerCents) < 2.0 || (tunerZone == 2 && std::abs (tunerCents) < 4.0))
            candidate = 2;
        else
            candidate = tunerCents >= 0 ? 3 : 1;
        if (candidate != tunerCandidateZone)
        {
            tunerCandidateZone = candidate;
            tunerZoneSince = now;
        }
        // The candidate must hold for 160 ms, about ten ticks, so a brief wobble does not switch
        // the display.
        if (now - tunerZoneSince >= 160.0)
            tunerZone = tunerCandidateZone;
    }
    else
    {
        tunerCents = 0.0;
        tunerZone = tunerCandidateZone = 0;
        tunerZoneSince = tunerLastTick = 0.0;
        tunerLastNote = -1;
    }
    // Adding 44000, a multiple of 44, keeps the fmod argument positive: from phase 10 at -50 cents
    // the result is 9, not -35. Steady readings leave the strobe standing.
    if (r.fresh && r.hasPitch && ! r.steady && std::isfinite (c))
        strobePhase = (float) std::fmod (strobePhase + 0.9 * juce::jlimit (-50.0, 50.0, c) + 44000.0, 44.0);
}

void VantView::tickLights()
{
    const float x = outputLevel > lampLevel ? outputLevel : lampLevel + (outputLevel - lampLevel) * 0.06f;
    lampLevel = juce::jlimit (0.0f, 1.0f, 0.45f + 0.55f * x);
    // The cable light is full from an input level of 0.25, the speaker from an output level of one
    // third. They close 15 % and 35 % of the gap per tick, so the speaker reacts faster.
    cableLevel += (juce::jmin (4.0f * inputLevel, 1.0f) - cableLevel) * 0.15f;
    speakerLevel += (juce::jmin (3.0f * outputLevel, 1.0f) - speakerLevel) * 0.35f;

    if (! mouseIsDown)
        pressFlash = juce::jmax (0.0f, pressFlash - 0.055f);
    travelPhase += 0.01f;
    if (travelPhase > 1.0f)
        travelPhase -= 1.0f;
    // This easing nears its target without a clean end, which is why tick accepts a difference
    // below 0.001 as settled. A full switch takes about 122 ticks, or two seconds.
    lightLevel += ((powered ? 1.0f : 0.0f) - lightLevel) * (fadeIn < 1.0f ? 0.09f : 0.055f);
    zoom = currentView.isNotEmpty() && hasView (currentView) ? 1.0f : 0.0f;
}

void VantView::timerCallback()
{
    // The window can disappear without any notice, so this is checked on every call; the timer
    // itself keeps running.
    if (! isOnScreen())
    {
        if (pitchDetector != nullptr)
            pitchDetector->active = false;
        return;
    }
    if (! roomActive)
        return;
    tick();
}

// The tuner, lights, clock and fit all move before the repaint decision at the end, which looks at
// the state they leave behind.
void VantView::tick()
{
    fitStamp = 0.0f;
    endNameFieldOffPaper();

    // Paper: rescan on entering, then at most once a second.
    if (currentView == "paper" && ! paperEntered)
        rescanTones();
    paperEntered = currentView == "paper";
    tickScreens();

    // The tape deck's own bookkeeping while its view is open.
    tickTapeDeck();

    // Control strip glows.
    const int w = getWidth(), h = getHeight();
    bool stripChanged = false;
    for (int slot = 1; slot <= 5; ++slot)
    {
        float& g = stripGlow[(size_t) slot];
        const float target = stripHover == slot ? 1.0f : 0.0f;
        const float oldGlow = g, oldFlash = stripFlash[(size_t) slot];
        // The glow rises by 35 % of the gap per tick and falls by 18 %. A flash holds while its
        // slot is pressed and then loses 28 % per tick. Changes up to 0.002 ask for no repaint, so
        // an idle strip costs none.
        g += (g < target ? 0.35f : 0.18f) * (target - g);
        if (stripPressed != slot)
            stripFlash[(size_t) slot] *= 0.72f;
        if (std::abs (g - oldGlow) > 0.002f || std::abs (stripFlash[(size_t) slot] - oldFlash) > 0.002f)
            stripChanged = true;
    }
    if (stripChanged)
        repaint (0, h - juce::jmin (h, 70), juce::jmin (w, 580), juce::jmin (h, 70));

    tickTuner();
    tickLights();
    tickClock();
    updateFit();

    // The fade-in takes 48 ticks, about 0.8 seconds.
    if (fadeIn < 1.0f)
        fadeIn = juce::jmin (1.0f, fadeIn + 0.020833334f);
    sceneSeconds += 0.016666668f;
    glowSeconds += 0.016666668f;

    if (auto strip = knobStrips.find ("delay_DTIME"); strip != knobStrips.end() && strip->second.slider != nullptr)
    {
        const double d = strip->second.slider->getValue();
        // The slider value is the length of one blink in milliseconds: at 500 the phase moves by
        // 1/30 per tick and the lamp is bright for the first half of 30 ticks. The minimum of 20
        // prevents a division by zero.
        delayBlinkPhase += (float) (16.666666 / juce::jmax (d, 20.0));
        delayBlinkPhase -= std::floor (delayBlinkPhase);
        delayBlinkLevel = delayBlinkPhase < 0.5f ? 1.0f : 0.3f;
    }

    flickerTime += 0.013f;
    // The flicker comes after the clamp in tickLights, so lampLevel can reach 1.02 here.
    lampLevel *= 1.0f + 0.02f * std::sin (2.3f * flickerTime);

    queueViewArt (currentView);

    // Repaint policy. Until the view has settled (fading in, the light changing, a view just entered)
    // every tick repaints the whole view. Then the tick looks at the moving parts and repaints only
    // those whose pixels changed: every second tick (32 ms), and every tick in the views whose parts
    // move at the frame rate (the tuner's strobe, the turning reels).
    const bool lightSettled = std::abs (lightLevel - (powered ? 1.0f : 0.0f)) < 0.001f;
    if (fadeIn >= 1.0f && lightSettled && currentView == lastPaintedView)
    {
        const bool everyTick = currentView == "guitar" || currentView == "tape";
        if (! everyTick && (++skipCounter & 1) != 0)
            return;
        repaintChangedParts();
        if (onRepaintDecision)
            onRepaintDecision();
        return;
    }
    // The whole view is repainted: this look is what it will show.
    collectShownParts (shownParts);
    shownParts.finish();
    resting.forget();
    repaint();
    if (onRepaintDecision)
        onRepaintDecision();
}

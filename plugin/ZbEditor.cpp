#include "plugin/ZbEditor.h"

#include "core/SafeXml.h"
#include "core/ToneState.h"
#include "editor/VantUi.h"
#include "plugin/HostWindowWatch.h"
#include "plugin/ZbProcessor.h"
#include "room/ArtImage.h"
#include "room/StartupView.h"
#include "room/UiClock.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vant
{
std::function<juce::Rectangle<int>()> ZbEditor::userAreaForTests;

ZbEditor::ZbEditor (ZbProcessor& owner) : juce::AudioProcessorEditor (owner), processor (owner)
{
    // The start size: the processor's (from the host's state), unless the window file holds a usable one.
    auto start = processor.getEditorSize();
    if (auto xml = parseSafeXmlFile (windowFile()); xml != nullptr && xml->hasTagName ("PluginWindow"))
    {
        const int w = xml->getIntAttribute ("width", 0), h = xml->getIntAttribute ("height", 0);
        if (isUsableEditorSize (w, h))
            start = { w, h };
    }

    if (processor.roomEditor == nullptr)
    {
        splash = std::make_unique<StartupView>();
        addAndMakeVisible (*splash);
    }

    setResizable (true, true);
    setResizeLimits (minWidth, minHeight, maxWidth, maxHeight);
    getConstrainer()->setFixedAspectRatio (aspect);

    const auto largest = maxEditorSize (displayUserArea());
    setConstrainerLimits (largest);

    if (! isUsableEditorSize (start.getWidth(), start.getHeight()))
        start = { defaultWidth, defaultHeight };
    const auto fitted = fitSizeWithin (start.getWidth(), start.getHeight(), largest.getWidth(), largest.getHeight());
    setSize (fitted.width, fitted.height);

    // Take the processor's room editor over: the room shows at once, as it was left.
    roomEditor = std::move (processor.roomEditor);
    if (roomEditor != nullptr)
    {
        roomReady = true;
        roomEditor->setBounds (getLocalBounds());
        roomEditor->syncControlsFromEngine();
        lightRoomNow();
        addChildComponent (*roomEditor);
        roomEditor->setSuspended (false);
    }

    if (processor.wrapperType == juce::AudioProcessor::wrapperType_VST3)
        hostWindowWatch = std::make_unique<HostWindowWatch> (*this, [this] { showingAgain(); });

    ready = true;
    openedMs = ZB::UiClock::nowMs();
    processor.setEditorSize (getWidth(), getHeight());
    startTimer (tickMs);
}

ZbEditor::~ZbEditor()
{
    ready = false;
    stopTimer();
    hostWindowWatch.reset();
    cancelPendingUpdate();
    saveSizeIfPending();

    if (roomEditor != nullptr)
    {
        removeChildComponent (roomEditor.get());
        if (roomReady)
        {
            // Paused, it waits in the processor for the next window (replacing one already there).
            roomEditor->setSuspended (true);
            processor.roomEditor = std::move (roomEditor);
        }
        else
        {
            roomEditor.reset(); // half built: the next window builds a new one
        }
    }
    splash.reset();
}

//==============================================================================
bool ZbEditor::isUsableEditorSize (int width, int height) noexcept
{
    if (width < 32 || width > maxWidth || height < 18 || height > maxHeight)
        return false;
    return std::abs (static_cast<double> (width) / height - aspect) < 0.02;
}

FittedSize ZbEditor::displayBox (juce::Rectangle<int> userArea) noexcept
{
    const double w = userArea.getWidth(), h = userArea.getHeight();
    if (w <= 0 || h <= 0)
        return { 0, 0 };
    return { std::max (1, static_cast<int> (std::min (w * 0.8, w - 48.0))),
             std::max (1, static_cast<int> (std::min (h - 96.0, h * 0.8))) };
}

juce::Rectangle<int> ZbEditor::maxEditorSize (juce::Rectangle<int> userArea) const
{
    FittedSize fitted { defaultWidth, defaultHeight };
    const auto box = displayBox (userArea);
    if (box.width > 0 && box.height > 0)
        fitted = fitSizeWithin (maxWidth, maxHeight, box.width, box.height);

    // Screen pixels into the editor's own: a host scale or a scaled parent shrinks the largest size.
    const auto local = getLocalArea (nullptr, juce::Rectangle<float> (0.0f, 0.0f, (float) fitted.width, (float) fitted.height));
    const int w = std::max (1, static_cast<int> (std::floor (local.getWidth())));
    const int h = std::max (1, static_cast<int> (std::floor (local.getHeight())));
    const auto largest = fitSizeWithin (maxWidth, maxHeight, w, h);
    return { largest.width, largest.height };
}

juce::Rectangle<int> ZbEditor::displayUserArea() const
{
    if (userAreaForTests)
        return userAreaForTests();

    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const juce::Displays::Display* display = nullptr;
    if (isShowing() || getTopLevelComponent()->isOnDesktop())
        display = displays.getDisplayForPoint (getScreenPosition());
    else
        display = displays.getDisplayForPoint (juce::Desktop::getMousePosition());
    return display != nullptr ? display->userArea : juce::Rectangle<int>();
}

void ZbEditor::setConstrainerLimits (juce::Rectangle<int> largest)
{
    const int minW = std::max (0, std::min (minWidth, largest.getWidth()));
    const int minH = std::max (0, std::min (minHeight, largest.getHeight()));
    getConstrainer()->setSizeLimits (minW, minH, std::max (minW, largest.getWidth()), std::max (minH, largest.getHeight()));
}

void ZbEditor::applyDisplayLimits()
{
    // Off the desktop the editor is on no display: the limits wait until it is back.
    if (! ready || applyingLimits || isOffDesktop())
        return;
    const auto area = displayUserArea();
    if (area.isEmpty())
        return;

    const juce::ScopedValueSetter<bool> guard (applyingLimits, true);
    const auto largest = maxEditorSize (area);
    setConstrainerLimits (largest);

    int w = getWidth(), h = getHeight();
    if (! isUsableEditorSize (w, h))
        w = defaultWidth, h = defaultHeight;
    const auto fitted = fitSizeWithin (w, h, largest.getWidth(), largest.getHeight());
    if (fitted.width != getWidth() || fitted.height != getHeight())
        setSize (fitted.width, fitted.height);
}

void ZbEditor::recheckDisplayLimits()
{
    if (! ready || applyingLimits)
        return;
    applyDisplayLimits();
    triggerAsyncUpdate(); // once more, after the window changes still pending have landed
}

void ZbEditor::handleAsyncUpdate()
{
    applyDisplayLimits();
    if (std::exchange (catchUpPending, false))
        timerCallback();
}

void ZbEditor::paintOverChildren (juce::Graphics&)
{
    if (ready && getTimerInterval() != tickMs && ! catchUpPending)
    {
        catchUpPending = true;
        triggerAsyncUpdate();
    }
}

void ZbEditor::setTickRate()
{
    const auto* view = roomEditor != nullptr && splash == nullptr ? roomEditor->view.get() : nullptr;
    int interval = tickMs;
    if (view != nullptr && ! view->isOnScreen())
    {
        interval = sizeSavePending ? offScreenTickMs : 0;
        if (hostWindowWatch != nullptr)
            hostWindowWatch->checkNow(); // a host's window not shown: off the desktop until it is
    }
    if (interval == 0)
        stopTimer();
    else if (getTimerInterval() != interval)
        startTimer (interval);
}

bool ZbEditor::isOffDesktop() const { return hostWindowWatch != nullptr && hostWindowWatch->isOffDesktop(); }

void ZbEditor::showingAgain()
{
    // The power, bypass and controls the host changed meanwhile show in the first frame back on the
    // desktop, with no easing from what was shown before.
    if (roomEditor != nullptr && roomReady && splash == nullptr)
    {
        processor.stateChanged.store (false);
        roomEditor->syncControlsFromEngine();
        lightRoomNow();
    }
    if (getTimerInterval() != tickMs)
        startTimer (tickMs);
}

void ZbEditor::setScaleFactor (float newScale)
{
    juce::AudioProcessorEditor::setScaleFactor (newScale);
    recheckDisplayLimits();
}

void ZbEditor::visibilityChanged() { recheckDisplayLimits(); }
void ZbEditor::parentHierarchyChanged() { recheckDisplayLimits(); }
void ZbEditor::moved() { recheckDisplayLimits(); }

void ZbEditor::resized()
{
    if (roomEditor != nullptr)
        roomEditor->setBounds (getLocalBounds());
    if (splash != nullptr)
        splash->setBounds (getLocalBounds());
    if (! ready)
        return;

    if (! applyingLimits)
        triggerAsyncUpdate();
    sizeSavePending = true;
    lastResizeMs = ZB::UiClock::nowMs();
    if (! isTimerRunning())
        startTimer (offScreenTickMs); // stopped off screen: the window file still gets written
    // The host keeps the size with the project: a size the user changed is non-parameter state. The
    // window's opening (the host fitting its window, our fit to the display) keeps the new size without
    // telling the host, so an unchanged project does not ask to be saved.
    if (processor.setEditorSize (getWidth(), getHeight()) && isUsersResize())
        processor.updateHostDisplay (juce::AudioProcessorListener::ChangeDetails().withNonParameterStateChanged (true));
}

bool ZbEditor::isUsersResize() const
{
    if (applyingLimits)
        return false;
    // The resize corner dragged, or the host's window resized once the opening has settled.
    return juce::Desktop::getInstance().getMainMouseSource().isDragging() || ZB::UiClock::nowMs() - openedMs >= openingMs;
}

//==============================================================================
juce::File ZbEditor::windowFile() { return ToneState::presetFolder().getChildFile ("plugin-window.xml"); }

bool ZbEditor::saveEditorSize (const juce::File& file, int width, int height)
{
    if (! isUsableEditorSize (width, height))
        return false;
    juce::XmlElement root ("PluginWindow");
    root.setAttribute ("width", width);
    root.setAttribute ("height", height);
    return root.writeTo (file); // XML declaration, CR LF line ends
}

void ZbEditor::saveSizeIfPending()
{
    if (sizeSavePending && saveEditorSize (windowFile(), getWidth(), getHeight()))
        sizeSavePending = false; // a failed write is tried again on the next tick
}

//==============================================================================
void ZbEditor::lightRoomNow()
{
    auto* view = roomEditor != nullptr ? roomEditor->view.get() : nullptr;
    if (view == nullptr)
        return;
    const bool lit = processor.isRoomLit();
    view->powered = lit; // set directly: the power callback is the room's own switch, not the host's
    view->fadeIn = 1.0f;
    view->lightLevel = lit ? 1.0f : 0.0f;
    view->repaint();
}

void ZbEditor::timerCallback()
{
    // The window file, 750 ms after the last resize step (the first tick after opening writes it).
    if (sizeSavePending && ZB::UiClock::nowMs() - lastResizeMs >= saveDelayMs)
        saveSizeIfPending();

    if (++tickCount >= displayCheckTicks)
    {
        tickCount = 0;
        if (isShowing() || getTopLevelComponent()->isOnDesktop())
            applyDisplayLimits();
    }

    if (splash != nullptr && tickSplash())
        return;
    setTickRate();

    if (processor.stateChanged.exchange (false) && roomEditor != nullptr)
        roomEditor->syncControlsFromEngine();

    // Host bypass, stopped audio or the power parameter off darken the room within a tick.
    if (roomEditor != nullptr && roomEditor->view != nullptr)
    {
        auto& view = *roomEditor->view;
        const bool lit = processor.isRoomLit();
        if (view.powered != lit)
        {
            view.powered = lit; // the room's light level eases toward it by itself
            view.repaint();
        }
    }
}

bool ZbEditor::tickSplash()
{
    if (! splashStarted)
    {
        splashStarted = true;
        splash->queueArtwork (findResourceFolder ("render/ui"));
        return true;
    }
    if (splash->artLoader == nullptr || splash->artLoader->finishedCount() < splash->artFiles.size())
        return true;

    if (roomEditor == nullptr)
    {
        splash->stepText = "the controls";
        splash->targetProgress = std::max (splash->targetProgress, 0.82f);
        roomEditor = std::make_unique<VantUi> (processor.core, true);
        if (roomEditor->view != nullptr)
            roomEditor->view->deck.recordingAllowed = false; // takes are the standalone program's
        lightRoomNow();
        roomEditor->setBounds (getLocalBounds());
        return true;
    }

    if (! roomReady)
    {
        auto* view = roomEditor->view.get();
        const float done = view != nullptr ? view->prewarmNextView() : 1.0f;
        splash->stepText = "the views";
        splash->targetProgress = std::max (splash->targetProgress, juce::jlimit (0.0f, 1.0f, 0.82f + 0.18f * done));
        if (done < 1.0f)
            return true;
        roomReady = true;
        if (view != nullptr)
        {
            view->prewarmImage = {};
            view->fadeIn = 1.0f;
            view->zoom = view->currentView.isNotEmpty() ? 1.0f : 0.0f;
            view->repaint();
        }
        roomEditor->syncControlsFromEngine();
    }

    if (splash->targetProgress < 1.0f || splash->shownProgress < 0.995f)
        return true;
    splash.reset();
    addAndMakeVisible (*roomEditor);
    return false;
}
} // namespace vant

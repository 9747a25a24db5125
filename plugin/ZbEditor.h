#pragma once

#include "editor/EditorSizing.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

class StartupView;
class VantUi;

namespace vant
{
class HostWindowWatch;
class ZbProcessor;

// The plug-in's editor window. It shows the processor's room editor (VantUi): the first window builds
// it behind the loading view, a closing window suspends it and hands it back to the processor, the
// next window takes it over at once, so the room keeps its state while the window is closed. The
// window keeps the room's 38:21 aspect, stays within the display it is on, remembers its size in
// "plugin-window.xml" (in the data folder) and in the processor's state, and shows the room powered
// only while the plug-in really processes audio. While the host hides its window, the window is taken
// off the desktop (HostWindowWatch) and comes back showing the present state at once. Message thread
// only.
class ZbEditor final : public juce::AudioProcessorEditor, private juce::Timer, private juce::AsyncUpdater
{
public:
    explicit ZbEditor (ZbProcessor& owner);
    ~ZbEditor() override;

    void resized() override;
    void setScaleFactor (float newScale) override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;
    void moved() override;
    // A paint while the tick runs slowly (the room was off screen): the tick runs at once after it,
    // so a window shown again shows the host's current state and power straight away.
    void paintOverChildren (juce::Graphics&) override;

    // The user area (without task bars) of the display holding the editor's top-left corner while the
    // editor or its window is on screen, else of the display under the mouse; empty without a display.
    juce::Rectangle<int> displayUserArea() const;
    // The largest editor size on a display with that user area, in the editor's own coordinates.
    juce::Rectangle<int> maxEditorSize (juce::Rectangle<int> userArea) const;
    void applyDisplayLimits();
    void recheckDisplayLimits();
    void saveSizeIfPending();

    // 32..3040 x 18..1680 with an aspect strictly within 0.02 of 38:21.
    static bool isUsableEditorSize (int width, int height) noexcept;
    // The box a display's user area leaves for the editor: 80 % of it, and 48 px across and 96 px down
    // kept free; 0 x 0 for an empty area.
    static FittedSize displayBox (juce::Rectangle<int> userArea) noexcept;
    // Writes "PluginWindow" with the size; false without writing for an unusable size.
    static bool saveEditorSize (const juce::File& file, int width, int height);
    static juce::File windowFile(); // "plugin-window.xml" in the data folder

    // Tests stand in a display of their own here; empty: the real displays.
    static std::function<juce::Rectangle<int>()> userAreaForTests;

    static constexpr double aspect = 1.8095238095238095; // 38:21
    static constexpr int defaultWidth = 1064, defaultHeight = 588;
    static constexpr int minWidth = 570, minHeight = 315, maxWidth = 3040, maxHeight = 1680;
    static constexpr juce::uint32 saveDelayMs = 750; // after the last resize step
    static constexpr int displayCheckTicks = 15;     // of 33 ms
    // The tick's interval: 33 ms while the room is on screen or being built. While the room's window is
    // hidden, minimised or unmapped the tick stops (0): nothing it follows can be seen, and the paint of
    // a window shown again brings it back at once. Only a window-file write still waiting keeps it at
    // 250 ms until the file is written.
    static constexpr int tickMs = 33, offScreenTickMs = 250;
    int tickInterval() const { return getTimerInterval(); }
    // After opening, the host fits its window and the editor fits the display: resizes within this
    // long of the construction are the opening's, not the user's.
    static constexpr juce::uint32 openingMs = 1500;

    // ---- members in their fixed order ----
    bool applyingLimits = false; // re-entry guard of applyDisplayLimits
    int tickCount = 0;           // ticks since the last display check
    bool sizeSavePending = true; // the window file must be written (so the first tick writes it)
    juce::uint32 lastResizeMs = 0;
    juce::uint32 openedMs = 0; // when construction finished (user-interface clock)
    bool ready = false; // construction finished; resizes are now reported
    ZbProcessor& processor;
    std::unique_ptr<StartupView> splash; // while the room editor is being built here
    std::unique_ptr<VantUi> roomEditor;  // while this window shows it
    bool splashStarted = false;          // the splash's artwork has been queued
    bool roomReady = false;              // the room editor is complete (taken over, or built and warmed up)
    bool catchUpPending = false;         // a paint asked for a tick at once
    // In a VST3 host's window: takes the window off the desktop while the host does not show it.
    std::unique_ptr<HostWindowWatch> hostWindowWatch;

    void timerCallback() override; // every 33 ms
    void handleAsyncUpdate() override;

private:
    bool tickSplash(); // one splash stage; true when the tick ends there
    void setConstrainerLimits (juce::Rectangle<int> largest);
    void lightRoomNow();
    // Whether the resize under way is the user's (the host is told of those only).
    bool isUsersResize() const;
    void setTickRate(); // tickMs, offScreenTickMs or stopped, from whether the room is on screen
    void showingAgain(); // the host shows the window again: the room shows the present state at once
    bool isOffDesktop() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZbEditor)
};
} // namespace vant

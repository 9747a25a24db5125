#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ZB::StandaloneWindow
{
// True for bounds worth restoring: at least 32 x 18, at most 3040 x 1680, within 0.02 of the editor's
// 38:21 aspect and within a million pixels of the origin.
bool isUsableWindowBounds (int x, int y, int width, int height);

// Writes the window-state file ("StandaloneWindow" with x, y, width, height); false without writing for
// bounds that are not usable, else whether the write succeeded.
bool saveWindowBounds (const juce::File& file, juce::Rectangle<int> bounds);

// Reads usable bounds from a window-state file whose root is "StandaloneWindow"; nothing otherwise.
std::optional<juce::Rectangle<int>> loadWindowBounds (const juce::File& file);

// Shrinks the content bounds to the display's limits (80 % of its work area, keeping their own aspect)
// and moves the outer frame at least 8 pixels inside the work area wherever it fits.
juce::Rectangle<int> fitWindowBounds (juce::Rectangle<int> bounds, juce::Rectangle<int> userArea,
                                      juce::BorderSize<int> frame);

// The largest 38:21 content size a work area allows: 80 % of it less the frame, at most 3040 x 1680.
juce::Point<int> maximumContentSize (juce::Rectangle<int> userArea, juce::BorderSize<int> frame);

class FittedDocumentWindow;

// Keeps the content area (inside the native frame) at 38:21 and within the size limits.
class ContentConstrainer : public juce::ComponentBoundsConstrainer
{
public:
    explicit ContentConstrainer (FittedDocumentWindow& owner);

    void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previous,
                      const juce::Rectangle<int>& limits, bool stretchingTop, bool stretchingLeft,
                      bool stretchingBottom, bool stretchingRight) override;

private:
    FittedDocumentWindow* window;
};

// The standalone program's document window: its content keeps the editor's aspect, the window stays in
// its display's work area at no more than 80 % of it, and its last normal bounds are kept in a file
// (written 750 ms after the last change, and on destruction).
class FittedDocumentWindow : public juce::DocumentWindow, private juce::Timer
{
public:
    FittedDocumentWindow (const juce::String& title, const juce::File& stateFile);
    ~FittedDocumentWindow() override;

    void applyDisplayLimits (juce::Rectangle<int> userArea, juce::BorderSize<int> frame);
    void refitToDisplay();
    void markBoundsChanged();

    // The native frame around the content; zero without a peer.
    juce::BorderSize<int> frameBorder() const;

    void resized() override;
    void moved() override;

    // Bounds waiting to be written, for tests.
    bool hasUnsavedBounds() const { return boundsDirty; }
    juce::Rectangle<int> unsavedBounds() const { return pendingBounds; }
    // One 500 ms step: refit when no mouse button is held, save when 750 ms passed since the change.
    void tickBounds();

private:
    void timerCallback() override { tickBounds(); }
    bool isMinimisedOrFullScreen() const;

    juce::File stateFile;
    ContentConstrainer constrainer;
    juce::Rectangle<int> pendingBounds;
    juce::uint32 changeTime = 0;
    bool initialised = false;
    bool boundsDirty = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FittedDocumentWindow)
};
} // namespace ZB::StandaloneWindow

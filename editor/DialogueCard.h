#pragma once

#include "editor/DialogueFlow.h"
#include "editor/OverlayDrawing.h"
#include "room/ShownParts.h"
#include "room/UiClock.h"
#include "room/VisualActivity.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

// The onboarding dialogue's card: a dark rounded card with a lamp on its top edge, the title typed in
// letter by letter, a one-line body, a bar that runs down while an automatic step waits, and YES / NO
// with a swaying marker for a question. A compact card glides from the previous card to just above its
// target and points at it, then bobs. Covers the whole editor but takes clicks only on the card.
//
// Geometry is in editor pixels scaled by s = max(0.1, min(W / 1520, H / 840)). Card time is seconds
// since the step began (the flow's shown time, carried on by the card's own clock). Message thread only.
class DialogueCard : public juce::Component, public juce::Timer
{
public:
    DialogueCard();
    ~DialogueCard() override;

    // Owner callbacks (empty ones do nothing; the keys still count as used).
    std::function<void (int)> onAnswer; // 0 YES, 1 NO
    std::function<void()> onClose;      // Escape
    std::function<void()> onRestart;    // F1

    // The millisecond clock the card reads; a high-resolution monotonic one unless a test sets it.
    std::function<double()> clock;
    // Whether the card is on screen (showing in a window the system shows) unless a test without a
    // desktop window sets it.
    std::function<bool()> showingCheck;
    bool onScreen() const { return showingCheck ? showingCheck() : activity.isOnScreen(); }

    DialogueStep current, previous;
    juce::Rectangle<float> target, fromBounds, bounds;
    std::array<juce::Rectangle<float>, 2> answerBounds {};
    int selected = 0;
    int shownSerial = -1;
    double carriedTime = 0.0; // card seconds up to shownAt
    double shownAt = 0.0;     // clock ms when the card time was last taken
    double fadeStart = -1.0;  // clock ms; negative while not fading
    bool clockRunning = true;
    bool moving = false;      // the current step glides in

    static constexpr int frameMs = 33;
    static constexpr double fadeMs = 280.0;

    void show (const DialogueStep& step, juce::Rectangle<float> targetArea, int serial, double shownTime);
    void hide (bool now);
    // Hides at once and forgets the step's timing, as when the guide switches to its pill.
    void reset();
    double elapsedSeconds() const;
    void setClockRunning (bool running);
    juce::Rectangle<float> cardBounds (double t) const;
    bool isTyped() const;
    float scale() const;
    double nowMs() const { return clock ? clock() : ZB::UiClock::nowHiResMs(); }
    juce::Rectangle<int> repaintArea (juce::Rectangle<float> r) const;

    // The glide's timing curve: the cubic Bezier (0.65, 0) (0.3, 1), solved by 16 halvings.
    static double ease (double p);
    // Seconds the title takes to type: 32 ms a character plus 60 ms.
    static double titleTypingTime (const DialogueStep& step) { return step.title.length() * 0.032 + 0.06; }

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;
    void timerCallback() override;
    // The room's tick that decides its repaints: while those come, they drive the card's animation,
    // so the card's boxes are repainted in the room's paints; the card's own timer then only watches
    // (every watchMs) and takes over at its frame rate when no room tick came for roomTickStaleMs.
    void roomTick();
    static constexpr int watchMs = 100;
    static constexpr double roomTickStaleMs = 100.0;
    double lastRoomTickMs = -1.0e12; // clock ms of the last room tick that drove the card

    // What the tick repaints at card time t: the whole card while it glides, bobs, zooms, fades, types
    // or its lamp pulses; once it stands, only the bar while an automatic step's bar runs down and only
    // the marker while a question's marker sways; nothing while nothing moves.
    juce::Rectangle<int> changingArea (double t) const;
    // Full size and strength, typed, not pointing: only its bar and marker still move.
    bool stands (double t) const;
    // A standing card, all but its bar and marker (tests count how often it was made).
    CachedPicture picture;

private:
    // What a paint draws: everything, a standing card's picture (all but the bar and the marker), or
    // only those two over the picture.
    enum class Parts
    {
        all,
        standing,
        moving
    };
    void paintCard (juce::Graphics& g, double t, Parts parts);
    void paintStepText (juce::Graphics& g, const DialogueStep& step, juce::Rectangle<float> r, double c, float a0, bool record,
                        Parts parts);
    // The top of the bar's row in a step's text laid out in r.
    float barTop (const DialogueStep& step, juce::Rectangle<float> r) const;
    bool isFading() const { return fadeStart >= 0.0; }
    void repaintCard();
    void advance(); // one frame: repaints what moved, ends a finished fade

    ZB::Overlay::CachedShadow cardShadow;
    // Shown or hidden with its window: a card shown again runs its clock's timer again.
    ZB::VisualActivity activity { this, [this] {
        if (onScreen() && isVisible() && clockRunning && ! isTimerRunning())
            startTimer (frameMs);
    } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DialogueCard)
};

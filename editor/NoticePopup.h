#pragma once

#include "room/ShownParts.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

// The editor's one general message card: a dimmed overlay over the whole editor with a centred dark
// card holding a round status icon, an upper-case title, the wrapped message and a centred row of
// buttons. It decides nothing: every button, Return and Escape report an action id to the owner, which
// acts and hides the card. Message thread only.
class NoticePopup : public juce::Component
{
public:
    // Plain int32 values the callers pass as the kind.
    enum Kind : int
    {
        done = 0,    // green disc with a tick
        problem = 1, // red disc with a cross
        info = 2     // amber disc with an i
    };

    struct Button
    {
        juce::String label;
        juce::uint32 actionId = 0; // handed to onAction
        bool primary = false;      // filled and highlighted; Return uses it
    };

    NoticePopup();

    // Replaces the content (the button list is moved out of the caller's), resets the hover, shows the
    // card in front with keyboard focus and repaints.
    void show (int kind, const juce::String& title, const juce::String& message, std::vector<Button>& buttons);
    void show (int kind, const juce::String& title, const juce::String& message, std::vector<Button>&& buttons)
    {
        show (kind, title, message, buttons);
    }

    // Geometry in component pixels, recomputed on every use from the current size and content.
    juce::Rectangle<float> cardBounds() const;
    std::vector<juce::Rectangle<float>> buttonBounds() const;
    // The row of buttons of the given widths, centred on a card, 14 apart, 70 above its bottom, 46 high.
    static std::vector<juce::Rectangle<float>> layoutButtonRow (juce::Rectangle<float> card, const std::vector<float>& widths);
    // A button's width for its label: at least 150, else 56 + the label's one-line width.
    static float buttonWidthFor (const juce::String& label);

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;

    std::function<void (int)> onAction; // may be empty: input then does nothing
    int kind = info;
    juce::String title;
    juce::String message;
    std::vector<Button> buttons;
    int hover = -1;

    // Colours of the card (ARGB).
    static constexpr juce::uint32 doneColour = 0xff3fae5a, problemColour = 0xffe0503c, infoColour = 0xffffb452;
    // The primary button's fill: amber, a little lighter under the mouse (0xffffb452, 0xffffbc64).
    static juce::Colour primaryFill (bool hovered);

    // The card (with its shadow), drawn once for each size, content and hover: the room beneath goes on
    // moving (a mote drifting past repaints a few pixels under the card), and those repaints then cost
    // the dimming and a blit instead of the shadow's blur and the text layout.
    CachedPicture cardPicture;

private:
    void paintCard (juce::Graphics& g, juce::Rectangle<float> card);
    float messageHeight (float width) const;
    void report (int buttonIndex);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NoticePopup)
};

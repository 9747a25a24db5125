#pragma once

#include "room/NoteSurface.h"
#include "room/VisualActivity.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <vector>

using OfficeQuad = std::array<juce::Point<float>, 4>;
inline SceneQuad sceneQuad (const OfficeQuad& q) { return { q[0], q[1], q[2], q[3] }; }

// The note artwork of one colour: the desk picture (top-left at box), where its texture lies on the
// desk and in the close view, and the close-view picture.
struct OfficeNoteEntry
{
    juce::Rectangle<int> box;
    OfficeQuad quad {}, closeQuad {};
    juce::Image deskImage, closeImage;
};

// One key of the telephone: its name (the action), the clickable row and the physical key that lights.
struct PhoneKey
{
    juce::String name;
    juce::Rectangle<float> row, key;
};

// The office: the second room, built from its pictures and two JSON descriptions in a 1900 x 1050
// design space (or the description's "res"), fitted to cover the component and centred. It shows one
// of four views: the note close up, the telephone close up, the whole office with the note on the desk,
// or the single-picture office. The telephone's keys open the site's pages and the support mail.
//
// Message thread only: painting, input, the 33 ms animation timer (running only while the office is
// on screen) and the owner's writes to the public fields.
class OfficeView : public juce::Component, public juce::Timer
{
public:
    OfficeView();
    ~OfficeView() override;

    // ---- owner callbacks (empty ones are skipped) ----------------------------------------------------
    std::function<void()> onBack;            // back to the guitar room
    std::function<void()> onSupport;         // support and bug keys; empty: the support mail opens
    std::function<void (bool)> onNoteAction; // the open note's first (true) or second (false) action

    NoteSurface note;
    std::map<juce::String, OfficeNoteEntry> noteEntries;
    bool noteOpen = false;
    juce::Image deskWarpCache, closeWarpCache, deskTexture, closeTexture;
    juce::String deskWarpKey, closeWarpKey, textureKey;
    std::function<void (const juce::KeyPress&)> onKey;
    std::unique_ptr<ZB::VisualActivity> activity;
    std::function<void()> onHelpButton;
    std::function<void()> onClickAway; // every press outside the help button, before anything else

    juce::Image widePicture, fallbackPicture, phonePicture;
    juce::Rectangle<float> phoneBox, phoneBody, redLamp, greenLamp;
    std::vector<PhoneKey> phoneKeys;
    bool phoneOpen = false, phoneHover = false;
    juce::String hoveredKey, pressedKey;
    float keyFlash = 0.0f;
    float fadeIn = 0.0f; // the single-picture office's fade from black; the owner writes 0 on each show
    juce::Point<float> designSize { 1900.0f, 1050.0f };
    juce::String notice;
    juce::Rectangle<float> backLabelBounds;
    bool backLabelHover = false, backLabelPressed = false;
    float backLabelGlow = 0.0f, backLabelFlash = 0.0f;
    juce::Rectangle<float> helpButtonBounds;
    bool helpMapShown = false;

    // ---- outside services, replaceable for tests ----------------------------------------------------
    // Opens a web or mail address (the platform's launcher: an argument list, never a shell).
    std::function<bool (const juce::String&)> openLink;
    std::function<juce::String()> siteAddress;    // the site's base address without trailing "/"
    std::function<juce::String()> supportAddress; // the support mailbox
    // Whether the office is on screen (showing in a window the system shows) unless a test without a
    // desktop window sets it.
    std::function<bool()> showingCheck;

    // ---- scene ---------------------------------------------------------------------------------------
    void buildScene (const juce::File& uiFolder);
    juce::AffineTransform fitTransform() const;

    // ---- views, phone and note -----------------------------------------------------------------------
    enum class Shown { missing, noteClose, phone, wide, single };
    Shown shownView() const;
    void setNote (const juce::String& headline, const juce::String& body, const juce::String& firstAction,
                  const juce::String& secondAction);
    void pressPhoneKey (const juce::String& name);
    void openMailLink (const juce::String& subject, const juce::String& body);
    // The support mail as a "mailto:" link, or empty when the address is not a plain one.
    static juce::String mailLink (const juce::String& address, const juce::String& subject, const juce::String& body);
    static bool isPlainMailAddress (const juce::String& address);
    juce::String supportMailSubject() const;
    juce::String supportMailBody() const;

    // The animation timer runs while the office is on screen: started (with a repaint) when it shows,
    // stopped when it does not.
    void updateAnimationTimer();
    bool onScreen() const
    {
        return showingCheck ? showingCheck() : (activity != nullptr ? activity->isOnScreen() : isShowing());
    }

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void timerCallback() override;

    static constexpr int frameMs = 33;

private:
    const OfficeNoteEntry* noteEntry() const;
    bool noteHasText() const { return note.headline.isNotEmpty() || note.body.isNotEmpty(); }
    OfficeQuad mapped (const OfficeQuad& quad) const;
    juce::Rectangle<float> mappedBox (juce::Rectangle<float> r) const;
    void refreshNoteTextures();
    void paintPicture (juce::Graphics& g, const juce::Image& picture);
    void paintBackLabel (juce::Graphics& g, const juce::String& text);
    void paintHelpButton (juce::Graphics& g);
    void paintDeskNote (juce::Graphics& g);
    void paintPhoneOverlay (juce::Graphics& g);
    void paintLampGlow (juce::Graphics& g, juce::Rectangle<float> lamp, juce::Colour colour);
    void closePhone();

    // The pictures as drawn through the fit at the current size, so a repaint copies pixels instead of
    // resampling a 1900 x 1050 picture. Two slots: the view shown and the one before it.
    struct FittedPicture
    {
        juce::Image source; // held, so its pixels cannot be freed and their address reused
        juce::Rectangle<int> size;
        juce::AffineTransform fit;
        juce::Image image;
    };
    std::array<FittedPicture, 2> fittedPictures;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OfficeView)
};

// Readers of the descriptions: a box [x0, y0, x1, y1] as (x0, y0, x1 - x0, y1 - y0), zero for any
// other form; a quad of exactly four [x, y] points, each malformed point keeping its old value.
juce::Rectangle<float> readBox (const juce::var& value);
void readQuad (const juce::var& value, OfficeQuad& points);

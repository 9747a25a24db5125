/*
 * Turns mouse, keyboard and timer events into changes of the office's view state, and carries out
 * the telephone keys. The rectangles of the back label and the help button come from the last
 * paint in component pixels; the note, the telephone and its keys lie in design space and are
 * compared with the pointer through fitTransform(). A press is offered in a fixed order: help
 * button, open note, note on the desk, back label, telephone. The handlers set fields and request
 * repaints, and the timer then fades the flashes that a press started.
 */
#include "editor/OfficeView.h"

#include "engine/Version.h"

#include <cmath>

// The order of the checks decides which view owns the pointer: an open note returns before the
// telephone is looked at. Each hover value is compared with the old one first, so moving within
// one zone costs no repaint.
void OfficeView::mouseMove (const juce::MouseEvent& e)
{
    const auto p = e.position;
    const bool overLabel = backLabelBounds.contains (p);
    if (overLabel != backLabelHover)
    {
        backLabelHover = overLabel;
        repaint();
    }
    if (helpButtonBounds.contains (p))
    {
        setMouseCursor (juce::MouseCursor::PointingHandCursor);
        return;
    }
    if (noteOpen)
    {
        // The zone stays 0 without artwork, without text or with the pointer off the note's quad,
        // so the highlight goes out in those cases too.
        int zone = 0;
        juce::Point<float> tp;
        if (const auto* entry = noteEntry(); entry != nullptr && noteHasText()
                                             && NoteSurface::texturePoint (p, sceneQuad (mapped (entry->closeQuad)), tp))
        {
            const int hit = note.hitTest (tp);
            zone = (hit == 1 || hit == 2) ? hit : 0;
        }
        if (zone != note.hover)
        {
            note.hover = zone;
            repaint();
        }
        setMouseCursor (zone != 0 || overLabel ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
        return;
    }
    // Only reached with the note closed; drops a highlight left over from when it was open.
    if (note.hover != 0)
    {
        note.hover = 0;
        repaint();
    }
    if (phoneOpen)
    {
        // The rows stay in design space, so the pointer is taken back through the fit once instead
        // of mapping each row forward.
        const auto q = p.transformedBy (fitTransform().inverted());
        juce::String name;
        for (const auto& key : phoneKeys) // the last matching row wins the hover
            if (key.row.contains (q))
                name = key.name;
        if (name != hoveredKey)
        {
            hoveredKey = name;
            repaint();
        }
        setMouseCursor (name.isNotEmpty() || overLabel ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
        return;
    }
    const bool hovering = phoneBox.getWidth() > 0.0f && phoneBox.getHeight() > 0.0f && mappedBox (phoneBox).contains (p);
    if (hovering != phoneHover)
    {
        phoneHover = hovering;
        setMouseCursor (hovering ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
        repaint();
    }
}

void OfficeView::mouseExit (const juce::MouseEvent&)
{
    // Clearing the pressed state also releases the flash, which timerCallback() holds while the
    // label is down.
    if (backLabelHover || backLabelPressed)
    {
        backLabelHover = backLabelPressed = false;
        repaint();
    }
}

// The label's action already ran in mouseDown(); the release only ends its pressed look.
void OfficeView::mouseUp (const juce::MouseEvent&)
{
    if (backLabelPressed)
    {
        backLabelPressed = false;
        repaint();
    }
}

// Leaves pressedKey and keyFlash to the timer, which runs the flash out and then clears the name.
void OfficeView::closePhone()
{
    phoneOpen = false;
    hoveredKey = {};
    repaint();
}

void OfficeView::mouseDown (const juce::MouseEvent& e)
{
    const auto p = e.position;
    // A press elsewhere is reported and then still handled below, so one click can both dismiss
    // something of the owner's and act here. The help button's own press stops here.
    if (! helpButtonBounds.contains (p))
    {
        if (onClickAway)
            onClickAway();
    }
    else
    {
        if (onHelpButton)
            onHelpButton();
        return;
    }

    const auto* entry = noteEntry();
    if (noteOpen)
    {
        juce::Point<float> tp;
        // A press on the note's quad is used up even between the actions; only one beside the quad
        // closes the note. The first action leaves noteOpen to the owner.
        if (entry != nullptr && noteHasText() && NoteSurface::texturePoint (p, sceneQuad (mapped (entry->closeQuad)), tp))
        {
            const int zone = note.hitTest (tp);
            if (zone == 1)
            {
                if (onNoteAction)
                    onNoteAction (true);
                repaint();
            }
            else if (zone == 2)
            {
                // Cleared before the callback, so the owner sees the note closed and may open it
                // again. The colour is read after the callback, so a note placed by it through
                // setNote(), which sets colour 0, is kept.
                noteOpen = false;
                if (onNoteAction)
                    onNoteAction (false);
                // The update note stays on the desk; any other note is taken down.
                if (note.colour != 0)
                    note.clear();
                repaint();
            }
            return;
        }
        noteOpen = false;
        // From the open note the label leads back to the office only, so it flashes but onBack is
        // not called.
        if (backLabelBounds.contains (p))
        {
            backLabelPressed = true;
            backLabelFlash = 1.0f;
        }
        repaint();
        return;
    }

    // The note opens only where it is drawn: on the desk of the wide office.
    const bool deskNoteDrawn = ! phoneOpen && noteHasText() && entry != nullptr && entry->closeImage.isValid()
                            && entry->deskImage.isValid() && shownView() == Shown::wide;
    // The close picture is required as well: without it shownView() could not show the note close
    // up although noteOpen was set.
    if (deskNoteDrawn)
    {
        const auto q = mapped (entry->quad);
        // Tests the upright box around the quad, 6 pixels larger on each side, so a press just off
        // a tilted note's corner opens it too.
        const auto area = juce::Rectangle<float>::findAreaContainingPoints (q.data(), 4).expanded (6.0f);
        if (area.contains (p))
        {
            noteOpen = true;
            phoneHover = false;
            setMouseCursor (juce::MouseCursor::NormalCursor);
            repaint();
            return;
        }
    }

    if (backLabelBounds.contains (p))
    {
        backLabelPressed = true;
        backLabelFlash = 1.0f;
        repaint();
        // One step back at a time: from the telephone to the office, from the office to the owner.
        if (phoneOpen)
            closePhone();
        else if (onBack)
            onBack();
        return;
    }

    if (! phoneOpen)
    {
        if (phoneBox.getWidth() > 0.0f && phoneBox.getHeight() > 0.0f && phonePicture.isValid() && mappedBox (phoneBox).contains (p))
        {
            phoneOpen = true;
            phoneHover = false;
            hoveredKey = {};
            setMouseCursor (juce::MouseCursor::NormalCursor);
            repaint();
        }
        return;
    }

    const auto q = p.transformedBy (fitTransform().inverted());
    for (const auto& key : phoneKeys) // the first matching row takes the press
        if (key.row.contains (q))
        {
            pressedKey = key.name;
            keyFlash = 1.0f;
            pressPhoneKey (key.name);
            repaint();
            return;
        }
    // A press that misses the keys but lies within 60 design units of the telephone's body does
    // nothing. With an empty body this way of closing is off, and the back label remains.
    if (phoneBody.getWidth() > 0.0f && phoneBody.getHeight() > 0.0f && ! phoneBody.expanded (60.0f).contains (q))
        closePhone();
}

bool OfficeView::keyPressed (const juce::KeyPress& key)
{
    if (! onKey)
        return false;
    // The owner sees each key, but only F1 without Shift, Ctrl or Alt counts as used; JUCE may
    // pass the others on.
    onKey (key);
    const auto mods = key.getModifiers();
    return key.getKeyCode() == juce::KeyPress::F1Key && ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown();
}

void OfficeView::pressPhoneKey (const juce::String& name)
{
    auto site = siteAddress ? siteAddress() : juce::String();
    // Strips all trailing slashes, so the paths appended below are joined by exactly one.
    while (site.endsWithChar ('/'))
        site = site.dropLastCharacters (1);
    auto open = [this] (const juce::String& url) {
        if (openLink)
            openLink (url);
    };
    if (name == "support" || name == "bug")
    {
        if (onSupport)
            onSupport();
        else
            openMailLink (supportMailSubject(), supportMailBody());
    }
    else if (name == "website")
        open (site);
    else if (name == "manual")
        open (site + "/manual");
    else if (name == "whatsnew")
        open (site + "/whats-new");
}

juce::String OfficeView::supportMailSubject() const
{
    return juce::String (vant::productName()) + " " + vant::versionText() + " - support";
}

juce::String OfficeView::supportMailBody() const
{
    return "If it is a question, just ask it here.\nIf something went wrong:\n\nWhat I did:\n\nWhat happened:\n\n"
           "What I expected:\n\n---\nBuild "
         + juce::String (vant::versionText()) + " on " + juce::SystemStats::getOperatingSystemName() + "\n";
}

bool OfficeView::isPlainMailAddress (const juce::String& address)
{
    if (address.isEmpty())
        return false;
    // Checks characters only, not the form of an address. The first test covers spaces and control
    // characters such as line breaks, the last one white space beyond ASCII.
    for (auto c : address)
        if (c <= ' ' || c == 0x7f || juce::String ("?&#%\"'`").containsChar (c) || juce::CharacterFunctions::isWhitespace (c))
            return false;
    return true;
}

juce::String OfficeView::mailLink (const juce::String& address, const juce::String& subject, const juce::String& body)
{
    // The address goes into the link as it stands, so only a plain one may: "?", "&", "#" or "%" would
    // add or change the link's fields, and spaces or quotes are not part of an address.
    if (! isPlainMailAddress (address))
        return {};
    // Escaped as parameters, so a "&" or a line break in the text cannot end its field.
    return "mailto:" + address + "?subject=" + juce::URL::addEscapeChars (subject, true)
         + "&body=" + juce::URL::addEscapeChars (body, true);
}

// A refused address gives an empty link, and then nothing is opened.
void OfficeView::openMailLink (const juce::String& subject, const juce::String& body)
{
    const auto link = mailLink (supportAddress ? supportAddress() : juce::String(), subject, body);
    if (link.isNotEmpty() && openLink)
        openLink (link);
}

void OfficeView::timerCallback()
{
    if (! onScreen())
    {
        updateAnimationTimer();
        return;
    }
    const float target = backLabelHover ? 1.0f : 0.0f;
    // Moves a share of the remaining way per tick, faster in than out: from 0 towards 1 the glow
    // goes 0.45, 0.6975 and so on.
    const float delta = (backLabelGlow < target ? 0.45f : 0.25f) * (target - backLabelGlow);
    backLabelGlow += delta;
    const float flashBefore = backLabelFlash;
    if (! backLabelPressed)
        backLabelFlash *= 0.6f;
    // Once glow and flash have settled, the label causes no more repaints.
    if (std::abs (delta) > 0.002f || std::abs (flashBefore - backLabelFlash) > 0.002f)
    {
        const auto b = backLabelBounds.expanded (6.0f);
        repaint (juce::Rectangle<float> (b.getX(), b.getY(), juce::jmax (0.0f, b.getWidth()), juce::jmax (0.0f, b.getHeight()))
                     .getSmallestIntegerContainer());
    }
    if (keyFlash > 0.0f)
    {
        // A full flash lasts 15 ticks, about half a second: 14 steps leave 0.02, and the next is
        // cut off at 0.
        keyFlash = juce::jmax (0.0f, keyFlash - 0.07f);
        if (! (keyFlash > 0.0f))
            pressedKey = {};
        repaint();
    }
    if (fadeIn < 1.0f)
    {
        // Reaches 1 after 16 ticks, and counts on whichever view is shown.
        fadeIn = juce::jmin (1.0f, fadeIn + 0.065f);
        repaint();
    }
}

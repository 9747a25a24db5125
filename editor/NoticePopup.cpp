/*
 * Draws a card with a title, a message and a row of buttons over the dimmed editor, and reports
 * the chosen button's actionId through onAction. show takes the content over and claims the
 * keyboard; after that the mouse, Return and Escape all end in report. Nothing here hides the
 * popup again, so the handler has to. Card and button rectangles are worked out afresh from the
 * message, the labels and the component's size, and painting and hit tests agree because both go
 * through buttonBounds.
 */
#include "editor/NoticePopup.h"

#include "room/EmbeddedResources.h"
#include "room/ShownParts.h"

#include <cmath>

namespace
{
constexpr float cardWidth = 600.0f;
constexpr float textInset = 36.0f;   // message margin on each side of the card
// The message starts 118 below the card's top and the buttons 70 above its bottom, so the 222
// leaves 34 between them.
constexpr float fixedHeight = 222.0f; // card height without the message
constexpr float buttonGap = 14.0f, buttonHeight = 46.0f, buttonMinWidth = 150.0f, buttonPadding = 56.0f;

juce::Font faceFont (juce::Typeface::Ptr face, float height)
{
    if (face == nullptr)
        return juce::Font (height);
    return juce::Font (face).withHeight (height);
}

juce::Font titleFont() { return faceFont (ZB::Embedded::bigShoulders800(), 40.0f); }
juce::Font bodyFont() { return faceFont (ZB::Embedded::hanken400(), 19.0f); }
juce::Font labelFont() { return faceFont (ZB::Embedded::hanken600(), 18.0f); }

juce::TextLayout messageLayout (const juce::String& text, float width, juce::Justification justification,
                                juce::Colour colour)
{
    juce::AttributedString s;
    s.setJustification (justification);
    s.setWordWrap (juce::AttributedString::byWord);
    s.setLineSpacing (6.0f);
    s.append (text, bodyFont(), colour);
    juce::TextLayout layout;
    // The height of 1.0e7 leaves the text uncut, so its full height can be measured. cardBounds
    // and paintCard must lay out at the same width, or the lines would break differently from the
    // height the card was given.
    layout.createLayout (s, width, 1.0e7f);
    return layout;
}

// The height of the union of the layout's line bounds; 0 for no lines.
float linesHeight (const juce::TextLayout& layout)
{
    juce::Rectangle<float> all;
    for (int i = 0; i < layout.getNumLines(); ++i)
    {
        const auto line = layout.getLine (i).getLineBounds();
        // The first line is taken as it is, so the empty rectangle at the origin does not count.
        all = i == 0 ? line : all.getUnion (line);
    }
    return all.getHeight();
}

bool plain (const juce::KeyPress& key)
{
    const auto m = key.getModifiers();
    return ! m.isShiftDown() && ! m.isCtrlDown() && ! m.isAltDown();
}

bool containsHalfOpen (juce::Rectangle<float> r, juce::Point<float> p)
{
    return p.x >= r.getX() && p.y >= r.getY() && p.x < r.getRight() && p.y < r.getBottom();
}
} // namespace

NoticePopup::NoticePopup()
{
    setAlwaysOnTop (true);
    setInterceptsMouseClicks (true, true);
    setWantsKeyboardFocus (true);
    setVisible (false);
}

juce::Colour NoticePopup::primaryFill (bool hovered)
{
    // Dividing the distance from 255 by 1.12 lightens the fill under the mouse: green goes from
    // 180 to 188 and blue from 82 to 100.
    const double f = hovered ? 1.12 : 1.0;
    return juce::Colour ((juce::uint8) 255, (juce::uint8) (int) (255.0 - 75.0 / f), (juce::uint8) (int) (255.0 - 173.0 / f),
                         (juce::uint8) 255);
}

void NoticePopup::show (int newKind, const juce::String& newTitle, const juce::String& newMessage,
                        std::vector<Button>& newButtons)
{
    kind = newKind;
    title = newTitle;
    message = newMessage;
    // The buttons are moved out of the caller's vector, which comes back empty.
    buttons = std::move (newButtons);
    newButtons.clear();
    // The old index belongs to the previous row of buttons.
    hover = -1;
    // This has to come before the focus call, since a component that is not showing cannot take
    // the keyboard.
    setVisible (true);
    toFront (true);
    grabKeyboardFocus();
    repaint();
}

float NoticePopup::messageHeight (float width) const
{
    return linesHeight (messageLayout (message, width, juce::Justification::left, juce::Colours::white));
}

juce::Rectangle<float> NoticePopup::cardBounds() const
{
    // A message 60 high makes the card 282 high; in a 1000 x 800 editor it then lies at (200,
    // 259).
    const float h = messageHeight (cardWidth - 2.0f * textInset) + fixedHeight;
    return { (float) getWidth() / 2.0f - cardWidth / 2.0f, (float) getHeight() / 2.0f - h / 2.0f, cardWidth, h };
}

float NoticePopup::buttonWidthFor (const juce::String& label)
{
    return juce::jmax (buttonMinWidth, buttonPadding + labelFont().getStringWidthFloat (label));
}

std::vector<juce::Rectangle<float>> NoticePopup::layoutButtonRow (juce::Rectangle<float> card, const std::vector<float>& widths)
{
    std::vector<juce::Rectangle<float>> result;
    if (widths.empty())
        return result;
    // The size is unsigned, so an empty row has to be gone by here or size - 1 would wrap. Widths
    // of 150 and 176 make a total of 340; in a card centred on x = 500 the buttons start at 330
    // and 494.
    float total = buttonGap * (float) (widths.size() - 1);
    for (float w : widths)
        total += w;
    float x = card.getX() + card.getWidth() / 2.0f - total / 2.0f;
    const float y = card.getBottom() - 70.0f;
    for (float w : widths)
    {
        result.push_back ({ x, y, w, buttonHeight });
        x += w + buttonGap;
    }
    return result;
}

std::vector<juce::Rectangle<float>> NoticePopup::buttonBounds() const
{
    std::vector<float> widths;
    for (const auto& b : buttons)
        widths.push_back (buttonWidthFor (b.label));
    return layoutButtonRow (cardBounds(), widths);
}

void NoticePopup::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black.withAlpha (0.47f));
    // The key names everything the picture depends on, so whatever else paintCard comes to draw
    // from belongs here too. Each text follows its length, which keeps two different sets of texts
    // from running together into one key.
    juce::String key;
    key << getWidth() << "x" << getHeight() << "|" << kind << "|" << hover << "|" << title.length() << ":" << title << "|"
        << message.length() << ":" << message;
    for (const auto& b : buttons)
        key << "|" << (b.primary ? "*" : "") << b.label.length() << ":" << b.label;
    const auto card = cardBounds();
    // The shadow's path lies 6 right and 14 below the card and blurs 36 beyond it.
    const auto area = juce::Rectangle<float> (card.getX() - 40.0f, card.getY() - 40.0f, card.getWidth() + 90.0f,
                                              card.getHeight() + 100.0f)
                          .getSmallestIntegerContainer();
    // The area reaches 50 right of the card and 60 below it, enough for the shadow's 42 and 50.
    cardPicture.update (key, area, [&] (juce::Graphics& cg) { paintCard (cg, card); });
    cardPicture.blit (g);
}

void NoticePopup::paintCard (juce::Graphics& g, juce::Rectangle<float> card)
{
    const float x = card.getX(), y = card.getY(), w = card.getWidth(), h = card.getHeight();

    juce::Path shadow;
    shadow.addRoundedRectangle (x + 6.0f, y + 14.0f, w, h, 20.0f);
    juce::DropShadow (juce::Colours::black.withAlpha (0.65f), 36, {}).drawForPath (g, shadow);

    g.setColour (juce::Colour (0xf0100f14));
    g.fillRoundedRectangle (card, 18.0f);
    g.setColour (juce::Colours::white.withAlpha (0.24f));
    // Inset by half a pixel, the 1-pixel line lies inside the card's edge instead of across it.
    g.drawRoundedRectangle (x + 0.5f, y + 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f), 18.0f, 1.0f);

    // Icon: a disc of the kind's colour with its mark.
    const float cx = x + 62.0f, cy = y + 66.0f;
    // Any kind other than done and problem is shown as information, here and in the marks below.
    const juce::uint32 discColour = kind == done ? doneColour : kind == problem ? problemColour : infoColour;
    g.setColour (juce::Colour (discColour));
    g.fillEllipse (cx - 26.0f, cy - 26.0f, 52.0f, 52.0f);
    const juce::PathStrokeType stroke (6.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    if (kind == done)
    {
        juce::Path tick;
        tick.startNewSubPath (cx - 12.0f, cy + 1.0f);
        tick.lineTo (cx - 3.0f, cy + 11.0f);
        tick.lineTo (cx + 13.0f, cy - 10.0f);
        g.setColour (juce::Colours::white);
        g.strokePath (tick, stroke);
    }
    else if (kind == problem)
    {
        juce::Path cross;
        cross.startNewSubPath (cx - 10.0f, cy - 10.0f);
        cross.lineTo (cx + 10.0f, cy + 10.0f);
        cross.startNewSubPath (cx + 10.0f, cy - 10.0f);
        cross.lineTo (cx - 10.0f, cy + 10.0f);
        g.setColour (juce::Colours::white);
        g.strokePath (cross, stroke);
    }
    else
    {
        g.setColour (juce::Colour (0xff1e1408));
        g.fillRoundedRectangle (cx - 3.0f, cy - 4.0f, 6.0f, 17.0f, 2.0f);
        g.fillEllipse (cx - 4.0f, cy - 15.0f, 8.0f, 8.0f);
    }

    g.setColour (juce::Colour (0xfff4ead6));
    g.setFont (titleFont());
    // The title stays on one line: a long one is squeezed to no less than 75 % of its width and
    // then cut short.
    g.drawFittedText (title.toUpperCase(), { (int) x + 104, (int) y + 40, (int) w - 130, 52 },
                      juce::Justification::centredLeft, 1, 0.75f);

    const float textWidth = w - 2.0f * textInset;
    const auto layout = messageLayout (message, textWidth, juce::Justification::topLeft, juce::Colour (0xffd6cec0));
    // The layout is made again at the width that cardBounds measured with, so the lines fill the
    // height reserved for them.
    layout.draw (g, { x + textInset, y + 118.0f, textWidth, linesHeight (layout) + 4.0f });

    const auto areas = buttonBounds();
    g.setFont (labelFont());
    for (size_t i = 0; i < areas.size(); ++i)
    {
        const auto& b = buttons[i];
        const auto r = areas[i];
        const bool hovered = (int) i == hover;
        if (b.primary)
        {
            g.setColour (primaryFill (hovered));
            g.fillRoundedRectangle (r, 10.0f);
            g.setColour (juce::Colour (0xff1a1208));
        }
        else
        {
            g.setColour (juce::Colours::white.withAlpha (hovered ? 0.16f : 0.09f));
            g.fillRoundedRectangle (r, 10.0f);
            g.setColour (juce::Colours::white.withAlpha (0.45f));
            g.drawRoundedRectangle (r.getX() + 0.5f, r.getY() + 0.5f, juce::jmax (r.getWidth() - 1.0f, 0.0f),
                                    juce::jmax (r.getHeight() - 1.0f, 0.0f), 10.0f, 1.0f);
            g.setColour (juce::Colour (0xfff0e8da));
        }
        g.drawText (b.label, r, juce::Justification::centred, true);
    }
}

void NoticePopup::mouseMove (const juce::MouseEvent& e)
{
    const auto areas = buttonBounds();
    int now = -1;
    for (size_t i = 0; i < areas.size(); ++i)
        if (containsHalfOpen (areas[i], e.position))
            now = (int) i;
    // Without this check every mouse movement would repaint the whole popup.
    if (now == hover)
        return;
    hover = now;
    setMouseCursor (now < 0 ? juce::MouseCursor::NormalCursor : juce::MouseCursor::PointingHandCursor);
    repaint();
}

void NoticePopup::mouseUp (const juce::MouseEvent& e)
{
    const auto areas = buttonBounds();
    for (size_t i = 0; i < areas.size(); ++i)
        if (containsHalfOpen (areas[i], e.position))
        {
            // The loop stops after the report, because the handler may have replaced the buttons
            // by calling show.
            report ((int) i);
            return;
        }
}

void NoticePopup::report (int index)
{
    if (index >= 0 && index < (int) buttons.size() && onAction)
        onAction ((int) buttons[(size_t) index].actionId);
}

bool NoticePopup::keyPressed (const juce::KeyPress& key)
{
    // Every key counts as used, whether it does anything or not, so none is passed on to the
    // editor behind the popup.
    if (! plain (key))
        return true;
    if (key.getKeyCode() == juce::KeyPress::returnKey)
    {
        // The first primary button answers Return; with none, Return does nothing.
        for (size_t i = 0; i < buttons.size(); ++i)
            if (buttons[i].primary)
            {
                report ((int) i);
                break;
            }
    }
    else if (key.getKeyCode() == juce::KeyPress::escapeKey && ! buttons.empty())
    {
        // Escape stands for the first button that is not primary, so of a primary OK and a plain
        // Cancel it picks Cancel.
        int chosen = (int) buttons.size() - 1; // every button primary: the last one
        for (size_t i = 0; i < buttons.size(); ++i)
            if (! buttons[i].primary)
            {
                chosen = (int) i;
                break;
            }
        report (chosen);
    }
    return true;
}

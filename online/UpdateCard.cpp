/*
 * Shows a downloaded update as a centred panel over a dimmed background and passes the user's
 * choice on through callbacks; it installs nothing itself. showReady sets the version and brings
 * the card up, while showBusy and setStatus change only the text and which buttons work. Escape
 * and a click beside the panel count as "not yet". The panel is painted once into a picture and
 * reused until its size or text changes, so repaints behind it stay cheap.
 */
#include "online/UpdateCard.h"

namespace
{
juce::Colour white (float alpha) { return juce::Colours::white.withAlpha ((juce::uint8) juce::roundToInt (alpha * 255.0f)); }
constexpr int outlineColourId = 0x1000c00;
} // namespace

UpdateCard::UpdateCard()
{
    for (auto* b : { &installNow, &nextTime, &notYet })
    {
        b->setColour (juce::TextButton::buttonColourId, white (0.08f));
        b->setColour (juce::TextButton::buttonOnColourId, white (0.16f));
        b->setColour (juce::TextButton::textColourOffId, juce::Colours::white);
        b->setColour (juce::TextButton::textColourOnId, juce::Colours::white);
        b->setColour (outlineColourId, white (0.25f));
        addAndMakeVisible (*b);
    }
    // Comes after the loop, which gives all three buttons the plain colours, so that this one
    // stands out.
    installNow.setColour (juce::TextButton::buttonColourId, juce::Colour (0xFFFFB452));
    installNow.setColour (juce::TextButton::textColourOffId, juce::Colour (0xFF1A1208));
    installNow.onClick = [this] { if (onInstallNow) onInstallNow(); };
    nextTime.onClick = [this] { if (onInstallNextTime) onInstallNextTime(); };
    notYet.onClick = [this] { if (onNotYet) onNotYet(); };
    setWantsKeyboardFocus (true);
}

// notYet is left out on purpose of the switch: the user can still put the update off while the
// others are disabled.
void UpdateCard::setActionsEnabled (bool enabled)
{
    installNow.setEnabled (enabled);
    nextTime.setEnabled (enabled);
}

void UpdateCard::showReady (const UpdateCheck::Info& info)
{
    version = info.version;
    ready = true;
    status = "Downloaded and checked.";
    setActionsEnabled (true);
    setVisible (true);
    // Passing true also asks for keyboard focus, which keyPressed needs to receive Escape. The
    // card has to be visible first, as a hidden component cannot take focus.
    toFront (true);
    resized();
    repaint();
}

void UpdateCard::showBusy (const juce::String& text)
{
    ready = false;
    status = text;
    setActionsEnabled (false);
    repaint();
}

void UpdateCard::setStatus (bool enabled, const juce::String& text)
{
    ready = enabled;
    status = text;
    setActionsEnabled (enabled);
    repaint();
}

// An 800 by 600 card gives a panel of 560 by 280 at (120, 160). Only the width shrinks in a small
// window; the height is fixed, and resized relies on that for the button row.
juce::Rectangle<float> UpdateCard::panelBounds() const
{
    const float W = (float) getWidth(), H = (float) getHeight();
    const float pw = juce::jmin (W - 40.0f, 560.0f);
    return { W / 2.0f - pw / 2.0f, H / 2.0f - 140.0f, pw, 280.0f };
}

juce::String UpdateCard::titleText() const
{
    return "Vantoro " + version + (ready ? " is ready" : " update");
}

void UpdateCard::mouseDown (const juce::MouseEvent& e)
{
    const auto p = panelBounds();
    const auto pos = e.getEventRelativeTo (this).position;
    // The panel's right and bottom edges count as outside.
    const bool inside = pos.x >= p.getX() && pos.x < p.getRight() && pos.y >= p.getY() && pos.y < p.getBottom();
    if (! inside && onNotYet)
        onNotYet();
}

bool UpdateCard::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    if (key.getKeyCode() == juce::KeyPress::escapeKey && ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown())
    {
        if (onNotYet)
            onNotYet();
        // Counts as handled even without a callback; Escape with a modifier is passed on.
        return true;
    }
    return false;
}

void UpdateCard::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black.withAlpha ((juce::uint8) juce::roundToInt (0.28f * 255.0f)));
    const auto panel = panelBounds();
    // The 2 extra pixels hold the soft edge of the outline: the panel above gives an area of 564
    // by 284 at (118, 158). The dimming is painted before the clip shrinks to this area, so it
    // covers the whole card.
    const auto area = panel.getSmallestIntegerContainer().expanded (2);
    if (! g.reduceClipRegion (area))
        return;
    // Holds whatever can alter the picture. Anything new that paintPanel draws from changing state
    // must be added here, or the old picture stays on screen.
    const juce::String key = juce::String (getWidth()) + "x" + juce::String (getHeight()) + "|" + titleText() + "|" + status;
    if (key != panelPictureKey || ! panelPicture.isValid())
    {
        panelPicture = juce::Image (juce::Image::ARGB, juce::jmax (1, area.getWidth()), juce::jmax (1, area.getHeight()), true,
                                    juce::SoftwareImageType());
        juce::Graphics pg (panelPicture);
        // Shifts the origin so that paintPanel can work in card coordinates: the area's corner at
        // (118, 158) lands on pixel (0, 0).
        pg.setOrigin (-area.getPosition());
        paintPanel (pg, panel);
        panelPictureAt = area.getPosition();
        panelPictureKey = key;
        ++panelRenders;
    }
    // An image fill walks the clip's boxes (a drawn image would cut them all out of one edge table): the
    // same pixels at full opacity, at a cost that follows the few boxes a moving room repaints.
    g.setTiledImageFill (panelPicture, panelPictureAt.x, panelPictureAt.y, 1.0f);
    // The picture is as large as this area and anchored at its corner, so the tiled fill shows it
    // once without repeating.
    g.fillRect (area);
}

void UpdateCard::paintPanel (juce::Graphics& g, juce::Rectangle<float> panel)
{
    const float x = panel.getX(), y = panel.getY(), pw = panel.getWidth();
    const float w = juce::jmax (pw - 56.0f, 0.0f);

    g.setColour (juce::Colour (0x8C0C0C12));
    g.fillRoundedRectangle (panel, 18.0f);
    g.setGradientFill (juce::ColourGradient (white (0.0f), x, y, white (0.1f), x, y + 126.0f, false));
    g.fillRoundedRectangle (panel, 18.0f);
    g.setColour (white (0.22f));
    g.drawRoundedRectangle (panel, 18.0f, 1.0f);
    g.setColour (white (0.35f));
    // Inset by 24, more than the corner radius of 18, so the highlight stays on the straight part
    // of the top edge.
    g.drawLine (x + 24.0f, y + 1.0f, x + pw - 24.0f, y + 1.0f, 1.0f);

    g.setColour (juce::Colour (0xFFFFB452));
    g.setFont (juce::Font (12.0f, juce::Font::bold));
    g.drawText ("UPDATE", juce::Rectangle<float> (x + 28.0f, y + 24.0f, w, 16.0f), juce::Justification::topLeft);
    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (24.0f, juce::Font::bold));
    g.drawText (titleText(), juce::Rectangle<float> (x + 28.0f, y + 46.0f, w, 32.0f), juce::Justification::topLeft);
    g.setColour (white (0.82f));
    g.setFont (juce::Font (15.0f));
    g.drawFittedText (status + "\n\n" + "Vant closes while the installer shows progress, then opens again. Your settings stay in place.",
                      juce::Rectangle<float> (x + 28.0f, y + 86.0f, w, 100.0f).toNearestInt(),
                      juce::Justification::topLeft, 5);
}

void UpdateCard::resized()
{
    const auto panel = panelBounds();
    // Lies 216 below the panel's top, so a 40 high button ends 24 above its bottom edge: 376 to
    // 416 in a card 600 high.
    const int top = getHeight() / 2 + 76;
    const float w = juce::jmax (panel.getWidth() - 56.0f, 0.0f);
    const float left = panel.getX() + 28.0f, right = left + w;

    const float first = juce::jmin (w, 150.0f);
    installNow.setBounds (juce::Rectangle<float> (left, (float) top, first, 40.0f).toNearestInt());
    // Each button takes its full width while there is room, and the last gets the rest. With w =
    // 450 they are 150, 230 and 60 wide with one gap of 10; with w = 504 all have full width and
    // notYet sits at the right edge.
    float remaining = w - first;
    const float gap1 = juce::jmin (remaining, 10.0f);
    remaining -= gap1;
    const float second = juce::jmin (remaining, 230.0f);
    nextTime.setBounds (juce::Rectangle<float> (left + first + gap1, (float) top, second, 40.0f).toNearestInt());
    remaining -= second;
    const float third = juce::jmin (remaining, 100.0f);
    notYet.setBounds (juce::Rectangle<float> (right - third, (float) top, third, 40.0f).toNearestInt());
}

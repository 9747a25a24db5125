/*
 * Draws JUCE widgets as glass panels by overriding LookAndFeel_V4's paint hooks. The constructor
 * fills the colour table that widgets look up by id, but the hooks below mostly paint with colours
 * written in place, so changing a table entry need not change what is drawn. The hooks share the
 * small helpers for white tints, fonts and open strokes, and popup menus get their background from
 * the same panel routine that other code can call directly. Sizes are clamped at zero before
 * drawing, because the insets would make very small components negative.
 */
#include "standalone/GlassLookAndFeel.h"

#include "room/EmbeddedResources.h"

namespace
{
// Packed as 0xAARRGGBB; the leading ff makes each of them opaque until withAlpha changes it.
constexpr juce::uint32 cream = 0xffe6e0d6, amberText = 0xffe8c896, amber = 0xffc8a06a;

juce::Colour white (float alpha) { return juce::Colours::white.withAlpha (alpha); }

// Every text of the dialog uses the embedded default face, so it reads the same on every machine.
juce::Font plainFont (float height) { return ZB::Embedded::namedFont ({}, height); }

// Joins the points in order and leaves the path open, so the two ends get round caps instead of
// being connected. Used for the tick and the combo box arrow.
void strokeOpenPath (juce::Graphics& g, std::initializer_list<juce::Point<float>> points, float thickness)
{
    juce::Path p;
    bool first = true;
    for (auto pt : points)
    {
        // The first point has to open the sub-path; a lineTo on an empty path would draw a line
        // from the origin.
        if (first)
            p.startNewSubPath (pt);
        else
            p.lineTo (pt);
        first = false;
    }
    g.strokePath (p, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
} // namespace

GlassLookAndFeel::GlassLookAndFeel()
{
    setColour (juce::Label::textColourId, juce::Colour (cream));
    // The top byte is the opacity: 0x2e is 46 of 255, so this is white at about 18 %.
    setColour (juce::TextButton::buttonColourId, juce::Colour (0x2effffff));
    setColour (juce::TextButton::textColourOffId, juce::Colour (cream));
    setColour (juce::TextButton::textColourOnId, juce::Colour (amberText));
    setColour (juce::ComboBox::backgroundColourId, juce::Colour (0x33000000));
    setColour (juce::ComboBox::textColourId, juce::Colour (cream));
    setColour (juce::ComboBox::outlineColourId, juce::Colour (0x22ffffff));
    setColour (juce::ComboBox::arrowColourId, juce::Colour (amber));
    setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xf217161c));
    setColour (juce::PopupMenu::textColourId, juce::Colour (cream));
    setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0x3ec8a06a));
    setColour (juce::PopupMenu::highlightedTextColourId, juce::Colour (amberText));
    // Zero alpha leaves the list unfilled, so whatever is painted behind it stays visible.
    setColour (juce::ListBox::backgroundColourId, juce::Colour (0x00000000));
    setColour (juce::ListBox::outlineColourId, juce::Colour (0x00000000));
    setColour (juce::ScrollBar::thumbColourId, juce::Colour (0x59ffffff));
    setColour (juce::ScrollBar::trackColourId, juce::Colour (0x00000000));
    setColour (juce::ToggleButton::textColourId, juce::Colour (cream));
    setColour (juce::ToggleButton::tickColourId, juce::Colour (amberText));
}

const juce::Image& GlassLookAndFeel::noiseImage()
{
    // A function-local static is built on the first call, and C++ guarantees that happens once
    // even with several threads; later calls return the same image.
    static const juce::Image noise = []
    {
        juce::Image image (juce::Image::ARGB, 128, 128, true);
        juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
        // The fixed seed gives the same grain on each run.
        std::uint64_t s = 0x9e3779b9u;
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x)
            {
                // A 48-bit linear congruential step; the top four bits give alpha 0..15.
                s = (s * 25214903917ull + 11u) & ((1ull << 48) - 1);
                // The high bits are used because the low bits of a power-of-two generator repeat
                // quickly: with an odd multiplier and odd increment the lowest bit simply
                // alternates.
                const auto v = (juce::uint8) ((s >> 44) & 15u);
                pixels.setPixelColour (x, y, juce::Colour::fromRGBA (255, 255, 255, v));
            }
        return image;
    }();
    return noise;
}

// Paints three layers whose order matters: the body gradient, the grain over it, then the rim,
// which stays free of grain.
void GlassLookAndFeel::drawGlassPanel (juce::Graphics& g, juce::Rectangle<float> r, float corner)
{
    juce::ColourGradient body (juce::Colour (0xf023222c), r.getX(), r.getY(), juce::Colour (0xf50c0b0f), r.getX(),
                               r.getBottom(), false);
    // An extra stop 40 % of the way down: in a panel 200 high the middle colour is reached 80
    // below the top.
    body.addColour (0.4, juce::Colour (0xf216151b));
    g.setGradientFill (body);
    g.fillRoundedRectangle (r, corner);

    // At half opacity the strongest grain pixel, alpha 15 of 255, adds only about 3 % white. The
    // tiles start at the context's origin, not at r, so the pattern does not follow a panel drawn
    // elsewhere.
    g.setTiledImageFill (noiseImage(), 0, 0, 0.5f);
    g.fillRoundedRectangle (r, corner);

    // The rim fades from alpha 66 to 8 over the upper half; below that the gradient holds its last
    // colour.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0x42ffffff), r.getX(), r.getY(), juce::Colour (0x08ffffff),
                                             r.getX(), r.getY() + 0.5f * r.getHeight(), false));
    // The inset of 0.6 is half the 1.2 stroke, which puts the line's outer edge exactly on r.
    g.drawRoundedRectangle ({ r.getX() + 0.6f, r.getY() + 0.6f, juce::jmax (0.0f, r.getWidth() - 1.2f),
                              juce::jmax (0.0f, r.getHeight() - 1.2f) },
                            corner, 1.2f);
}

void GlassLookAndFeel::drawScrollbar (juce::Graphics& g, juce::ScrollBar&, int x, int y, int width, int height,
                                      bool isVertical, int thumbStart, int thumbSize, bool isMouseOver,
                                      bool isMouseDown)
{
    if (thumbSize < 1)
        return;
    juce::Rectangle<float> thumb;
    float corner;
    if (isVertical)
    {
        // The thumb takes the middle third or so of the track: with width 12 it starts 4.08 in, is
        // 3.84 wide and has a corner of 1.92.
        thumb = { x + 0.34f * width, thumbStart + 1.0f, 0.32f * width, thumbSize - 2.0f };
        corner = juce::jmin ((float) thumbSize, 0.32f * width) * 0.5f;
    }
    else
    {
        thumb = { (float) thumbStart, y + 0.34f * height + 1.0f, (float) thumbSize, 0.32f * height - 2.0f };
        corner = juce::jmin (0.32f * height, (float) thumbSize) * 0.5f;
    }
    // A thumb of size 1 would have a height of -1 after the trim above, so it is clamped to 0.
    thumb.setSize (juce::jmax (0.0f, thumb.getWidth()), juce::jmax (0.0f, thumb.getHeight()));
    g.setColour (white (isMouseDown ? 0.42f : (isMouseOver ? 0.32f : 0.2f)));
    g.fillRoundedRectangle (thumb, corner);
}

// The background colour JUCE passes in is ignored; the fill depends only on the button's state.
void GlassLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                             bool isMouseOver, bool isButtonDown)
{
    // Half a pixel of inset lets the 1-pixel rim cover whole pixels instead of being blurred over
    // two.
    const juce::Rectangle<float> r (0.5f, 0.5f, juce::jmax (0.0f, button.getWidth() - 1.0f),
                                    juce::jmax (0.0f, button.getHeight() - 1.0f));
    const bool enabled = button.isEnabled();
    // Disabled outranks pressed, and pressed outranks hover.
    g.setColour (white (! enabled ? 0.03f : (isButtonDown ? 0.2f : (isMouseOver ? 0.13f : 0.07f))));
    g.fillRoundedRectangle (r, 7.0f);

    const bool on = button.getToggleState();
    // A button that is toggled on keeps its strong rim under the mouse, since the toggle is tested
    // before hover.
    const float rimAlpha = ! enabled ? 0.06f : (on ? 0.65f : (isMouseOver ? 0.3f : 0.16f));
    g.setColour ((on ? juce::Colour (amber) : juce::Colours::white).withAlpha (rimAlpha));
    g.drawRoundedRectangle (r, 7.0f, 1.0f);
}

void GlassLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool isMouseOver, bool)
{
    g.setFont (plainFont (13.5f));
    // The disabled colour is written without an alpha byte, so it would be invisible without the
    // withAlpha call.
    if (! button.isEnabled())
        g.setColour (juce::Colour (0x938c82).withAlpha (0.4f));
    else
        g.setColour (juce::Colour (isMouseOver ? amberText : cream));
    // The final false turns off the ellipsis for text that is too long.
    g.drawText (button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, false);
}

void GlassLookAndFeel::drawTickBox (juce::Graphics& g, juce::Component&, float x, float y, float w, float h,
                                    bool ticked, bool isEnabled, bool isMouseOver, bool)
{
    // The margin comes from w on all four sides, so it stays even when h differs: w 20 and h 24
    // give a box of 13.6 by 17.6, 3.2 in from each edge.
    const juce::Rectangle<float> box (x + 0.16f * w, y + 0.16f * w, juce::jmax (0.0f, 0.68f * w),
                                      juce::jmax (0.0f, h - 0.32f * w));
    const float bw = box.getWidth(), bh = box.getHeight();
    g.setColour (juce::Colours::black.withAlpha (isEnabled ? 0.3f : 0.14f));
    g.fillRoundedRectangle (box, 3.5f);

    const float rimAlpha = ! isEnabled ? 0.1f : (ticked ? 0.8f : (isMouseOver ? 0.42f : 0.24f));
    g.setColour ((ticked ? juce::Colour (amber) : juce::Colours::white).withAlpha (rimAlpha));
    g.drawRoundedRectangle ({ box.getX() + 0.5f, box.getY() + 0.5f, juce::jmax (0.0f, bw - 1.0f),
                              juce::jmax (0.0f, bh - 1.0f) },
                            3.5f, 1.0f);
    if (! ticked)
        return;
    g.setColour (juce::Colour (0xe8c896).withAlpha (isEnabled ? 1.0f : 0.3f));
    // The tick's points are fractions of the box, so it scales along; its line is a tenth of w but
    // at least 1.6, which applies below a w of 16.
    strokeOpenPath (g,
                    { { box.getX() + 0.26f * bw, box.getY() + 0.5f * bh },
                      { box.getX() + 0.44f * bw, box.getY() + 0.71f * bh },
                      { box.getX() + 0.76f * bw, box.getY() + 0.30f * bh } },
                    juce::jmax (0.1f * w, 1.6f));
}

void GlassLookAndFeel::drawPopupMenuBackgroundWithOptions (juce::Graphics& g, int width, int height,
                                                           const juce::PopupMenu::Options&)
{
    drawGlassPanel (g, { 0.5f, 0.5f, juce::jmax (0.0f, width - 1.0f), juce::jmax (0.0f, height - 1.0f) }, 9.0f);
}

// The button rectangle JUCE passes is ignored; the arrow is placed from the right edge instead.
void GlassLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                     juce::ComboBox& box)
{
    const juce::Rectangle<float> r (0.5f, 0.5f, juce::jmax (0.0f, width - 1.0f), juce::jmax (0.0f, height - 1.0f));
    g.setColour (box.findColour (juce::ComboBox::backgroundColourId));
    g.fillRoundedRectangle (r, 7.0f);

    // Passing true also counts focus held by a child, such as the box's text label.
    g.setColour (box.hasKeyboardFocus (true) ? juce::Colour (0x8cc8a06a) : juce::Colour (0x1fffffff));
    g.drawRoundedRectangle (r, 7.0f, 1.0f);

    const float midY = height / 2.0f;
    g.setColour (juce::Colour (amber).withAlpha (box.isEnabled() ? 0.95f : 0.35f));
    // The arrow is 9 wide and 4.5 high: in a box 200 wide it runs from 179.5 to 188.5.
    strokeOpenPath (g, { { width - 20.5f, midY - 2.0f }, { width - 16.0f, midY + 2.5f }, { width - 11.5f, midY - 2.0f } },
                    1.6f);
}

juce::Font GlassLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return plainFont (14.0f);
}

void GlassLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // In a box 200 wide the text area runs from 11 to 181, leaving 19 at the right.
    label.setBounds (11, 1, box.getWidth() - 30, box.getHeight() - 2);
    label.setFont (getComboBoxFont (box));
}

juce::Font GlassLookAndFeel::getLabelFont (juce::Label& label)
{
    // Only the height of the label's own font is kept, and only above 15: 18 stays 18, while
    // JUCE's default of exactly 15 becomes 13.5.
    const float h = label.getFont().getHeight();
    return plainFont (h > 15.0f ? h : 13.5f);
}

/*
 * Decides which view of the office is shown and paints it, leaving behind the label and button
 * rectangles that the mouse handlers test. shownView() derives the view afresh from the pictures
 * and the open flags, so there is no stored view to keep in step. Each view starts with its
 * picture, copied from a cache of fitted pictures, and then gets its overlays, whose design-space
 * positions go through fitTransform(). The note's writing is rendered to textures when its key
 * changes and then drawn into the quad of the desk or close view.
 */
#include "editor/OfficeView.h"

#include "editor/OverlayDrawing.h"
#include "room/EmbeddedResources.h"
#include "room/QuadTransform.h"

namespace
{
juce::Font officeFont (float height) { return ZB::Embedded::namedFont ({}, height); }
} // namespace

// Null when there is no artwork for the note's colour. The pointer leads into noteEntries, so it
// must not be kept once that entry may be erased.
const OfficeNoteEntry* OfficeView::noteEntry() const
{
    const auto it = noteEntries.find (NoteSurface::colourName (note.colour));
    return it == noteEntries.end() ? nullptr : &it->second;
}

OfficeQuad OfficeView::mapped (const OfficeQuad& quad) const
{
    const auto t = fitTransform();
    return { quad[0].transformedBy (t), quad[1].transformedBy (t), quad[2].transformedBy (t), quad[3].transformedBy (t) };
}

juce::Rectangle<float> OfficeView::mappedBox (juce::Rectangle<float> r) const { return r.transformedBy (fitTransform()); }

// The order is the precedence, and an open flag alone is not enough: an open note without text or
// close picture falls through to the telephone or the office. The single picture is needed for all
// views, even the wide one.
OfficeView::Shown OfficeView::shownView() const
{
    if (! fallbackPicture.isValid())
        return Shown::missing;
    const auto* entry = noteEntry();
    if (noteOpen && noteHasText() && entry != nullptr && entry->closeImage.isValid())
        return Shown::noteClose;
    if (phoneOpen && phonePicture.isValid())
        return Shown::phone;
    return widePicture.isValid() ? Shown::wide : Shown::single;
}

// Replaces the four texts and sets colour 0; footnote, hover and noteOpen keep their values. The
// textures are left to the next paint, which compares the note's key.
void OfficeView::setNote (const juce::String& headline, const juce::String& body, const juce::String& firstAction,
                          const juce::String& secondAction)
{
    note.colour = 0;
    note.headline = headline;
    note.body = body;
    note.firstAction = firstAction;
    note.secondAction = secondAction;
    repaint();
}

void OfficeView::refreshNoteTextures()
{
    const auto key = note.cacheKey();
    // Both textures share one key and are rendered together, so opening the note after it was
    // drawn on the desk needs no new rendering. The validity test forces the first rendering
    // whatever the key is.
    if (key == textureKey && deskTexture.isValid())
        return;
    textureKey = key;
    deskTexture = note.renderHeadline();
    closeTexture = note.renderDetail();
}

void OfficeView::paintPicture (juce::Graphics& g, const juce::Image& picture)
{
    // With nothing to draw, a fitted picture is not built either.
    if (g.getClipBounds().isEmpty())
        return;
    const auto fit = fitTransform();
    const auto size = getLocalBounds();
    // Compares the identity of the pixel data, not the pixels, so a picture changed in place would
    // still match.
    auto matches = [&] (const FittedPicture& f) { return f.source.getPixelData() == picture.getPixelData() && f.size == size && f.fit == fit && f.image.isValid(); };
    if (! matches (fittedPictures[0]))
    {
        // After a miss the slots change places. If the other slot fits, going from the telephone
        // back to the office costs only this swap; if not, the older picture is now in slot 0 and
        // is overwritten, while the one shown last survives in slot 1.
        std::swap (fittedPictures[0], fittedPictures[1]);
        if (! matches (fittedPictures[0]))
        {
            auto& f = fittedPictures[0];
            f.source = picture;
            f.size = size;
            f.fit = fit;
            // At least 1 x 1, because JUCE has no valid image of zero size. The format has no
            // alpha, so the fill below gives the colour wherever the picture leaves a pixel
            // uncovered.
            f.image = juce::Image (juce::Image::RGB, juce::jmax (1, size.getWidth()), juce::jmax (1, size.getHeight()), true,
                                   juce::SoftwareImageType());
            juce::Graphics fg (f.image);
            fg.fillAll (juce::Colour (0xff14100c));
            fg.drawImageTransformed (picture, fit);
        }
    }
    g.drawImageAt (fittedPictures[0].image, 0, 0);
}

void OfficeView::paint (juce::Graphics& g)
{
    const float W = (float) getWidth(), H = (float) getHeight();
    // Emptied on each paint and set again only by paintHelpButton(), so a press cannot hit the
    // button in a view that does not draw it.
    helpButtonBounds = {};
    g.fillAll (juce::Colour (0xff14100c));

    switch (shownView())
    {
        case Shown::missing:
            // Nothing drawn can be pressed: no back label either.
            backLabelBounds = {};
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 178));
            g.setFont (officeFont (16.0f));
            g.drawText ("office.png is missing from the ui folder", juce::Rectangle<float> (0, 0, W, H), juce::Justification::centred, true);
            return;

        case Shown::noteClose:
        {
            // Not null here: shownView() returns this view only with an entry and a valid close
            // picture.
            const auto* entry = noteEntry();
            paintPicture (g, entry->closeImage);
            refreshNoteTextures();
            const auto q = mapped (entry->closeQuad);
            paintImageInQuad (g, closeTexture, q[0], q[1], q[2], q[3], closeWarpCache, closeWarpKey, note.cacheKey() + "|oc", 1.0f);
            paintBackLabel (g, "< Office Room");
            return;
        }

        case Shown::phone:
            paintPicture (g, phonePicture);
            paintPhoneOverlay (g);
            paintBackLabel (g, "< Office Room");
            return;

        case Shown::wide:
            paintPicture (g, widePicture);
            // phoneOpen can be set here when the telephone has no picture; the label then names
            // the step its press will take, closing the telephone.
            paintBackLabel (g, phoneOpen ? "< Office Room" : "< Guitar Room");
            if (! phoneOpen && ! noteOpen)
            {
                // Must follow paintBackLabel(), whose fresh bounds place the button.
                paintHelpButton (g);
                paintDeskNote (g);
            }
            return;

        case Shown::single:
            paintPicture (g, fallbackPicture);
            paintBackLabel (g, "< Guitar Room");
            if (fadeIn < 0.999f)
            {
                // For example, a fadeIn of 0.065 gives 238.4 and so an alpha of 238. The black
                // goes over the picture and the label, but the notice below is drawn after it and
                // stays readable during the fade.
                const int alpha = fadeIn <= 0.0f ? 255 : ZB::Overlay::roundEven (255.0 - 255.0 * fadeIn);
                g.setColour (juce::Colours::black.withAlpha ((juce::uint8) juce::jlimit (0, 255, alpha)));
                g.fillAll();
            }
            if (notice.isNotEmpty())
            {
                g.setColour (juce::Colour (0xffe8b878));
                g.setFont (officeFont (12.0f));
                g.drawText (notice, juce::Rectangle<float> (22, 14, W - 44, 18), juce::Justification::topLeft, true);
            }
            return;
    }
}

void OfficeView::paintBackLabel (juce::Graphics& g, const juce::String& text)
{
    // 53 up and 31 high leaves 22 pixels below the label, the same as its left margin.
    backLabelBounds = { 22.0f, (float) getHeight() - 53.0f, 158.0f, 31.0f };
    const auto b = backLabelBounds;
    // A full flash suppresses the glow, which returns as the flash fades.
    const float glow = backLabelGlow * (1.0f - backLabelFlash);
    if (glow > 0.01f)
    {
        g.setColour (juce::Colour (0xffb08a48).withAlpha (0.22f * glow));
        g.fillRoundedRectangle ({ b.getX() - 3, b.getY() - 3, juce::jmax (0.0f, b.getWidth() + 6), juce::jmax (0.0f, b.getHeight() + 6) }, 8.0f);
    }
    // Glow lightens the plate and flash darkens it. For the base 232 the plate is 23 at rest, 83
    // at full glow and 15 at full flash.
    const float d = 1.0f / (1.0f + 0.35f * glow), e = 1.0f / (1.0f + 0.45f * backLabelFlash);
    auto plate = [d, e] (float base) { return (juce::uint8) (int) ((float) (int) (255.0f - base * d) * e); };
    g.setColour (juce::Colour (plate (232.0f), plate (235.0f), plate (240.0f), (juce::uint8) 0xcc));
    g.fillRoundedRectangle (b, 6.0f);
    g.setColour (juce::Colour (0xff6d5a34).interpolatedWith (juce::Colour (0xffb08a48), glow));
    g.drawRoundedRectangle (b, 6.0f, 1.2f + 0.4f * glow);
    // The text brightens with the glow by the same kind of curve; its green goes from 204 to 215.
    const float f = 1.0f / (1.0f + 0.3f * glow);
    g.setColour (juce::Colour ((juce::uint8) (int) (255.0f - 39.0f * f), (juce::uint8) (int) (255.0f - 51.0f * f),
                               (juce::uint8) (int) (255.0f - 75.0f * f), (juce::uint8) 255));
    g.setFont (officeFont (13.0f));
    // The text sits one pixel lower while the flash is above 0.5. After a release the timer takes
    // it to 0.6 and then 0.36, so it springs back on the second tick.
    g.drawText (text, b.translated (0.0f, backLabelFlash > 0.5f ? 1.0f : 0.0f), juce::Justification::centred, true);
}

void OfficeView::paintHelpButton (juce::Graphics& g)
{
    const auto& l = backLabelBounds;
    // A square as high as the label, 8 pixels to its right: x is 22 + 158 + 8 = 188.
    helpButtonBounds = { l.getRight() + 8.0f, l.getY(), l.getHeight(), l.getHeight() };
    const auto b = helpButtonBounds;
    g.setColour (juce::Colour (0xcc17140f));
    g.fillRoundedRectangle (b, 6.0f);
    g.setColour (juce::Colour (helpMapShown ? 0xffd6a14d : 0xff6d5a34));
    g.drawRoundedRectangle (b, 6.0f, helpMapShown ? 1.8f : 1.2f);
    g.setColour (juce::Colour (helpMapShown ? 0xfff0ddbc : 0xffd8ccb4));
    const auto c = b.getCentre();
    // While the help map is shown the button carries a cross instead of the ringed i.
    if (helpMapShown)
    {
        g.drawLine (c.x - 5, c.y - 5, c.x + 5, c.y + 5, 1.8f);
        g.drawLine (c.x - 5, c.y + 5, c.x + 5, c.y - 5, 1.8f);
        return;
    }
    g.drawEllipse (c.x - 8, c.y - 8, 16, 16, 1.6f);
    g.fillEllipse (c.x - 1.2f, c.y - 4.8f, 2.4f, 2.4f);
    g.fillRoundedRectangle (c.x - 1, c.y - 1.2f, 2, 6, 1.0f);
}

void OfficeView::paintDeskNote (juce::Graphics& g)
{
    const auto* entry = noteEntry();
    if (! noteHasText() || entry == nullptr || ! entry->deskImage.isValid())
        return;
    // The shift to the box is in design units, so it has to come before the fit; the other way
    // round it would be in screen pixels and drift as the window is resized.
    g.drawImageTransformed (entry->deskImage,
                            juce::AffineTransform::translation ((float) entry->box.getX(), (float) entry->box.getY())
                                .followedBy (fitTransform()));
    refreshNoteTextures();
    // The writing goes over the note's picture, so it is drawn second.
    const auto q = mapped (entry->quad);
    paintImageInQuad (g, deskTexture, q[0], q[1], q[2], q[3], deskWarpCache, deskWarpKey, note.cacheKey() + "|ow", 1.0f);
}

void OfficeView::paintLampGlow (juce::Graphics& g, juce::Rectangle<float> lamp, juce::Colour colour)
{
    // A lamp missing from the description has an empty box and gets no glow.
    if (lamp.getWidth() <= 0.0f || lamp.getHeight() <= 0.0f)
        return;
    const auto box = mappedBox (lamp);
    const auto c = box.getCentre();
    // Measured from the mapped box, so the glow grows with the view: a lamp 40 pixels wide gets a
    // radius of 88.
    const float R = 2.2f * box.getWidth();
    // The gradient reaches alpha 0 exactly at the rim of the filled circle, so no edge shows.
    juce::ColourGradient glow (colour.withAlpha ((juce::uint8) 217), c.x, c.y, colour.withAlpha ((juce::uint8) 0), c.x + R, c.y, true);
    glow.addColour (0.18, colour.withAlpha ((juce::uint8) 140));
    glow.addColour (0.45, colour.withAlpha ((juce::uint8) 41));
    g.setGradientFill (glow);
    g.fillEllipse (c.x - R, c.y - R, 2 * R, 2 * R);
}

void OfficeView::paintPhoneOverlay (juce::Graphics& g)
{
    // The line is up: the green lamp glows; nothing lights the red one.
    paintLampGlow (g, greenLamp, juce::Colour (0xff4be07a));
    for (const auto& key : phoneKeys)
    {
        // Hover and flash add up and are capped at 1 below. A hovered key starts at 1.55, so it
        // stays at full strength until the flash drops under 0.45, on the eighth tick, and then
        // settles at 0.55.
        const float e = (key.name == hoveredKey ? 0.55f : 0.0f) + (key.name == pressedKey ? keyFlash : 0.0f);
        if (e < 0.02f)
            continue;
        const float J = juce::jmin (e, 1.0f);
        // The glow sits on the physical key, not on the wider row that takes the press.
        const auto box = mappedBox (key.key);
        const auto c = box.getCentre();
        const float R = 1.6f * box.getWidth();
        const juce::Colour warm (0xffffc27a);
        juce::ColourGradient glow (warm.withAlpha (J), c.x, c.y, warm.withAlpha (0.0f), c.x + R, c.y, true);
        glow.addColour (0.3, warm.withAlpha (0.35f * J));
        g.setGradientFill (glow);
        g.fillEllipse (c.x - R, c.y - R, 2 * R, 2 * R);
    }
}

#pragma once

// Compares text drawn in an image with the same text drawn alone in a given font: the screen tests'
// check of what a panel says, and the cards' check of the face their text is drawn in.
#include <juce_graphics/juce_graphics.h>

#include <cstdlib>

namespace vant::test
{
// The share (0..1) of the text's solid pixels that the image shows in the text's colour: the text is
// drawn alone into a transparent image with the same font, colour, rectangle and justification, and
// every pixel it covers fully (fitted: drawn as one fitted line, as the take panel draws) is compared
// with the image (each channel within 40 of the colour). Small text has few fully covered pixels:
// minAlpha lowers the coverage a compared pixel needs.
inline float textMatch (const juce::Image& image, const juce::String& text, juce::Rectangle<float> r, const juce::Font& font,
                        juce::Colour colour, juce::Justification j = juce::Justification::centredLeft, bool fitted = false,
                        int minAlpha = 250)
{
    juce::Image reference (juce::Image::ARGB, image.getWidth(), image.getHeight(), true, juce::SoftwareImageType());
    {
        juce::Graphics g (reference);
        g.setFont (font);
        g.setColour (colour);
        if (fitted)
            g.drawFittedText (text, r.toNearestInt(), j, 1, 0.7f);
        else
            g.drawText (text, r, j, true);
    }
    int solid = 0, matching = 0;
    const juce::Image::BitmapData ref (reference, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData img (image, juce::Image::BitmapData::readOnly);
    const auto area = r.getSmallestIntegerContainer().getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            if (ref.getPixelColour (x, y).getAlpha() < minAlpha)
                continue;
            ++solid;
            const auto c = img.getPixelColour (x, y);
            if (std::abs (c.getRed() - colour.getRed()) <= 40 && std::abs (c.getGreen() - colour.getGreen()) <= 40
                && std::abs (c.getBlue() - colour.getBlue()) <= 40)
                ++matching;
        }
    return solid > 0 ? (float) matching / (float) solid : 0.0f;
}
} // namespace vant::test

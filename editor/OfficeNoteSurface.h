#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

// The office's sticky note: colour, five texts, the hovered action, and its two 720 x 720 textures
// (far: the headline; near: body, footnote and the two actions) in the room notes' handwriting.
// Same record and rules as the room's note surface, kept here until the room's own one is shared.
struct OfficeNoteSurface
{
    int colour = 1; // 0 yellow, 1 blue, 2 pink
    juce::String headline, body, firstAction, secondAction, footnote;
    int hover = 0; // 0 none, 1 first action, 2 second action

    static constexpr int textureSize = 720;

    void clear();
    juce::String colourName() const;
    juce::String cacheKey() const;
    juce::Image renderHeadline() const;
    juce::Image renderDetail() const;
    // 1 for the first action's area, 2 for the second's (the first wins where they overlap), else 0.
    int hitTest (juce::Point<float> texturePoint) const;
    // The texture point under a screen point of the quad (p0 = texture top-left, clockwise); false
    // outside the quad or for a quad that cannot be inverted.
    static bool texturePoint (juce::Point<float> screenPoint, const std::array<juce::Point<float>, 4>& quad,
                              juce::Point<float>& out);
};

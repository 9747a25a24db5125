#pragma once

#include "room/SceneTypes.h"

#include <juce_graphics/juce_graphics.h>

// The handwriting face of the notes and the tone paper: embedded Caveat (bold: its 700 weight), at
// 1.22 times the asked height, because the face draws small for its nominal size.
juce::Font makeNoteFont (float height, bool bold);

// A sticky note's content and its two 720 x 720 textures (transparent except for the ink): the far one
// carries only the headline, for the note seen from across the room; the near one the body, a footnote
// and up to two clickable actions. Owners warp them into the note's quad and keep them until cacheKey
// changes. Texture space: (0, 0) at the quad's first corner, (720, 720) at its third.
class NoteSurface
{
public:
    static constexpr int textureSize = 720;

    ~NoteSurface();

    void clear();                   // blue, all texts empty, no hover
    juce::String cacheKey() const;  // the texts, the colour name and the hover, joined with "|"
    juce::Image renderHeadline() const;
    juce::Image renderDetail() const;
    // 1 on the first action, 2 on the second, 0 elsewhere; the first wins where they overlap.
    int hitTest (juce::Point<float> texturePoint) const;
    // The texture point under a screen point, false outside the quad (its edges count as inside).
    static bool texturePoint (juce::Point<float> screenPoint, const SceneQuad& quad, juce::Point<float>& out);
    // "yellow", "blue" or "pink" (any other value).
    static juce::String colourName (int colour);

    bool hasText() const { return headline.isNotEmpty() || body.isNotEmpty(); }

    int colour = 1; // 0 yellow, 1 blue, 2 pink
    juce::String headline, body, firstAction, secondAction, footnote;
    int hover = 0; // 0 nothing, 1 first action, 2 second action under the mouse
};

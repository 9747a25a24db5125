#pragma once

#include "room/QuadTransform.h"

#include <juce_graphics/juce_graphics.h>

// A cached picture of a room screen and the key it was made for. Used as a warp slot (the panel
// warped into one call site's quad) or as a downscale slot (a reduced copy of a panel that is drawn
// small). Both start empty; message thread only.
struct ScreenImageSlot
{
    juce::Image image;
    juce::String key;

    // A warp slot also keeps the picture (the panel, or its reduced copy), mapping and target area
    // it was warped with, so that a panel changed in part re-warps only the pixels reading the
    // change; a downscale slot keeps the panel it was reduced from, to reduce again only there.
    juce::Image source;
    QuadTransform map;
    juce::Rectangle<int> area;
    // Pixels of the warp image (from its top-left corner) that are all fully opaque, or empty:
    // whatever lies below them is hidden when the warp is drawn at full strength.
    juce::Rectangle<int> opaque;
};

// The slots of the two live screens: one warp per call site and one reduced copy per screen, shared
// by that screen's call sites.
struct ScreenSlots
{
    ScreenImageSlot metronomeRoomWarp, metronomeCloseWarp, metronomeViewWarp, metronomeScaledPanel;
    ScreenImageSlot tapeRoomWarp, tapeCloseWarp, tapeViewWarp, tapeScaledPanel;

    // Another warp slot of the screen whose downscale slot is `scaled` that already holds the warp
    // for this key, or nullptr. Call sites whose quads coincide on the shown plate (the metronome
    // close-up's "metro_screen" and the close view's own screen) then share one warp per change.
    ScreenImageSlot* sameWarp (const juce::String& key, const ScreenImageSlot& self, const ScreenImageSlot& scaled);

    // False in tests that compare a frame with the close-up's screen drawn whole under the
    // metronome close view's own.
    bool skipCoveredScreen = true;

    // Warps made so far (whole or in part): benchmarks and tests count them.
    int warpsMade = 0;
};

#pragma once

#include <juce_graphics/juce_graphics.h>

// A cached picture of a room screen and the key it was made for. Used as a warp slot (the panel
// warped into one call site's quad) or as a downscale slot (a reduced copy of a panel that is drawn
// small). Both start empty; message thread only.
struct ScreenImageSlot
{
    juce::Image image;
    juce::String key;
};

// The slots of the two live screens: one warp per call site and one reduced copy per screen, shared
// by that screen's call sites.
struct ScreenSlots
{
    ScreenImageSlot metronomeRoomWarp, metronomeCloseWarp, metronomeViewWarp, metronomeScaledPanel;
    ScreenImageSlot tapeRoomWarp, tapeCloseWarp, tapeScaledPanel;
};

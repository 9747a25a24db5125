#pragma once

#include "screens/ScreenSlots.h"

#include <juce_graphics/juce_graphics.h>

// Reduced copies of the live screens' panels, for screens drawn small. The copy is what
// Image::rescaled (w, h, highResamplingQuality) makes of the panel, pixel for pixel; a panel changed
// in part since the slot's last reduction has only the reduced pixels that read a changed pixel
// made again. The slot keeps the panel it was reduced from (`source`) to compare with the next;
// a reduction shared with a warp slot (which compares in turn) is copied before it is changed.
// Message thread only.
void reducePanel (ScreenImageSlot& scaled, const juce::Image& panel, int w, int h);

// The pixels of `areas` (reduced pixels) of the reduction of `panel` to out's size, drawn into out
// as Image::rescaled (out's size, highResamplingQuality) draws them; ARGB images only.
void reducePanelAreas (const juce::Image& panel, juce::Image& out, const juce::RectangleList<int>& areas);

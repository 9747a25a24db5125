#pragma once

// Shared helpers of the screen tests: the room view from the generated art with a core attached,
// made-up key presses, and pixel checks.
#include "core/VantCore.h"
#include "tests/room/RoomTestSupport.h"

#include <cmath>

namespace vant::test
{
struct RoomWithCore
{
    RoomWithCore()
    {
        core.prepare (48000.0, 512);
        view = makeRoom();
        view->metronome = &core.metronome;
        view->pitchDetector = &core.tuner;
        view->tapePlayer = &core.tape;
    }

    // Opens a close view at full zoom and light.
    void show (const juce::String& name)
    {
        view->currentView = name;
        view->zoom = 1.0f;
        view->lightLevel = 1.0f;
    }

    VantCore core;
    std::unique_ptr<VantView> view;
};

inline juce::KeyPress keyFor (juce::juce_wchar c) { return juce::KeyPress ((int) c, {}, c); }
inline juce::KeyPress keyCode (int code) { return juce::KeyPress (code); }

inline bool near (juce::Colour a, juce::Colour b, int tolerance = 12)
{
    return std::abs ((int) a.getRed() - (int) b.getRed()) <= tolerance && std::abs ((int) a.getGreen() - (int) b.getGreen()) <= tolerance
        && std::abs ((int) a.getBlue() - (int) b.getBlue()) <= tolerance;
}

// How many pixels of the area are close to the colour.
inline int countNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance = 12)
{
    int n = 0;
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (near (image.getPixelAt (x, y), colour, tolerance))
                ++n;
    return n;
}

// Pixels of the area that differ from the colour (text, outlines, marks).
inline int countNotNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance = 30)
{
    const auto a = area.getIntersection (image.getBounds());
    return a.getWidth() * a.getHeight() - countNear (image, a, colour, tolerance);
}

inline void writePng (const juce::Image& image, const juce::String& name)
{
    const auto folder = juce::File (VANT_BINARY_DIR).getChildFile ("screen-renders");
    folder.createDirectory();
    const auto file = folder.getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    if (out.openedOk())
        juce::PNGImageFormat().writeImageToStream (image, out);
}
} // namespace vant::test

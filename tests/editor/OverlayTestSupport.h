#pragma once

// Shared helpers of the office, guide, help map and dialogue tests: a host window on the (virtual)
// desktop so components are really showing, a clock the test drives, painting into images and the
// renders folder.
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace vant::overlaytest
{
// A parent at the editor's size holding the child, which counts as on screen while it and the
// parent are visible (the tests have no desktop window).
struct ShowingHost
{
    juce::Component window;
    template <typename C>
    ShowingHost (C& child, int w, int h)
    {
        window.setSize (w, h);
        window.setVisible (true);
        window.addAndMakeVisible (child);
        child.setBounds (0, 0, w, h);
        child.showingCheck = [&child] { return child.isVisible(); };
    }
    ~ShowingHost() { window.removeAllChildren(); }
};

// A millisecond clock that only moves when the test says so.
struct ManualClock
{
    double ms = 1000.0;
    std::function<double()> source() { return [this] { return ms; }; }
    void advanceSeconds (double s) { ms += s * 1000.0; }
};

inline juce::Image paintComponent (juce::Component& c, juce::Colour background = juce::Colours::transparentBlack)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, c.getWidth()), juce::jmax (1, c.getHeight()), true,
                       juce::SoftwareImageType());
    juce::Graphics g (image);
    if (! background.isTransparent())
        g.fillAll (background);
    c.paint (g);
    return image;
}

// The pixel composited over black, as the eye would see it on a dark screen.
inline juce::Colour pixel (const juce::Image& image, float x, float y)
{
    return juce::Colours::black.overlaidWith (image.getPixelAt ((int) x, (int) y));
}

inline juce::File rendersFolder()
{
    auto folder = juce::File (VANT_BINARY_DIR).getChildFile ("office-renders");
    folder.createDirectory();
    return folder;
}

inline void writeRender (const juce::Image& image, const juce::String& name)
{
    auto file = rendersFolder().getChildFile (name);
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    ASSERT_TRUE (out.openedOk());
    ASSERT_TRUE (png.writeImageToStream (image, out));
}

inline juce::File generatedArt() { return juce::File (VANT_BINARY_DIR).getChildFile ("render/ui"); }

inline juce::MouseEvent mouseOn (juce::Component& c, juce::Point<float> p, juce::ModifierKeys mods = {})
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (source, p, mods, juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, p,
                             now, 1, false);
}
} // namespace vant::overlaytest

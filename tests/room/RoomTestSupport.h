#pragma once

// Shared helpers of the room view tests: the generated art tree, a view built from it at a window
// size, and made-up mouse events to drive the handlers without a display.
#include "room/VantView.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace vant::test
{
inline juce::File generatedArt()
{
    return juce::File (VANT_BINARY_DIR).getChildFile ("render/ui");
}

inline std::unique_ptr<VantView> makeRoom (const juce::File& folder = generatedArt(), int w = 1520, int h = 840)
{
    auto view = std::make_unique<VantView> (folder);
    view->setSize (w, h);
    view->fadeIn = 1.0f;
    return view;
}

inline juce::MouseEvent mouseAt (VantView& view, juce::Point<float> p, juce::ModifierKeys mods = {}, juce::Point<float> downAt = {})
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (source, p, mods, juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &view,
                             &view, now, downAt.isOrigin() ? p : downAt, now, 1, false);
}

inline void click (VantView& view, juce::Point<float> p, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
{
    view.mouseDown (mouseAt (view, p, mods));
    view.mouseUp (mouseAt (view, p, {}));
}

// A plate point in view pixels through the view's fit.
inline juce::Point<float> viewPoint (const VantView& view, juce::Point<float> plate)
{
    return plate.transformedBy (view.fitTransform);
}

inline juce::Image paintToImage (VantView& view)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, view.getWidth()), juce::jmax (1, view.getHeight()), true,
                       juce::SoftwareImageType());
    juce::Graphics g (image);
    view.paint (g);
    return image;
}

// A slider with a range, as the editor's hidden controls are.
// The build folder's "room-renders", where the room tests leave pictures for a person to look at.
// Two ARGB images of one size hold the same bytes in every pixel.
inline bool sameArgbBytes (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;
    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly), db (b, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < a.getHeight(); ++y)
        if (std::memcmp (da.getLinePointer (y), db.getLinePointer (y), (size_t) a.getWidth() * 4) != 0)
            return false;
    return true;
}

inline juce::File roomRendersFolder()
{
    auto folder = juce::File (VANT_BINARY_DIR).getChildFile ("room-renders");
    folder.createDirectory();
    return folder;
}

// Writes the image as a PNG file, replacing what was there.
inline void writePng (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk());
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
}

inline std::unique_ptr<juce::Slider> makeSlider (double lo, double hi, double interval, double value)
{
    auto s = std::make_unique<juce::Slider>();
    s->setRange (lo, hi, interval);
    s->setValue (value, juce::dontSendNotification);
    return s;
}

// A room with something moving everywhere: every knob strip on a slider of its own (kept in
// `sliders`), the pedals lit, the cables, the speaker and the lamp alive.
inline void setUpLiveRoom (VantView& v, std::vector<std::unique_ptr<juce::Slider>>& sliders)
{
    for (auto& [id, strip] : v.knobStrips)
    {
        sliders.push_back (makeSlider (0, 1, 0, 0.4));
        strip.slider = sliders.back().get();
    }
    for (auto& l : v.pedalLights)
        l = 0.8f;
    v.cableLevel = 0.6f;
    v.speakerLevel = 0.4f;
    v.lampLevel = 0.9f;
}
} // namespace vant::test

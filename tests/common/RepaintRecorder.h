#pragma once

// Records what a component asks to repaint and how often it is painted: a test puts one in as the
// component's cached image (the toolkit hands it every repaint request of the component, and asks it
// to paint the component within its parent), and it passes everything on as if it were not there.
#include <juce_gui_basics/juce_gui_basics.h>

namespace vant::test
{
class RepaintRecorder final : public juce::CachedComponentImage
{
public:
    explicit RepaintRecorder (juce::Component& c) : component (c) { component.setCachedComponentImage (this); }
    ~RepaintRecorder() override = default; // the component owns and deletes its cached image

    void paint (juce::Graphics& g) override
    {
        ++paints;
        component.paintEntireComponent (g, false);
    }
    bool invalidateAll() override
    {
        areas.add (component.getLocalBounds());
        ++requests;
        return true;
    }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        areas.add (area.getIntersection (component.getLocalBounds()));
        ++requests;
        return true;
    }
    void releaseResources() override {}

    // The areas asked for since the last take, and forgets them.
    juce::RectangleList<int> take()
    {
        auto taken = areas;
        areas.clear();
        return taken;
    }

    juce::Component& component;
    juce::RectangleList<int> areas;
    int requests = 0, paints = 0;
};

// The pixels covered by a list of rectangles that do not overlap (a RectangleList keeps them so).
inline juce::int64 areaOf (const juce::RectangleList<int>& list)
{
    juce::int64 total = 0;
    for (const auto& r : list)
        total += (juce::int64) r.getWidth() * r.getHeight();
    return total;
}
} // namespace vant::test

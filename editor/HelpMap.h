#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

// The help overlay: over the guitar room or the office, a labelled box for each thing that can be
// clicked, a curved leader from the box to a dot on the thing, and a hint box beside the control that
// opened it. Pure drawing: it never takes a click (the view underneath gets it) and draws no
// background. Map space is 1900 x 1050, fitted to cover and centred on both axes. Message thread only.
class HelpMap : public juce::Component
{
public:
    struct Entry
    {
        juce::Point<float> labelPoint; // top-left of the label box, map space
        juce::String title, subtitle;
        std::vector<juce::Point<float>> anchors; // one leader and dot each, map space
    };

    HelpMap();

    std::function<void()> onClose;                        // Escape
    std::function<juce::Rectangle<float>()> hintAnchor;   // the hint box goes beside this, overlay pixels
    int mode = 0;                                         // 1: office table; otherwise the room's

    static constexpr float mapWidth = 1900.0f, mapHeight = 1050.0f;
    static const std::vector<Entry>& roomTable();
    static const std::vector<Entry>& officeTable();
    const std::vector<Entry>& table() const { return mode == 1 ? officeTable() : roomTable(); }

    // The cover fit of map space into w x h: scale e and offset.
    struct Fit { float e = 1, ox = 0, oy = 0; };
    static Fit fitFor (float w, float h);
    // An entry's label box in overlay pixels for the fit (text scale k = 1.25 e).
    static juce::Rectangle<float> labelBox (const Entry& entry, const Fit& fit);

    bool hitTest (int x, int y) override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HelpMap)
};

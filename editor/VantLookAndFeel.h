#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The editor's look: LookAndFeel_V4 with the room's dark colours, set on the editor so its plain JUCE
// children and the pop-up menus it opens draw with them; every label in an 11.5 px sans-serif face.
class VantLookAndFeel : public juce::LookAndFeel_V4
{
public:
    VantLookAndFeel();

    juce::Font getLabelFont (juce::Label& label) override;
};

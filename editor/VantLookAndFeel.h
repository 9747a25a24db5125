#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Resolves JUCE's default sans-serif (a font that names no face of its own, such as juce::Font (15.0f))
// to the face map's embedded face (ZB::Embedded::typefaceForName), bold and plain by the font's style,
// so such text draws the same on every machine. Other names keep JUCE's own lookup.
class EmbeddedFaceLookAndFeel : public juce::LookAndFeel_V4
{
public:
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override;
};

// The editor's look: LookAndFeel_V4 with the room's dark colours, set on the editor so its plain JUCE
// children and the pop-up menus it opens draw with them; every label in an 11.5 px sans-serif face.
//
// JUCE asks only its default look-and-feel for a font's face. So while any editor look exists, JUCE's
// default look-and-feel is one shared EmbeddedFaceLookAndFeel (JUCE's own colours, the embedded faces),
// and the one before it comes back when the last editor look goes. Each deliverable has its own copy
// of JUCE (a host's look-and-feel is never touched). Message thread only.
class VantLookAndFeel : public EmbeddedFaceLookAndFeel
{
public:
    VantLookAndFeel();
    ~VantLookAndFeel() override;

    juce::Font getLabelFont (juce::Label& label) override;

private:
    struct DefaultFaces; // the shared default look, installed while it has users
    juce::SharedResourcePointer<DefaultFaces> defaultFaces;
};

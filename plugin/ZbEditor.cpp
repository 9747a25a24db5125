#include "plugin/ZbEditor.h"

#include "engine/Version.h"
#include "plugin/ZbProcessor.h"

namespace vant
{
ZbEditor::ZbEditor (ZbProcessor& owner) : juce::AudioProcessorEditor (owner), processor (owner)
{
    setResizable (true, true);
    getConstrainer()->setFixedAspectRatio (38.0 / 21.0);
    setResizeLimits (570, 315, 3040, 1680);
    const auto size = processor.getEditorSize();
    setSize (size.getWidth(), size.getHeight());
    ready = true;
}

void ZbEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff15130f));
    g.setColour (juce::Colour (0xffe8dcc4));
    g.setFont (juce::Font (static_cast<float> (getHeight()) * 0.08f, juce::Font::bold));
    g.drawText (productName(), getLocalBounds(), juce::Justification::centred);
}

void ZbEditor::resized()
{
    // The host keeps the size with the project: a changed size is non-parameter state.
    if (ready && processor.setEditorSize (getWidth(), getHeight()))
        processor.updateHostDisplay (juce::AudioProcessorListener::ChangeDetails().withNonParameterStateChanged (true));
}
} // namespace vant

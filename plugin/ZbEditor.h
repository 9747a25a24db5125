#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace vant
{
class ZbProcessor;

// The plug-in's editor window until the room is shown in it: a plain dark window with the product's
// name at the processor's editor size, keeping the room's 38:21 aspect. Message thread only.
class ZbEditor final : public juce::AudioProcessorEditor
{
public:
    explicit ZbEditor (ZbProcessor& owner);

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    ZbProcessor& processor;
    bool ready = false; // construction finished; resizes are now reported

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZbEditor)
};
} // namespace vant

#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace vant::test
{
// Finds "Vantoro" in the built bundle and instantiates it prepared at the given rate and block size.
inline std::unique_ptr<juce::AudioPluginInstance> loadVantoroPlugin (double rate, int block)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    const auto bundle = juce::File (VANT_VST3_BUNDLE).getLinkedTarget();
    format.findAllTypesForFile (found, bundle.getFullPathName());
    for (auto* description : found)
    {
        if (description->name != "Vantoro")
            continue;
        juce::String error;
        auto instance = format.createInstanceFromDescription (*description, rate, block, error);
        if (instance == nullptr)
            return nullptr;
        instance->setPlayConfigDetails (instance->getTotalNumInputChannels(),
                                        instance->getTotalNumOutputChannels(), rate, block);
        instance->prepareToPlay (rate, block);
        return instance;
    }
    return nullptr;
}
} // namespace vant::test

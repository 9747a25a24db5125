#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace vant::test
{
// The built bundle's description of "Vantoro", or false when the bundle holds none.
inline bool findVantoroDescription (juce::PluginDescription& result)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    const auto bundle = juce::File (VANT_VST3_BUNDLE).getLinkedTarget();
    format.findAllTypesForFile (found, bundle.getFullPathName());
    for (auto* description : found)
    {
        if (description->name == "Vantoro")
        {
            result = *description;
            return true;
        }
    }
    return false;
}

// A new instance from the built bundle, not yet prepared (so its buses can still be changed).
inline std::unique_ptr<juce::AudioPluginInstance> createVantoroPlugin (double rate, int block)
{
    juce::PluginDescription description;
    if (! findVantoroDescription (description))
        return nullptr;
    juce::VST3PluginFormat format;
    juce::String error;
    return format.createInstanceFromDescription (description, rate, block, error);
}

// Prepares an instance with its current buses, as a host does before playing.
inline void prepareVantoroPlugin (juce::AudioPluginInstance& instance, double rate, int block)
{
    instance.setPlayConfigDetails (instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels(), rate,
                                   block);
    instance.prepareToPlay (rate, block);
}

// Finds "Vantoro" in the built bundle and instantiates it prepared at the given rate and block size.
inline std::unique_ptr<juce::AudioPluginInstance> loadVantoroPlugin (double rate, int block)
{
    auto instance = createVantoroPlugin (rate, block);
    if (instance != nullptr)
        prepareVantoroPlugin (*instance, rate, block);
    return instance;
}

// The id under which the host sees a parameter with the given plug-in id.
inline juce::String hostParameterId (const juce::String& pluginId)
{
    return juce::String (juce::String (pluginId).hashCode() & 0x7fffffff);
}

// The instance's parameter with the given plug-in id, or null.
inline juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance, const juce::String& pluginId)
{
    const auto wanted = hostParameterId (pluginId);
    for (auto* parameter : instance.getParameters())
        if (auto* withId = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
            if (withId->getParameterID() == wanted)
                return parameter;
    return nullptr;
}
} // namespace vant::test

/*
 * A stateless stereo or mono pass-through plug-in: the host creates it through the factory at the
 * end, agrees a bus layout, then has each block edited in place.
 */
#include <juce_audio_processors/juce_audio_processors.h>

// Passes audio through until the real processor lands.
class PlaceholderProcessor final : public juce::AudioProcessor
{
public:
    PlaceholderProcessor()
        : AudioProcessor (BusesProperties().withInput ("Input", juce::AudioChannelSet::mono(), true)
                                           .withOutput ("Output", juce::AudioChannelSet::stereo(), true)) {}

    const juce::String getName() const override { return JucePlugin_Name; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        // JUCE hands input and output over in one buffer, so channel 0 already holds its output.
        // With mono in and stereo out, channel 1 carries no input and needs this copy; a
        // one-channel buffer skips it.
        if (getTotalNumInputChannels() > 0 && buffer.getNumChannels() > 1)
            buffer.copyFrom (1, 0, buffer, 0, 0, buffer.getNumSamples());
    }
    // Accepts the four mono and stereo pairings; a disabled main bus has an empty channel set and
    // is refused.
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override
    {
        const auto out = layouts.getMainOutputChannelSet();
        const auto in = layouts.getMainInputChannelSet();
        return (out == juce::AudioChannelSet::mono() || out == juce::AudioChannelSet::stereo())
            && (in == juce::AudioChannelSet::mono() || in == juce::AudioChannelSet::stereo());
    }
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    // JUCE expects at least one program, even without presets.
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return "Vant"; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};

// The caller owns the returned object. PluginEntry.cpp defines this function too, so one binary
// can link only one of them.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new PlaceholderProcessor(); }

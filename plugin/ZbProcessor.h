#pragma once

#include "core/VantCore.h"
#include "engine/ToneTable.h"
#include "plugin/ParameterBinding.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>

class VantUi;

namespace vant
{
// The plug-in's audio processor. It owns one VantCore, publishes 42 host parameters bound to the
// engine's tone fields (and the metronome's host-sync flag) through the tone table, feeds the host's
// audio and transport to the core, reports the resampler's latency and keeps its state as the tone
// document.
//
// Threads: processBlock and processBlockBypassed run on the host's audio thread; prepareToPlay,
// releaseResources and the 50 ms timer on the message thread; the state calls on the host's message
// thread or another thread of its own. Everything shared between them is an atomic (see the members).
class ZbProcessor final : public juce::AudioProcessor, public juce::Timer
{
public:
    ZbProcessor();
    ~ZbProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;

    double getTailLengthSeconds() const override { return 6.0; } // the longest reverb decay
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool supportsMPE() const override { return false; }
    bool isMidiEffect() const override { return false; }

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return "Vant"; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destination) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // The plug-in's own "bypass" parameter is the host's bypass too, so a host shows one "Bypass" and
    // its bypass button moves the engine's bypass (no extra parameter from the wrapper).
    juce::AudioProcessorParameter* getBypassParameter() const override { return bypassParameter; }

    // Message thread, every 50 ms: room settings into the engine, room edits to the host.
    void timerCallback() override;

    // ---- host parameters (see ParameterBinding) ----
    void syncFromHost() noexcept;  // host to engine; audio thread, first thing in every block
    void pushChangesToHost();      // engine to host where only the engine changed; message thread
    void pushAllToHost();          // engine to host for every parameter; after a restored state

    // The binding of a host id, or null.
    ParameterBinding* findBinding (const juce::String& hostId) noexcept;

    // ---- used by the editor ----
    // Stores a usable editor size (32..3040 x 18..1680, aspect within 0.02 of 38:21); true when the
    // stored size changed.
    bool setEditorSize (int width, int height) noexcept;
    juce::Rectangle<int> getEditorSize() const noexcept;
    // The room shows powered: the power parameter is on, audio runs and the bypass is off (the
    // "bypass" parameter, or a host that calls processBlockBypassed).
    bool isRoomLit() const noexcept;

    static constexpr int defaultEditorWidth = 1064, defaultEditorHeight = 588;

    // ---- members in their fixed order ----

    std::atomic<bool> audioActive { true };   // set by prepareToPlay and processBlock, cleared by releaseResources
    std::atomic<bool> hostBypassed { false }; // set by processBlockBypassed, cleared by prepareToPlay and processBlock
    VantCore core;
    // The room editor while no editor window holds it: the first window builds it, a closing window
    // suspends it and gives it back, the next one takes it over (message thread only).
    std::unique_ptr<VantUi> roomEditor;
    std::deque<ParameterBinding> bindings; // registration order; element addresses stay put as it grows
    std::atomic<std::uint64_t> editorSize { packSize (defaultEditorWidth, defaultEditorHeight) }; // w << 32 | h
    // Set when the host side changed engine state (automation, a restored state); the editor window
    // that resyncs its controls clears it.
    std::atomic<bool> stateChanged { false };
    juce::AudioParameterBool* powerParameter = nullptr;  // owned by the base
    juce::AudioParameterBool* bypassParameter = nullptr; // owned by the base; the host's bypass

private:
    static constexpr std::uint64_t packSize (int w, int h) noexcept
    {
        return (static_cast<std::uint64_t> (static_cast<std::uint32_t> (w)) << 32) | static_cast<std::uint32_t> (h);
    }

    void addParameters();
    void addBoolParameter (const ToneTableRow& row);
    void addFloatParameter (const ToneTableRow& row);
    void addChoiceParameter (const ToneTableRow& row);
    void addPowerParameter (const ToneTableRow& row);
    void updateHostTransport() noexcept;

    // The two bindings the short-delay rule of syncFromHost looks at.
    ParameterBinding* delayTimeBinding = nullptr;
    ParameterBinding* shortTimeBinding = nullptr;
    ParameterBinding* powerBinding = nullptr;
    ParameterBinding* bypassBinding = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZbProcessor)
};
} // namespace vant

#include "plugin/ZbProcessor.h"

#include "editor/VantUi.h"
#include "engine/Version.h"
#include "online/CoreUpdateCheck.h"
#include "plugin/ZbEditor.h"

#include <juce_graphics/juce_graphics.h>

#include <cmath>

namespace vant
{
namespace
{
bool isMonoOrStereo (const juce::AudioChannelSet& set)
{
    return set == juce::AudioChannelSet::mono() || set == juce::AudioChannelSet::stereo();
}
} // namespace

ZbProcessor::ZbProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::mono(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    addParameters();
    UpdateCheck::installInto (core); // the version check that startSound starts
    core.startSound();               // the sounds are in before any editor opens
    // Pictures nothing uses stay cached for ten minutes, so reopening the editor is quick.
    juce::ImageCache::setCacheTimeout (600000);
    startTimer (50);
}

ZbProcessor::~ZbProcessor()
{
    stopTimer();
    roomEditor.reset(); // it refers to the core
    bindings.clear();
    // The core goes next (stopping its threads), then the bases, which delete the parameters.
}

const juce::String ZbProcessor::getName() const { return productName(); }

//==============================================================================
void ZbProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    audioActive.store (true);
    hostBypassed.store (false);
    core.prepare (sampleRate, maximumExpectedSamplesPerBlock);

    // The resampler delays the whole signal by its filter length: ceil(r x 64 + 32) device samples.
    int latency = 0;
    if (core.engine.resamplingActive.load())
        latency = static_cast<int> (std::ceil (std::fma (core.engine.mainConverter.downRatio(), 64.0, 32.0)));
    if (latency != getLatencySamples())
        setLatencySamples (latency); // tells the host that the latency changed
}

void ZbProcessor::releaseResources() { audioActive.store (false); }

void ZbProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    audioActive.store (true);
    hostBypassed.store (false);
    const juce::ScopedNoDenormals noDenormals;

    syncFromHost();

    const int n = buffer.getNumSamples();
    if (n <= 0)
        return;
    const int outputs = std::min (getTotalNumOutputChannels(), buffer.getNumChannels());
    if (getTotalNumInputChannels() <= 0 || outputs <= 0)
    {
        buffer.clear();
        return;
    }

    updateHostTransport();

    // Channel 0 is the input and the left output; a second input channel is overwritten.
    float* left = buffer.getWritePointer (0);
    float* right = outputs >= 2 ? buffer.getWritePointer (1) : left;
    core.process (left, left, right, n);
}

void ZbProcessor::updateHostTransport() noexcept
{
    // Values the host leaves out keep their previous content (120 bpm and 4/4 at first).
    auto& t = core.hostTransport;
    t.valid = true;
    t.playing = false;
    auto* head = getPlayHead();
    if (head == nullptr)
        return;
    const auto position = head->getPosition();
    if (! position.hasValue())
        return;
    t.playing = position->getIsPlaying();
    if (const auto bpm = position->getBpm())
        t.tempo = *bpm;
    if (const auto ppq = position->getPpqPosition())
        t.ppqPosition = *ppq;
    if (const auto bar = position->getPpqPositionOfLastBarStart())
        t.barStartPpq = *bar;
    if (const auto signature = position->getTimeSignature())
    {
        t.numerator = signature->numerator;
        t.denominator = signature->denominator;
    }
}

void ZbProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // A host that bypasses by this call rather than by the "bypass" parameter: the input passes
    // undelayed; outputs without an input channel are silent.
    hostBypassed.store (true);
    const int last = std::min (getTotalNumOutputChannels(), buffer.getNumChannels());
    for (int channel = getMainBusNumInputChannels(); channel < last; ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());
}

bool ZbProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    return isMonoOrStereo (layouts.getMainInputChannelSet()) && isMonoOrStereo (layouts.getMainOutputChannelSet());
}

//==============================================================================
void ZbProcessor::timerCallback()
{
    core.engine.applyRoomSettings(); // room changes take effect while no editor is open too
    pushChangesToHost();
}

juce::AudioProcessorEditor* ZbProcessor::createEditor() { return new ZbEditor (*this); }

bool ZbProcessor::setEditorSize (int width, int height) noexcept
{
    if (width < 32 || width > 3040 || height < 18 || height > 1680)
        return false;
    if (std::abs (static_cast<double> (width) / height - 1.8095238095238095) > 0.02) // 38:21
        return false;
    const auto packed = packSize (width, height);
    return editorSize.exchange (packed) != packed;
}

juce::Rectangle<int> ZbProcessor::getEditorSize() const noexcept
{
    const auto packed = editorSize.load();
    return { static_cast<int> (packed >> 32), static_cast<int> (packed & 0xffffffffu) };
}

bool ZbProcessor::isRoomLit() const noexcept
{
    return powerParameter != nullptr && powerParameter->get() && audioActive.load() && ! hostBypassed.load()
           && ! (bypassParameter != nullptr && bypassParameter->get());
}
} // namespace vant

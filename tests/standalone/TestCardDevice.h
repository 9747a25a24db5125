#pragma once

// A sound card that exists only in the test, for the device manager of a main component hosted in the
// test program: a device type "Test card" whose devices open at the rate asked for (when they offer it)
// with the channels asked for, tell their callback they are about to start, and never run audio. A
// device can be made to refuse its opens (as when another program holds it), and the type's default
// device can move (as when the system's default changes). Message thread only, like the device manager.

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>

namespace vant::test
{
// What the test changes while the cards are in use.
struct TestCards
{
    juce::StringArray names { "Desk A", "Desk B" };
    juce::Array<double> rates { 44100.0, 48000.0 };
    int defaultIndex = 0;
    juce::StringArray refused; // devices whose opens fail from now on
};

class TestCardDevice final : public juce::AudioIODevice
{
public:
    TestCardDevice (const juce::String& name, std::shared_ptr<TestCards> c) : juce::AudioIODevice (name, "Test card"), cards (std::move (c)) {}
    ~TestCardDevice() override { close(); }

    juce::StringArray getOutputChannelNames() override { return { "Out 1", "Out 2" }; }
    juce::StringArray getInputChannelNames() override { return { "In 1", "In 2" }; }
    juce::Array<double> getAvailableSampleRates() override { return cards->rates; }
    juce::Array<int> getAvailableBufferSizes() override { return { 256, 512 }; }
    int getDefaultBufferSize() override { return 256; }

    juce::String open (const juce::BigInteger& inputs, const juce::BigInteger& outputs, double sampleRate, int bufferSize) override
    {
        close();
        if (cards->refused.contains (getName()))
            return lastError = getName() + " is in use by another program";
        lastError.clear();
        rate = cards->rates.contains (sampleRate) ? sampleRate : cards->rates.getFirst();
        buffer = bufferSize > 0 ? bufferSize : 256;
        activeInputs = inputs;
        activeInputs.setRange (2, juce::jmax (0, inputs.getHighestBit() + 1 - 2), false);
        activeOutputs = outputs;
        activeOutputs.setRange (2, juce::jmax (0, outputs.getHighestBit() + 1 - 2), false);
        opened = true;
        return {};
    }
    void close() override
    {
        stop();
        opened = false;
    }
    bool isOpen() override { return opened; }
    void start (juce::AudioIODeviceCallback* newCallback) override
    {
        if (! opened || newCallback == nullptr || newCallback == callback)
            return;
        stop();
        newCallback->audioDeviceAboutToStart (this);
        callback = newCallback;
    }
    void stop() override
    {
        if (auto* c = std::exchange (callback, nullptr))
            c->audioDeviceStopped();
    }
    bool isPlaying() override { return callback != nullptr; }
    juce::String getLastError() override { return lastError; }
    int getCurrentBufferSizeSamples() override { return buffer; }
    double getCurrentSampleRate() override { return rate; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return activeOutputs; }
    juce::BigInteger getActiveInputChannels() const override { return activeInputs; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

private:
    std::shared_ptr<TestCards> cards;
    bool opened = false;
    double rate = 48000.0;
    int buffer = 256;
    juce::BigInteger activeInputs, activeOutputs;
    juce::AudioIODeviceCallback* callback = nullptr;
    juce::String lastError;
};

class TestCardType final : public juce::AudioIODeviceType
{
public:
    explicit TestCardType (std::shared_ptr<TestCards> c) : juce::AudioIODeviceType ("Test card"), cards (std::move (c)) {}

    void scanForDevices() override {}
    juce::StringArray getDeviceNames (bool) const override { return cards->names; }
    int getDefaultDeviceIndex (bool) const override { return cards->defaultIndex; }
    int getIndexOfDevice (juce::AudioIODevice* device, bool) const override
    {
        return device == nullptr ? -1 : cards->names.indexOf (device->getName());
    }
    bool hasSeparateInputsAndOutputs() const override { return false; }
    juce::AudioIODevice* createDevice (const juce::String& output, const juce::String& input) override
    {
        const auto name = output.isNotEmpty() ? output : input;
        return cards->names.contains (name) ? new TestCardDevice (name, cards) : nullptr;
    }

private:
    std::shared_ptr<TestCards> cards;
};
} // namespace vant::test

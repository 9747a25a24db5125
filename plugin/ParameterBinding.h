#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

namespace vant
{
// One host parameter bound to the engine field it stands for. The parameter is owned by the
// juce::AudioProcessor; the binding only points at it.
//
// Threads: get and set are called from the audio thread (syncFromHost) and the message or host state
// thread (the push operations); the engine fields they touch are atomics written by exchange. lastSent
// is written by whichever side copied a value last: the audio thread (host to engine) or the message
// thread (engine to host). Nobody frees anything here; the bindings live as long as the processor.
struct ParameterBinding
{
    ParameterBinding (juce::RangedAudioParameter* p, std::function<float()> getter,
                      std::function<void (float)> setter, float initial)
        : parameter (p), get (std::move (getter)), set (std::move (setter)), lastSent (asHostHolds (initial))
    {
    }

    juce::RangedAudioParameter* parameter = nullptr; // not owned
    std::function<float()> get;       // the bound field in parameter units (dB, ms, %, index ...)
    std::function<void (float)> set;  // a value in parameter units into the field, by exchange
    // Parameter units: the value last copied between host and engine, as the host holds it.
    std::atomic<float> lastSent;

    // The host's value in parameter units: the normalised value, clamped, converted and snapped.
    float hostValue() const noexcept
    {
        const auto& range = parameter->getNormalisableRange();
        return range.snapToLegalValue (parameter->convertFrom0to1 (juce::jlimit (0.0f, 1.0f, parameter->getValue())));
    }

    // What the host holds after being sent v. The host keeps a normalised float, so a value such as
    // 505 ms in 20..1500 comes back a few 0.00001 units off; comparing in this form keeps that rounding
    // from reading as a change on either side.
    float asHostHolds (float v) const noexcept
    {
        const auto& range = parameter->getNormalisableRange();
        return range.snapToLegalValue (parameter->convertFrom0to1 (parameter->convertTo0to1 (range.snapToLegalValue (v))));
    }

    // Sends a value in parameter units to the host (snapped, normalised, listeners told); no gesture.
    void sendToHost (float value)
    {
        const float snapped = parameter->getNormalisableRange().snapToLegalValue (value);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (snapped));
    }

    JUCE_DECLARE_NON_COPYABLE (ParameterBinding)
};
} // namespace vant

#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace vant
{
// One metronome set-up as the screens edit it: a practice ladder from `start` to `end` in steps of
// `step` bpm, one rung every `stepDurationSec`, plus bar, pulse pattern and click sound.
struct MetronomeSettings
{
    int start = 250;                 // bpm
    int end = 270;                   // bpm, top rung
    int step = 10;                   // bpm between rungs
    juce::String mode { "random" };  // "step", "ramp" or "random"
    double stepDurationSec = 60.0;   // seconds on each rung
    double rampSec = 10.0;           // glide time to a new rung in "ramp"
    bool loop = true;                // start the ladder again after its top rung
    bool halfSpeed = false;          // click at half the tempo
    int beatsPerMeasure = 4;         // the first beat of a bar is accented
    int subdivision = 1;             // pulses per beat
    double feel = 0.5;               // swing: 0.5 straight
    juce::String sound { "beep" };   // "beep", "wood" or "click"
    float clickVolume = 1.0f;        // gain 0..1
    std::vector<bool> mutes { false }; // one flag per pulse of a beat; set = silent

    MetronomeSettings() = default;

    // The set-up a user starts from in a screen mode ("standard", "learn", "advanced").
    static MetronomeSettings defaultsFor (const juce::String& uiMode);

    void copyFrom (const MetronomeSettings& other);
    void moveFrom (MetronomeSettings&& other) noexcept;

    // The fourteen attributes of a set-up, always all of them, in their fixed order.
    void writeXmlAttributes (juce::XmlElement& element) const;
    // Missing or non-finite values give the defaults of a default-constructed set-up; numbers clamp.
    static MetronomeSettings fromXmlAttributes (const juce::XmlElement& element);
};

bool operator== (const MetronomeSettings& a, const MetronomeSettings& b);
inline bool operator!= (const MetronomeSettings& a, const MetronomeSettings& b) { return ! (a == b); }

// The compact, clamped form of a set-up that the audio thread runs. Trivially copyable so it can
// be handed over by plain copy under the metronome's spin flag.
struct MetronomeSnapshot
{
    static constexpr int maxMutes = 8;

    int32_t start = 120, end = 120, step = 5;
    int32_t ladderMode = 0;          // 0 step, 1 ramp, 2 random
    double stepDurationSec = 30.0, rampSec = 0.0, feel = 0.5;
    bool loop = true, halfSpeed = false;
    int32_t beatsPerMeasure = 4, subdivision = 1;
    int32_t sound = 0;               // 0 beep, 1 wood, 2 click
    float clickVolume = 0.7f;
    bool mutes[maxMutes] = {};

    static MetronomeSnapshot fromSettings (const MetronomeSettings& settings);

    // True when the ladder-shaping fields agree, so a change elsewhere can keep the ladder position.
    bool sameLadderAs (const MetronomeSnapshot& other) const noexcept;
};
} // namespace vant

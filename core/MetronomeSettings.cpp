/*
 * Converts a metronome set-up between its editable form, its XML attributes and the clamped
 * snapshot for the audio thread. Reading XML replaces unusable values and clamps the rest.
 * fromSettings checks the ranges again, because settings can also be edited without passing
 * through XML. Two sets of defaults exist: defaultsFor gives a user's starting point per screen
 * mode, while a default-constructed set-up fills in for missing attributes.
 */
#include "core/MetronomeSettings.h"

#include "core/SafeXml.h"

#include <algorithm>
#include <cmath>

namespace vant
{
namespace
{
double finiteOr (double value, double fallback) noexcept
{
    return std::isfinite (value) ? value : fallback;
}

// Reads a numeric attribute: missing or non-finite gives the default, then the value is clamped.
double readNumber (const juce::XmlElement& e, const char* name, double fallback, double lo, double hi)
{
    // The finite test must come before the clamp: NaN compares false with both limits and would
    // pass through. An infinite value therefore gives the default, not the nearest limit.
    return juce::jlimit (lo, hi, finiteOr (xmlDoubleAttribute (e, name, fallback), fallback));
}

int readWhole (const juce::XmlElement& e, const char* name, int fallback, int lo, int hi)
{
    // Clamping first keeps the value within int range for the cast. 120.9 becomes 120, and 1e12
    // becomes the upper limit.
    return (int) std::trunc (readNumber (e, name, (double) fallback, (double) lo, (double) hi));
}

juce::String readChoice (const juce::XmlElement& e, const char* name, const juce::String& fallback,
                         std::initializer_list<const char*> allowed)
{
    // The match is exact, including case, so "Wood" gives the fallback.
    const auto text = e.getStringAttribute (name, fallback);
    for (auto* a : allowed)
        if (text == a)
            return text;
    return fallback;
}
} // namespace

MetronomeSettings MetronomeSettings::defaultsFor (const juce::String& uiMode)
{
    MetronomeSettings s;
    s.mode = "step";
    s.rampSec = 0.0;
    s.loop = true;
    s.feel = 0.5;
    s.beatsPerMeasure = 4;
    s.subdivision = 1;
    s.sound = "wood";
    s.clickVolume = 0.7f;
    s.mutes.assign (1, false);
    s.start = 120;
    s.step = 5;
    s.stepDurationSec = 30.0;

    if (uiMode == "learn")
    {
        // With the shared step of 5 this makes nine rungs from 120 to 160, 30 seconds each.
        s.end = 160;
    }
    else if (uiMode == "advanced")
    {
        s.end = 160;
        s.rampSec = 4.0;
    }
    else
    {
        // An end equal to the start makes a ladder of one tempo. Unknown mode names land here as
        // well.
        s.end = 120;
    }
    return s;
}

void MetronomeSettings::copyFrom (const MetronomeSettings& other)
{
    *this = other;
}

void MetronomeSettings::moveFrom (MetronomeSettings&& other) noexcept
{
    *this = std::move (other);
}

void MetronomeSettings::writeXmlAttributes (juce::XmlElement& e) const
{
    e.setAttribute ("start", start);
    e.setAttribute ("end", end);
    e.setAttribute ("step", step);
    e.setAttribute ("mode", mode);
    e.setAttribute ("stepDurationSec", stepDurationSec);
    e.setAttribute ("rampSec", rampSec);
    e.setAttribute ("loop", loop ? "1" : "0");
    e.setAttribute ("halfSpeed", halfSpeed ? "1" : "0");
    e.setAttribute ("beatsPerMeasure", beatsPerMeasure);
    e.setAttribute ("subdivision", subdivision);
    e.setAttribute ("feel", feel);
    e.setAttribute ("sound", sound);
    e.setAttribute ("clickVolume", (double) clickVolume);

    juce::String pattern;
    // One character per pulse, first pulse first: a beat whose second of two pulses is silent
    // gives "01".
    for (bool m : mutes)
        pattern << (m ? "1" : "0");
    e.setAttribute ("mutes", pattern);
}

MetronomeSettings MetronomeSettings::fromXmlAttributes (const juce::XmlElement& e)
{
    // The source of each fallback below, so the values declared in the header decide what a
    // missing attribute means.
    const MetronomeSettings d;
    MetronomeSettings s;
    s.start = readWhole (e, "start", d.start, 20, 400);
    s.end = readWhole (e, "end", d.end, 20, 400);
    s.step = readWhole (e, "step", d.step, 1, 60);
    s.mode = readChoice (e, "mode", d.mode, { "step", "ramp", "random" });
    s.stepDurationSec = readNumber (e, "stepDurationSec", d.stepDurationSec, 5.0, 600.0);
    s.rampSec = readNumber (e, "rampSec", d.rampSec, 0.0, 120.0);
    s.loop = e.getBoolAttribute ("loop", d.loop);
    s.halfSpeed = e.getBoolAttribute ("halfSpeed", d.halfSpeed);
    s.beatsPerMeasure = readWhole (e, "beatsPerMeasure", d.beatsPerMeasure, 1, 16);
    s.subdivision = readWhole (e, "subdivision", d.subdivision, 1, 8);
    s.feel = readNumber (e, "feel", d.feel, 0.01, 0.99);
    s.sound = readChoice (e, "sound", d.sound, { "beep", "wood", "click" });
    s.clickVolume = (float) readNumber (e, "clickVolume", (double) d.clickVolume, 0.0, 1.0);

    // Cut to the number of pulses a snapshot can hold, so a long text cannot grow the list.
    const auto pattern = e.getStringAttribute ("mutes").substring (0, MetronomeSnapshot::maxMutes);
    // A missing or empty pattern keeps the single audible pulse of the default.
    if (pattern.isNotEmpty())
    {
        s.mutes.clear();
        for (auto c : pattern)
            s.mutes.push_back (c == '1');
    }
    return s;
}

bool operator== (const MetronomeSettings& a, const MetronomeSettings& b)
{
    // Numbers are compared exactly, so a set-up holding NaN is not even equal to itself. Mute
    // lists must match in length too: one audible pulse differs from two audible pulses.
    return a.start == b.start && a.end == b.end && a.step == b.step && a.mode == b.mode
        && a.stepDurationSec == b.stepDurationSec && a.rampSec == b.rampSec && a.loop == b.loop
        && a.halfSpeed == b.halfSpeed && a.beatsPerMeasure == b.beatsPerMeasure
        && a.subdivision == b.subdivision && a.feel == b.feel && a.sound == b.sound
        && a.clickVolume == b.clickVolume && a.mutes == b.mutes;
}

MetronomeSnapshot MetronomeSnapshot::fromSettings (const MetronomeSettings& s)
{
    MetronomeSnapshot p;
    p.start = juce::jlimit (20, 400, s.start);
    p.end = juce::jlimit (20, 400, s.end);
    p.step = juce::jlimit (1, 60, s.step);
    // An unknown mode runs as "step", and an unknown sound below plays as "beep".
    p.ladderMode = s.mode == "ramp" ? 1 : (s.mode == "random" ? 2 : 0);
    // As in readNumber, the finite test guards the clamp against NaN. The replacement values match
    // the header's defaults.
    p.stepDurationSec = std::isfinite (s.stepDurationSec) ? juce::jlimit (5.0, 600.0, s.stepDurationSec) : 60.0;
    p.rampSec = std::isfinite (s.rampSec) ? juce::jlimit (0.0, 120.0, s.rampSec) : 10.0;
    p.feel = std::isfinite (s.feel) ? juce::jlimit (0.01, 0.99, s.feel) : 0.5;
    p.loop = s.loop;
    p.halfSpeed = s.halfSpeed;
    p.beatsPerMeasure = juce::jlimit (1, 16, s.beatsPerMeasure);
    p.subdivision = juce::jlimit (1, 8, s.subdivision);
    p.sound = s.sound == "wood" ? 1 : (s.sound == "click" ? 2 : 0);
    p.clickVolume = std::isfinite (s.clickVolume) ? juce::jlimit (0.0f, 1.0f, s.clickVolume) : 1.0f;

    // Fills the whole array: pulses beyond a short pattern are audible, and entries past the
    // eighth are ignored.
    for (int i = 0; i < maxMutes; ++i)
        p.mutes[i] = i < (int) s.mutes.size() && s.mutes[(size_t) i];
    return p;
}

bool MetronomeSnapshot::sameLadderAs (const MetronomeSnapshot& o) const noexcept
{
    // Leaves out half speed, bar, pulse, swing, mute and sound fields. syncSettings relies on this
    // to keep the current rung when half speed is switched.
    return start == o.start && end == o.end && step == o.step && ladderMode == o.ladderMode
        && stepDurationSec == o.stepDurationSec && rampSec == o.rampSec && loop == o.loop;
}
} // namespace vant

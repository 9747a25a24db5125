#include "plugin/ZbProcessor.h"

#include <cmath>

namespace vant
{
namespace
{
// Host and engine values closer than this (parameter units) count as the same.
constexpr float sameValue = 0.00001f;

bool differs (float a, float b) noexcept { return std::abs (a - b) > sameValue; }
} // namespace

// The parameters in the host's order, each bound to its field through the tone table's row.
void ZbProcessor::addParameters()
{
    for (const int rowIndex : hostParameterOrder)
    {
        const auto& row = toneTable[static_cast<std::size_t> (rowIndex)];
        switch (row.hostKind)
        {
            case HostKind::boolInverted: addPowerParameter (row); break;
            case HostKind::boolValue: addBoolParameter (row); break;
            case HostKind::floatValue: addFloatParameter (row); break;
            case HostKind::choice: addChoiceParameter (row); break;
            case HostKind::none: jassertfalse; break;
        }
        const juce::String id (row.hostId);
        if (id == "delay_time")
            delayTimeBinding = &bindings.back();
        else if (id == "delay_short_time")
            shortTimeBinding = &bindings.back();
        else if (id == "bypass")
        {
            bypassBinding = &bindings.back();
            bypassParameter = dynamic_cast<juce::AudioParameterBool*> (bypassBinding->parameter);
        }
    }
}

void ZbProcessor::addBoolParameter (const ToneTableRow& row)
{
    const bool initial = hostDefault (row) >= 0.5f;
    auto* parameter = new juce::AudioParameterBool (juce::ParameterID { row.hostId, 1 }, row.hostName, initial);
    addParameter (parameter);

    auto& params = core.engine.params;
    auto& metronome = core.metronome;
    const auto field = row.field;
    std::function<float()> get;
    std::function<void (float)> set;
    if (field == ToneField::metronomeSync)
    {
        get = [&metronome] { return metronome.hostSync.load() ? 1.0f : 0.0f; };
        set = [&metronome] (float v) { metronome.hostSync.exchange (v >= 0.5f); };
    }
    else
    {
        get = [&params, field] { return params.get (field) >= 0.5f ? 1.0f : 0.0f; };
        set = [&params, field] (float v) { params.set (field, v >= 0.5f ? 1.0f : 0.0f); };
    }
    bindings.emplace_back (parameter, std::move (get), std::move (set), initial ? 1.0f : 0.0f);
}

void ZbProcessor::addPowerParameter (const ToneTableRow& row)
{
    // "power" is the inverse of the engine's power-off flag.
    const bool initial = hostDefault (row) >= 0.5f;
    powerParameter = new juce::AudioParameterBool (juce::ParameterID { row.hostId, 1 }, row.hostName, initial);
    addParameter (powerParameter);

    auto& params = core.engine.params;
    bindings.emplace_back (
        powerParameter, [&params] { return params.powerOff ? 0.0f : 1.0f; },
        [&params] (float v) { params.powerOff.exchange (v < 0.5f); }, initial ? 1.0f : 0.0f);
    powerBinding = &bindings.back();
}

void ZbProcessor::addFloatParameter (const ToneTableRow& row)
{
    const float initial = hostDefault (row);
    auto* parameter = new juce::AudioParameterFloat (
        juce::ParameterID { row.hostId, 1 }, row.hostName, juce::NormalisableRange<float> (row.hostMin, row.hostMax),
        initial, juce::AudioParameterFloatAttributes().withLabel (row.hostLabel));
    addParameter (parameter);

    auto& params = core.engine.params;
    const auto field = row.field;
    const float scale = row.scale; // field = value x scale ("width": percent x 0.01)
    bindings.emplace_back (
        parameter, [&params, field, scale] { return params.get (field) / scale; },
        [&params, field, scale] (float v) { params.set (field, v * scale); }, initial);
}

void ZbProcessor::addChoiceParameter (const ToneTableRow& row)
{
    juce::StringArray items;
    for (int i = 0; i < row.numChoices; ++i)
        items.add (row.choices[i]);
    auto* parameter = new juce::AudioParameterChoice (juce::ParameterID { row.hostId, 1 }, row.hostName, items, 0);
    addParameter (parameter);

    // The mode fields hold the item index as a float, so the value crosses unchanged.
    auto& params = core.engine.params;
    const auto field = row.field;
    bindings.emplace_back (
        parameter, [&params, field] { return params.get (field); },
        [&params, field] (float v) { params.set (field, v); }, 0.0f);
}

ParameterBinding* ZbProcessor::findBinding (const juce::String& hostId) noexcept
{
    for (auto& binding : bindings)
        if (binding.parameter->getParameterID() == hostId)
            return &binding;
    return nullptr;
}

//==============================================================================
void ZbProcessor::syncFromHost() noexcept
{
    bool changed = false, delayTimeApplied = false, shortTimeApplied = false;
    for (auto& binding : bindings)
    {
        const float v = binding.hostValue();
        if (! differs (v, binding.lastSent.load()))
            continue;
        binding.set (v);
        binding.lastSent.store (v);
        changed = true;
        delayTimeApplied = delayTimeApplied || &binding == delayTimeBinding;
        shortTimeApplied = shortTimeApplied || &binding == shortTimeBinding;
    }

    auto& params = core.engine.params;

    // In Short mode the host's delay time is the short time too, unless the host moved that itself.
    if (delayTimeApplied && ! shortTimeApplied && params.delayMode.load() == 2.0f)
        params.delayShortTimeMs.exchange (juce::jlimit (12.5f, 50.0f, params.delayTimeMs.load()));

    // Hold only means something while the delay runs in Hold mode.
    if (! params.delayOn.load() || params.delayMode.load() < 2.5f)
        changed = params.delayHold.exchange (false) || changed;

    if (changed)
        stateChanged.store (true);
}

void ZbProcessor::pushChangesToHost()
{
    for (auto& binding : bindings)
    {
        const float b = binding.get();
        const float held = binding.asHostHolds (b);
        const float l = binding.lastSent.load();
        // Unchanged in the engine, or changed by the host since: the next block settles it, so host
        // automation wins over a room edit.
        if (! differs (held, l) || differs (binding.hostValue(), l))
            continue;
        binding.lastSent.store (held);
        binding.sendToHost (b);
    }
}

void ZbProcessor::pushAllToHost()
{
    for (auto& binding : bindings)
    {
        const float b = binding.get();
        binding.lastSent.store (binding.asHostHolds (b));
        binding.sendToHost (b);
    }
}
} // namespace vant

/*
 * Maps each ToneField id to its ToneParams member and builds reads and writes by id on that
 * mapping. get and set reach the member through withField, and resetToDefaults feeds table rows to
 * set. The store methods write members directly or pick the field that set writes. Each field is
 * its own relaxed atomic, so the audio thread can see one store of a group before the next.
 */
#include "engine/ToneParams.h"

#include "engine/EffectModes.h"

#include <cmath>
#include <type_traits>

namespace vant
{
namespace
{
// Calls fn with the field as a ToneValue<float>, ToneValue<bool> or ToneValue<int32_t>.
template <typename Params, typename Fn>
void withField (Params& p, ToneField field, Fn&& fn)
{
    using F = ToneField;
    // There is no default case, so a compiler that checks enum switches can report an id without a
    // line here. When fn is not called, get returns 0 and set stores nothing.
    switch (field)
    {
        case F::inputTrimDb: fn (p.inputTrimDb); break;
        case F::driveOn: fn (p.driveOn); break;
        case F::dist: fn (p.dist); break;
        case F::level: fn (p.level); break;
        case F::outputDb: fn (p.outputDb); break;
        case F::bypass: fn (p.bypass); break;
        case F::mono: fn (p.mono); break;
        case F::powerOff: fn (p.powerOff); break;
        case F::width: fn (p.width); break;
        case F::room: fn (p.room); break;
        case F::roomTail: fn (p.roomTail); break;
        case F::roomNear: fn (p.roomNear); break;
        case F::autoLevelOn: fn (p.autoLevelOn); break;
        case F::autoLevelBoost: fn (p.autoLevelBoost); break;
        case F::autoLevelScale: fn (p.autoLevelScale); break;
        case F::autoLevelRiseMs: fn (p.autoLevelRiseMs); break;
        case F::autoLevelFallMs: fn (p.autoLevelFallMs); break;
        case F::toneIrOn: fn (p.toneIrOn); break;
        case F::gateOn: fn (p.gateOn); break;
        case F::gateMuteMode: fn (p.gateMuteMode); break;
        case F::gateThreshDb: fn (p.gateThreshDb); break;
        case F::gateReleaseMs: fn (p.gateReleaseMs); break;
        case F::gateDepthDb: fn (p.gateDepthDb); break;
        case F::reverbOn: fn (p.reverbOn); break;
        case F::reverbMode: fn (p.reverbMode); break;
        case F::reverbTone: fn (p.reverbTone); break;
        case F::delayMode: fn (p.delayMode); break;
        case F::delayHold: fn (p.delayHold); break;
        case F::reverbMix: fn (p.reverbMix); break;
        case F::reverbDecay: fn (p.reverbDecay); break;
        case F::compOn: fn (p.compOn); break;
        case F::compSens: fn (p.compSens); break;
        case F::compOutDb: fn (p.compOutDb); break;
        case F::eqOn: fn (p.eqOn); break;
        case F::eqWarm: fn (p.eqWarm); break;
        case F::eqDb0: fn (p.eqDb[0]); break;
        case F::eqDb1: fn (p.eqDb[1]); break;
        case F::eqDb2: fn (p.eqDb[2]); break;
        case F::eqDb3: fn (p.eqDb[3]); break;
        case F::eqDb4: fn (p.eqDb[4]); break;
        case F::eqDb5: fn (p.eqDb[5]); break;
        case F::eqLevelDb: fn (p.eqLevelDb); break;
        case F::delayOn: fn (p.delayOn); break;
        case F::delayTimeMs: fn (p.delayTimeMs); break;
        case F::delayShortTimeMs: fn (p.delayShortTimeMs); break;
        case F::delayFeedback: fn (p.delayFeedback); break;
        case F::delayMix: fn (p.delayMix); break;
        case F::resampleToModelRate: fn (p.resampleToModelRate); break;
        case F::correctionOn: fn (p.correctionOn); break;
        case F::bassDb: fn (p.bassDb); break;
        case F::midDb: fn (p.midDb); break;
        case F::trebleDb: fn (p.trebleDb); break;
        case F::presenceDb: fn (p.presenceDb); break;
        case F::sumToMono: fn (p.sumToMono); break;
        case F::soloChannel: fn (p.soloChannel); break;
        case F::metronomeSync: break;
    }
}

template <typename T>
T fromFloat (float v)
{
    // The member's type picks the branch at compile time. A flag turns on at 0.5, so 0.49 gives
    // false; lround takes halves away from zero, so 2.5 gives 3.
    if constexpr (std::is_same_v<T, bool>)
        return v >= 0.5f;
    else if constexpr (std::is_same_v<T, std::int32_t>)
        return static_cast<std::int32_t> (std::lround (v));
    else
        return v;
}
} // namespace

float ToneParams::get (ToneField field) const noexcept
{
    float result = 0.0f;
    withField (*this, field, [&] (const auto& v) { result = static_cast<float> (v.load()); });
    return result;
}

void ToneParams::set (ToneField field, float value) noexcept
{
    // Must come before the conversion: a NaN would read as false for a flag and has no integer
    // result in lround. For dist, a NaN stores 0.8. Finite values are stored without clamping.
    if (! std::isfinite (value))
        value = toneDefault (field);
    withField (*this, field, [&] (auto& v) {
        using T = decltype (v.load());
        v.exchange (fromFloat<T> (value));
    });
}

void ToneParams::resetToDefaults() noexcept
{
    for (const auto& row : toneTable)
    {
        if (row.field == ToneField::metronomeSync)
            continue;
        // outputDb returns to its default of -6 and toneIrOn to its forced 1; a kept row such as
        // bypass matches neither test.
        if (row.reset == ResetRule::toDefault)
            set (row.field, row.fieldDefault);
        else if (row.reset == ResetRule::forced)
            set (row.field, row.forcedValue);
    }
}

void ToneParams::storeDelayOn (bool on) noexcept
{
    delayOn.exchange (on);
    if (! on)
        delayHold.exchange (false);
}

void ToneParams::storeDelayMode (float mode, float timeControlMs) noexcept
{
    // delayMode is stored below without going through set, so the finite check is repeated here; a
    // NaN becomes the default 0.
    if (! std::isfinite (mode))
        mode = toneDefault (ToneField::delayMode);
    delayMode.exchange (mode);
    // The same reading of the stored value as the engine's, so the time lands where it is heard.
    const auto heard = delayModeFromValue (mode);
    // Choosing Hold does not raise the flag, it leaves it as it was.
    if (heard != DelayMode::Hold)
        delayHold.exchange (false);
    // Mode 2 with 30 ms stores 30 in delayShortTimeMs and leaves delayTimeMs alone. Through set, a
    // time that is not finite becomes 50 in Short mode and 400 otherwise.
    set (heard == DelayMode::Short ? ToneField::delayShortTimeMs : ToneField::delayTimeMs, timeControlMs);
}

void ToneParams::storeDelayTime (float ms) noexcept
{
    // The target follows the mode stored at this moment, so a new mode has to be stored before its
    // time.
    set (delayModeFromValue (delayMode.load()) == DelayMode::Short ? ToneField::delayShortTimeMs : ToneField::delayTimeMs, ms);
}

// A NaN fails the comparison and stores false.
void ToneParams::storeGateMode (float value) noexcept { gateMuteMode.exchange (value >= 0.5f); }

void ToneParams::storeEqFix() noexcept
{
    correctionOn.exchange (true);
    toneIrOn.exchange (true);
}

void ToneParams::storeStereo (bool stereo) noexcept { sumToMono.exchange (stereo ? 0 : 1); }
} // namespace vant

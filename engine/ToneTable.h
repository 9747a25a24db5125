#pragma once

#include <array>
#include <cstdint>

// The one table of sound settings: every field of ToneParams with its default and reset rule, and the
// three names it goes by outside the engine (room control id, tone-document attribute, host parameter
// id with range, scale and label). The editor binding, the tone documents and the plug-in parameters all
// read this table; no name, range or default is written anywhere else.
namespace vant
{
// One id per field of ToneParams, in its declared order, plus the metronome's host-sync flag, which
// has a host parameter but lives in the metronome.
enum class ToneField : std::uint8_t
{
    inputTrimDb, driveOn, dist, level, outputDb, bypass, mono, powerOff, width, room, roomTail, roomNear,
    autoLevelOn, autoLevelBoost, autoLevelScale, autoLevelRiseMs, autoLevelFallMs, toneIrOn, gateOn,
    gateMuteMode, gateThreshDb, gateReleaseMs, gateDepthDb, reverbOn, reverbMode, reverbTone, delayMode,
    delayHold, reverbMix, reverbDecay, compOn, compSens, compOutDb, eqOn, eqWarm,
    eqDb0, eqDb1, eqDb2, eqDb3, eqDb4, eqDb5,
    eqLevelDb, delayOn, delayTimeMs, delayShortTimeMs, delayFeedback, delayMix, resampleToModelRate,
    correctionOn, bassDb, midDb, trebleDb, presenceDb, sumToMono, soloChannel,
    metronomeSync // not in ToneParams: the metronome's host-sync flag
};

enum class FieldType : std::uint8_t { floatField, boolField, intField };

// What a reset to defaults does with a field.
enum class ResetRule : std::uint8_t { toDefault, kept, forced };

// How a host parameter maps to its field: float (field = value x scale), switch (flag = value >= 0.5),
// inverted switch ("power": power-off flag = value < 0.5), choice (field = item index as a float).
enum class HostKind : std::uint8_t { none, floatValue, boolValue, boolInverted, choice };

struct ToneTableRow
{
    ToneField field {};
    FieldType type = FieldType::floatField;
    float fieldDefault = 0.0f; // in the field's own units
    ResetRule reset = ResetRule::toDefault;
    float forcedValue = 0.0f; // written by a reset when reset is ResetRule::forced

    const char* controlId = nullptr; // room control id, or null
    const char* caption = nullptr;   // the control's caption, or null
    const char* suffix = nullptr;    // the control's value suffix, or null

    const char* attribute = nullptr; // tone-document attribute, or null: tones never carry the field
    // Tone documents clamp a value they read into the host range in field units (see attributeRange);
    // a field without a host parameter gives its own range here.
    bool hasToneRange = false;
    float toneMin = 0.0f, toneMax = 1.0f;

    int hostIndex = -1; // registration order of the host parameter (0 = first), -1: no host parameter
    const char* hostId = nullptr;
    const char* hostName = nullptr;
    const char* hostLabel = ""; // unit label of float parameters
    HostKind hostKind = HostKind::none;
    float hostMin = 0.0f, hostMax = 1.0f; // in host units; the room control has the same range
    float scale = 1.0f;                   // field = host value x scale (float parameters)
    const char* const* choices = nullptr;
    int numChoices = 0;

    // Room controls: the step of the control's value (its range is the host range above).
    float step = 0.01f;

    constexpr ToneTableRow withControl (const char* id, const char* cap = nullptr, const char* suf = nullptr) const
    {
        auto r = *this;
        r.controlId = id;
        r.caption = cap;
        r.suffix = suf;
        return r;
    }
    constexpr ToneTableRow withAttribute (const char* name) const
    {
        auto r = *this;
        r.attribute = name;
        return r;
    }
    constexpr ToneTableRow withToneRange (float lo, float hi) const
    {
        auto r = *this;
        r.hasToneRange = true;
        r.toneMin = lo;
        r.toneMax = hi;
        return r;
    }
    constexpr ToneTableRow withHost (int index, const char* id, const char* name, HostKind kind, float lo = 0.0f,
                                     float hi = 1.0f, const char* label = "", float sc = 1.0f) const
    {
        auto r = *this;
        r.hostIndex = index;
        r.hostId = id;
        r.hostName = name;
        r.hostKind = kind;
        r.hostMin = lo;
        r.hostMax = hi;
        r.hostLabel = label;
        r.scale = sc;
        return r;
    }
    constexpr ToneTableRow withStep (float interval) const
    {
        auto r = *this;
        r.step = interval;
        return r;
    }
    constexpr ToneTableRow withChoices (const char* const* items, int count) const
    {
        auto r = *this;
        r.choices = items;
        r.numChoices = count;
        return r;
    }
};

namespace tone_table_detail
{
constexpr ToneTableRow f (ToneField id, float def, ResetRule rule = ResetRule::toDefault, float forced = 0.0f)
{
    ToneTableRow r;
    r.field = id;
    r.type = FieldType::floatField;
    r.fieldDefault = def;
    r.reset = rule;
    r.forcedValue = forced;
    return r;
}
constexpr ToneTableRow b (ToneField id, bool def, ResetRule rule = ResetRule::toDefault, float forced = 0.0f)
{
    auto r = f (id, def ? 1.0f : 0.0f, rule, forced);
    r.type = FieldType::boolField;
    return r;
}
constexpr ToneTableRow i (ToneField id, int def, ResetRule rule)
{
    auto r = f (id, static_cast<float> (def), rule);
    r.type = FieldType::intField;
    return r;
}
} // namespace tone_table_detail

inline constexpr const char* reverbModeChoices[] = { "Plate", "Hall", "Spring", "Modulate" };
inline constexpr const char* delayModeChoices[] = { "Long", "Medium", "Short", "Hold" };
inline constexpr int numEqBands = 6;

inline constexpr int numHostParameters = 42;

// clang-format off
inline constexpr std::array<ToneTableRow, 56> toneTable = [] {
    using namespace tone_table_detail;
    using T = ToneField;
    using R = ResetRule;
    using H = HostKind;
    return std::array<ToneTableRow, 56> {
        f (T::inputTrimDb, 0.0f).withControl ("meter_INPUT", "Input", " dB").withAttribute ("inputTrimDb")
            .withHost (2, "input", "Input", H::floatValue, -24.0f, 24.0f, "dB"),
        b (T::driveOn, true).withControl ("drive").withAttribute ("driveOn")
            .withHost (41, "drive_enabled", "Drive Enabled", H::boolValue),
        f (T::dist, 0.8f).withControl ("drive_GAIN", "Drive").withAttribute ("dist")
            .withHost (10, "drive", "Drive", H::floatValue, 0.0f, 1.0f),
        f (T::level, 1.0f).withControl ("drive_LEVEL", "Level").withAttribute ("level")
            .withHost (11, "level", "Level", H::floatValue, 0.0f, 2.0f),
        f (T::outputDb, -6.0f).withControl ("meter_MASTER", "Master", " dB").withAttribute ("outputDb")
            .withHost (31, "master", "Master", H::floatValue, -40.0f, 12.0f, "dB"),
        b (T::bypass, false, R::kept).withHost (1, "bypass", "Bypass", H::boolValue),
        b (T::mono, false, R::kept),
        b (T::powerOff, false, R::kept).withHost (0, "power", "Power", H::boolInverted),
        f (T::width, 1.0f).withControl ("meter_WIDTH", "Width", " %").withAttribute ("width")
            .withHost (32, "width", "Width", H::floatValue, 0.0f, 200.0f, "%", 0.01f),
        f (T::room, 1.0f).withAttribute ("room").withToneRange (0.25f, 1.0f),
        f (T::roomTail, 1.0f).withAttribute ("roomTail").withToneRange (0.0f, 1.0f),
        f (T::roomNear, 0.0f).withAttribute ("roomNear").withToneRange (0.0f, 1.0f),
        b (T::autoLevelOn, true),
        f (T::autoLevelBoost, 1.4f),
        f (T::autoLevelScale, 0.08f),
        f (T::autoLevelRiseMs, 6000.0f),
        f (T::autoLevelFallMs, 4000.0f),
        b (T::toneIrOn, true, R::forced, 1.0f),
        b (T::gateOn, true).withControl ("gate").withAttribute ("gateOn")
            .withHost (3, "gate", "Gate", H::boolValue),
        b (T::gateMuteMode, false, R::forced, 0.0f).withControl ("gate_MODE").withStep (1.0f).withAttribute ("gateMuteMode")
            .withHost (34, "gate_mute_mode", "Gate Mute Mode", H::boolValue),
        f (T::gateThreshDb, -51.5f).withControl ("gate_THRESHOLD", "Threshold", " dB").withAttribute ("gateThreshDb")
            .withHost (4, "gate_thresh", "Gate Threshold", H::floatValue, -80.0f, -20.0f, "dB"),
        f (T::gateReleaseMs, 505.0f).withControl ("gate_DECAY", "Release", " ms").withAttribute ("gateReleaseMs")
            .withHost (5, "gate_release", "Gate Release", H::floatValue, 20.0f, 1500.0f, "ms"),
        f (T::gateDepthDb, -60.0f).withControl (nullptr, "Depth").withAttribute ("gateDepthDb")
            .withHost (6, "gate_depth", "Gate Depth", H::floatValue, -80.0f, 0.0f, "dB"),
        b (T::reverbOn, true).withControl ("reverb").withAttribute ("reverbOn")
            .withHost (28, "reverb", "Reverb", H::boolValue),
        f (T::reverbMode, 0.0f, R::forced, 0.0f).withControl ("reverb_MODE").withStep (1.0f).withAttribute ("reverbMode")
            .withHost (35, "reverb_mode", "Reverb Mode", H::choice, 0.0f, 3.0f).withChoices (reverbModeChoices, 4),
        f (T::reverbTone, 0.0f, R::forced, 0.0f).withControl ("reverb_TONE").withAttribute ("reverbTone")
            .withHost (36, "reverb_tone", "Reverb Tone", H::floatValue, -1.0f, 1.0f),
        f (T::delayMode, 0.0f, R::forced, 0.0f).withControl ("delay_MODE").withStep (1.0f).withAttribute ("delayMode")
            .withHost (37, "delay_mode", "Delay Mode", H::choice, 0.0f, 3.0f).withChoices (delayModeChoices, 4),
        b (T::delayHold, false, R::forced, 0.0f).withHost (38, "delay_hold", "Delay Hold", H::boolValue),
        f (T::reverbMix, 0.171f).withControl ("reverb_MIX", "Mix").withAttribute ("reverbMix")
            .withHost (29, "reverb_mix", "Reverb Mix", H::floatValue, 0.0f, 0.6f),
        f (T::reverbDecay, 2.4f).withControl ("reverb_DECAY", "Decay", " s").withAttribute ("reverbDecay")
            .withHost (30, "reverb_decay", "Reverb Decay", H::floatValue, 0.3f, 6.0f, "s"),
        b (T::compOn, false).withControl ("comp").withAttribute ("compOn")
            .withHost (7, "comp", "Comp", H::boolValue),
        f (T::compSens, 0.5f).withControl ("comp_SENSITIVITY", "Sensitivity").withStep (0.001f).withAttribute ("compSens")
            .withHost (8, "comp_sens", "Comp Sensitivity", H::floatValue, 0.0f, 1.0f),
        f (T::compOutDb, 0.0f).withControl ("comp_OUTPUT", "Output", " dB").withAttribute ("compOutDb")
            .withHost (9, "comp_out", "Comp Output", H::floatValue, -12.0f, 12.0f, "dB"),
        b (T::eqOn, false).withControl ("eq").withAttribute ("eqOn").withHost (12, "eq", "EQ", H::boolValue),
        b (T::eqWarm, false).withAttribute ("eqWarm").withHost (40, "eq_warm", "EQ Warm Character", H::boolValue),
        f (T::eqDb0, 0.0f).withControl ("eq_100").withStep (0.1f).withAttribute ("eqDb0").withHost (13, "eq_100", "EQ 100", H::floatValue, -12.0f, 12.0f, "dB"),
        f (T::eqDb1, 0.0f).withControl ("eq_200").withStep (0.1f).withAttribute ("eqDb1").withHost (14, "eq_200", "EQ 200", H::floatValue, -12.0f, 12.0f, "dB"),
        f (T::eqDb2, 0.0f).withControl ("eq_400").withStep (0.1f).withAttribute ("eqDb2").withHost (15, "eq_400", "EQ 400", H::floatValue, -12.0f, 12.0f, "dB"),
        f (T::eqDb3, 0.0f).withControl ("eq_800").withStep (0.1f).withAttribute ("eqDb3").withHost (16, "eq_800", "EQ 800", H::floatValue, -12.0f, 12.0f, "dB"),
        f (T::eqDb4, 0.0f).withControl ("eq_1K6").withStep (0.1f).withAttribute ("eqDb4").withHost (17, "eq_1K6", "EQ 1K6", H::floatValue, -12.0f, 12.0f, "dB"),
        f (T::eqDb5, 0.0f).withControl ("eq_3K2").withStep (0.1f).withAttribute ("eqDb5").withHost (18, "eq_3K2", "EQ 3K2", H::floatValue, -12.0f, 12.0f, "dB"),
        f (T::eqLevelDb, 0.0f).withControl ("eq_LEVEL").withStep (0.1f).withAttribute ("eqLevelDb")
            .withHost (19, "eq_level", "EQ Level", H::floatValue, -12.0f, 12.0f, "dB"),
        b (T::delayOn, false).withControl ("delay").withAttribute ("delayOn")
            .withHost (24, "delay", "Delay", H::boolValue),
        f (T::delayTimeMs, 400.0f).withControl ("delay_DTIME", "Time", " ms").withAttribute ("delayTimeMs")
            .withHost (25, "delay_time", "Delay Time", H::floatValue, 20.0f, 1200.0f, "ms"),
        f (T::delayShortTimeMs, 50.0f).withControl ("delay_DTIME", "Time", " ms").withAttribute ("delayShortTimeMs")
            .withHost (39, "delay_short_time", "Short Delay Time", H::floatValue, 12.5f, 50.0f, "ms"),
        f (T::delayFeedback, 0.35f).withControl ("delay_FBACK", "Repeats").withAttribute ("delayFeedback")
            .withHost (26, "delay_repeats", "Delay Repeats", H::floatValue, 0.0f, 0.95f),
        f (T::delayMix, 0.25f).withControl ("delay_ELEVEL", "Mix").withAttribute ("delayMix")
            .withHost (27, "delay_mix", "Delay Mix", H::floatValue, 0.0f, 1.0f),
        b (T::resampleToModelRate, true, R::kept),
        b (T::correctionOn, true, R::forced, 1.0f).withAttribute ("correctionOn"),
        f (T::bassDb, 0.0f).withControl ("amp_BASS", "Bass", " dB").withAttribute ("bassDb")
            .withHost (20, "bass", "Bass", H::floatValue, -12.0f, 12.0f, "dB"),
        f (T::midDb, 0.0f).withControl ("amp_MIDDLE", "Mid", " dB").withAttribute ("midDb")
            .withHost (21, "mid", "Mid", H::floatValue, -12.0f, 12.0f, "dB"),
        f (T::trebleDb, 0.0f).withControl ("amp_TREBLE", "Treble", " dB").withAttribute ("trebleDb")
            .withHost (22, "treble", "Treble", H::floatValue, -12.0f, 12.0f, "dB"),
        f (T::presenceDb, 0.0f).withControl ("amp_PRESENCE", "Presence", " dB").withAttribute ("presenceDb")
            .withHost (23, "presence", "Presence", H::floatValue, -12.0f, 12.0f, "dB"),
        i (T::sumToMono, 1, R::kept),
        i (T::soloChannel, 0, R::kept),
        b (T::metronomeSync, true, R::kept).withHost (33, "metro_sync", "Metronome Sync", H::boolValue),
    };
}();
// clang-format on

// The row of a field; rows are stored in field order.
constexpr const ToneTableRow& toneRow (ToneField field) { return toneTable[static_cast<std::size_t> (field)]; }

constexpr float toneDefault (ToneField field) { return toneRow (field).fieldDefault; }

// A host parameter's default in host units, derived from the field's default.
constexpr float hostDefault (const ToneTableRow& row)
{
    switch (row.hostKind)
    {
        case HostKind::floatValue: return row.fieldDefault / row.scale;
        case HostKind::boolInverted: return row.fieldDefault >= 0.5f ? 0.0f : 1.0f;
        case HostKind::boolValue:
        case HostKind::choice:
        case HostKind::none: break;
    }
    return row.fieldDefault;
}

// Host value (host units) to field value, and back; see HostKind.
constexpr float fieldFromHost (const ToneTableRow& row, float hostValue)
{
    switch (row.hostKind)
    {
        case HostKind::floatValue: return hostValue * row.scale;
        case HostKind::boolValue: return hostValue >= 0.5f ? 1.0f : 0.0f;
        case HostKind::boolInverted: return hostValue < 0.5f ? 1.0f : 0.0f;
        case HostKind::choice:
        case HostKind::none: break;
    }
    return hostValue;
}
constexpr float hostFromField (const ToneTableRow& row, float fieldValue)
{
    switch (row.hostKind)
    {
        case HostKind::floatValue: return fieldValue / row.scale;
        case HostKind::boolValue: return fieldValue >= 0.5f ? 1.0f : 0.0f;
        case HostKind::boolInverted: return fieldValue >= 0.5f ? 0.0f : 1.0f;
        case HostKind::choice:
        case HostKind::none: break;
    }
    return fieldValue;
}

// The delay Time control's range and the field it shows, by delay mode (0 Long, 1 Medium, 2 Short,
// 3 Hold). Long and Short are the host ranges of their two time fields.
struct DelayTimeRange
{
    float low, high; // ms
    ToneField field;
};
inline constexpr DelayTimeRange delayTimeRanges[] = {
    { toneRow (ToneField::delayTimeMs).hostMin, toneRow (ToneField::delayTimeMs).hostMax, ToneField::delayTimeMs },
    { 50.0f, 200.0f, ToneField::delayTimeMs },
    { toneRow (ToneField::delayShortTimeMs).hostMin, toneRow (ToneField::delayShortTimeMs).hostMax,
      ToneField::delayShortTimeMs },
    { 200.0f, 800.0f, ToneField::delayTimeMs },
};
// The range of a whole-number mode; anything but 1, 2 and 3 reads as Long.
constexpr const DelayTimeRange& delayTimeRangeFor (int mode)
{
    return delayTimeRanges[mode >= 1 && mode <= 3 ? mode : 0];
}

// Row indices of the host parameters in their registration order (the host's parameter order).
inline constexpr std::array<int, numHostParameters> hostParameterOrder = [] {
    std::array<int, numHostParameters> order {};
    for (auto& o : order)
        o = -1;
    for (std::size_t r = 0; r < toneTable.size(); ++r)
        if (toneTable[r].hostIndex >= 0)
            order[static_cast<std::size_t> (toneTable[r].hostIndex)] = static_cast<int> (r);
    return order;
}();

// The range a tone document clamps a read value into, in field units: the row's own tone range, else
// 0..1 for flags, else the host range times the host scale (width: 0..200 % is 0..2).
struct ToneRange
{
    float low, high;
};
constexpr ToneRange attributeRange (const ToneTableRow& row)
{
    if (row.hasToneRange)
        return { row.toneMin, row.toneMax };
    if (row.type != FieldType::floatField)
        return { 0.0f, 1.0f };
    return { row.hostMin * row.scale, row.hostMax * row.scale };
}

// The order in which a tone document writes its attributes: every field with an attribute, once.
inline constexpr std::array<ToneField, 42> toneDocumentOrder = [] {
    using T = ToneField;
    return std::array<ToneField, 42> {
        T::inputTrimDb, T::outputDb, T::width, T::dist, T::level, T::gateOn, T::gateMuteMode, T::gateThreshDb,
        T::gateReleaseMs, T::gateDepthDb, T::driveOn, T::compOn, T::compSens, T::compOutDb, T::bassDb, T::midDb,
        T::trebleDb, T::presenceDb, T::room, T::roomTail, T::roomNear, T::correctionOn, T::eqOn, T::eqWarm,
        T::eqLevelDb, T::eqDb0, T::eqDb1, T::eqDb2, T::eqDb3, T::eqDb4, T::eqDb5, T::delayOn, T::delayTimeMs,
        T::delayShortTimeMs, T::delayFeedback, T::delayMix, T::reverbOn, T::reverbMix, T::reverbDecay,
        T::reverbMode, T::reverbTone, T::delayMode,
    };
}();

namespace tone_table_detail
{
constexpr bool toneDocumentComplete()
{
    int withAttribute = 0;
    for (const auto& row : toneTable)
    {
        if (row.attribute == nullptr)
            continue;
        ++withAttribute;
        int listed = 0;
        for (auto f : toneDocumentOrder)
            listed += f == row.field ? 1 : 0;
        if (listed != 1)
            return false;
        // A float attribute needs a range to clamp into.
        if (row.type == FieldType::floatField && ! row.hasToneRange && row.hostKind != HostKind::floatValue
            && row.hostKind != HostKind::choice)
            return false;
    }
    return withAttribute == static_cast<int> (toneDocumentOrder.size());
}

constexpr bool rowsInFieldOrder()
{
    for (std::size_t r = 0; r < toneTable.size(); ++r)
        if (static_cast<std::size_t> (toneTable[r].field) != r)
            return false;
    return true;
}
constexpr bool hostOrderComplete()
{
    int hosted = 0;
    for (const auto& row : toneTable)
        hosted += row.hostIndex >= 0 ? 1 : 0;
    for (int o : hostParameterOrder)
        if (o < 0)
            return false;
    return hosted == numHostParameters;
}
} // namespace tone_table_detail

static_assert (tone_table_detail::rowsInFieldOrder(), "tone table rows must follow ToneField order");
static_assert (tone_table_detail::toneDocumentComplete(),
               "every field with a tone attribute is in toneDocumentOrder once and has a range");
static_assert (tone_table_detail::hostOrderComplete(), "every host index 0..41 must be used exactly once");
} // namespace vant

/*
 * Checks toneTable, the list of rows that ties a ToneField to its default, reset rule, document
 * attribute and host parameter, and ToneParams, the block of live values addressed through those
 * fields. Loops over the rows test that block and table agree, while literal values pin selected
 * entries, since a loop alone would accept a wrong number that both share. Host values reach a
 * field through fieldFromHost() and return through hostFromField(). The later tests cover
 * resetting, storing by type, and the store functions that change several fields at once.
 */
#include "engine/ToneParams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

using namespace vant;

namespace
{
// Looks up in two steps: hostParameterOrder turns the host's index into a position in toneTable.
// The index must lie between 0 and numHostParameters - 1.
const ToneTableRow& hostRow (int index) { return toneTable[static_cast<std::size_t> (hostParameterOrder[static_cast<std::size_t> (index)])]; }

// A value different from the field's default and forced value, in range for its type.
float otherValue (const ToneTableRow& row)
{
    // Flags and choices flip around 0.5, so a default of 1 gives 0 and a default of 0 gives 1. A
    // float moves up by 0.75, for example width from 1.0 to 1.75.
    if (row.type != FieldType::floatField)
        return row.fieldDefault >= 0.5f ? 0.0f : 1.0f;
    return row.fieldDefault + 0.75f;
}
} // namespace

TEST (ToneTable, FreshBlockHoldsEveryDefault)
{
    const ToneParams p;
    for (const auto& row : toneTable)
    {
        // metronomeSync has a row and a host default, checked further down, but the loops over
        // ToneParams leave it out.
        if (row.field == ToneField::metronomeSync)
            continue;
        EXPECT_EQ (p.get (row.field), row.fieldDefault) << static_cast<int> (row.field);
    }

    EXPECT_FLOAT_EQ (p.dist, 0.8f);
    EXPECT_FLOAT_EQ (p.outputDb, -6.0f);
    EXPECT_FLOAT_EQ (p.gateThreshDb, -51.5f);
    EXPECT_FLOAT_EQ (p.reverbMix, 0.171f);
    EXPECT_EQ (p.sumToMono.load(), 1);
    EXPECT_TRUE (p.resampleToModelRate);
    EXPECT_FALSE (p.powerOff);
}

TEST (ToneTable, HostParametersInRegistrationOrder)
{
    // First, last and a few fixed points of the host's parameter order.
    const std::pair<int, const char*> expected[] = {
        { 0, "power" }, { 1, "bypass" }, { 2, "input" }, { 10, "drive" }, { 13, "eq_100" }, { 17, "eq_1K6" },
        { 18, "eq_3K2" }, { 31, "master" }, { 32, "width" }, { 33, "metro_sync" }, { 35, "reverb_mode" },
        { 39, "delay_short_time" }, { 41, "drive_enabled" },
    };
    for (const auto& [index, id] : expected)
        EXPECT_STREQ (hostRow (index).hostId, id) << index;

    // A set drops duplicates, so two of the 42 parameters sharing an id or a name would leave only
    // 41 entries.
    std::set<std::string> ids, names;
    for (int i = 0; i < numHostParameters; ++i)
    {
        ids.insert (hostRow (i).hostId);
        names.insert (hostRow (i).hostName);
    }
    EXPECT_EQ (ids.size(), 42u);
    EXPECT_EQ (names.size(), 42u);

    EXPECT_STREQ (hostRow (17).hostName, "EQ 1K6");
    EXPECT_STREQ (hostRow (39).hostName, "Short Delay Time");
    EXPECT_EQ (hostRow (35).numChoices, 4);
    EXPECT_STREQ (hostRow (35).choices[2], "Spring");
    EXPECT_STREQ (hostRow (37).choices[3], "Hold");
}

TEST (ToneTable, HostScalesAndDefaults)
{
    // The host shows width in percent and the field holds a factor, so 120 on the host side is 1.2
    // in the block.
    const auto& width = toneRow (ToneField::width);
    EXPECT_FLOAT_EQ (hostDefault (width), 100.0f);
    EXPECT_FLOAT_EQ (fieldFromHost (width, 100.0f), 1.0f);
    EXPECT_FLOAT_EQ (fieldFromHost (width, 200.0f), 2.0f);
    EXPECT_FLOAT_EQ (fieldFromHost (width, 50.0f), 0.5f);
    EXPECT_FLOAT_EQ (hostFromField (width, 1.2f), 120.0f);

    // This pair is inverted: the host's parameter says "on" and the field says "off". A host value
    // of 0.5 already counts as on and gives 0 in the field.
    const auto& power = toneRow (ToneField::powerOff);
    EXPECT_EQ (hostDefault (power), 1.0f);
    EXPECT_EQ (fieldFromHost (power, 0.3f), 1.0f); // host 0.3 switches the engine off
    EXPECT_EQ (fieldFromHost (power, 0.5f), 0.0f);
    EXPECT_EQ (hostFromField (power, 1.0f), 0.0f);

    // Choices pass through unscaled, as the index into the row's choices.
    const auto& mode = toneRow (ToneField::reverbMode);
    EXPECT_EQ (fieldFromHost (mode, 2.0f), 2.0f);
    EXPECT_EQ (hostFromField (mode, 1.0f), 1.0f);

    EXPECT_EQ (fieldFromHost (toneRow (ToneField::gateOn), 0.49f), 0.0f);
    EXPECT_EQ (hostDefault (toneRow (ToneField::metronomeSync)), 1.0f);
    EXPECT_FLOAT_EQ (hostDefault (toneRow (ToneField::gateThreshDb)), -51.5f);

    // Every host default lies in its range.
    for (int i = 0; i < numHostParameters; ++i)
    {
        const auto& row = hostRow (i);
        // Only float parameters are held to a range here, and the strict comparison of its ends
        // rules out an empty one.
        if (row.hostKind == HostKind::floatValue)
        {
            EXPECT_GE (hostDefault (row), row.hostMin) << row.hostId;
            EXPECT_LE (hostDefault (row), row.hostMax) << row.hostId;
            EXPECT_LT (row.hostMin, row.hostMax) << row.hostId;
        }
    }
}

TEST (ToneTable, ToneDocumentsCarryOnlySoundFields)
{
    // A null attribute is what keeps a field out of tone documents. Giving one of these an
    // attribute would let a loaded tone change it.
    for (auto f : { ToneField::bypass, ToneField::mono, ToneField::powerOff, ToneField::delayHold, ToneField::autoLevelOn,
                    ToneField::autoLevelBoost, ToneField::autoLevelScale, ToneField::autoLevelRiseMs,
                    ToneField::autoLevelFallMs, ToneField::toneIrOn, ToneField::resampleToModelRate,
                    ToneField::sumToMono, ToneField::soloChannel })
        EXPECT_EQ (toneRow (f).attribute, nullptr) << static_cast<int> (f);
    EXPECT_STREQ (toneRow (ToneField::eqDb3).attribute, "eqDb3");
    EXPECT_STREQ (toneRow (ToneField::correctionOn).attribute, "correctionOn");
    EXPECT_STREQ (toneRow (ToneField::delayTimeMs).controlId, "delay_DTIME");
}

TEST (ToneParams, ResetKeepsAndForcesTheTableFields)
{
    ToneParams p;
    // Every field the loop touches is moved off its default first; otherwise a kept field and a
    // reset one would look the same afterwards.
    for (const auto& row : toneTable)
        if (row.field != ToneField::metronomeSync)
            p.set (row.field, otherValue (row));
    // Set by name to the opposite of what the final checks expect, so those checks cannot pass
    // unless the reset really acts.
    p.gateMuteMode = true;
    p.correctionOn = false;
    p.toneIrOn = false;

    p.resetToDefaults();

    for (const auto& row : toneTable)
    {
        if (row.field == ToneField::metronomeSync)
            continue;
        // A kept field must still hold what otherValue() wrote. The function depends on the row
        // alone, so calling it again gives that value without a saved copy.
        const float expected = row.reset == ResetRule::kept     ? otherValue (row)
                               : row.reset == ResetRule::forced ? row.forcedValue
                                                                : row.fieldDefault;
        EXPECT_FLOAT_EQ (p.get (row.field), expected) << static_cast<int> (row.field);
    }
    // The edge case spelled out.
    EXPECT_EQ (p.sumToMono.load(), 0);
    EXPECT_TRUE (p.bypass);
    EXPECT_FALSE (p.gateMuteMode);
    EXPECT_TRUE (p.correctionOn);
    EXPECT_TRUE (p.toneIrOn);
    EXPECT_EQ (p.delayMode.load(), 0.0f);
}

TEST (ToneParams, SetStoresByTypeAndRejectsNonFiniteValues)
{
    ToneParams p;
    p.set (ToneField::width, 1.5f);
    EXPECT_FLOAT_EQ (p.width, 1.5f);
    // The stored 1.5 gives way to the default of 1.0: a non-finite value resets the field instead
    // of leaving the previous value in place.
    p.set (ToneField::width, std::nanf (""));
    EXPECT_FLOAT_EQ (p.width, 1.0f);
    p.set (ToneField::dist, INFINITY);
    EXPECT_FLOAT_EQ (p.dist, 0.8f);
    p.set (ToneField::gateOn, 0.2f);
    EXPECT_FALSE (p.gateOn);
    // Integer fields take the number itself rather than a 0.5 threshold, so 2 stays 2.
    p.set (ToneField::soloChannel, 2.0f);
    EXPECT_EQ (p.soloChannel.load(), 2);
    // The equaliser fields count from zero, so eqDb5 is element 5 of the array.
    p.set (ToneField::eqDb5, -3.0f);
    EXPECT_FLOAT_EQ (p.eqDb[5], -3.0f);
    EXPECT_FLOAT_EQ (p.get (ToneField::eqDb5), -3.0f);

    const ToneParams copy (p);
    EXPECT_FLOAT_EQ (copy.eqDb[5], -3.0f);
}

TEST (ToneParams, ControlWritesThatTouchSeveralFields)
{
    ToneParams p;
    p.delayMode = 3.0f;
    p.delayHold = true;
    p.storeDelayOn (false); // off clears the hold even in Hold mode
    EXPECT_FALSE (p.delayOn);
    EXPECT_FALSE (p.delayHold);

    // Switching off has just cleared the hold, so it is set again to show that entering mode 3
    // preserves it.
    p.delayHold = true;
    p.storeDelayMode (3.0f, 600.0f); // Hold keeps the hold, time goes to the delay time
    EXPECT_TRUE (p.delayHold);
    EXPECT_FLOAT_EQ (p.delayTimeMs, 600.0f);
    p.storeDelayMode (2.0f, 30.0f); // Short: hold cleared, time to the short time
    EXPECT_FALSE (p.delayHold);
    EXPECT_FLOAT_EQ (p.delayShortTimeMs, 30.0f);
    EXPECT_FLOAT_EQ (p.delayTimeMs, 600.0f);
    // Carries no mode of its own: the time goes by the mode stored last, here still 2, so it lands
    // in the short time.
    p.storeDelayTime (20.0f);
    EXPECT_FLOAT_EQ (p.delayShortTimeMs, 20.0f);
    // Mode 1 shares delayTimeMs with mode 3. The 150 written here is replaced by 120 on the next
    // line, and the short time keeps its 20.
    p.storeDelayMode (1.0f, 150.0f);
    p.storeDelayTime (120.0f);
    EXPECT_FLOAT_EQ (p.delayTimeMs, 120.0f);
    EXPECT_FLOAT_EQ (p.delayShortTimeMs, 20.0f);

    p.storeGateMode (0.49f);
    EXPECT_FALSE (p.gateMuteMode);
    p.storeGateMode (0.5f);
    EXPECT_TRUE (p.gateMuteMode);

    p.correctionOn = false;
    p.toneIrOn = false;
    p.storeEqFix();
    EXPECT_TRUE (p.correctionOn && p.toneIrOn);

    // Stereo is stored inverted, as sumToMono: true writes 0 and false writes 1.
    p.storeStereo (true);
    EXPECT_EQ (p.sumToMono.load(), 0);
    p.storeStereo (false);
    EXPECT_EQ (p.sumToMono.load(), 1);
}

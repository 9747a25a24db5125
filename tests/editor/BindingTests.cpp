// The hidden controls against the tone table: every control writes exactly its field, the way back
// from the engine, the delay time's ranges by mode, and the room's bindings.
#include "VantUiFixture.h"

#include "core/ToneState.h"

namespace
{
using namespace vant;
using namespace vant::test;

std::vector<float> snapshot (const ToneParams& p)
{
    std::vector<float> values;
    for (const auto& row : toneTable)
        values.push_back (p.get (row.field));
    return values;
}

// Fields whose value differs between two snapshots.
std::vector<ToneField> changed (const std::vector<float>& before, const std::vector<float>& after)
{
    std::vector<ToneField> fields;
    for (size_t i = 0; i < toneTable.size(); ++i)
        if (before[i] != after[i])
            fields.push_back (toneTable[i].field);
    return fields;
}

bool isToggleRow (const ToneTableRow& row) { return row.type == FieldType::boolField && row.field != ToneField::gateMuteMode; }

struct Binding : EditorFixture
{
    void SetUp() override
    {
        EditorFixture::SetUp();
        makePlugin();
    }
};

TEST_F (Binding, EveryControlWritesExactlyItsFieldByTheTableScale)
{
    int sliders = 0, toggles = 0;
    for (const auto& row : toneTable)
    {
        if (row.controlId == nullptr || row.field == ToneField::delayShortTimeMs)
            continue;
        const auto before = snapshot (params());
        if (isToggleRow (row))
        {
            auto* toggle = ui->toggleForPedal (row.controlId);
            ASSERT_NE (toggle, nullptr) << row.controlId;
            toggle->setToggleState (! toggle->getToggleState(), juce::sendNotificationSync);
            EXPECT_EQ (params().get (row.field), toggle->getToggleState() ? 1.0f : 0.0f) << row.controlId;
            ++toggles;
        }
        else
        {
            auto* slider = ui->sliderForField (row.field);
            ASSERT_NE (slider, nullptr) << row.controlId;
            // The Time knob's range follows the delay mode; every other range is the row's.
            const auto& timeRange = delayTimeRangeFor ((int) params().delayMode.load());
            const bool isTime = row.field == ToneField::delayTimeMs;
            EXPECT_NEAR (slider->getMinimum(), isTime ? timeRange.low : row.hostMin, 1.0e-6) << row.controlId;
            EXPECT_NEAR (slider->getMaximum(), isTime ? timeRange.high : row.hostMax, 1.0e-6) << row.controlId;
            EXPECT_NEAR (slider->getInterval(), row.step, 1.0e-6) << row.controlId;
            // A new value on the control's grid, away from the current one.
            const double target = slider->getValue() == slider->getMaximum() ? slider->getMinimum() : slider->getMaximum();
            slider->setValue (target, juce::sendNotificationSync);
            if (row.field == ToneField::delayMode)
                EXPECT_FLOAT_EQ (params().get (row.field), (float) target);
            else
                EXPECT_FLOAT_EQ (params().get (row.field), row.type == FieldType::boolField ? (target >= 0.5 ? 1.0f : 0.0f)
                                                                                         : (float) target * row.scale)
                    << row.controlId;
            ++sliders;
        }
        auto fields = changed (before, snapshot (params()));
        // The delay mode also moves the time into the new mode's field.
        if (row.field == ToneField::delayMode)
            for (auto time : { ToneField::delayShortTimeMs, ToneField::delayTimeMs })
                fields.erase (std::remove (fields.begin(), fields.end(), time), fields.end());
        ASSERT_EQ (fields.size(), 1u) << row.controlId;
        EXPECT_EQ (fields[0], row.field) << row.controlId;
    }
    EXPECT_EQ (toggles, 6);
    EXPECT_EQ (sliders, 29); // 18 knobs, 3 mode sliders, the reverb tone, 6 EQ bands and the EQ level
}

TEST_F (Binding, StepsOfTheFinerAndTheModeControls)
{
    EXPECT_DOUBLE_EQ (ui->sensitivityKnob.getInterval(), 0.001);
    for (auto& band : ui->eqBandSliders)
        EXPECT_DOUBLE_EQ (band.getInterval(), 0.1);
    EXPECT_DOUBLE_EQ (ui->eqLevelSlider.getInterval(), 0.1);
    for (auto* mode : { &ui->gateModeSlider, &ui->delayModeSlider, &ui->reverbModeSlider })
        EXPECT_DOUBLE_EQ (mode->getInterval(), 1.0);
    EXPECT_DOUBLE_EQ (ui->driveKnob.getInterval(), 0.01);
    // A Sensitivity of 0.123 stays 0.123 (a 0.01 step would round it).
    ui->sensitivityKnob.setValue (0.123, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (params().compSens, 0.123f);
}

TEST_F (Binding, LoadingAToneMovesEveryControlBack)
{
    auto document = ToneState::toXml (params());
    // Values on every control's grid, inside its range, different from the defaults.
    for (const auto& row : toneTable)
    {
        if (row.controlId == nullptr || row.attribute == nullptr || isToggleRow (row) || row.field == ToneField::delayMode
            || row.field == ToneField::delayTimeMs || row.field == ToneField::delayShortTimeMs)
            continue;
        const float v = row.type == FieldType::boolField ? 1.0f
                                                         : (float) (row.hostMin + std::round (0.3 * (row.hostMax - row.hostMin) / row.step) * row.step);
        ToneState::writeNumber (*document, row.attribute, v * row.scale);
    }
    for (const char* flag : { "gateOn", "compOn", "driveOn", "eqOn", "delayOn", "reverbOn" })
        ToneState::writeNumber (*document, flag, document->getDoubleAttribute (flag) > 0.5 ? 0.0 : 1.0);
    ToneState::writeNumber (*document, "delayMode", 1.0);
    ToneState::writeNumber (*document, "delayTimeMs", 1000.0);
    ToneState::applyXml (*document, params());
    const auto before = snapshot (params());
    ui->syncControlsFromEngine();
    EXPECT_TRUE (changed (before, snapshot (params())).empty()); // the resync writes nothing

    for (const auto& row : toneTable)
    {
        if (row.controlId == nullptr || row.field == ToneField::delayTimeMs || row.field == ToneField::delayShortTimeMs)
            continue;
        if (isToggleRow (row))
        {
            EXPECT_EQ (ui->toggleForPedal (row.controlId)->getToggleState(), params().get (row.field) >= 0.5f) << row.controlId;
            continue;
        }
        EXPECT_NEAR (ui->sliderForField (row.field)->getValue(), params().get (row.field) / row.scale, 1.0e-4) << row.controlId;
    }
    // Medium with a stored 1000 ms: the knob stands at the range's end, the field keeps its value.
    EXPECT_DOUBLE_EQ (ui->timeKnob.getValue(), 200.0);
    EXPECT_FLOAT_EQ (params().delayTimeMs, 1000.0f);
}

TEST_F (Binding, DelayTimeFollowsTheModeAndKeepsTheKnobPosition)
{
    ui->delayModeSlider.setValue (0.0, juce::sendNotificationSync);
    ui->timeKnob.setValue (400.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (params().delayTimeMs, 400.0f);
    const float shortBefore = params().delayShortTimeMs;

    ui->delayModeSlider.setValue (1.0, juce::sendNotificationSync); // Medium
    EXPECT_DOUBLE_EQ (ui->timeKnob.getMinimum(), 50.0);
    EXPECT_DOUBLE_EQ (ui->timeKnob.getMaximum(), 200.0);
    EXPECT_NEAR (ui->timeKnob.getValue(), 98.31, 1.0e-9);
    EXPECT_NEAR (params().delayTimeMs, 98.305f, 1.0e-4f);
    EXPECT_FLOAT_EQ (params().delayShortTimeMs, shortBefore);

    ui->delayModeSlider.setValue (2.0, juce::sendNotificationSync); // Short: only the short time
    const float longTime = params().delayTimeMs;
    EXPECT_DOUBLE_EQ (ui->timeKnob.getMinimum(), 12.5);
    ui->timeKnob.setValue (30.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (params().delayShortTimeMs, 30.0f);
    EXPECT_FLOAT_EQ (params().delayTimeMs, longTime);

    // Hold keeps the hold; any mode below it and the delay switch turning off clear it.
    ui->delayModeSlider.setValue (3.0, juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ (ui->timeKnob.getMaximum(), 800.0);
    params().delayHold = true;
    ui->timeKnob.setValue (500.0, juce::sendNotificationSync);
    EXPECT_TRUE (params().delayHold);
    ui->delayModeSlider.setValue (0.0, juce::sendNotificationSync);
    EXPECT_FALSE (params().delayHold);
    ui->delayToggle.setToggleState (true, juce::sendNotificationSync);
    params().delayHold = true;
    ui->delayToggle.setToggleState (false, juce::sendNotificationSync);
    EXPECT_FALSE (params().delayHold);
}

TEST_F (Binding, WidthGateModeAndTapeLevel)
{
    ui->widthKnob.setValue (150.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (params().width, 1.5f);
    params().width = 0.25f;
    ui->syncControlsFromEngine();
    EXPECT_DOUBLE_EQ (ui->widthKnob.getValue(), 25.0);

    ui->gateModeSlider.setValue (1.0, juce::sendNotificationSync);
    EXPECT_TRUE (params().gateMuteMode);
    params().gateMuteMode = false;
    ui->syncControlsFromEngine();
    EXPECT_DOUBLE_EQ (ui->gateModeSlider.getValue(), 0.0);

    EXPECT_EQ (ui->tapeLevelSlider.getParentComponent(), nullptr);
    EXPECT_DOUBLE_EQ (ui->tapeLevelSlider.getValue(), 0.8);
    ui->tapeLevelSlider.setValue (0.5, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (core->tape.level, 0.5f);
    core->tape.level = 0.3f;
    ui->syncControlsFromEngine(); // the tape level is not synchronised
    EXPECT_DOUBLE_EQ (ui->tapeLevelSlider.getValue(), 0.5);
}

TEST_F (Binding, RoomFindsTheControlsByIdAndNoControlIsShown)
{
    auto& room = *ui->view;
    // The binding creates no knob entries: the room holds exactly the ids its scene declares.
    VantView fresh (generatedArt());
    ASSERT_EQ (room.knobStrips.size(), fresh.knobStrips.size());
    for (const auto& [id, strip] : fresh.knobStrips)
        EXPECT_EQ (room.knobStrips.count (id), 1u) << id;
    for (const auto& [id, strip] : room.knobStrips)
        EXPECT_NE (strip.slider, nullptr) << id; // every declared knob is bound
    EXPECT_EQ (room.sliderFor ("delay_DTIME"), &ui->timeKnob);
    EXPECT_EQ (room.sliderFor ("meter_MASTER"), &ui->masterKnob);
    EXPECT_EQ (room.sliderFor ("eq_1K6"), &ui->eqBandSliders[4]);
    EXPECT_EQ (room.sliderFor ("eq_LEVEL"), &ui->eqLevelSlider);
    EXPECT_EQ (room.sliderFor ("tape_LEVEL"), &ui->tapeLevelSlider);
    for (const auto& pedal : room.pedals)
    {
        if (auto* toggle = ui->toggleForPedal (pedal.name))
        {
            EXPECT_EQ (pedal.button, toggle) << pedal.name;
        }
    }

    for (auto* child : ui->getChildren())
    {
        if (dynamic_cast<juce::Slider*> (child) != nullptr || dynamic_cast<juce::Button*> (child) != nullptr)
        {
            EXPECT_FALSE (child->isVisible());
        }
    }
    EXPECT_TRUE (room.isVisible());
    EXPECT_EQ (room.getBounds(), ui->getLocalBounds());
    EXPECT_EQ (ui->getWidth(), 1520);
    EXPECT_EQ (ui->getHeight(), 840);

    // A stomp on the drawn pedal switch reaches the engine through the bound toggle.
    const bool was = params().driveOn;
    room.toggleStomp ("drive", false, 0.0f);
    EXPECT_NE ((bool) params().driveOn, was);
}
} // namespace

// The editor's hidden controls: sliders and toggles that the room draws and moves, each bound to one
// ToneParams field through the tone table (range, step, scale), and the way back from the engine.
#include "editor/VantUi.h"

#include "engine/ToneTable.h"

#include <cmath>

namespace
{
using vant::ToneField;

// This table, eqBandFields and eqBandSliders share one index: entry i has to mean the same band in
// all three, or a fader in the room would move another band's field.
const char* const eqBandIds[vant::numEqBands] = { "eq_100", "eq_200", "eq_400", "eq_800", "eq_1K6", "eq_3K2" };
constexpr ToneField eqBandFields[vant::numEqBands] = { ToneField::eqDb0, ToneField::eqDb1, ToneField::eqDb2,
                                                       ToneField::eqDb3, ToneField::eqDb4, ToneField::eqDb5 };

// A table value (a float) as the decimal it was written as, so a step of 0.01 snaps to hundredths
// rather than to multiples of 0.0099999998.
double tidy (float v) { return std::round ((double) v * 1.0e6) / 1.0e6; }

// The row's range and step, and a change handler that hands the value on as a float.
void setUpSlider (juce::Slider& slider, ToneField field, std::function<void (float)> handler)
{
    const auto& row = vant::toneRow (field);
    slider.setRange (tidy (row.hostMin), tidy (row.hostMax), tidy (row.step));
    // The lambda keeps a reference to the slider it is stored in, so it lives exactly as long as
    // that slider. Assigning onValueChange replaces an earlier handler, so a slider has one
    // handler at a time.
    slider.onValueChange = [&slider, handler = std::move (handler)] { handler ((float) slider.getValue()); };
}

void setUpToggle (juce::ToggleButton& button, std::function<void (bool)> handler)
{
    // onClick also runs when setToggleState is called with sendNotificationSync and the state
    // changes. syncControlsFromEngine therefore passes through this handler as a mouse click does.
    button.onClick = [&button, handler = std::move (handler)] { handler (button.getToggleState()); };
}
} // namespace

// Handlers made here capture the engine's parameters by reference, so the engine has to outlive
// these controls. Controls added with false start hidden but still hold a value and write it on.
void VantUi::setUpControls()
{
    auto& params = engine->params;
    // Every slider writes its field = value x the table's scale; the delay's two are special below.
    auto bind = [this, &params] (juce::Slider& slider, ToneField field, bool visibleChild) {
        // The slider works in the table's units and the field holds value x scale. With a scale of
        // 0.01, a knob at 50 would store 0.5, and syncControlsFromEngine divides by the same scale
        // to get 50 back.
        const float scale = vant::toneRow (field).scale;
        setUpSlider (slider, field, [&params, field, scale] (float v) { params.set (field, v * scale); });
        // syncControlsFromEngine and sliderForField walk this list. A slider missing from it would
        // write to the engine but not follow it when a tone is loaded or reset.
        fieldSliders.emplace_back (field, &slider);
        if (visibleChild)
            addAndMakeVisible (slider);
        else
            addChildComponent (slider);
    };

    bind (thresholdKnob, ToneField::gateThreshDb, true);
    bind (releaseKnob, ToneField::gateReleaseMs, true);

    bind (gateModeSlider, ToneField::gateMuteMode, false);
    // The delay mode cannot use bind: a change must also give the time knob a new range. It is
    // entered in fieldSliders by hand so that it still follows the engine.
    setUpSlider (delayModeSlider, ToneField::delayMode, [this] (float v) { onDelayModeChanged (v); });
    fieldSliders.emplace_back (ToneField::delayMode, &delayModeSlider);
    addChildComponent (delayModeSlider);
    bind (reverbModeSlider, ToneField::reverbMode, false);

    bind (reverbToneSlider, ToneField::reverbTone, false);
    for (int i = 0; i < vant::numEqBands; ++i)
        bind (eqBandSliders[(size_t) i], eqBandFields[i], false);
    bind (eqLevelSlider, ToneField::eqLevelDb, false);

    bind (sensitivityKnob, ToneField::compSens, true);
    bind (compOutputKnob, ToneField::compOutDb, true);
    bind (driveKnob, ToneField::dist, true);
    bind (levelKnob, ToneField::level, true);
    bind (bassKnob, ToneField::bassDb, true);
    bind (midKnob, ToneField::midDb, true);
    bind (trebleKnob, ToneField::trebleDb, true);
    bind (presenceKnob, ToneField::presenceDb, true);
    // Time: the field of the current mode (exactly 2 is Short); nothing while its range is being reset.
    setUpSlider (timeKnob, ToneField::delayTimeMs, [this, &params] (float v) {
        // updateDelayTimeRange raises this flag, so a value that is merely being fitted to a new
        // range is not written over the stored time.
        if (updatingDelayRange)
            return;
        params.set (params.delayMode.load() == 2.0f ? ToneField::delayShortTimeMs : ToneField::delayTimeMs, v);
    });
    // The time knob stays out of fieldSliders because its field depends on the delay mode.
    // updateDelayTimeRange refreshes it instead.
    addAndMakeVisible (timeKnob);
    bind (repeatsKnob, ToneField::delayFeedback, true);
    bind (delayMixKnob, ToneField::delayMix, true);
    bind (reverbMixKnob, ToneField::reverbMix, true);
    bind (decayKnob, ToneField::reverbDecay, true);
    bind (inputKnob, ToneField::inputTrimDb, true);
    bind (masterKnob, ToneField::outputDb, true);
    bind (widthKnob, ToneField::width, true);

    const std::pair<juce::ToggleButton*, ToneField> toggles[] = {
        { &gateToggle, ToneField::gateOn }, { &compToggle, ToneField::compOn }, { &driveToggle, ToneField::driveOn },
        { &eqToggle, ToneField::eqOn },     { &delayToggle, ToneField::delayOn }, { &reverbToggle, ToneField::reverbOn },
    };
    for (auto [button, field] : toggles)
    {
        // The delay switch goes through storeDelayOn, the others store 1 or 0 with set. The
        // capture is spelled field = field because C++17 does not let a lambda capture a
        // structured binding by name alone.
        if (field == ToneField::delayOn)
            setUpToggle (*button, [&params] (bool on) { params.storeDelayOn (on); });
        else
            setUpToggle (*button, [&params, field = field] (bool on) { params.set (field, on ? 1.0f : 0.0f); });
        addAndMakeVisible (*button);
    }
}

void VantUi::bindControlsToRoom()
{
    // Knobs the scene declares get their slider; ids it does not declare are skipped.
    const std::pair<const char*, juce::Slider*> knobs[] = {
        { "gate_MODE", &gateModeSlider },     { "gate_THRESHOLD", &thresholdKnob },  { "gate_DECAY", &releaseKnob },
        { "comp_OUTPUT", &compOutputKnob },   { "comp_SENSITIVITY", &sensitivityKnob }, { "drive_LEVEL", &levelKnob },
        { "drive_GAIN", &driveKnob },         { "delay_ELEVEL", &delayMixKnob },     { "delay_FBACK", &repeatsKnob },
        { "delay_DTIME", &timeKnob },         { "delay_MODE", &delayModeSlider },    { "reverb_MIX", &reverbMixKnob },
        { "reverb_DECAY", &decayKnob },       { "reverb_TONE", &reverbToneSlider },  { "reverb_MODE", &reverbModeSlider },
        { "amp_BASS", &bassKnob },            { "amp_MIDDLE", &midKnob },            { "amp_TREBLE", &trebleKnob },
        { "amp_PRESENCE", &presenceKnob },
    };
    for (auto [id, slider] : knobs)
        if (auto entry = view->knobStrips.find (id); entry != view->knobStrips.end())
            entry->second.slider = slider;

    // These three sliders reach the room twice: as direct pointers here, and below as strips under
    // their meter ids if the scene declares them.
    view->masterSlider = &masterKnob;
    view->widthSlider = &widthKnob;
    view->inputSlider = &inputKnob;
    const std::pair<const char*, juce::Slider*> meters[] = {
        { "meter_MASTER", &masterKnob }, { "meter_WIDTH", &widthKnob }, { "meter_INPUT", &inputKnob } };
    for (auto [id, slider] : meters)
        if (auto entry = view->knobStrips.find (id); entry != view->knobStrips.end())
            entry->second.slider = slider;

    view->bindSwitch ("gate", &gateToggle);
    view->bindSwitch ("comp", &compToggle);
    view->bindSwitch ("drive", &driveToggle);

    for (int i = 0; i < vant::numEqBands; ++i)
        view->bindSlider (eqBandIds[i], &eqBandSliders[(size_t) i]);
    view->bindSlider ("eq_LEVEL", &eqLevelSlider);

    tapeLevelSlider.setRange (0.0, 1.0, 0.01);
    // The start value is set silently and before the handler exists, so 0.8 is not written to the
    // tape here. This slider is not in fieldSliders either, so loading a tone or resetting leaves
    // the tape level alone.
    tapeLevelSlider.setValue (0.8, juce::dontSendNotification);
    tapeLevelSlider.onValueChange = [this] { core->tape.level = (float) tapeLevelSlider.getValue(); };
    view->bindSlider ("tape_LEVEL", &tapeLevelSlider);
}

void VantUi::bindLateSwitches()
{
    view->bindSwitch ("eq", &eqToggle);
    view->bindSwitch ("delay", &delayToggle);
    view->bindSwitch ("reverb", &reverbToggle);
}

void VantUi::onDelayModeChanged (float v)
{
    // The proportion has to be read before updateDelayTimeRange replaces the range. On a linear
    // knob, 300 in a range of 100 to 500 is 0.5, which in a range of 20 to 60 becomes 40.
    auto& params = engine->params;
    // The knob keeps its position across the change; the new mode's field takes the value there.
    const double p = timeKnob.valueToProportionOfLength (timeKnob.getValue());
    // The mode is stored first because updateDelayTimeRange and the time knob's own handler both
    // read it to pick the range and the field.
    params.delayMode = v;
    // Modes below 2.5 drop a held delay; from 2.5 up the hold is left as it is.
    if (v < 2.5f)
        params.delayHold = false;
    // This puts the new mode's stored time on the knob; the lines below then replace it with the
    // value at the old position.
    updateDelayTimeRange();
    const float c = (float) timeKnob.proportionOfLengthToValue (p);
    timeKnob.setValue (c, juce::sendNotificationSync);
    // setValue notifies only if the knob's value changes, so the field is also written directly
    // and holds c in either case.
    params.set (v > 1.5f && v < 2.5f ? ToneField::delayShortTimeMs : ToneField::delayTimeMs, c);
}

void VantUi::updateDelayTimeRange()
{
    // The earlier flag is restored rather than set to false, so a call made while the guard is
    // already up does not lower it too soon.
    const bool was = updatingDelayRange;
    updatingDelayRange = true;
    const auto& params = engine->params;
    const auto& range = vant::delayTimeRangeFor ((int) params.delayMode.load());
    timeKnob.setRange (tidy (range.low), tidy (range.high), 0.01);
    // The range names the field it belongs to. No scale is applied, matching the time knob's
    // handler, which writes its value unscaled.
    timeKnob.setValue (params.get (range.field), juce::dontSendNotification);
    updatingDelayRange = was;
}

void VantUi::syncControlsFromEngine()
{
    const auto& params = engine->params;
    // Sliders are set silently. A notification from the delay mode slider would run
    // onDelayModeChanged, which would move the just loaded time to the knob's old position.
    for (auto [field, slider] : fieldSliders)
        slider->setValue (params.get (field) / vant::toneRow (field).scale, juce::dontSendNotification);
    // The toggles do notify, and their handlers write back the state just read from the engine.
    eqToggle.setToggleState (params.eqOn, juce::sendNotificationSync);
    updateDelayTimeRange();
    const std::pair<juce::ToggleButton*, ToneField> toggles[] = {
        { &gateToggle, ToneField::gateOn }, { &compToggle, ToneField::compOn }, { &driveToggle, ToneField::driveOn },
        { &delayToggle, ToneField::delayOn }, { &reverbToggle, ToneField::reverbOn },
    };
    // The fields hold a switch as a float, 0 or 1, so 0.5 is the dividing line.
    for (auto [button, field] : toggles)
        button->setToggleState (params.get (field) >= 0.5f, juce::sendNotificationSync);
    if (view != nullptr)
        view->repaint();
}

void VantUi::resetToDefaults()
{
    // The engine is reset first, since the sync only copies from it to the controls.
    engine->params.resetToDefaults();
    syncControlsFromEngine();
}

juce::Slider* VantUi::sliderForField (ToneField field) const
{
    // Both delay times share one knob, which is not in the list. The cast is needed because the
    // method is const while callers get a slider they can move.
    if (field == ToneField::delayTimeMs || field == ToneField::delayShortTimeMs)
        return const_cast<juce::Slider*> (&timeKnob);
    for (auto [f, slider] : fieldSliders)
        if (f == field)
            return slider;
    return nullptr;
}

// The names are the ids given to bindSwitch. Another name yields null, which a caller has to
// check.
juce::ToggleButton* VantUi::toggleForPedal (const juce::String& pedal)
{
    if (pedal == "gate") return &gateToggle;
    if (pedal == "comp") return &compToggle;
    if (pedal == "drive") return &driveToggle;
    if (pedal == "eq") return &eqToggle;
    if (pedal == "delay") return &delayToggle;
    if (pedal == "reverb") return &reverbToggle;
    return nullptr;
}

// Run this after setUpControls, which makes many of these controls visible. It reaches direct
// children only, and the hidden controls keep their values and handlers, so the room can still
// drive them.
void VantUi::hideFallbackControls()
{
    for (auto* child : getChildren())
        if (dynamic_cast<juce::Slider*> (child) != nullptr || dynamic_cast<juce::Button*> (child) != nullptr)
            child->setVisible (false);
}

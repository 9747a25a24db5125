// "last.xml" kept current in the standalone program, and tones saved by name from the paper.
#include "editor/VantUi.h"

#include "core/ToneState.h"

juce::String VantUi::lastStateText() const
{
    auto document = vant::ToneState::toXml (engine->params);
    if (document == nullptr)
        return {};
    if (auto metronomeElement = metronome->toXml())
        document->addChildElement (metronomeElement.release());
    return document->toString (juce::XmlElement::TextFormat().singleLine());
}

void VantUi::autosaveLastState()
{
    if (! keepsLastState() || juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown())
        return;
    const auto text = lastStateText();
    if (text.isEmpty() || text == lastSavedState)
        return;
    // The first check after start-up only takes what construction loaded as its baseline.
    if (lastSavedState.isEmpty())
    {
        lastSavedState = text;
        return;
    }
    // A failed write keeps the old baseline, so the next check tries again.
    if (vant::ToneState::savePreset (engine->params, *metronome, vant::ToneState::lastStateFile()))
        lastSavedState = text;
}

bool VantUi::saveToneAs (const juce::String& name)
{
    const auto folder = vant::ToneState::presetFolder();
    if (folder == juce::File())
        return false;
    return vant::ToneState::savePreset (engine->params, *metronome, folder.getChildFile (name + ".xml"));
}

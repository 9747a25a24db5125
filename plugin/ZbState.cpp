#include "plugin/ZbProcessor.h"

#include "core/SafeXml.h"
#include "core/StateChunk.h"
#include "core/ToneState.h"
#include "engine/Version.h"

namespace vant
{
// The state is the tone document with the "Metronome" child and the plug-in's own attributes, in
// JUCE's binary wrapper ("VC2!", a little-endian text length, the document on one line, a zero byte).
void ZbProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    auto document = ToneState::toXml (core.engine.params);
    if (document == nullptr)
        return;
    document->addChildElement (core.metronome.toXml().release());

    // All three flags come from the engine, so an edit the timer has not yet sent to the host is kept.
    // Nothing is pushed to the host from here: hosts may ask for the state off the message thread.
    document->setAttribute ("power", powerBinding->get() >= 0.5f ? 1 : 0);
    document->setAttribute ("bypass", bypassBinding->get() >= 0.5f ? 1 : 0);
    document->setAttribute ("mono", core.engine.params.mono ? 1 : 0);
    document->setAttribute ("version", versionText());
    const auto size = getEditorSize();
    document->setAttribute ("editorWidth", size.getWidth());
    document->setAttribute ("editorHeight", size.getHeight());

    copyXmlToBinary (*document, destination);
}

void ZbProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // Anything that is not our document changes nothing, not even the editor size.
    const auto document = readPluginStateChunk (data, sizeInBytes);
    if (document == nullptr || ! document->getTagName().equalsIgnoreCase ("Vantoro"))
        return;

    setEditorSize (xmlIntAttribute (*document, "editorWidth", 0), xmlIntAttribute (*document, "editorHeight", 0));

    auto& params = core.engine.params;
    ToneState::applyXml (*document, params);
    for (auto* child : document->getChildIterator())
    {
        if (child->getTagName().equalsIgnoreCase ("Metronome"))
        {
            core.metronome.fromXml (*child);
            break;
        }
    }
    params.powerOff.exchange (! document->getBoolAttribute ("power", true));
    params.bypass.exchange (document->getBoolAttribute ("bypass", false));
    params.mono.exchange (document->getBoolAttribute ("mono", false));

    pushAllToHost(); // so no block copies the old host values back
    stateChanged.store (true);
}
} // namespace vant

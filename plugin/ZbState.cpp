#include "plugin/ZbProcessor.h"

#include "core/SafeXml.h"
#include "core/ToneState.h"
#include "engine/Version.h"

#include <cstring>

namespace vant
{
namespace
{
// Unwraps a state block: "VC2!", a little-endian count, then the text, of which the smaller of the
// count and the bytes present is read, up to the zero byte JUCE's wrapper puts after it. The text goes
// through the outside-XML reader, which refuses bytes that are not UTF-8, deep nesting and a cut
// document (a start tag cut off in its attribute list would otherwise apply a cut state as defaults).
// Null for anything else.
std::unique_ptr<juce::XmlElement> readStateDocument (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != 0x21324356)
        return {};
    const auto count = static_cast<int> (juce::ByteOrder::littleEndianInt (static_cast<const char*> (data) + 4));
    if (count <= 0)
        return {};
    const auto* text = static_cast<const char*> (data) + 8;
    auto length = (std::size_t) std::min (sizeInBytes - 8, count);
    if (const auto* zero = static_cast<const char*> (std::memchr (text, 0, length)))
        length = (std::size_t) (zero - text);
    return parseSafeXml (text, length);
}
} // namespace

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
    const auto document = readStateDocument (data, sizeInBytes);
    if (document == nullptr || ! document->getTagName().equalsIgnoreCase ("Vantoro"))
        return;

    setEditorSize (document->getIntAttribute ("editorWidth"), document->getIntAttribute ("editorHeight"));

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

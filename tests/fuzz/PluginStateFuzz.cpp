// A plug-in state block as a host hands it back: unwrapped, then applied as the processor applies it.
#include "FuzzSupport.h"
#include "core/MetronomeEngine.h"
#include "core/StateChunk.h"
#include "core/ToneState.h"
#include "engine/ToneParams.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto document = vant::readPluginStateChunk (data, (int) std::min<std::size_t> (size, 1 << 24));
    if (document == nullptr || ! document->getTagName().equalsIgnoreCase ("Vantoro"))
        return 0;
    vant::ToneParams params;
    vant::MetronomeEngine metronome;
    vant::ToneState::applyXml (*document, params);
    if (auto* child = document->getChildByName ("Metronome"))
        metronome.fromXml (*child);
    juce::ignoreUnused (document->getIntAttribute ("editorWidth"), document->getBoolAttribute ("power"),
                        document->toString().length());
    return 0;
}

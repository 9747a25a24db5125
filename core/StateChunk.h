#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace vant
{
// Unwraps a plug-in state block as a host hands it back: "VC2!", a little-endian count, then the text,
// of which the smaller of the count and the bytes present is read, up to the zero byte JUCE's wrapper
// puts after it. The text goes through the outside-XML reader (core/SafeXml.h), which refuses bytes
// that are not UTF-8, deep nesting and a cut document (a start tag cut off in its attribute list would
// otherwise apply a cut state as defaults). Null for anything else. Any thread.
std::unique_ptr<juce::XmlElement> readPluginStateChunk (const void* data, int sizeInBytes);
} // namespace vant

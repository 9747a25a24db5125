#pragma once

#include <juce_core/juce_core.h>

#include <string>

namespace vant::test
{
// A plug-in state block around any text, as JUCE's binary wrapper lays it out ("VC2!", the text's
// length as a little-endian 32-bit count, the text), with the closing zero byte or without it: the
// tests feed it texts no writer would make.
inline juce::MemoryBlock wrappedStateText (const std::string& text, bool closingZero = false)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.write ("VC2!", 4);
    out.writeInt ((int) text.size());
    out.write (text.data(), text.size());
    if (closingZero)
        out.writeByte (0);
    return block;
}
} // namespace vant::test

#pragma once

#include <juce_core/juce_core.h>

namespace vant::test
{
// "Vantoro.settings" as the program leaves it after a confirmed audio setup: the device of that type
// remembered at that rate with 256-sample blocks.
inline juce::String rememberedDevice (const juce::String& type, const juce::String& name, double rate)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n"
           "  <VALUE name=\"audioDeviceName\" val=\"" + name + "\"/>\n"
           "  <VALUE name=\"audioDeviceType\" val=\"" + type + "\"/>\n"
           "  <VALUE name=\"audioDevice\">\n"
           "    <DEVICESETUP deviceType=\"" + type + "\" audioOutputDeviceName=\"" + name
         + "\" audioInputDeviceName=\"" + name + "\"\n"
           "                 audioDeviceRate=\"" + juce::String (rate, 1) + "\" audioDeviceBufferSize=\"256\"/>\n"
           "  </VALUE>\n</PROPERTIES>\n";
}
} // namespace vant::test

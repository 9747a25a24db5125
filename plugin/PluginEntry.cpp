#include "plugin/ZbProcessor.h"

// The factory function JUCE's VST3 client calls for each new instance.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter() { return new vant::ZbProcessor(); }

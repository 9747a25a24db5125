// A tone file (or "last.xml") loaded as the program loads it.
#include "FuzzSupport.h"
#include "core/MetronomeEngine.h"
#include "core/ToneState.h"
#include "engine/ToneParams.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static vant::ToneParams params;
    static vant::MetronomeEngine metronome;
    const auto file = vant::fuzz::writeScratch ("tone.xml", data, size);
    vant::ToneState::loadPreset (params, metronome, file);
    return 0;
}

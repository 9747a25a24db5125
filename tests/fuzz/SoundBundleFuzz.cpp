// A sound bundle (ZBB1): parsed, then every model and response in it loaded as the engine loads them.
#include "FuzzSupport.h"
#include "engine/Bundle.h"
#include "engine/ImpulseResponse.h"
#include "engine/LstmModel.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    vant::SoundPayload set;
    juce::String error;
    if (! vant::parseBundle (data, size, set, error))
        return 0;
    juce::ignoreUnused (vant::missingFullChainEntries (set));
    for (const auto& [name, bytes] : set)
    {
        if (name.endsWithIgnoreCase (".zbm"))
        {
            vant::LstmModel model;
            model.load (bytes.getData(), bytes.getSize());
        }
        else if (name.endsWithIgnoreCase (".wav"))
        {
            std::vector<vant::IrSlot> slots;
            vant::decodeImpulseResponse (slots, vant::IrTarget::cabinetLeft, bytes);
        }
    }
    vant::wipeSoundSet (set);
    return 0;
}

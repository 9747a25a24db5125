// A ZBM1 amplifier or drive model: loaded, then stepped a few samples when it loads.
#include "FuzzSupport.h"
#include "engine/LstmModel.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    vant::LstmModel model;
    if (model.load (data, size))
    {
        model.reset();
        const float conditioning[vant::LstmModel::maxInputs] = { 0.5f, 0.25f };
        for (int i = 0; i < 16; ++i)
            juce::ignoreUnused (model.step (0.1f * (float) i, conditioning, model.inputCount() - 1),
                                model.stepReference (0.1f * (float) i, conditioning, model.inputCount() - 1));
    }
    return 0;
}

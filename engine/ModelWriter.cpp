/*
 * Builds zeroed LSTM weights, checks that their array sizes agree with the two dimensions, and
 * serialises them to one memory block. writeZbm relies on that check, because the image stores
 * only the two dimensions and no array lengths.
 */
#include "engine/ModelWriter.h"

namespace vant
{
LstmWeights LstmWeights::zeros (int hidden, int inputs)
{
    LstmWeights w;
    w.hidden = hidden;
    w.inputs = inputs;
    const auto g = static_cast<std::size_t> (4 * juce::jmax (0, hidden));
    w.inputWeights.assign (g * static_cast<std::size_t> (juce::jmax (0, inputs)), 0.0f);
    w.recurrentWeights.assign (g * static_cast<std::size_t> (juce::jmax (0, hidden)), 0.0f);
    w.inputBias.assign (g, 0.0f);
    w.recurrentBias.assign (g, 0.0f);
    w.dense.assign (static_cast<std::size_t> (juce::jmax (0, hidden)), 0.0f);
    return w;
}

bool LstmWeights::isConsistent() const noexcept
{
    // Must precede the casts, which would turn a negative count into a huge size.
    if (hidden < 0 || inputs < 0)
        return false;
    const auto h = static_cast<std::size_t> (hidden);
    const auto g = 4 * h;
    return inputWeights.size() == g * static_cast<std::size_t> (inputs) && recurrentWeights.size() == g * h
           && inputBias.size() == g && recurrentBias.size() == g && dense.size() == h;
}

juce::MemoryBlock writeZbm (const LstmWeights& w)
{
    juce::MemoryOutputStream out;
    if (! w.isConsistent())
        return {};
    // The order is fixed: tag, H, C, the five arrays, the dense bias. With H = 8 and C = 1 that is
    // 12 bytes plus 361 floats, 1456 bytes.
    out.write ("ZBM1", 4);
    out.writeInt (w.hidden); // JUCE streams write little-endian
    out.writeInt (w.inputs);
    for (const auto* v : { &w.inputWeights, &w.recurrentWeights, &w.inputBias, &w.recurrentBias, &w.dense })
        for (float f : *v)
            out.writeFloat (f);
    out.writeFloat (w.denseBias);
    return out.getMemoryBlock();
}
} // namespace vant

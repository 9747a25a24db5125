#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace vant
{
// The weights of one ZBM1 model in the file's own layout (PyTorch's): W_ih is 4H rows of C values,
// W_hh 4H rows of H values, gate rows input, forget, cell, output. Used by our tools and tests to
// write models; plain data, owned by whoever builds it.
struct LstmWeights
{
    int hidden = 0; // H
    int inputs = 1; // C
    std::vector<float> inputWeights;     // 4H x C
    std::vector<float> recurrentWeights; // 4H x H
    std::vector<float> inputBias;        // 4H
    std::vector<float> recurrentBias;    // 4H
    std::vector<float> dense;            // H
    float denseBias = 0.0f;

    // Every array of the right size for H and C, all zero.
    static LstmWeights zeros (int hidden, int inputs);

    // The array sizes match H and C.
    bool isConsistent() const noexcept;
};

// The ZBM1 image of a model; empty when the weights are not consistent.
juce::MemoryBlock writeZbm (const LstmWeights&);
} // namespace vant

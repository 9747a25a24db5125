#pragma once

#include "engine/PolyphaseFilter.h"

#include <vector>

namespace vant
{
// Streams a mono signal from the device rate to the model rate and a stereo pair back, always giving
// exactly the number of device samples asked for. Prepared on the message thread (under the engine
// lock); processIn and processOut run on the audio thread and never allocate: the queues are sized
// in prepare for the prepared block, and a call bringing more than that is cut to what fits.
class ModelRateConverter
{
public:
    // Device rate a, model rate b, largest device block n.
    void prepare (double deviceRate, double modelRate, int deviceBlock);
    void reset() noexcept;

    // Appends n device samples and converts the chain-rate samples they complete (at most
    // largestChainBlock()) into chainSamples(); returns how many.
    int processIn (const float* device, int n) noexcept;
    const float* chainSamples() const noexcept { return chainBuffer.data(); }

    // Appends m chain samples per channel and writes exactly n device samples per channel.
    void processOut (const float* chainLeft, const float* chainRight, int m, float* deviceLeft, float* deviceRight, int n) noexcept;

    int largestChainBlock() const noexcept { return largestChain; }
    double downRatio() const noexcept { return down; }

    // The dry path's delay while converting: ceil(a / b x 64 + 32) device samples.
    static int latencyFor (double deviceRate, double modelRate) noexcept;

    static constexpr int outputCushion = 32; // zero samples the output queues start with

private:
    PolyphaseFilter inFilter, outLeft, outRight;
    std::vector<float> inQueue;
    int inFill = 0;
    std::vector<float> chainBuffer; // largest chain block
    std::vector<float> outQueueLeft, outQueueRight;
    int outFill = 0;
    double deviceRate = 48000.0, modelRate = 48000.0;
    double down = 1.0, up = 1.0;
    int largestChain = 0;
};
} // namespace vant

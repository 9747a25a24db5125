/*
 * Resamples through queues, so that blocks of any length up to the prepared one join without a
 * gap. processIn queues device samples, converts as many as the queue can complete and keeps the
 * rest for the next call. processOut queues the finished chain samples and draws the requested
 * device count from them, helped by a cushion of zeros that reset puts in front.
 */
#include "engine/ModelRateConverter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vant
{
void ModelRateConverter::prepare (double a, double b, int n)
{
    n = std::max (n, 1);
    deviceRate = a;
    modelRate = b;
    // Both ratios are source samples per output sample, the step PolyphaseFilter::process takes.
    down = a / b;
    up = b / a;
    largestChain = static_cast<int> (std::ceil (b / a * n)) + 48;
    inQueue.assign (static_cast<size_t> (2 * n + 64), 0.0f);
    chainBuffer.assign (static_cast<size_t> (largestChain), 0.0f);
    outQueueLeft.assign (static_cast<size_t> (2 * largestChain + 64), 0.0f);
    outQueueRight.assign (static_cast<size_t> (2 * largestChain + 64), 0.0f);
    inFilter.design (down);
    outLeft.design (up);
    outRight.design (up);
    // Comes after the queues are sized, because reset limits the cushion to the queue's length.
    reset();
}

void ModelRateConverter::reset() noexcept
{
    inFilter.reset();
    outLeft.reset();
    outRight.reset();
    std::fill (inQueue.begin(), inQueue.end(), 0.0f);
    std::fill (outQueueLeft.begin(), outQueueLeft.end(), 0.0f);
    std::fill (outQueueRight.begin(), outQueueRight.end(), 0.0f);
    inFill = 0;
    outFill = std::min (outputCushion, static_cast<int> (outQueueLeft.size()));
}

int ModelRateConverter::latencyFor (double a, double b) noexcept
{
    // In device samples: 32 for the input filter, then 64 chain samples, half of them the cushion
    // and half the output filter, scaled by a / b. From 96000 to 48000 Hz this is 128 + 32 = 160.
    return static_cast<int> (std::ceil (a / b * 64.0 + 32.0));
}

int ModelRateConverter::processIn (const float* device, int n) noexcept
{
    const int room = static_cast<int> (inQueue.size()) - inFill;
    n = std::clamp (n, 0, room); // the engine never brings more than the prepared block
    if (n > 0)
        std::memcpy (inQueue.data() + inFill, device, sizeof (float) * static_cast<size_t> (n));
    inFill += n;

    // Holding two samples back keeps the filter from running past the queue. With down = 2 and 512
    // samples in a fresh queue, m = 255 uses 509 and leaves 3.
    int m = static_cast<int> (std::floor ((inFill - 2) / down));
    m = std::min (m, largestChain);
    if (m < 1)
        return 0;
    const int used = std::min (inFilter.process (down, inQueue.data(), inFill, chainBuffer.data(), m), inFill);
    inFill -= used;
    if (inFill > 0)
        std::memmove (inQueue.data(), inQueue.data() + used, sizeof (float) * static_cast<size_t> (inFill));
    return m;
}

void ModelRateConverter::processOut (const float* chainLeft, const float* chainRight, int m,
                                     float* deviceLeft, float* deviceRight, int n) noexcept
{
    m = std::clamp (m, 0, static_cast<int> (outQueueLeft.size()) - outFill);
    if (m > 0)
    {
        std::memcpy (outQueueLeft.data() + outFill, chainLeft, sizeof (float) * static_cast<size_t> (m));
        std::memcpy (outQueueRight.data() + outFill, chainRight, sizeof (float) * static_cast<size_t> (m));
    }
    outFill += m;
    // The right channel uses as many samples as the left, since both filters are reset together
    // and get the same step and count; one fill count therefore serves both queues.
    const int used = outLeft.process (up, outQueueLeft.data(), outFill, deviceLeft, n);
    outRight.process (up, outQueueRight.data(), outFill, deviceRight, n);
    // The filter also counts the zeros it puts in when the queue runs dry, so used can exceed
    // outFill.
    const int kept = std::max (outFill - used, 0);
    if (kept > 0)
    {
        std::memmove (outQueueLeft.data(), outQueueLeft.data() + used, sizeof (float) * static_cast<size_t> (kept));
        std::memmove (outQueueRight.data(), outQueueRight.data() + used, sizeof (float) * static_cast<size_t> (kept));
    }
    outFill = kept;
}
} // namespace vant

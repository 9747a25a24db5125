/*
 * Turns a ZBM1 image into one aligned block holding the weights, a gate scratch area and several
 * hidden and cell states, and manages those states afterwards. load fills a fresh block and
 * installs it last; each view then shares the weights and scratch but has its own state. A hidden
 * size of 0 marks an empty model, which the step functions, reset and copyState test before
 * touching the views. Because the scratch is shared, two states must not be stepped concurrently.
 */
#include "engine/LstmModel.h"

#include <juce_core/juce_core.h>

#include <cstring>

namespace vant
{
namespace
{
float readFloat (const unsigned char* p) noexcept
{
    const auto bits = juce::ByteOrder::littleEndianInt (p);
    float f;
    std::memcpy (&f, &bits, sizeof f);
    return f;
}

// Rounds up to a multiple of 16 floats (64 bytes), so arrays laid end to end all start on a
// 64-byte boundary; 24 becomes 32.
std::size_t alignedFloats (std::size_t n) noexcept { return (n + 15) & ~static_cast<std::size_t> (15); }
} // namespace

bool LstmModel::load (const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const unsigned char*> (data);
    if (bytes == nullptr || size < 12 || std::memcmp (bytes, "ZBM1", 4) != 0)
        return false;

    const auto h = static_cast<std::int32_t> (juce::ByteOrder::littleEndianInt (bytes + 4));
    const auto c = static_cast<std::int32_t> (juce::ByteOrder::littleEndianInt (bytes + 8));
    if (h < 1 || h > maxHidden || c < 1 || c > maxInputs)
        return false;

    // Counts the floats in file order. H = 1 and C = 1 need 4 + 4 + 4 + 4 + 1 + 1 = 18 floats, so
    // at least 84 bytes with the header; extra trailing bytes are accepted.
    const std::uint64_t g4 = 4u * static_cast<std::uint64_t> (h);
    const std::uint64_t floatsNeeded = g4 * static_cast<std::uint64_t> (c) + g4 * static_cast<std::uint64_t> (h)
                                       + g4 + g4 + static_cast<std::uint64_t> (h) + 1u;
    if (static_cast<std::uint64_t> (size) < 12u + 4u * floatsNeeded)
        return false;

    // Padded layout: each gate block rounded up to 8 units, so every kernel works on whole vectors.
    const int hp = (h + 7) & ~7;
    const int gates = 4 * hp;
    // 4 x Hp is already a multiple of 32, so this stride equals gateCount, the row step the
    // kernels use. The two must stay equal.
    const std::size_t gateStride = alignedFloats (static_cast<std::size_t> (gates));
    const std::size_t unitStride = alignedFloats (static_cast<std::size_t> (hp));
    const std::size_t total = gateStride * (static_cast<std::size_t> (c) + static_cast<std::size_t> (hp) + 2)
                              + unitStride * (1 + 2 * stateCount);

    auto* raw = static_cast<float*> (std::aligned_alloc (64, total * sizeof (float)));
    if (raw == nullptr)
        return false;
    std::unique_ptr<float, FreeDeleter> block (raw);
    // The zeros serve as the padding weights and as the starting value of every state.
    std::memset (raw, 0, total * sizeof (float));

    lstm::View v;
    v.paddedHidden = hp;
    v.gateCount = gates;
    v.inputCount = c;
    float* inputW = raw;
    float* recW = inputW + gateStride * static_cast<std::size_t> (c);
    float* bias = recW + gateStride * static_cast<std::size_t> (hp);
    float* gateScratch = bias + gateStride;
    float* dense = gateScratch + gateStride;
    float* hState = dense + unitStride;
    float* cState = hState + unitStride;

    // Row j of the file (gate q = j / H, unit u = j % H) lands at padded gate index q x Hp + u.
    const auto padded = [h, hp] (int j) { return (j / h) * hp + j % h; };
    // The file keeps one row per gate unit; these loops transpose it to one row per input or
    // hidden unit, so a kernel can scale a whole row by one value. With H = 5 and Hp = 8, file row
    // 7 is gate 1, unit 2, and lands at index 10.
    const unsigned char* p = bytes + 12;
    for (int j = 0; j < 4 * h; ++j)
        for (int k = 0; k < c; ++k, p += 4)
            inputW[static_cast<std::size_t> (k) * static_cast<std::size_t> (gates) + static_cast<std::size_t> (padded (j))] = readFloat (p);
    for (int j = 0; j < 4 * h; ++j)
        for (int k = 0; k < h; ++k, p += 4)
            recW[static_cast<std::size_t> (k) * static_cast<std::size_t> (gates) + static_cast<std::size_t> (padded (j))] = readFloat (p);
    for (int j = 0; j < 4 * h; ++j, p += 4)
        bias[padded (j)] = readFloat (p);
    for (int j = 0; j < 4 * h; ++j, p += 4)
        bias[padded (j)] += readFloat (p);
    for (int k = 0; k < h; ++k, p += 4)
        dense[k] = readFloat (p);
    v.denseBias = readFloat (p);

    v.inputWeights = inputW;
    v.recurrentWeights = recW;
    v.bias = bias;
    v.dense = dense;
    v.hidden = hState;
    v.cell = cState;
    v.gates = gateScratch;

    // This model is first changed here, after the last possible failure. The move frees the old
    // block, so the views must be repointed at once.
    hidden = h;
    inputs = c;
    storage = std::move (block);
    for (int k = 0; k < stateCount; ++k)
    {
        views[k] = v;
        views[k].hidden = hState + 2 * k * unitStride;
        views[k].cell = views[k].hidden + unitStride;
    }
    return true;
}

void LstmModel::clear() noexcept
{
    hidden = 0;
    inputs = 0;
    storage.reset();
    for (auto& each : views)
        each = {};
}

// Advances state 0, the same one step() uses, so calling both on one model moves its state twice.
float LstmModel::stepReference (float x, const float* conditioning, int conditioningCount) noexcept
{
    if (hidden <= 0)
        return x;
    float u[maxInputs];
    gatherInputs (u, x, conditioning, conditioningCount);
    return lstm::stepScalar (views[0], u);
}

// The gate scratch needs no clearing, since each step rewrites it starting from the bias.
void LstmModel::reset() noexcept
{
    if (hidden <= 0)
        return;
    for (const auto& v : views)
    {
        std::fill (v.hidden, v.hidden + v.paddedHidden, 0.0f);
        std::fill (v.cell, v.cell + v.paddedHidden, 0.0f);
    }
}

void LstmModel::copyState (int from, int to) noexcept
{
    if (hidden <= 0 || from == to || from < 0 || to < 0 || from >= stateCount || to >= stateCount)
        return;
    std::copy (views[from].hidden, views[from].hidden + views[from].paddedHidden, views[to].hidden);
    std::copy (views[from].cell, views[from].cell + views[from].paddedHidden, views[to].cell);
}

// Stores the kernel really in use, so kernel() reports scalar after a fallback. The states are
// left as they are.
void LstmModel::useKernel (lstm::Kernel k) noexcept
{
    selected = lstm::isSupported (k) ? k : lstm::Kernel::scalar;
    stepFunction = lstm::functionFor (selected);
}
} // namespace vant

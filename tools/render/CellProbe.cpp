/*
 * Gathers cell and gate statistics in memory while samples render, then dumps them in one go. Each
 * record call compares a model's states with the copy kept from the previous call, so a state that
 * stood still adds nothing to the histogram. An entry gets its arrays from the first loaded model
 * it sees; until then it stays empty.
 */
#include "tools/render/CellProbe.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace vant::render
{
CellProbe::CellProbe (int modelCount) : models ((size_t) std::max (0, modelCount)) {}

void CellProbe::record (int index, const LstmModel& model)
{
    if (index < 0 || index >= (int) models.size() || ! model.isLoaded())
        return;
    auto& m = models[(size_t) index];
    const int h = model.hiddenSize(), hp = model.paddedHidden();
    // A changed hidden size restarts this entry's statistics, since every array is laid out by h.
    if (m.hidden != h)
    {
        m = {};
        m.hidden = h;
        m.padded = hp;
        m.counts.assign ((size_t) h * bins, 0.0);
        // Opposite extremes, so the first gate value replaces both.
        m.gateMin.assign ((size_t) 4 * h, std::numeric_limits<float>::max());
        m.gateMax.assign ((size_t) 4 * h, std::numeric_limits<float>::lowest());
        m.last.assign ((size_t) LstmModel::stateCount * h, 0.0f);
    }
    for (int s = 0; s < LstmModel::stateCount; ++s)
    {
        const float* cell = model.cellValues (s);
        float* last = m.last.data() + (size_t) s * (size_t) h;
        if (std::memcmp (cell, last, sizeof (float) * (size_t) h) == 0)
            continue;
        std::copy (cell, cell + h, last);
        for (int u = 0; u < h; ++u)
        {
            // A cell of 0 lands in bin 800; -9 gives -100 and goes to bin 0, 9 gives 1700 and goes
            // to bin 1599.
            const int b = std::clamp ((int) std::floor ((cell[u] + 8.0f) / binWidth), 0, bins - 1);
            m.counts[(size_t) u * bins + (size_t) b] += 1.0;
        }
    }
    const float* gates = model.lastGates();
    for (int q = 0; q < 4; ++q)
        for (int u = 0; u < h; ++u)
        {
            // Gate rows are hp apart in the model but packed h apart here.
            const float g = gates[q * hp + u];
            const size_t k = (size_t) (q * h + u);
            m.gateMin[k] = std::min (m.gateMin[k], g);
            m.gateMax[k] = std::max (m.gateMax[k], g);
        }
}

bool CellProbe::write (const juce::File& file) const
{
    juce::MemoryOutputStream out;
    for (const auto& m : models)
    {
        out.writeInt (m.hidden);
        for (double c : m.counts)
            out.writeDouble (c);
        for (float g : m.gateMin)
            out.writeFloat (g);
        for (float g : m.gateMax)
            out.writeFloat (g);
    }
    return file.replaceWithData (out.getData(), out.getDataSize());
}
} // namespace vant::render

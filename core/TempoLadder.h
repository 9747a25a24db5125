#pragma once

#include "core/MetronomeSettings.h"

#include <random>

namespace vant
{
// The practice ladder the audio thread runs: rung i plays start + i * step bpm. Owned and used by
// the audio side of MetronomeEngine only.
struct TempoLadder
{
    MetronomeSnapshot snapshot;
    int rungCount = 1;
    int rungIndex = 0;      // 0 = start tempo
    double glideFrom = 0.0; // bpm the glide to the current rung starts from
    double elapsed = 0.0;   // seconds on the current rung
    bool finished = false;  // reached the top without loop; stays there
    bool jumped = false;    // reached by a skip request: no glide
    std::mt19937 generator;
    std::uniform_real_distribution<double> distribution { 0.0, 1.0 };

    TempoLadder();

    void reset() noexcept;
    double rungTempo (int index) const noexcept { return (double) snapshot.start + (double) index * snapshot.step; }
    double currentTempo() const noexcept;
    void advance() noexcept;
    // Tempo of the rung after the current one, -1 when there is none (finished or random).
    int nextRungTempo() const noexcept;
};
} // namespace vant

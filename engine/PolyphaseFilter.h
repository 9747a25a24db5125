#pragma once

#include <vector>

namespace vant
{
// A streaming fractional-rate interpolator: a windowed-sinc table of 1025 phases x 64 taps, read
// with linear interpolation between neighbouring phases. Designed on the message thread (prepare);
// reset and process run on the audio thread without allocating.
class PolyphaseFilter
{
public:
    static constexpr int taps = 64;
    static constexpr int phases = 1024;

    // ratio = source samples per output sample; the cut-off follows the lower of the two rates.
    void design (double ratio);
    void reset() noexcept;

    // Writes `count` output samples, stepping `step` source samples per output. Source samples are
    // taken from `source` in order; past `sourceCount` the filter is fed zeros (a starved queue never
    // reads beyond its end). Returns the number of source samples consumed, zeros included.
    int process (double step, const float* source, int sourceCount, float* destination, int count) noexcept;

    const float* phaseTaps (int p) const noexcept { return table.data() + static_cast<long> (p) * taps; }
    bool isDesigned() const noexcept { return ! table.empty(); }

private:
    std::vector<float> table; // (phases + 1) x taps
    float ring[2 * taps] {};  // the last 64 source samples, stored twice so any 64 in a row are contiguous
    int position = 0;         // next write index, 0..63
    double phase = 1.0;
    bool useAvx2 = false; // set by design from what the processor reports
};
} // namespace vant

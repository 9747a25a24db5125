#pragma once

#include "engine/LstmModel.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace vant::render
{
// What the component models' cells go through while a file renders: per model and unit, a histogram of
// the cell value (-8..8 in steps of 0.01; the engine's tanh is flat past 8) over every step of every
// state that moved, and the range of each gate pre-activation. Fed after every sample (the renderer then
// runs blocks of one sample), on the rendering thread; tools/sound/cells.py reads the file.
class CellProbe
{
public:
    static constexpr int bins = 1600;
    static constexpr float binWidth = 0.01f;

    explicit CellProbe (int modelCount);

    // Records model `index` (0..modelCount-1) after a sample: each state whose cells changed since the
    // last call counts once, and the gates of the model's last step.
    void record (int index, const LstmModel& model);

    // Little-endian, per model: int32 H (0 for an empty model), H x bins float64 counts, 4H float32
    // gate minima, 4H float32 gate maxima (gate blocks input, forget, cell, output).
    bool write (const juce::File& file) const;

private:
    struct Model
    {
        int hidden = 0, padded = 0;
        std::vector<double> counts;
        std::vector<float> gateMin, gateMax, last; // last: every state's cells at the previous call
    };
    std::vector<Model> models;
};
} // namespace vant::render

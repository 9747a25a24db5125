#pragma once

#include "engine/LstmKernels.h"

#include <cstddef>
#include <cstdlib>
#include <memory>

namespace vant
{
// A one-layer LSTM with a dense output and a residual connection, read from a ZBM1 image:
// "ZBM1", int32 H (1..512), int32 C (1..8), then float32 W_ih [4H][C], W_hh [4H][H], b_ih [4H],
// b_hh [4H], dense [H], dense bias; little-endian, gate rows input, forget, cell, output.
//
// Owned by the engine. load and the kernel choice run on the message thread while the audio thread
// is kept out (the engine lock); step and reset run on the audio thread and never allocate.
class LstmModel
{
public:
    static constexpr int maxHidden = 512;
    static constexpr int maxInputs = 8;

    LstmModel() = default;
    LstmModel (LstmModel&&) noexcept = default;
    LstmModel& operator= (LstmModel&&) noexcept = default;

    // Parses a ZBM1 image into a new model and takes it over on success; on failure (bad magic, H or
    // C out of range, too few bytes) returns false and leaves this model as it was.
    bool load (const void* data, std::size_t size);

    // Forgets the weights: the model then passes its input unchanged.
    void clear() noexcept;

    bool isLoaded() const noexcept { return hidden > 0; }
    int hiddenSize() const noexcept { return hidden; }
    int inputCount() const noexcept { return inputs; }

    // One time step. `conditioning` holds `conditioningCount` values for inputs 1..C-1; missing
    // ones (a short or null array) count as 0 and nothing past the count is read. An empty model
    // returns x.
    float step (float x, const float* conditioning = nullptr, int conditioningCount = 0) noexcept
    {
        if (hidden <= 0)
            return x;
        float u[maxInputs];
        gatherInputs (u, x, conditioning, conditioningCount);
        return stepFunction (views[0], u);
    }

    // Two steps at once on the model's second and third states: the second steps on x0, the third on
    // x1. A model run at twice the chain rate (ModelOversampling.h) steps each of them on every other
    // sample, the second on the even ones and the third on the odd ones, so both see the recurrence at
    // the rate the model was trained at. step() keeps its own first state for the chain-rate path. An
    // empty model returns its inputs.
    void stepPair (float x0, float x1, const float* conditioning, int conditioningCount, float& y0, float& y1) noexcept
    {
        if (hidden <= 0)
        {
            y0 = x0;
            y1 = x1;
            return;
        }
        float u[maxInputs];
        gatherInputs (u, x0, conditioning, conditioningCount);
        y0 = stepFunction (views[1], u);
        u[0] = x1;
        y1 = stepFunction (views[2], u);
    }

    // One step on state `state` (1..stateCount-1; anything else steps state 0): a model run at four
    // times the chain rate steps four states in turn, one on every fourth sample.
    float stepOn (int state, float x, const float* conditioning, int conditioningCount) noexcept
    {
        if (hidden <= 0)
            return x;
        float u[maxInputs];
        gatherInputs (u, x, conditioning, conditioningCount);
        return stepFunction (views[state > 0 && state < stateCount ? state : 0], u);
    }

    // The states: 0 is step()'s, 1 and 2 are stepPair()'s, 1..4 stepOn()'s at four times the chain rate.
    static constexpr int stateCount = 5;

    // Copies one state's hidden and cell values over another's (a path that starts from where the
    // other one stands); indices outside 0..stateCount-1 do nothing.
    void copyState (int from, int to) noexcept;

    // The same step through the plain scalar kernel, whatever kernel is selected.
    float stepReference (float x, const float* conditioning = nullptr, int conditioningCount = 0) noexcept;

    // For measuring tools, read on the thread that steps the model: state `state`'s cell values and the
    // gate pre-activations of the last step of any state (blocks input, forget, cell, output, each
    // paddedHidden() long); nullptr for an empty model or a state outside 0..stateCount-1.
    const float* cellValues (int state) const noexcept
    {
        return hidden > 0 && state >= 0 && state < stateCount ? views[state].cell : nullptr;
    }
    const float* lastGates() const noexcept { return hidden > 0 ? views[0].gates : nullptr; }
    int paddedHidden() const noexcept { return hidden > 0 ? views[0].paddedHidden : 0; }

    // Sets every hidden and cell state to 0.
    void reset() noexcept;

    // Chooses the step kernel; an unsupported kernel falls back to the scalar one. New models start
    // with the fastest kernel the processor supports.
    void useKernel (lstm::Kernel) noexcept;
    lstm::Kernel kernel() const noexcept { return selected; }

private:
    struct FreeDeleter
    {
        void operator() (float* p) const noexcept { std::free (p); }
    };

    void gatherInputs (float* u, float x, const float* conditioning, int count) const noexcept
    {
        u[0] = x;
        for (int k = 1; k < inputs; ++k)
            u[k] = (conditioning != nullptr && k - 1 < count) ? conditioning[k - 1] : 0.0f;
    }

    int hidden = 0;
    int inputs = 0;
    std::unique_ptr<float, FreeDeleter> storage; // every array of `views`, 64-byte aligned
    lstm::View views[stateCount];               // the same weights and scratch, each with its own state
    lstm::Kernel selected = lstm::bestKernel();
    lstm::StepFunction stepFunction = lstm::functionFor (lstm::bestKernel());
};
} // namespace vant

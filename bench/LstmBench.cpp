// The LSTM step (each kernel against a plain scalar step) and the whole loaded chain per device sample.
#include "engine/LstmModel.h"
#include "engine/ModelWriter.h"
#include "engine/VantEngine.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
// Draws each weight evenly from within 1/sqrt(hidden) of zero, for example 0.25 either way at 16
// cells, so the recurrent sums don't grow with the model's size. The same seed and sizes give the
// same weights, which lets the kernels be compared on one model; denseBias keeps the value zeros()
// gave it.
vant::LstmWeights randomWeights (int hidden, int inputs, unsigned seed)
{
    auto w = vant::LstmWeights::zeros (hidden, inputs);
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> d (-1.0f / std::sqrt (float (hidden)), 1.0f / std::sqrt (float (hidden)));
    for (auto* v : { &w.inputWeights, &w.recurrentWeights, &w.inputBias, &w.recurrentBias, &w.dense })
        for (auto& f : *v)
            f = d (rng);
    return w;
}

// The plain step to measure against: the file's own layout, straight loops, std::tanh and std::exp.
struct PlainLstm
{
    vant::LstmWeights w;
    // h and c carry the output and cell state from step to step, one value per cell. gates is
    // scratch for the four weighted sums of each cell.
    std::vector<float> h, c, gates;

    explicit PlainLstm (vant::LstmWeights weights) : w (std::move (weights))
    {
        h.assign (size_t (w.hidden), 0.0f);
        c.assign (size_t (w.hidden), 0.0f);
        gates.assign (size_t (4 * w.hidden), 0.0f);
    }

    static float sigmoid (float x) { return 1.0f / (1.0f + std::exp (-x)); }

    // Advances the state by one sample and returns the input plus the dense layer's sum, so the
    // network supplies only a correction to x.
    float step (float x, float cond)
    {
        const int H = w.hidden, C = w.inputs;
        // Room for two inputs, so w.inputs must not exceed 2. With one input the loop below never
        // reads cond.
        const float in[2] = { x, cond };
        // All sums are finished before any h changes, because each one reads the whole previous h.
        // Updating h in this loop would mix old and new state.
        for (int j = 0; j < 4 * H; ++j)
        {
            float g = w.inputBias[size_t (j)] + w.recurrentBias[size_t (j)];
            for (int k = 0; k < C; ++k)
                g += w.inputWeights[size_t (j * C + k)] * in[k];
            for (int k = 0; k < H; ++k)
                g += w.recurrentWeights[size_t (j * H + k)] * h[size_t (k)];
            gates[size_t (j)] = g;
        }
        float out = w.denseBias;
        for (int j = 0; j < H; ++j)
        {
            // The sums lie in four runs of H: input, forget, candidate, output. With H = 24, cell
            // 5 reads gates 5, 29, 53 and 77.
            const float i = sigmoid (gates[size_t (j)]), f = sigmoid (gates[size_t (H + j)]);
            const float g = std::tanh (gates[size_t (2 * H + j)]), o = sigmoid (gates[size_t (3 * H + j)]);
            // The cell state comes first, as the output on the next line is taken from its new
            // value.
            c[size_t (j)] = f * c[size_t (j)] + i * g;
            h[size_t (j)] = o * std::tanh (c[size_t (j)]);
            out += h[size_t (j)] * w.dense[size_t (j)];
        }
        return x + out;
    }
};

// Args: hidden size, input count, kernel (0 scalar, 1 sse4.2, 2 avx2+fma, 3 avx512f, 9 plain).
void lstmStep (benchmark::State& state)
{
    const juce::ScopedNoDenormals noDenormals; // as VantCore runs the chain
    const int hidden = int (state.range (0)), inputs = int (state.range (1)), kernel = int (state.range (2));
    const auto weights = randomWeights (hidden, inputs, 7);
    const float cond = 0.6f;
    float x = 0.0f, acc = 0.0f;
    // 9 stands for PlainLstm and must be caught before the cast to Kernel below.
    if (kernel == 9)
    {
        PlainLstm plain (weights);
        state.SetLabel ("plain std::tanh/std::exp");
        for (auto _ : state)
        {
            // The input climbs by 0.001 and drops back to -0.5 once past 0.5, a ramp of about 1000
            // steps, so it keeps changing at almost no cost.
            x = x > 0.5f ? -0.5f : x + 0.001f;
            acc += plain.step (x, cond);
        }
    }
    else
    {
        const auto k = static_cast<vant::lstm::Kernel> (kernel);
        // Leaving here keeps instructions the processor lacks from being run.
        if (! vant::lstm::isSupported (k))
        {
            state.SkipWithError ("kernel not supported on this processor");
            return;
        }
        vant::LstmModel model;
        const auto bytes = vant::writeZbm (weights);
        model.load (bytes.getData(), bytes.getSize());
        model.useKernel (k);
        state.SetLabel (vant::lstm::nameOf (k));
        for (auto _ : state)
        {
            x = x > 0.5f ? -0.5f : x + 0.001f;
            acc += model.step (x, &cond, 1);
        }
    }
    // Using the sum keeps the compiler from dropping the steps as dead code.
    benchmark::DoNotOptimize (acc);
    // Rate and invert together give seconds per step, which the console shows with an n suffix: a
    // million steps in 0.2 s read as 200n.
    state.counters["ns_per_step"] = benchmark::Counter (double (state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert) ;
}

void lstmArgs (benchmark::internal::Benchmark* b)
{
    // Five kernels, two input counts and six sizes make 60 runs, the plain step's first.
    for (int kernel : { 9, 0, 1, 2, 3 })
        for (int inputs : { 1, 2 })
            for (int hidden : { 8, 16, 24, 32, 40, 64 })
                b->Args ({ hidden, inputs, kernel });
}
BENCHMARK (lstmStep)->Apply (lstmArgs);

juce::MemoryBlock wav (const std::vector<float>& x, double rate)
{
    // The inner scope destroys the writer, and with it the stream it owns, before the block is
    // returned, so the header and the block's size are final.
    juce::MemoryBlock block;
    {
        juce::WavAudioFormat format;
        auto* stream = new juce::MemoryOutputStream (block, false);
        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (stream, rate, 1, 32, {}, 0));
        const float* ch[1] = { x.data() };
        writer->writeFromFloatArrays (ch, 1, int (x.size()));
    }
    return block;
}

// The whole chain with three models (H = 24) and two cabinets; args: rate, block, cabinet length.
void loadedChain (benchmark::State& state)
{
    const juce::ScopedNoDenormals noDenormals; // as VantCore runs the chain
    const double rate = double (state.range (0));
    const int block = int (state.range (1));
    std::vector<float> cab (static_cast<size_t> (state.range (2)));
    // A cosine that decays by a factor of e every 500 samples; at 4096 samples it has fallen to
    // about 0.0003.
    for (size_t i = 0; i < cab.size(); ++i)
        cab[i] = float (std::exp (-double (i) / 500.0) * std::cos (0.2 * double (i)));
    // The drive model takes two inputs, the amp models one. The cabinets are written at 48 kHz
    // whatever the device rate under test.
    const vant::SoundPayload set { { "drive.zbm", vant::writeZbm (randomWeights (24, 2, 1)) },
                                   { "ampL.zbm", vant::writeZbm (randomWeights (24, 1, 2)) },
                                   { "ampR.zbm", vant::writeZbm (randomWeights (24, 1, 3)) },
                                   { "cabL.wav", wav (cab, 48000) },
                                   { "cabR.wav", wav (cab, 48000) } };
    vant::VantEngine engine;
    juce::String message;
    if (! engine.loadSounds (set, message))
    {
        state.SkipWithError (message.toRawUTF8());
        return;
    }
    engine.params.sumToMono = 0;
    engine.prepare (rate, block);

    std::vector<float> in (static_cast<size_t> (block)), l (in.size()), r (in.size());
    double phase = 0.0;
    for (auto _ : state)
    {
        // The sine is made inside the timed loop, so its cost is part of both counters, unlike in
        // CoreBench.
        for (auto& v : in)
        {
            v = 0.3f * float (std::sin (phase));
            phase += 2.0 * 3.14159265358979 * 196.0 / rate;
        }
        engine.process (in.data(), l.data(), r.data(), block);
        benchmark::DoNotOptimize (l.data());
    }
    const double samples = double (state.iterations()) * block;
    state.counters["ns_per_sample"] = benchmark::Counter (samples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // Share of one core at this rate: seconds of processing per second of audio.
    state.counters["core_share"] = benchmark::Counter (samples / rate, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK (loadedChain)->ArgsProduct ({ { 48000, 44100 }, { 32, 64, 256 }, { 4096 } })->Unit (benchmark::kMicrosecond);
// The same at 64-sample blocks with short cabinets, to tell the convolutions' share from the rest.
BENCHMARK (loadedChain)->ArgsProduct ({ { 48000 }, { 64 }, { 64, 1024 } })->Unit (benchmark::kMicrosecond);
} // namespace

namespace
{
// One mono convolution of a 4096-tap response in 64-sample pieces; arg: head size (0 = uniform, as
// the engine runs them; JUCE's non-uniform heads measured no faster here).
void convolution4096 (benchmark::State& state)
{
    const juce::ScopedNoDenormals noDenormals;
    const int head = int (state.range (0));
    juce::dsp::Convolution conv = head > 0 ? juce::dsp::Convolution (juce::dsp::Convolution::NonUniform { head })
                                           : juce::dsp::Convolution();
    juce::AudioBuffer<float> ir (1, 4096);
    for (int i = 0; i < 4096; ++i)
        ir.setSample (0, i, float (std::exp (-i / 500.0) * std::cos (0.2 * i)));
    conv.loadImpulseResponse (std::move (ir), 48000, juce::dsp::Convolution::Stereo::no, juce::dsp::Convolution::Trim::no,
                              juce::dsp::Convolution::Normalise::no);
    // Preparing after the load means the response is in use from the first process call, so no
    // warm-up is needed.
    conv.prepare ({ 48000, 64, 1 });
    std::vector<float> x (64, 0.1f);
    for (auto _ : state)
    {
        // The convolution writes its output over x, so without the refill each piece would be fed
        // the previous result.
        std::fill (x.begin(), x.end(), 0.1f);
        float* ch[1] = { x.data() };
        juce::dsp::AudioBlock<float> b (ch, 1, 64);
        conv.process (juce::dsp::ProcessContextReplacing<float> (b));
        benchmark::DoNotOptimize (x.data());
    }
    state.counters["ns_per_sample"] = benchmark::Counter (double (state.iterations()) * 64, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK (convolution4096)->Arg (0)->Arg (256)->Arg (512)->Arg (1024);
} // namespace

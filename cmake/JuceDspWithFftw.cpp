// JUCE's dsp module as we compile it: the module itself, and FFTW behind juce::dsp::FFT.
//
// JUCE's own FFTW engine plans every transform in place on unaligned memory; FFTW then takes scratch
// memory from the heap on every real transform of 256 points or more, which is on the audio thread inside
// each convolution (about 8700 allocations a second at 48 kHz in 64-sample blocks). This engine plans out
// of place on aligned buffers of its own and copies the caller's data in and out: FFTW allocates nothing
// while it runs, and the aligned forms are faster than the unaligned in-place ones even with the copies.
// Only this file sees the module's private FFT engine types, so the engine lives here.

#include <juce_dsp/juce_dsp.cpp>

#include <fftw3.h>
#include <mutex>

namespace juce::dsp
{
struct AlignedFftw : public FFT::Instance
{
    // Above every engine JUCE registers (its FFTW engine is 10 when built in).
    static constexpr int priority = 11;

    static AlignedFftw* create (int order)
    {
        if (order < 0 || order > 24)
            return nullptr;
        std::unique_ptr<AlignedFftw> fft (new AlignedFftw (order));
        return fft->complete() ? fft.release() : nullptr;
    }

    ~AlignedFftw() override
    {
        const std::lock_guard<std::mutex> lock (planLock());
        for (auto* plan : { c2cForward, c2cInverse, r2c, c2r })
            if (plan != nullptr)
                fftwf_destroy_plan (plan);
        fftwf_free (realBuffer);
        fftwf_free (complexIn);
        fftwf_free (complexOut);
    }

    void perform (const Complex<float>* input, Complex<float>* output, bool inverse) const noexcept override
    {
        std::copy (input, input + size, reinterpret_cast<Complex<float>*> (complexIn));
        fftwf_execute (inverse ? c2cInverse : c2cForward);
        const auto* result = reinterpret_cast<const Complex<float>*> (complexOut);
        if (inverse)
        {
            const float scale = 1.0f / (float) size;
            for (size_t i = 0; i < size; ++i)
                output[i] = result[i] * scale;
        }
        else
        {
            std::copy (result, result + size, output);
        }
    }

    // In: size real values. Out: size / 2 + 1 complex values, and the mirrored rest unless asked not to,
    // in the same array (2 x size floats), as JUCE's engines leave it.
    void performRealOnlyForwardTransform (float* data, bool ignoreNegativeFreqs) const noexcept override
    {
        if (size == 1)
            return;
        std::copy (data, data + size, realBuffer);
        fftwf_execute (r2c);
        auto* out = reinterpret_cast<Complex<float>*> (data);
        const auto* result = reinterpret_cast<const Complex<float>*> (complexOut);
        std::copy (result, result + size / 2 + 1, out);
        if (! ignoreNegativeFreqs)
            for (size_t i = size / 2 + 1; i < size; ++i)
                out[i] = std::conj (out[size - i]);
    }

    // In: size / 2 + 1 complex values. Out: size real values, scaled by 1 / size.
    void performRealOnlyInverseTransform (float* data) const noexcept override
    {
        const auto* in = reinterpret_cast<const Complex<float>*> (data);
        std::copy (in, in + size / 2 + 1, reinterpret_cast<Complex<float>*> (complexIn));
        fftwf_execute (c2r); // destroys complexIn, which is ours
        const float scale = 1.0f / (float) size;
        for (size_t i = 0; i < size; ++i)
            data[i] = realBuffer[i] * scale;
    }

private:
    explicit AlignedFftw (int order) : size ((size_t) 1 << order)
    {
        // FFTW's planner is one per process, shared with every other user of the library in it (another
        // plug-in in the same host plans with no lock of ours): made thread-safe before our first plan.
        static std::once_flag threadSafe;
        std::call_once (threadSafe, [] { fftwf_make_planner_thread_safe(); });
        const std::lock_guard<std::mutex> lock (planLock());
        realBuffer = fftwf_alloc_real (size + 2);
        complexIn = fftwf_alloc_complex (size);
        complexOut = fftwf_alloc_complex (size);
        if (realBuffer == nullptr || complexIn == nullptr || complexOut == nullptr)
            return;
        const int n = (int) size;
        c2cForward = fftwf_plan_dft_1d (n, complexIn, complexOut, FFTW_FORWARD, FFTW_ESTIMATE);
        c2cInverse = fftwf_plan_dft_1d (n, complexIn, complexOut, FFTW_BACKWARD, FFTW_ESTIMATE);
        r2c = fftwf_plan_dft_r2c_1d (n, realBuffer, complexOut, FFTW_ESTIMATE);
        c2r = fftwf_plan_dft_c2r_1d (n, complexIn, realBuffer, FFTW_ESTIMATE);
    }

    bool complete() const { return c2cForward != nullptr && c2cInverse != nullptr && r2c != nullptr && c2r != nullptr; }

    // Our own plans are also made and destroyed one at a time.
    static std::mutex& planLock()
    {
        static std::mutex lock;
        return lock;
    }

    const size_t size;
    // Scratch of this transform: one FFT object serves one thread at a time (a convolution's audio
    // thread, the tuner's message thread), so the const transforms may use it.
    float* realBuffer = nullptr;
    fftwf_complex* complexIn = nullptr;
    fftwf_complex* complexOut = nullptr;
    fftwf_plan c2cForward = nullptr, c2cInverse = nullptr, r2c = nullptr, c2r = nullptr;
};

FFT::EngineImpl<AlignedFftw> alignedFftwEngine;
} // namespace juce::dsp

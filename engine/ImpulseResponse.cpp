/*
 * Turns WAV bytes into an impulse response slot and converts responses between sample rates.
 * Decoding keeps the file's own rate in the slot; resampling is a separate step that returns a new
 * vector.
 */
#include "engine/ImpulseResponse.h"

#include "engine/SoundFileReader.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

namespace vant
{
bool decodeImpulseResponse (std::vector<IrSlot>& slots, IrTarget target, const juce::MemoryBlock& bytes)
{
    if (bytes.getSize() == 0)
        return false;
    const auto reader = openWavReader (bytes.getData(), bytes.getSize());
    if (reader == nullptr || reader->numChannels < 1)
        return false;

    const double rate = reader->sampleRate;
    const auto length = reader->lengthInSamples;
    // A header may claim any rate or length: a rate below 1000 Hz would divide by (nearly) zero when
    // resampled, and no WAV holds more frames than it has bytes.
    if (! std::isfinite (rate) || rate < 1000.0 || length < 1 || length > static_cast<juce::int64> (bytes.getSize()))
        return false;

    // Filled aside and appended after a successful read, so a failure leaves slots as it was.
    IrSlot slot;
    slot.target = target;
    slot.sampleRate = rate;
    slot.samples.assign (static_cast<size_t> (length), 0.0f);
    // With one destination, a stereo file contributes its first channel.
    float* channels[1] = { slot.samples.data() };
    if (! reader->read (channels, 1, 0, static_cast<int> (length)))
        return false;
    slots.push_back (std::move (slot));
    return true;
}

std::vector<float> resampleResponse (const std::vector<float>& x, double a, double b)
{
    // Rates less than 1 Hz apart count as equal; the negated tests also catch NaN.
    if (std::abs (a - b) < 1.0 || x.empty() || ! (a > 0.0) || ! (b > 0.0))
        return x;
    const double pi = 3.14159265358979323846;
    const auto length = static_cast<long> (x.size());
    const auto outLength = static_cast<long> (std::ceil (static_cast<double> (length) * b / a));
    const double ratio = a / b;
    // Downsampling lowers the cutoff to 0.49 of the output rate: 96000 to 48000 gives 0.49 here,
    // upsampling 0.98.
    const double cut = 2.0 * 0.49 * std::min (a, b) / a; // kernel height at d = 0
    std::vector<float> out (static_cast<size_t> (outLength), 0.0f);
    for (long n = 0; n < outLength; ++n)
    {
        const double o = static_cast<double> (n) * ratio;
        const long base = static_cast<long> (std::floor (o));
        double acc = 0.0, weights = 0.0;
        // 128 taps around the source position under a Blackman window: from 44100 to 48000, n = 10
        // falls at 9.1875, so k runs from -54 to 73.
        for (long k = base - 63; k <= base + 64; ++k)
        {
            const double d = static_cast<double> (k) - o;
            const double w = 0.42 + 0.5 * std::cos (pi * d / 64.0) + 0.08 * std::cos (pi * d / 32.0);
            const double h = std::abs (d) < 1e-9 ? cut : std::sin (pi * cut * d) / (pi * d);
            if (k >= 0 && k < length)
                acc += h * w * x[static_cast<size_t> (k)];
            // Taps outside the response count too, so its ends are treated as zero-padded and not
            // boosted.
            weights += h * w;
        }
        // The factor a / b offsets the changed sample count, so the convolution gain stays about
        // the same.
        out[static_cast<size_t> (n)] = weights != 0.0 ? static_cast<float> (acc / weights * (a / b)) : 0.0f;
    }
    return out;
}
} // namespace vant

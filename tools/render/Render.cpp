// vant_render: runs a WAV file through VantCore, as the deliverables do, and writes the stereo result as
// a 32-bit float WAV at the input's rate. The first channel of the input is the guitar.

#include "core/EmbeddedSound.h"
#include "core/SafeXml.h"
#include "core/ToneState.h"
#include "core/VantCore.h"
#include "engine/DefaultSoundBundle.h"
#include "tools/render/CellProbe.h"
#include "tools/render/RenderOptions.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>

namespace
{
// Prints to stderr and returns the exit code, so main can leave with "return fail (...)".
int fail (const juce::String& text)
{
    std::fprintf (stderr, "vant_render: %s\n", text.toRawUTF8());
    return 1;
}

// An unset bundle option selects the built-in bytes; both sources then go through the same
// unpacking. On false, message holds the reason, which reaches the user through the core's status
// text.
bool readBundle (const vant::render::Options& options, vant::SoundPayload& set, juce::String& message)
{
    juce::MemoryBlock bytes;
    if (options.bundle == juce::File())
        bytes = vant::embeddedSoundBundle();
    else if (! options.bundle.loadFileAsData (bytes))
    {
        message = "cannot read " + options.bundle.getFullPathName();
        return false;
    }
    return vant::unpackSoundBundle (bytes, set, message); // wipes a partial set on failure
}
} // namespace

int main (int argc, char** argv)
{
    // Declared first so that it is destroyed last, after every other JUCE object in main.
    juce::ScopedJuceInitialiser_GUI juce;
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    vant::render::Options options;
    juce::String error;
    if (! vant::render::parseOptions (args, options, error))
        return fail (error + "\n" + vant::render::usageText());

    // The limiter reads this once, at the first audio block.
    if (! options.limiter)
        setenv ("ZB_PEAK_GUARD_OFF", "1", 1);

    juce::WavAudioFormat wav;
    // The reader takes over the released stream; true has the stream deleted if it can't be opened
    // as WAV.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (options.input.createInputStream().release(), true));
    if (reader == nullptr || reader->lengthInSamples <= 0 || reader->numChannels < 1)
        return fail ("cannot read the WAV file " + options.input.getFullPathName());
    const double rate = reader->sampleRate;
    // Written as a negated range so that a NaN rate is refused too.
    if (! (rate >= 8000.0 && rate <= 384000.0))
        return fail ("unsupported sample rate");
    // At most 20 minutes at 48 kHz.
    const int length = (int) std::min<juce::int64> (reader->lengthInSamples, (juce::int64) 48000 * 60 * 20);

    // The cap is 57,600,000 samples whatever the rate, so length fits an int and a 96 kHz file is
    // cut at 10 minutes. All channels are read, though only channel 0 is processed.
    juce::AudioBuffer<float> in ((int) reader->numChannels, length);
    reader->read (&in, 0, length, 0, true, true);

    auto core = std::make_unique<vant::VantCore>();
    core->prepare (rate, options.block);

    // A default File means the option was not given, and the core keeps its own parameters.
    if (options.tone != juce::File())
    {
        auto xml = vant::parseSafeXmlFile (options.tone);
        if (xml == nullptr || ! xml->hasTagNameIgnoringNamespace ("Vantoro"))
            return fail ("not a tone file: " + options.tone.getFullPathName());
        vant::ToneState::applyXml (*xml, core->engine.params);
    }

    juce::String status;
    // Both callbacks must be set before startSound, which needs the source and whose status text
    // is printed straight after it. The check of soundsLoaded likewise relies on loading being
    // finished when startSound returns.
    core->onStatus = [&status] (const juce::String& text) { status = text; };
    core->soundSource = [&options] (vant::SoundPayload& set, juce::String& message) {
        return readBundle (options, set, message);
    };
    core->startSound();
    std::fprintf (stderr, "%s\n", status.toRawUTF8());
    if (! core->engine.soundsLoaded)
        return fail ("no sounds loaded");

    // The whole result stays in memory until the loop ends, so a failure up to that point leaves
    // an existing output file untouched.
    juce::AudioBuffer<float> out (2, length);
    // With --cells the models' states are read after every sample, so the core runs one sample a call.
    const bool probing = options.cells != juce::File();
    const int block = probing ? 1 : options.block;
    vant::render::CellProbe probe (3);
    // This order is the order of the models in the cells file: drive, amp left, amp right. The
    // count must match the probe's size, as record ignores an index beyond it.
    const vant::LstmModel* probed[] { &core->engine.driveModel, &core->engine.ampLeftModel, &core->engine.ampRightModel };
    for (int offset = 0; offset < length; offset += block)
    {
        // The last block may be short: 1000 samples in blocks of 256 end with one of 232.
        const int n = juce::jmin (block, length - offset);
        core->process (in.getReadPointer (0, offset), out.getWritePointer (0, offset),
                       out.getWritePointer (1, offset), n);
        if (probing)
            for (int k = 0; k < 3; ++k)
                probe.record (k, *probed[k]);
    }
    if (probing && ! probe.write (options.cells))
        return fail ("cannot write " + options.cells.getFullPathName());

    // JUCE opens an existing file for appending, so the old one has to go first or the new WAV
    // would follow its bytes.
    options.output.deleteFile();
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (options.output.createOutputStream().release(), rate, 2, 32, {}, 0));
    // The writer completes the WAV header when it is destroyed at the end of main.
    if (writer == nullptr || ! writer->writeFromAudioSampleBuffer (out, 0, length))
        return fail ("cannot write " + options.output.getFullPathName());
    return 0;
}

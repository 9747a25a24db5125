#include "core/TakeWavFile.h"

std::unique_ptr<ZB::TakeWavFile> ZB::TakeWavFile::create (const juce::File& file, int numChannels, double sampleRate)
{
    file.deleteFile();

    auto out = std::make_unique<juce::FileOutputStream> (file, 32768);

    if (out->failedToOpen() || ! out->getStatus().wasOk())
        return nullptr;

    juce::WavAudioFormat wav;
    auto* raw = out.get();
    std::unique_ptr<juce::AudioFormatWriter> w (wav.createWriterFor (raw, sampleRate,
                                                                     juce::AudioChannelSet::canonicalChannelSet (numChannels),
                                                                     32, {}, 0));
    if (w == nullptr)
        return nullptr;

    out.release(); // the writer owns the stream now

    std::unique_ptr<TakeWavFile> result (new TakeWavFile());
    result->target = file;
    result->writer = std::move (w);
    result->stream = raw;
    return result;
}

ZB::TakeWavFile::~TakeWavFile()
{
    close();
}

bool ZB::TakeWavFile::write (const float* const* channels, int n)
{
    if (writer == nullptr || failed)
        return false;

    if (n > 0 && ! writer->writeFromFloatArrays (channels, (int) writer->getNumChannels(), n))
        failed = true;

    return ! failed;
}

bool ZB::TakeWavFile::close()
{
    if (writer == nullptr)
        return ! failed;

    // Write the header and push the buffered tail out now, while a failure can still be seen; the
    // writer's destructor rewrites the same header in place.
    writer->flush();
    stream->flush();

    if (! stream->getStatus().wasOk())
        failed = true;

    writer.reset();
    stream = nullptr;
    return ! failed;
}

// The save of a finished take, on its "Vantoro take" thread: the mix, the exports and the recovery of
// anything that could not be exported.
#include "core/TakeWavFile.h"
#include "core/TapeRecorder.h"
#include "engine/SoundFileReader.h"

#include <algorithm>

namespace
{
// Moves a work file that could not be exported to an "unsaved" name in the work folder, which no later
// take's clean-up touches (it deletes "take-*.wav" only). Returns the new file, or none.
juce::File keepUnsaved (const juce::File& workFile, const ZB::TapeRecorder::Take& take, const juce::String& part)
{
    if (! workFile.existsAsFile())
        return {};

    const auto name = "unsaved " + ZB::TapeRecorder::baseName (take.number, juce::Time (take.time)) + " - " + part + ".wav";
    const auto target = workFile.getSiblingFile (name).getNonexistentSibling (false);
    return workFile.moveFileTo (target) ? target : juce::File();
}

// Frames held by a work file, or -1 when it cannot be read.
std::int64_t framesIn (const juce::File& file)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    return reader != nullptr ? reader->lengthInSamples : -1;
}
} // namespace

juce::String ZB::TapeRecorder::mixGuitarAndSong (const juce::File& guitar, const juce::File& song, const juce::File& mix)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> g (formats.createReaderFor (guitar));
    const auto s = vant::openSongReader (song); // a song from outside

    if (g == nullptr || s == nullptr)
        return "could not read the take";

    const auto cannotWrite = "cannot write " + mix.getFullPathName();
    auto out = TakeWavFile::create (mix, 2, g->sampleRate);

    if (out == nullptr)
        return cannotWrite;

    constexpr int step = 65536; // frames per step, so long takes need little memory
    juce::AudioBuffer<float> gb (2, step), sb (2, step);
    const auto length = g->lengthInSamples;

    for (std::int64_t start = 0; start < length; start += step)
    {
        const auto count = (int) std::min<std::int64_t> (step, length - start);
        g->read (&gb, 0, count, start, true, true);
        s->read (&sb, 0, count, start, true, true);

        for (int c = 0; c < 2; ++c)
            gb.addFrom (c, 0, sb, c, 0, count);

        if (! out->write (gb.getArrayOfReadPointers(), count))
            break;
    }

    if (! out->close())
    {
        // A partial mix must not stay under an export name that looks complete.
        out.reset();
        mix.deleteFile();
        return cannotWrite;
    }

    return {};
}

ZB::TapeRecorder::Take ZB::TapeRecorder::saveTake (Take take, const WorkFiles& work)
{
    juce::StringArray warnings;
    juce::String message;

    if (take.droppedSamples > 0)
        warnings.add ("the disk fell behind and " + juce::String ((double) take.droppedSamples / take.rate, 2)
                      + " s of the take were lost");

    // A work file shorter than the frames handed over means a write failed (a full disk, say).
    bool complete = work.complete;

    for (const auto* f : { &work.guitar, &work.di })
        complete = complete && framesIn (*f) == work.samples;

    if (take.hadSong)
        complete = complete && framesIn (work.song) == work.samples;

    const bool diFolderMade = take.diFile.getParentDirectory().createDirectory().wasOk();

    bool mixed = false;

    if (take.hadSong)
    {
        message = mixGuitarAndSong (work.guitar, work.song, take.mixFile);
        mixed = message.isEmpty();
    }

    if (! mixed)
        take.mixFile = juce::File();

    juce::Array<juce::File> kept;

    // The guitar and the DI are exported even when the mix failed: they are the user's playing.
    if (! work.guitar.moveFileTo (take.guitarFile))
    {
        if (message.isEmpty())
            message = "could not save the take";
        else
            warnings.add ("the guitar could not be exported");

        kept.add (keepUnsaved (work.guitar, take, "guitar"));
        take.guitarFile = juce::File();
    }

    if (! diFolderMade || ! work.di.moveFileTo (take.diFile))
    {
        warnings.add ("the clean DI could not be saved");
        kept.add (keepUnsaved (work.di, take, "DI"));
        take.diFile = juce::File();
    }

    // The song part is only needed again when the mix could not be made from it.
    if (take.hadSong && ! mixed)
        kept.add (keepUnsaved (work.song, take, "song"));
    else
        work.song.deleteFile();

    if (message.isEmpty() && ! complete)
        message = "could not write the whole take";

    for (const auto* f : { &work.guitar, &work.song, &work.di })
        if (f->existsAsFile() && (f != &work.song || (take.hadSong && ! mixed)))
            warnings.add ("some audio could not be kept and stays in " + f->getFullPathName() + " until the next take");

    kept.removeIf ([] (const juce::File& f) { return f == juce::File(); });

    if (! kept.isEmpty())
        warnings.add ("the unsaved audio is kept in " + kept.getFirst().getParentDirectory().getFullPathName());

    take.message = message;
    take.saved = message.isEmpty();
    take.warning = warnings.joinIntoString ("; ");
    return take;
}

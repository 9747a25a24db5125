/*
 * Makes saves and starts of a take fail on purpose and checks which audio survives, under which
 * name, and what the caller is told. Most cases build finished work files by hand and give them to
 * the static save or mix function, so no recorder or writer thread is involved; one test drives a
 * whole recorder instead. Failures come from the file system itself: a plain file where a folder
 * is needed, a folder where a file is needed, or a lowered file-size limit. The sample generators
 * shared with the other recorder tests let a surviving file be checked by value.
 */
#include "RecorderTestSupport.h"
#include "core/TakeWavFile.h"
#include "tests/common/TempHome.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

using namespace vant::test;

namespace
{
// Both folders are asked for again on each call, so no path is carried over from one test's
// TempHome to the next.
juce::File recordings() { return ZB::TapeRecorder::recordingsFolder(); }
juce::File work() { return ZB::TapeRecorder::workFolder(); }

float guitarSample (int c, int k) { return c == 0 ? guitarLeftAt (k) : guitarRightAt (k); }
float songSample (int c, int k) { return c == 0 ? songLeftAt (k) : songRightAt (k); }

// Work files of a finished take, written as the writer thread would, and the take that names its exports.
struct SavedTakeFixture
{
    // 0.625 s at 48000 Hz.
    static constexpr int frames = 30000;
    ZB::TapeRecorder::WorkFiles files;
    ZB::TapeRecorder::Take take;

    SavedTakeFixture()
    {
        work().createDirectory();
        files.guitar = work().getChildFile ("take-guitar.wav");
        files.song = work().getChildFile ("take-song.wav");
        files.di = work().getChildFile ("take-di.wav");
        files.samples = frames;
        writeWav (files.guitar, 2, 48000.0, frames, guitarSample);
        writeWav (files.song, 2, 48000.0, frames, songSample);
        writeWav (files.di, 1, 48000.0, frames, [] (int, int k) { return dryAt (k); });

        take.number = 4;
        take.hadSong = true;
        take.length = frames / 48000.0;
        // Time and number must keep giving the text spelled out in unsaved(), or the lookups there
        // miss their files.
        take.time = juce::Time (2024, 2, 9, 18, 5).toMilliseconds();
        const auto base = ZB::TapeRecorder::baseName (4, juce::Time (take.time));
        take.guitarFile = recordings().getChildFile (base + " - guitar.wav");
        take.mixFile = recordings().getChildFile (base + " - guitar and song.wav");
        take.diFile = recordings().getChildFile ("Clean DI").getChildFile (base + " - DI.wav");
    }

    // The name is written out rather than built with baseName, so a change in the naming shows up
    // as a failure here.
    juce::File unsaved (const juce::String& part) const
    {
        return work().getChildFile ("unsaved Vantoro 2024-03-09 18-05 take 4 - " + part + ".wav");
    }
};

// Spot check of 31 frames (0, 997, ... 29910), compared exactly because the files hold 32-bit
// floats. It reads channel 1, the negated left signal, so swapped or doubled channels show too. A
// failed ASSERT leaves only this helper; the calling test goes on.
void expectGuitar (const juce::File& f)
{
    const auto w = readWav (f);
    ASSERT_TRUE (w.ok) << f.getFullPathName();
    ASSERT_EQ (w.samples.getNumSamples(), SavedTakeFixture::frames);
    for (int k = 0; k < SavedTakeFixture::frames; k += 997)
        ASSERT_EQ (w.samples.getSample (1, k), guitarRightAt (k));
}

void expectDi (const juce::File& f)
{
    const auto w = readWav (f);
    ASSERT_TRUE (w.ok) << f.getFullPathName();
    ASSERT_EQ (w.samples.getNumSamples(), SavedTakeFixture::frames);
    for (int k = 0; k < SavedTakeFixture::frames; k += 997)
        ASSERT_EQ (w.samples.getSample (0, k), dryAt (k));
}
} // namespace

TEST (RecorderFailure, BaseNameFormat)
{
    // juce::Time counts months from 0, so 2 comes out as 03. Day and minute are padded to two
    // digits, the take number is not.
    EXPECT_EQ (ZB::TapeRecorder::baseName (3, juce::Time (2024, 2, 9, 18, 5)), "Vantoro 2024-03-09 18-05 take 3");
}

// Each way a save can fail: the user's playing stays on disk (exported, or under an "unsaved" name in
// the work folder that no later take deletes), and the take is saved exactly when its message is empty.
TEST (RecorderFailure, EverySaveFailureKeepsTheAudio)
{
    {
        // Each case has its own block, so its fixture and TempHome are gone before the next case
        // writes the same file names.
        SCOPED_TRACE ("song part unreadable: guitar and DI exported, song kept");
        TempHome home;
        SavedTakeFixture f;
        ASSERT_TRUE (f.files.song.replaceWithText ("not a wav file"));
        // Copied before the save, because the returned take is expected to have an empty mixFile.
        const auto mixPath = f.take.mixFile;
        const auto t = ZB::TapeRecorder::saveTake (f.take, f.files);
        EXPECT_EQ (t.message, "could not read the take");
        EXPECT_FALSE (t.saved);
        EXPECT_EQ (t.mixFile, juce::File());
        EXPECT_FALSE (mixPath.exists());
        expectGuitar (t.guitarFile);
        expectDi (t.diFile);
        EXPECT_TRUE (f.unsaved ("song").existsAsFile());
        EXPECT_TRUE (t.warning.contains (work().getFullPathName())) << t.warning;
    }
    {
        SCOPED_TRACE ("mix cannot be created");
        TempHome home;
        SavedTakeFixture f;
        // A path below a plain file can be neither opened nor created as a folder, whatever the
        // user's permissions are.
        ASSERT_TRUE (recordings().getChildFile ("blocked").replaceWithText ("a file, not a folder"));
        f.take.mixFile = recordings().getChildFile ("blocked").getChildFile ("mix.wav");
        const auto t = ZB::TapeRecorder::saveTake (f.take, f.files);
        EXPECT_EQ (t.message, "cannot write " + f.take.mixFile.getFullPathName());
        EXPECT_FALSE (t.saved);
        expectGuitar (t.guitarFile);
        expectDi (t.diFile);
        // readWav gives an empty buffer for an unreadable file, so the length alone proves the
        // song part is there and whole.
        EXPECT_EQ (readWav (f.unsaved ("song")).samples.getNumSamples(), SavedTakeFixture::frames);
    }
    {
        SCOPED_TRACE ("guitar cannot be exported");
        TempHome home;
        SavedTakeFixture f;
        ASSERT_TRUE (recordings().getChildFile ("blocked").replaceWithText ("a file, not a folder"));
        f.take.guitarFile = recordings().getChildFile ("blocked").getChildFile ("guitar.wav");
        const auto t = ZB::TapeRecorder::saveTake (f.take, f.files);
        EXPECT_EQ (t.message, "could not save the take");
        EXPECT_FALSE (t.saved);
        EXPECT_EQ (t.guitarFile, juce::File());
        expectGuitar (f.unsaved ("guitar"));
        expectDi (t.diFile);
        // The mix is still made when the guitar export fails; one failed export does not stop the
        // others.
        EXPECT_TRUE (t.mixFile.existsAsFile());
        // The guitar has left its work name, which a later start would clean up.
        EXPECT_FALSE (f.files.guitar.exists());
    }
    {
        SCOPED_TRACE ("DI cannot be exported: a warning, the take is saved");
        TempHome home;
        SavedTakeFixture f;
        ASSERT_TRUE (recordings().getChildFile ("Clean DI").replaceWithText ("a file, not a folder"));
        const auto t = ZB::TapeRecorder::saveTake (f.take, f.files);
        EXPECT_TRUE (t.saved);
        EXPECT_TRUE (t.message.isEmpty());
        EXPECT_TRUE (t.warning.contains ("clean DI")) << t.warning;
        EXPECT_EQ (t.diFile, juce::File());
        expectDi (f.unsaved ("DI"));
        expectGuitar (t.guitarFile);
    }
    {
        SCOPED_TRACE ("work files shorter than what was handed over");
        TempHome home;
        SavedTakeFixture f;
        // Claims 30512 frames while the files hold 30000. The shorter files are still exported,
        // but the take does not count as saved.
        f.files.samples = SavedTakeFixture::frames + 512;
        const auto t = ZB::TapeRecorder::saveTake (f.take, f.files);
        EXPECT_EQ (t.message, "could not write the whole take");
        EXPECT_FALSE (t.saved);
        expectGuitar (t.guitarFile);
        expectDi (t.diFile);
    }
}

// Through the recorder: the unsaved DI survives the next take's clean-up, and failed starts report the
// folder and give the number back.
TEST (RecorderFailure, RecorderKeepsUnsavedFilesAndReportsFailedStarts)
{
    TempHome home;
    ZB::TapeRecorder r;
    juce::String message;

    ASSERT_TRUE (recordings().createDirectory().wasOk());
    ASSERT_TRUE (recordings().getChildFile ("Clean DI").replaceWithText ("a file, not a folder"));
    ASSERT_TRUE (r.startTake (false, message));
    // 30000 frames at 48000 Hz are above the 0.5 s below which stopTake discards a take.
    feed (r, 0, 30000, 300, false);
    ASSERT_TRUE (r.stopTake());
    waitForSave (r);
    EXPECT_TRUE (r.lastTake->saved);
    EXPECT_TRUE (r.lastTake->warning.contains ("clean DI"));
    // A wildcard, since the recorder names the file after the current time.
    const auto kept = work().findChildFiles (juce::File::findFiles, false, "unsaved *- DI.wav");
    ASSERT_EQ (kept.size(), 1);

    // A work file that cannot be opened: refused, no writer left open, the number is given back.
    const auto blocker = work().getChildFile ("take-di.wav");
    ASSERT_TRUE (blocker.createDirectory().wasOk());
    // A folder with something in it cannot be removed by a plain delete, so it still blocks the
    // name when the work file is opened.
    ASSERT_TRUE (blocker.getChildFile ("x").replaceWithText ("x"));
    EXPECT_FALSE (r.startTake (false, message));
    EXPECT_EQ (message, "cannot write to " + work().getFullPathName());
    // Still the first take's number; the refused start must not use up 2.
    EXPECT_EQ (r.takeCounter, 1);
    EXPECT_FALSE (r.recording.load());
    EXPECT_TRUE (kept[0].existsAsFile()); // the clean-up before it left the unsaved DI alone
    EXPECT_EQ (readWav (kept[0]).samples.getNumSamples(), 30000);
    ASSERT_TRUE (blocker.deleteRecursively());

    // The work folder cannot be made.
    ASSERT_TRUE (work().deleteRecursively());
    ASSERT_TRUE (recordings().deleteRecursively());
    // With a plain file in place of the recordings folder, nothing can be created below it. The
    // message names this folder, not the work folder as above.
    ASSERT_TRUE (recordings().replaceWithText ("a file, not a folder"));
    message.clear();
    EXPECT_FALSE (r.startTake (false, message));
    EXPECT_EQ (message, "cannot write to " + recordings().getFullPathName());
    EXPECT_EQ (r.takeCounter, 1);
}

// A mix whose write fails part-way (the file-size limit stands in for a full disk) is deleted rather
// than left under an export name.
TEST (RecorderFailure, PartialMixIsDeleted)
{
    TempHome home;
    SavedTakeFixture f;
    f.files.guitar.deleteFile();
    // Written before the limit is set, since it applies to every file the process writes. 96000
    // frames x 2 channels x 4 bytes are 768000, so the mix is cut off after roughly 25000 frames.
    writeWav (f.files.guitar, 2, 48000.0, 96000, guitarSample);
    writeWav (f.files.song, 2, 48000.0, 96000, songSample);

    rlimit previous {};
    ASSERT_EQ (getrlimit (RLIMIT_FSIZE, &previous), 0);
    // By default SIGXFSZ ends the process; when it is ignored, the write past the limit returns an
    // error instead.
    auto* previousHandler = std::signal (SIGXFSZ, SIG_IGN);
    rlimit limited = previous;
    // Only the soft limit is lowered. The hard limit stays, so an unprivileged process can raise
    // the soft one again.
    limited.rlim_cur = 200000; // bytes; the mix needs 768000
    ASSERT_EQ (setrlimit (RLIMIT_FSIZE, &limited), 0);

    const auto message = ZB::TapeRecorder::mixGuitarAndSong (f.files.guitar, f.files.song, f.take.mixFile);

    // Restored before the checks, so that test output is not limited, and before the signal
    // handler, so that no write can meet the limit with the default action back.
    setrlimit (RLIMIT_FSIZE, &previous);
    std::signal (SIGXFSZ, previousHandler);

    EXPECT_EQ (message, "cannot write " + f.take.mixFile.getFullPathName());
    EXPECT_FALSE (f.take.mixFile.exists());
    EXPECT_TRUE (f.files.guitar.existsAsFile());
}

// A work file that hits a write failure is reported as incomplete at close.
TEST (RecorderFailure, WavFileReportsShortWrites)
{
    TempHome home;
    const auto file = home.path().getChildFile ("short.wav");
    auto wav = ZB::TakeWavFile::create (file, 2, 48000.0);
    ASSERT_NE (wav, nullptr);

    std::vector<float> left (4096, 0.5f), right (4096, -0.5f);
    const float* ch[] = { left.data(), right.data() };

    rlimit previous {};
    ASSERT_EQ (getrlimit (RLIMIT_FSIZE, &previous), 0);
    auto* previousHandler = std::signal (SIGXFSZ, SIG_IGN);
    rlimit limited = previous;
    // Ten blocks of 4096 stereo float frames are 327680 bytes, so the limit is reached after about
    // three.
    limited.rlim_cur = 100000;
    ASSERT_EQ (setrlimit (RLIMIT_FSIZE, &limited), 0);

    bool allWritten = true;
    for (int i = 0; i < 10; ++i)
        allWritten = wav->write (ch, 4096) && allWritten;
    const bool closed = wav->close();

    setrlimit (RLIMIT_FSIZE, &previous);
    std::signal (SIGXFSZ, previousHandler);

    EXPECT_FALSE (allWritten && closed);
    // The check that matters: close itself must report the loss, even if buffering let the writes
    // look successful.
    EXPECT_FALSE (closed);

    // The counterpart with the limit lifted: close does return true when all was written.
    auto ok = ZB::TakeWavFile::create (home.path().getChildFile ("ok.wav"), 1, 48000.0);
    ASSERT_NE (ok, nullptr);
    EXPECT_TRUE (ok->write (ch, 4096));
    EXPECT_TRUE (ok->close());
}

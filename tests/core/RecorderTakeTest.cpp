#include "RecorderTestSupport.h"
#include "tests/common/TempHome.h"

#include <gtest/gtest.h>

using namespace vant::test;

namespace
{
juce::File recordings() { return ZB::TapeRecorder::recordingsFolder(); }
juce::File work() { return ZB::TapeRecorder::workFolder(); }

int workFileCount()
{
    return work().findChildFiles (juce::File::findFiles, false, "take-*.wav").size();
}

// Checks frames [0, n) of a stream file against the generator used by feed().
template <typename Fn>
void expectStream (const juce::AudioBuffer<float>& b, int channel, int n, Fn at, const char* what)
{
    ASSERT_GE (b.getNumSamples(), n) << what;
    for (int k = 0; k < n; ++k)
        ASSERT_EQ (b.getSample (channel, k), at (k)) << what << " frame " << k;
}
} // namespace

// A take with a song: the guitar, the mix and the DI hold exactly the samples the audio block handed
// over, at the device rate, aligned to the sample, under the export names.
TEST (RecorderTake, ExportsGuitarMixAndDiAlignedAtTheDeviceRate)
{
    struct Case { double rate; int block; };

    for (const auto& c : { Case { 44100.0, 64 }, Case { 96000.0, 333 }, Case { 8000.0, 1 } })
    {
        SCOPED_TRACE (c.rate);
        TempHome home;
        ZB::TapeRecorder r;
        r.prepare (c.rate);
        juce::String message;
        ASSERT_TRUE (r.startTake (true, message));
        EXPECT_TRUE (message.isEmpty());
        EXPECT_TRUE (r.recording.load());

        const auto frames = (std::int64_t) (c.rate * 0.75) + 17;
        feed (r, 0, frames, c.block);
        ASSERT_TRUE (r.stopTake());
        waitForSave (r);

        ASSERT_NE (r.lastTake, nullptr);
        const auto& t = *r.lastTake;
        EXPECT_TRUE (t.saved);
        EXPECT_TRUE (t.message.isEmpty()) << t.message;
        EXPECT_TRUE (t.warning.isEmpty()) << t.warning;
        EXPECT_EQ (t.number, 1);
        EXPECT_TRUE (t.hadSong);
        EXPECT_DOUBLE_EQ (t.length, (double) frames / c.rate);

        const auto base = ZB::TapeRecorder::baseName (1, juce::Time (t.time));
        EXPECT_EQ (t.guitarFile, recordings().getChildFile (base + " - guitar.wav"));
        EXPECT_EQ (t.mixFile, recordings().getChildFile (base + " - guitar and song.wav"));
        EXPECT_EQ (t.diFile, recordings().getChildFile ("Clean DI").getChildFile (base + " - DI.wav"));
        EXPECT_EQ (t.playbackFile(), t.mixFile);

        const auto g = readWav (t.guitarFile), m = readWav (t.mixFile), d = readWav (t.diFile);
        ASSERT_TRUE (g.ok && m.ok && d.ok);
        for (const auto* w : { &g, &m, &d })
        {
            EXPECT_EQ (w->rate, c.rate);
            EXPECT_EQ (w->bits, 32);
            EXPECT_TRUE (w->floating);
            EXPECT_EQ (w->samples.getNumSamples(), frames);
        }
        EXPECT_EQ (g.channels, 2);
        EXPECT_EQ (m.channels, 2);
        EXPECT_EQ (d.channels, 1);

        const int n = (int) frames;
        expectStream (g.samples, 0, n, guitarLeftAt, "guitar left");
        expectStream (g.samples, 1, n, guitarRightAt, "guitar right");
        expectStream (d.samples, 0, n, dryAt, "DI");
        expectStream (m.samples, 0, n, [] (std::int64_t k) { return guitarLeftAt (k) + songLeftAt (k); }, "mix left");
        expectStream (m.samples, 1, n, [] (std::int64_t k) { return guitarRightAt (k) + songRightAt (k); }, "mix right");

        EXPECT_EQ (workFileCount(), 0); // song part deleted, the others moved
    }
}

// Without a song no mix is made and the deck plays the guitar export; a song that starts during a take
// begun without one still gives a mix.
TEST (RecorderTake, MixOnlyWhenASongWasThere)
{
    TempHome home;
    ZB::TapeRecorder r;
    juce::String message;

    ASSERT_TRUE (r.startTake (false, message));
    feed (r, 0, 30000, 512, false);
    ASSERT_TRUE (r.stopTake());
    waitForSave (r);
    ASSERT_TRUE (r.lastTake->saved);
    EXPECT_FALSE (r.lastTake->hadSong);
    EXPECT_EQ (r.lastTake->mixFile, juce::File());
    EXPECT_EQ (recordings().findChildFiles (juce::File::findFiles, false, "* - guitar and song*.wav").size(), 0);
    EXPECT_EQ (r.lastTake->playbackFile(), r.lastTake->guitarFile);
    EXPECT_TRUE (r.lastTake->guitarFile.existsAsFile());

    ASSERT_TRUE (r.startTake (false, message));
    feed (r, 0, 20000, 512, false);
    feed (r, 20000, 10000, 512, true); // the song starts playing mid-take
    ASSERT_TRUE (r.stopTake());
    waitForSave (r);
    ASSERT_TRUE (r.lastTake->saved);
    EXPECT_EQ (r.lastTake->number, 2);
    EXPECT_TRUE (r.lastTake->hadSong);
    EXPECT_TRUE (r.lastTake->mixFile.existsAsFile());
    EXPECT_EQ (r.lastTake->playbackFile(), r.lastTake->mixFile);
}

// A take under 0.5 s is discarded with its work files and its number is given to the next take; a
// start during a save is refused; the completion reports through onTakeChanged.
TEST (RecorderTake, ShortTakesStartsDuringSaveAndCompletion)
{
    TempHome home;
    ZB::TapeRecorder r;
    int changes = 0;
    r.onTakeChanged = [&] { ++changes; };
    juce::String message;

    EXPECT_FALSE (r.stopTake()); // nothing recording

    ASSERT_TRUE (r.startTake (false, message));
    EXPECT_FALSE (r.startTake (false, message)); // already recording: no message
    EXPECT_TRUE (message.isEmpty());
    feed (r, 0, 19200, 480); // 0.4 s at 48000 Hz
    EXPECT_FALSE (r.stopTake());
    EXPECT_EQ (workFileCount(), 0);
    EXPECT_EQ (r.takeCounter, 0);
    EXPECT_EQ (r.lastTake, nullptr);

    ASSERT_TRUE (r.startTake (false, message));
    EXPECT_EQ (r.current.number, 1);
    feed (r, 0, 24000, 480); // exactly 0.5 s is kept
    ASSERT_TRUE (r.stopTake());
    EXPECT_TRUE (r.saving.load());
    EXPECT_FALSE (r.startTake (false, message));
    EXPECT_EQ (message, "one moment - the last take is still being saved");
    waitForSave (r);
    EXPECT_EQ (changes, 1);
    EXPECT_TRUE (r.lastTake->saved);
    EXPECT_EQ (r.lastTake->number, 1);
    EXPECT_DOUBLE_EQ (r.lastTake->length, 0.5);
}

// Export names are made unique without brackets; a leftover work file from an earlier run is deleted
// at the next start, while "unsaved" files are never touched.
TEST (RecorderTake, UniqueNamesAndLeftoverWorkFiles)
{
    TempHome home;
    ASSERT_TRUE (work().createDirectory().wasOk());
    const auto leftover = work().getChildFile ("take-guitar.wav");
    const auto unsaved = work().getChildFile ("unsaved Vantoro 2024-03-09 18-05 take 3 - guitar.wav");
    ASSERT_TRUE (leftover.replaceWithText ("old"));
    ASSERT_TRUE (unsaved.replaceWithText ("keep me"));

    // Taken names for this minute and the next, in case the minute turns during the test.
    const auto now = juce::Time::getCurrentTime();
    for (const auto& t : { now, now + juce::RelativeTime::minutes (1) })
    {
        const auto base = ZB::TapeRecorder::baseName (1, t);
        ASSERT_TRUE (recordings().getChildFile (base + " - guitar.wav").replaceWithText ("x"));
        ASSERT_TRUE (recordings().getChildFile (base + " - guitar2.wav").replaceWithText ("x"));
    }

    ZB::TapeRecorder r;
    juce::String message;
    ASSERT_TRUE (r.startTake (false, message));
    EXPECT_TRUE (unsaved.existsAsFile());
    EXPECT_EQ (unsaved.loadFileAsString(), "keep me");
    feed (r, 0, 48000, 1000, false);
    ASSERT_TRUE (r.stopTake());
    waitForSave (r);

    const auto base = ZB::TapeRecorder::baseName (1, juce::Time (r.lastTake->time));
    EXPECT_EQ (r.lastTake->guitarFile.getFileName(), base + " - guitar3.wav");
    EXPECT_EQ (r.lastTake->diFile.getFileName(), base + " - DI.wav");
    EXPECT_TRUE (readWav (r.lastTake->guitarFile).ok);
    EXPECT_TRUE (unsaved.existsAsFile());

    // A base that ends in a digit gets an underscore before the number.
    const auto digit = recordings().getChildFile ("take 7.wav");
    ASSERT_TRUE (digit.replaceWithText ("x"));
    EXPECT_EQ (digit.getNonexistentSibling (false).getFileName(), "take 7_2.wav");
}

// The writer thread stalls: the ring fills, and the same blocks go missing from all three streams; the
// loss is counted in the take's warning, never in its message, and the files still line up.
TEST (RecorderTake, FullRingDropsTheSameBlockFromEveryStream)
{
    struct Stall : juce::TimeSliceClient
    {
        juce::WaitableEvent entered, release;
        int useTimeSlice() override
        {
            entered.signal();
            release.wait (-1);
            return -1; // done: leave the thread
        }
    };

    TempHome home;
    ZB::TapeRecorder r;
    r.prepare (8000.0); // three seconds of ring = 24000 frames
    juce::String message;
    ASSERT_TRUE (r.startTake (true, message));

    Stall stall;
    r.writerThread.addTimeSliceClient (&stall);
    ASSERT_TRUE (stall.entered.wait (10000));

    // Feeds one block at a time and notes which fed frames the tap took.
    const int block = 500;
    std::int64_t next = 0;
    std::vector<std::int64_t> taken;
    auto feedOne = [&]
    {
        const auto before = r.samplesWritten.load();
        next = feed (r, next, block, block);
        if (r.samplesWritten.load() > before)
            for (auto k = next - block; k < next; ++k)
                taken.push_back (k);
    };

    while (r.droppedSamples.load() == 0 && next < 100000)
        feedOne();
    for (int i = 0; i < 3; ++i)
        feedOne(); // more blocks while the ring is still full
    EXPECT_EQ (r.droppedSamples.load(), 4 * block);
    EXPECT_EQ (r.samplesWritten.load(), 24000);

    stall.release.signal();
    r.writerThread.removeTimeSliceClient (&stall);

    // Recording goes on once the disk catches up.
    const auto takenBefore = taken.size();
    for (int i = 0; i < 30000 && taken.size() < takenBefore + 16 * block; ++i) // at least 30 s
    {
        feedOne();
        juce::Thread::sleep (1);
    }
    ASSERT_EQ (taken.size(), takenBefore + 16 * block);
    const auto dropped = next - (std::int64_t) taken.size();
    EXPECT_EQ (r.droppedSamples.load(), dropped);

    ASSERT_TRUE (r.stopTake());
    waitForSave (r);

    const auto& t = *r.lastTake;
    EXPECT_TRUE (t.saved);
    EXPECT_TRUE (t.message.isEmpty()) << t.message;
    EXPECT_EQ (t.droppedSamples, dropped);
    EXPECT_TRUE (t.warning.contains (juce::String ((double) dropped / 8000.0, 2) + " s")) << t.warning;

    const auto g = readWav (t.guitarFile), m = readWav (t.mixFile), d = readWav (t.diFile);
    ASSERT_TRUE (g.ok && m.ok && d.ok);
    const int n = g.samples.getNumSamples();
    ASSERT_EQ (n, (int) taken.size());
    EXPECT_EQ (m.samples.getNumSamples(), n);
    EXPECT_EQ (d.samples.getNumSamples(), n);

    // Frame j of every file comes from the same fed frame: a dropped block is missing from all.
    for (int j = 0; j < n; ++j)
    {
        const auto k = taken[(std::size_t) j];
        ASSERT_EQ (g.samples.getSample (0, j), guitarLeftAt (k)) << j;
        ASSERT_EQ (g.samples.getSample (1, j), guitarRightAt (k)) << j;
        ASSERT_EQ (d.samples.getSample (0, j), dryAt (k)) << j;
        ASSERT_EQ (m.samples.getSample (0, j), guitarLeftAt (k) + songLeftAt (k)) << j;
    }
}

// A new device rate during a take: the tap stops at once, the message thread stops and saves the take,
// which keeps its own rate and length.
TEST (RecorderTake, RateChangeStopsAndSavesTheTake)
{
    TempHome home;
    ZB::TapeRecorder r;
    r.prepare (48000.0);
    juce::String message;
    ASSERT_TRUE (r.startTake (true, message));
    auto next = feed (r, 0, 48000, 256);

    r.prepare (48000.0); // the same rate again changes nothing
    feed (r, next, 0, 256);
    EXPECT_TRUE (r.recording.load());

    r.prepare (44100.0);
    feed (r, next, 44100, 256); // at the new rate: not taken
    EXPECT_EQ (r.samplesWritten.load(), 48000);

    for (int i = 0; i < 6000 && r.recording.load(); ++i)
        runMessageLoopFor (5);
    EXPECT_FALSE (r.recording.load());
    waitForSave (r);

    ASSERT_NE (r.lastTake, nullptr);
    EXPECT_TRUE (r.lastTake->saved);
    EXPECT_DOUBLE_EQ (r.lastTake->length, 1.0);
    EXPECT_EQ (r.lastTake->rate, 48000.0);
    const auto g = readWav (r.lastTake->guitarFile);
    EXPECT_EQ (g.rate, 48000.0);
    EXPECT_EQ (g.samples.getNumSamples(), 48000);

    // The next take runs at the new rate.
    ASSERT_TRUE (r.startTake (false, message));
    EXPECT_EQ (r.current.rate, 44100.0);
    r.prepare (0.0); // not above 0: 48000
    EXPECT_EQ (r.rate.load(), 48000.0);
}

// Destroying the recorder during a take saves it and waits for the save; the completion that arrives
// afterwards finds no recorder and does nothing.
TEST (RecorderTake, DestructionSavesARunningTake)
{
    TempHome home;
    juce::File guitar;
    {
        ZB::TapeRecorder r;
        juce::String message;
        ASSERT_TRUE (r.startTake (true, message));
        feed (r, 0, 48000, 480);
        r.onTakeChanged = [] { ADD_FAILURE() << "completion ran after destruction"; };
    }
    runMessageLoopFor (50);

    const auto exports = recordings().findChildFiles (juce::File::findFiles, false, "* - guitar.wav");
    ASSERT_EQ (exports.size(), 1);
    EXPECT_EQ (readWav (exports[0]).samples.getNumSamples(), 48000);
    EXPECT_EQ (recordings().findChildFiles (juce::File::findFiles, false, "* - guitar and song.wav").size(), 1);
    EXPECT_EQ (recordings().getChildFile ("Clean DI").findChildFiles (juce::File::findFiles, false, "*.wav").size(), 1);
}

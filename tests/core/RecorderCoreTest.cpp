#include "RecorderTestSupport.h"
#include "core/SongList.h"
#include "core/TapeSong.h"
#include "core/VantCore.h"
#include "tests/common/TempHome.h"

#include <gtest/gtest.h>

#include <vector>

using namespace vant::test;

// Through the audio block: the guitar work of a take is exactly what the block put out before the click
// and the song, the DI is the raw input even when the host passes one buffer for input and outputs, and
// the sub-blocks line up across process calls of any size.
TEST (RecorderCore, AudioBlockHandsOverGuitarAndRawInput)
{
    struct Case { int prepared; int call; bool inPlace; };

    for (const auto& c : { Case { 256, 1000, false }, Case { 64, 64, true }, Case { 512, 77, false } })
    {
        SCOPED_TRACE (c.call);
        TempHome home;
        vant::VantCore core;
        core.engine.params.bypass = true; // no sounds loaded: bypass gives the dry input
        core.prepare (48000.0, c.prepared);

        juce::String message;
        ASSERT_TRUE (core.recorder.startTake (false, message));

        const int total = 36000;
        std::vector<float> input ((std::size_t) total), outLeft ((std::size_t) total), outRight ((std::size_t) total);
        for (int k = 0; k < total; ++k)
            input[(std::size_t) k] = 0.5f * dryAt (k); // below the limiter's knee

        std::vector<float> left ((std::size_t) c.call), right ((std::size_t) c.call);
        for (int done = 0; done < total; done += c.call)
        {
            const int n = std::min (c.call, total - done);
            std::copy (input.begin() + done, input.begin() + done + n, left.begin());
            if (c.inPlace)
                core.process (left.data(), left.data(), left.data(), n);
            else
                core.process (input.data() + done, left.data(), right.data(), n);
            std::copy (left.begin(), left.begin() + n, outLeft.begin() + done);
            std::copy ((c.inPlace ? left : right).begin(), (c.inPlace ? left : right).begin() + n, outRight.begin() + done);
        }

        ASSERT_TRUE (core.recorder.stopTake());
        waitForSave (core.recorder);
        const auto& t = *core.recorder.lastTake;
        ASSERT_TRUE (t.saved) << t.message;
        EXPECT_FALSE (t.hadSong);

        const auto g = readWav (t.guitarFile), d = readWav (t.diFile);
        ASSERT_TRUE (g.ok && d.ok);
        ASSERT_EQ (g.samples.getNumSamples(), total);
        ASSERT_EQ (d.samples.getNumSamples(), total);
        EXPECT_EQ (g.rate, 48000.0);
        for (int k = 0; k < total; ++k)
        {
            ASSERT_EQ (d.samples.getSample (0, k), input[(std::size_t) k]) << k;
            ASSERT_EQ (g.samples.getSample (0, k), outLeft[(std::size_t) k]) << k;
            ASSERT_EQ (g.samples.getSample (1, k), outRight[(std::size_t) k]) << k;
        }
    }
}

// Preparing the core at a new rate during a take stops and saves the take at its own rate.
TEST (RecorderCore, PrepareAtANewRateEndsTheTake)
{
    TempHome home;
    vant::VantCore core;
    core.prepare (48000.0, 480);
    juce::String message;
    ASSERT_TRUE (core.recorder.startTake (false, message));

    std::vector<float> in (480, 0.1f), l (480), r (480);
    for (int i = 0; i < 100; ++i)
        core.process (in.data(), l.data(), r.data(), 480);

    core.prepare (44100.0, 441);
    for (int i = 0; i < 10; ++i)
        core.process (in.data(), l.data(), r.data(), 441);
    EXPECT_EQ (core.recorder.samplesWritten.load(), 48000);

    for (int i = 0; i < 6000 && core.recorder.recording.load(); ++i)
        runMessageLoopFor (5);
    ASSERT_FALSE (core.recorder.recording.load());
    waitForSave (core.recorder);
    ASSERT_NE (core.recorder.lastTake, nullptr);
    EXPECT_DOUBLE_EQ (core.recorder.lastTake->length, 1.0);
    EXPECT_EQ (readWav (core.recorder.lastTake->diFile).rate, 48000.0);
}

// The click is added after the tap and the tuner mute silences only the guitar: a take made while the
// metronome runs and the tuner mutes holds a silent guitar and the raw input, while the outputs click.
TEST (RecorderCore, ClickAndTunerMuteStayOutOfTheGuitar)
{
    TempHome home;
    vant::VantCore core;
    core.engine.params.bypass = true;
    core.prepare (48000.0, 256);
    core.tuner.active = true;
    core.tuner.muteWhileTuning = true;
    core.metronome.toggleRunning();

    juce::String message;
    ASSERT_TRUE (core.recorder.startTake (false, message));

    const int total = 512 * 94; // about a second
    std::vector<float> in ((std::size_t) total), l (512), r (512);
    for (int k = 0; k < total; ++k)
        in[(std::size_t) k] = 0.5f * dryAt (k);

    float outputPeak = 0.0f;
    for (int done = 0; done < total; done += 512)
    {
        core.process (in.data() + done, l.data(), r.data(), 512);
        outputPeak = std::max (outputPeak, juce::FloatVectorOperations::findMaximum (l.data(), 512));
    }
    ASSERT_GT (outputPeak, 0.0f) << "the metronome made no click to keep out";

    ASSERT_TRUE (core.recorder.stopTake());
    waitForSave (core.recorder);
    const auto g = readWav (core.recorder.lastTake->guitarFile), d = readWav (core.recorder.lastTake->diFile);
    ASSERT_TRUE (g.ok && d.ok);
    ASSERT_EQ (g.samples.getNumSamples(), total);
    EXPECT_EQ (g.samples.getMagnitude (0, total), 0.0f);
    for (int k = 0; k < total; ++k)
        ASSERT_EQ (d.samples.getSample (0, k), in[(std::size_t) k]) << k;
}

// A song playing on the tape: the take counts as having a song even when started without one, and
// the mix export is exactly what the outputs carried (guitar plus song, no click).
TEST (RecorderCore, SongFromTheTapeReachesTheMix)
{
    TempHome home;
    vant::VantCore core;
    core.engine.params.bypass = true;
    core.prepare (48000.0, 256);

    auto song = std::make_shared<ZB::Tape::Song>();
    song->samples.setSize (2, 96000);
    for (int k = 0; k < 96000; ++k)
    {
        song->samples.setSample (0, k, 0.3f * songLeftAt (k));
        song->samples.setSample (1, k, 0.3f * songRightAt (k));
    }
    song->sampleRate = 48000.0;
    song->name = "test song";
    ZB::Tape::SongEntry entry;
    entry.file = home.path().getChildFile ("test song.wav").getFullPathName();
    entry.name = song->name;
    ASSERT_TRUE (core.tape.installSong (song, entry));
    core.tape.play();

    juce::String message;
    ASSERT_TRUE (core.recorder.startTake (false, message));

    const int total = 30000;
    std::vector<float> in ((std::size_t) total), outL ((std::size_t) total), outR ((std::size_t) total);
    for (int k = 0; k < total; ++k)
        in[(std::size_t) k] = 0.3f * dryAt (k);
    for (int done = 0; done < total; done += 300)
        core.process (in.data() + done, outL.data() + done, outR.data() + done, 300);

    ASSERT_TRUE (core.recorder.stopTake());
    waitForSave (core.recorder);
    const auto& t = *core.recorder.lastTake;
    ASSERT_TRUE (t.saved) << t.message;
    EXPECT_TRUE (t.hadSong);
    const auto m = readWav (t.mixFile);
    ASSERT_TRUE (m.ok);
    ASSERT_EQ (m.samples.getNumSamples(), total);
    EXPECT_GT (m.samples.getMagnitude (0, total), 0.0f);
    for (int k = 0; k < total; ++k)
    {
        ASSERT_EQ (m.samples.getSample (0, k), outL[(std::size_t) k]) << k;
        ASSERT_EQ (m.samples.getSample (1, k), outR[(std::size_t) k]) << k;
    }
}

/*
 * Checks the background art loader and the startup view that shows its progress. Queued paths are
 * worked off on other threads, so the tests poll until a path is done, and a file that cannot be
 * loaded counts as done too. The view's timer is stopped and advance is called by hand, which
 * makes each tick and its elapsed time exact.
 */
#include "tests/common/UniqueTemp.h"
#include "room/ArtLoader.h"
#include "room/StartupView.h"

#include <gtest/gtest.h>

#include <thread>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace
{
bool waitUntil (const std::function<bool()>& done)
{
    // Generous: the loader works at low priority beside the other test programs (half a minute).
    for (int i = 0; i < 6000 && ! done(); ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    // The condition is asked once more even after it has held, so it must give the same answer
    // when repeated.
    return done();
}

TEST (ArtLoader, WorkerCountFollowsPhysicalCores)
{
    // Half the cores, rounded down and kept within 1 to 3: 1 gives 0 and becomes 1, 5 gives 2, 8
    // gives 4 and becomes 3.
    const std::pair<int, int> cases[] = { { 1, 1 }, { 2, 1 }, { 3, 1 }, { 4, 2 }, { 5, 2 }, { 6, 3 }, { 8, 3 }, { 64, 3 } };
    for (const auto& [cores, workers] : cases)
        EXPECT_EQ (ZB::ArtLoader::workersFor (cores), workers) << cores;
    ZB::ArtLoader loader;
    EXPECT_EQ (loader.workerCount(), ZB::ArtLoader::workersFor (juce::SystemStats::getNumPhysicalCpus()));
}

TEST (ArtLoader, LoadsAndRecordsFailuresAsDone)
{
    auto folder = vant::test::uniqueTempFolder ("vant-artloader");
    folder.createDirectory();
    juce::Image picture (juce::Image::RGB, 8, 8, true);
    juce::PNGImageFormat png;
    const auto good = folder.getChildFile ("good.png");
    {
        // The scope closes the file before its path is queued, so a worker cannot read a
        // half-written picture.
        juce::FileOutputStream out (good);
        png.writeImageToStream (picture, out);
    }
    const auto missing = folder.getChildFile ("missing.png");

    ZB::ArtLoader loader;
    loader.queue (good.getFullPathName(), false);
    loader.queue (missing.getFullPathName(), true);
    EXPECT_TRUE (waitUntil ([&] { return loader.isDone (good.getFullPathName()) && loader.isDone (missing.getFullPathName()); }));
    EXPECT_EQ (loader.finishedCount(), 2);
    loader.queue (good.getFullPathName(), true);
    EXPECT_TRUE (loader.queuedPaths().isEmpty()) << "a finished path is not queued again";
    folder.deleteRecursively();
}

TEST (ArtLoader, TimingLineShowsTheFileNameOnly)
{
    auto folder = vant::test::uniqueTempFolder ("vant-arttiming");
    folder.createDirectory();
    const auto picture = folder.getChildFile ("room.png");
    {
        juce::FileOutputStream out (picture);
        juce::PNGImageFormat().writeImageToStream (juce::Image (juce::Image::RGB, 4, 4, true), out);
    }
    const auto log = folder.getChildFile ("stdout.txt");

    // Empties the buffer while stdout still leads to its usual place, so earlier output does not
    // land in the log.
    std::fflush (stdout);
    const int saved = ::dup (1);
    const int fd = ::open (log.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2 (fd, 1);
    ::setenv ("ZB_ART_TIMING", "1", 1);
    {
        // The variable is set before the loader exists, and the scope ends the loader before
        // stdout is put back.
        ZB::ArtLoader loader;
        loader.queue (picture.getFullPathName(), false);
        waitUntil ([&] { return loader.isDone (picture.getFullPathName()); });
    }
    ::unsetenv ("ZB_ART_TIMING");
    // The timing line may still be in the buffer; it has to be flushed before descriptor 1 is
    // restored, or it would miss the log.
    std::fflush (stdout);
    ::dup2 (saved, 1);
    ::close (saved);
    ::close (fd);

    const auto text = log.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("ART ")) << text;
    EXPECT_TRUE (text.trimEnd().endsWith (" ms room.png")) << text;
    EXPECT_FALSE (text.contains (folder.getFullPathName())) << text;
    folder.deleteRecursively();
}

TEST (StartupView, ProgressFollowsTheArtAndMovesAtMostItsRate)
{
    StartupView view;
    view.stopTimer();
    view.setSize (760, 420);
    view.targetProgress = 1.0f;
    view.advance (10.0); // a long pause counts as 0.05 s
    // 0.05 s at a rate of 0.7 per second gives 0.035, although the target is already 1.
    EXPECT_NEAR (view.shownProgress, 0.035f, 1e-6f);
    view.advance (0.016);
    EXPECT_LE (view.shownProgress, 0.035f + 0.7f * 0.016f + 1e-6f);

    // One listed file: the target after it has loaded is 0.8.
    auto folder = vant::test::uniqueTempFolder ("vant-startup");
    folder.getChildFile ("render/ui").createDirectory();
    StartupView single;
    single.stopTimer();
    single.queueArtwork (folder.getChildFile ("render/ui"));
    EXPECT_EQ (single.artFiles.size(), 1); // boot.jpg, missing
    EXPECT_EQ (single.stepText, juce::String ("the artwork"));
    EXPECT_TRUE (waitUntil ([&] {
        // Progress is taken over from the loader only in advance, so the wait has to tick the view
        // itself.
        single.advance (0.016);
        return single.loadedCount == 1;
    }));
    EXPECT_FLOAT_EQ (single.targetProgress, 0.8f);

    // The tick that first sees all the art in leaves a later step's name alone (the window may name
    // its next step before the view's own tick comes round on a loaded machine).
    StartupView late;
    late.stopTimer();
    late.queueArtwork (folder.getChildFile ("render/ui"));
    // Asks the loader and not the view, so the view has not yet noticed the finished art when the
    // step text changes.
    ASSERT_TRUE (waitUntil ([&] { return late.artLoader->finishedCount() == late.artFiles.size(); }));
    late.stepText = "the audio";
    late.advance (0.016);
    EXPECT_EQ (late.loadedCount, 1);
    EXPECT_EQ (late.stepText, juce::String ("the audio"));

    // Painting works with and without pictures.
    juce::Image image (juce::Image::RGB, 760, 420, true);
    juce::Graphics g (image);
    single.setSize (760, 420);
    single.paint (g);
    // The image starts out black, so this slightly lighter background shows that paint ran without
    // a picture.
    EXPECT_EQ (image.getPixelAt (5, 5), juce::Colour (0xff090909));
    folder.deleteRecursively();
}
} // namespace

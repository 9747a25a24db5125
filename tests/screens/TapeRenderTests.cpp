// Renders of the tape deck's close view for a person to look at (build folder "screen-renders"), with
// a few pixel checks that the live parts landed on the plate.
#include "DeckTestSupport.h"

#include "core/TapePlayer.h"

namespace
{
using namespace vant::test;

void write (const juce::Image& image, const juce::String& name)
{
    const auto folder = juce::File (VANT_BINARY_DIR).getChildFile ("screen-renders");
    folder.createDirectory();
    const auto file = folder.getChildFile (name);
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk());
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
}

TEST_F (DeckFixture, RendersOfTheTapeCloseView)
{
    // Empty deck: the screen is warped onto the plate (its background replaces the glass).
    auto image = paintToImage (*view);
    write (image, "tape-empty.png");
    const auto centre = atScreen (920, 470);
    const auto c = image.getPixelAt ((int) centre.x, (int) centre.y);
    EXPECT_LT (c.getBrightness(), 0.1f);

    // A loaded song with an A-B loop at 80 %, playing, with the loop lamp on and the reels turned.
    loadSong (songFile ("Blue Rondo.wav", 95.0));
    auto& p = core.tape;
    p.setLoopPoints (21.5, 34.0);
    p.loop.store (true);
    p.speed.store (0.8f);
    p.ramp.store (0.02f);
    p.cap.store (0.95f);
    p.loopCount.store (3);
    p.seek (27.0);
    p.meter.store (0.6f);
    p.play();
    p.rememberSong();
    view->deck.recentReadTime = 0;
    view->deck.reelAngle = 0.7f;
    view->deck.pressedButton = "play";
    view->deck.pressFlash = 0.8f;
    image = paintToImage (*view);
    write (image, "tape-loop-80.png");
    // The strip's section is amber somewhere on the warped screen.
    const auto strip = atScreen (60.0f + 1140.0f * 27.5f / 95.0f + 0.5f, 200.0f);
    EXPECT_GT (image.getPixelAt ((int) strip.x, (int) strip.y).getRed(), 120);

    // The same screen on the deck in the room.
    view->currentView.clear();
    view->zoom = 0.0f;
    write (paintToImage (*view), "room-with-tape.png");
    view->currentView = "tape";
    view->zoom = 1.0f;

    // The take panel while recording, over the song.
    core.recorder.recording.store (true);
    core.recorder.takeRate.store (48000.0);
    core.recorder.samplesWritten.store ((std::int64_t) (48000.0 * 83.0));
    image = paintToImage (*view);
    write (image, "tape-recording.png");
    core.recorder.recording.store (false);
    core.recorder.samplesWritten.store (0);
    p.playing.store (false);

    // The recent list with seven entries, one of them a take.
    std::vector<ZB::Tape::SongEntry> list;
    const char* names[] = { "Blue Rondo", "Sultans Solo", "Take 2 - 26 Dec 18:40", "Little Wing Intro", "Scales in A",
                            "Funk Groove 96", "Slow Blues in E" };
    for (int i = 0; i < 7; ++i)
    {
        ZB::Tape::SongEntry e;
        e.file = i == 0 ? p.currentSong()->path : home.path().getChildFile ("Music/" + juce::String (names[i]) + ".wav").getFullPathName();
        e.name = names[i];
        e.a = 6.0 * i;
        e.b = i % 2 == 0 ? 0.0 : 40.0 + i;
        e.speed = 0.7f + 0.05f * (float) i;
        e.ramp = i == 3 ? 0.03f : 0.0f;
        e.take = i == 2;
        list.push_back (e);
    }
    ZB::Tape::writeSongList (list);
    view->deck.recentReadTime = 0;
    image = paintToImage (*view);
    write (image, "tape-recent-7.png");
    juce::Image screen = view->renderTapeScreen();
    write (screen, "tape-screen-recent-7.png");
}
} // namespace

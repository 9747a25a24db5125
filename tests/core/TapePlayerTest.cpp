#include "core/TapePlayer.h"
#include "TapeTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using ZB::Tape::Player;
using ZB::Tape::SongEntry;
using namespace vant::test;

namespace
{
constexpr double pi = 3.14159265358979323846;

struct Rendered
{
    std::vector<float> left, right;
};

Rendered renderBlocks (Player& p, int total, int block)
{
    Rendered r;
    r.left.assign ((size_t) total, 0.0f);
    r.right.assign ((size_t) total, 0.0f);
    for (int done = 0; done < total; done += block)
        p.render (r.left.data() + done, r.right.data() + done, std::min (block, total - done));
    return r;
}

ZB::Tape::SongPtr indexSong (double rate, int count)
{
    return makeSong (rate, count, [] (int c, int i) { return c == 0 ? indexValue (i) : -indexValue (i); });
}

ZB::Tape::SongPtr sineSong (double rate, double seconds, double frequency)
{
    return makeSong (rate, (int) (rate * seconds),
                     [=] (int, int i) { return 0.5f * (float) std::sin (2.0 * pi * frequency * i / rate); });
}

// A prepared player with a song installed and playing at level 1.
struct Deck
{
    explicit Deck (ZB::Tape::SongPtr song, double rate = 48000.0, int block = 512)
    {
        player.prepare (rate, block);
        EXPECT_TRUE (player.installSong (std::move (song), SongEntry {}));
        player.level = 1.0f;
        player.play();
    }
    Player player;
};
} // namespace

TEST (TapePlayer, SilentAndDecayingWithoutSongOrWhileStopped)
{
    Player p;
    p.prepare (48000, 256);
    p.meter = 1.0f;
    auto r = renderBlocks (p, 256, 256);
    EXPECT_FLOAT_EQ (p.meter.load(), 0.85f);
    for (float v : r.left)
        ASSERT_EQ (v, 0.0f);

    p.play(); // no song: nothing happens
    EXPECT_FALSE (p.playing.load());

    ASSERT_TRUE (p.installSong (indexSong (48000, 4800), SongEntry {}));
    p.meter = 1.0f;
    r = renderBlocks (p, 256, 256); // installed but stopped
    EXPECT_FLOAT_EQ (p.meter.load(), 0.85f);
    for (float v : r.right)
        ASSERT_EQ (v, 0.0f);
}

// At full speed (and at 0.9995, which counts as full) the song is copied straight through.
TEST (TapePlayer, FullSpeedIsBitExact)
{
    for (float speed : { 1.0f, 0.9995f, 1.2f })
    {
        SCOPED_TRACE (speed);
        auto song = sineSong (48000, 1.0, 440.0);
        Deck d (song);
        d.player.level = 0.8f;
        d.player.speed = speed;
        const auto r = renderBlocks (d.player, 20000, 333);
        for (int i = 0; i < 20000; ++i)
        {
            ASSERT_EQ (r.left[(size_t) i], 0.8f * song->samples.getSample (0, i)) << i;
            ASSERT_EQ (r.right[(size_t) i], 0.8f * song->samples.getSample (1, i)) << i;
        }
        EXPECT_DOUBLE_EQ (d.player.position.load(), 20000 / 48000.0);
    }
}

TEST (TapePlayer, SpeedIsClampedToHalfAndFull)
{
    struct Case { float set; double expectedRate; };
    for (auto c : { Case { 0.3f, 0.5 }, Case { 0.5f, 0.5 }, Case { 0.75f, 0.75 } })
    {
        SCOPED_TRACE (c.set);
        Deck d (sineSong (48000, 3.0, 440.0));
        d.player.speed = c.set;
        renderBlocks (d.player, 48000, 512);
        // position = (read − held back) / rate, held back = latency × speed
        const double expected = (48000 * c.expectedRate - 4320 * c.expectedRate) / 48000.0;
        EXPECT_NEAR (d.player.position.load(), expected, 2.0 / 48000.0);
    }
}

TEST (TapePlayer, LoopWrapsSampleAccurately)
{
    Deck d (indexSong (48000, 48000));
    d.player.setLoopPoints (0.5, 0.6); // samples 24000 .. 28800
    d.player.loop = true;
    d.player.seek (0.59);              // sample 28320
    const auto r = renderBlocks (d.player, 6000, 100);
    int expected = 28320;
    for (int i = 0; i < 6000; ++i)
    {
        ASSERT_EQ (r.left[(size_t) i], indexValue (expected)) << i;
        ASSERT_EQ (r.right[(size_t) i], -indexValue (expected)) << i;
        if (++expected == 28800)
            expected = 24000;
    }
    EXPECT_EQ (d.player.loopCount.load(), 2);
}

TEST (TapePlayer, ShortOrEmptySectionLoopsTheWholeSong)
{
    struct Case { double a, b; };
    for (auto c : { Case { 0.1, 0.1 + 1.5 / 48000.0 }, Case { 0.0, 0.0 } })
    {
        SCOPED_TRACE (c.b);
        Deck d (indexSong (48000, 4800));
        d.player.setLoopPoints (c.a, c.b);
        d.player.loop = true;
        d.player.seek (0.09);           // sample 4320; the whole song ends at 4800
        const auto r = renderBlocks (d.player, 1000, 128);
        EXPECT_EQ (r.left[479], indexValue (4799));
        EXPECT_EQ (r.left[480], indexValue (0));
        EXPECT_TRUE (d.player.playing.load());
    }
}

TEST (TapePlayer, SongEndStopsAtZeroPaddedWithSilence)
{
    Deck d (indexSong (48000, 1000));
    const auto r = renderBlocks (d.player, 1024, 512);
    EXPECT_EQ (r.left[999], indexValue (999));
    for (int i = 1000; i < 1024; ++i)
        ASSERT_EQ (r.left[(size_t) i], 0.0f);
    EXPECT_FALSE (d.player.playing.load());
    EXPECT_EQ (d.player.position.load(), 0.0);

    d.player.play(); // the next play starts from the beginning
    const auto again = renderBlocks (d.player, 4, 4);
    EXPECT_EQ (again.left[1], indexValue (1));
}

TEST (TapePlayer, RampRaisesSpeedEachPassUpToCap)
{
    Deck d (sineSong (48000, 0.2, 440.0), 48000, 1024);
    d.player.loop = true;
    d.player.speed = 0.7f;
    d.player.ramp = 0.05f;
    d.player.cap = 0.8f;
    const float expected[] = { 0.75f, 0.8f, 0.8f };
    std::vector<float> l (1024), r (1024);
    for (int pass = 1; pass <= 3; ++pass)
    {
        while (d.player.loopCount.load() < pass)
            d.player.render (l.data(), r.data(), 1024);
        EXPECT_NEAR (d.player.speed.load(), expected[pass - 1], 1e-6) << pass;
    }
}

TEST (TapePlayer, SeekClampsAndAppliesAtTheNextRender)
{
    Deck d (indexSong (48000, 48000));
    d.player.stoppedOnce = true;
    d.player.seek (-3.0);
    EXPECT_EQ (d.player.position.load(), 0.0);
    EXPECT_FALSE (d.player.stoppedOnce);
    d.player.seek (5.0);
    EXPECT_NEAR (d.player.position.load(), 0.99, 1e-12);
    d.player.seek (0.25);
    const auto r = renderBlocks (d.player, 8, 8);
    EXPECT_EQ (r.left[0], indexValue (12000));

    Deck tiny (indexSong (48000, 240)); // 5 ms
    tiny.player.seek (0.004);
    EXPECT_EQ (tiny.player.position.load(), 0.0);
}

TEST (TapePlayer, LoopPointsAreOrderedAndClamped)
{
    Player p;
    p.prepare (8000, 256);
    p.setLoopPoints (3, 4);
    EXPECT_EQ (p.loopA.load(), 0.0);
    EXPECT_EQ (p.loopB.load(), 0.0);

    ASSERT_TRUE (p.installSong (indexSong (8000, 8000 * 40), SongEntry {}));
    p.loopCount = 5;
    p.setLoopPoints (30, 10);
    EXPECT_EQ (p.loopA.load(), 10.0);
    EXPECT_EQ (p.loopB.load(), 30.0);
    EXPECT_EQ (p.loopCount.load(), 0);
    p.setLoopPoints (-2, 99);
    EXPECT_EQ (p.loopA.load(), 0.0);
    EXPECT_EQ (p.loopB.load(), 40.0);
}

TEST (TapePlayer, InstallAppliesEntryAndNullUnloads)
{
    Player p;
    p.prepare (48000, 256);
    EXPECT_FALSE (p.installSong (indexSong (44100, 4410), SongEntry {})); // wrong rate
    EXPECT_EQ (p.currentSong(), nullptr);

    SongEntry e;
    e.a = 0.2;
    e.b = 0.1;
    e.speed = 0.2f;
    e.cap = 1.5f;
    e.ramp = 0.01f;
    e.loop = true;
    ASSERT_TRUE (p.installSong (indexSong (48000, 48000), e));
    EXPECT_EQ (p.loopA.load(), 0.1);
    EXPECT_EQ (p.loopB.load(), 0.2);
    EXPECT_EQ (p.speed.load(), 0.5f);
    EXPECT_EQ (p.cap.load(), 1.0f);
    EXPECT_TRUE (p.loop.load());
    EXPECT_NEAR (p.position.load(), 0.2, 1e-12); // the entry's a, as given

    p.play();
    p.loadMessage = "old";
    ASSERT_TRUE (p.installSong (nullptr, SongEntry {}));
    EXPECT_FALSE (p.playing.load());
    EXPECT_EQ (p.position.load(), 0.0);
    EXPECT_TRUE (p.loadMessage.isEmpty());
    EXPECT_EQ (p.lengthSeconds(), 0.0);
}

// A new device rate converts the installed song off the locks; nothing plays until the converted
// copy is in, and playback then continues where it was.
TEST (TapePlayer, PrepareAtNewRateConvertsInTheBackground)
{
    Deck d (sineSong (48000, 2.0, 440.0));
    renderBlocks (d.player, 24000, 512);
    const double before = d.player.position.load();

    d.player.prepare (44100, 512);
    EXPECT_EQ (d.player.currentSong()->sampleRate, 48000.0);
    const auto silent = renderBlocks (d.player, 512, 512);
    for (float v : silent.left)
        ASSERT_EQ (v, 0.0f);

    ASSERT_TRUE (pumpUntil ([&] { return ! d.player.isConverting(); }));
    const auto song = d.player.currentSong();
    EXPECT_EQ (song->sampleRate, 44100.0);
    EXPECT_EQ (song->numSamples(), (int) std::ceil (96000 * 44100.0 / 48000.0));
    renderBlocks (d.player, 441, 441);
    EXPECT_NEAR (d.player.position.load(), before + 0.01, 1e-4);
}

TEST (TapePlayer, SongInstalledDuringConversionWins)
{
    Deck d (sineSong (48000, 1.0, 440.0));
    d.player.prepare (44100, 512);
    auto other = sineSong (44100, 0.5, 220.0);
    ASSERT_TRUE (d.player.installSong (other, SongEntry {}));
    ASSERT_TRUE (pumpUntil ([&] { return ! d.player.isConverting(); }));
    EXPECT_EQ (d.player.currentSong(), other);
}

// A swapped-out song outlives every reference the audio thread may hold and is freed by a sweep
// on the message thread (every 500 ms).
TEST (TapePlayer, ReplacedSongIsFreedBySweepOnly)
{
    Player p;
    p.prepare (48000, 256);
    auto first = indexSong (48000, 4800);
    std::weak_ptr<ZB::Tape::Song> watch = first;
    ASSERT_TRUE (p.installSong (std::move (first), SongEntry {}));

    auto audioCopy = p.currentSong(); // as render holds it
    ASSERT_TRUE (p.installSong (indexSong (48000, 4800), SongEntry {}));
    EXPECT_EQ (p.retiredSongs().size(), 1u);
    audioCopy.reset(); // the "audio thread" lets go: never the last owner
    EXPECT_FALSE (watch.expired());

    ASSERT_TRUE (pumpUntil ([&] { return watch.expired(); }));
    EXPECT_EQ (p.retiredSongs().size(), 0u);
}

// At shutdown the message loop may never run again: the player's end frees the retired songs with
// it (a pending sweep used to hold the list, so their buffers were never freed).
TEST (TapePlayer, RetiredSongsAreFreedWithThePlayer)
{
    std::weak_ptr<ZB::Tape::Song> first, second;
    {
        Player p;
        p.prepare (48000, 256);
        auto a = indexSong (48000, 4800), b = indexSong (48000, 4800);
        first = a;
        second = b;
        ASSERT_TRUE (p.installSong (std::move (a), SongEntry {}));
        ASSERT_TRUE (p.installSong (std::move (b), SongEntry {}));
        EXPECT_EQ (p.retiredSongs().size(), 1u);
    }
    EXPECT_TRUE (first.expired());
    EXPECT_TRUE (second.expired());
}

// Down through 0.999: the stretch must not replay audio it held from another place in the song.
TEST (TapePlayer, SlowingDownAfterFullSpeedPlaysNoStaleAudio)
{
    // 2 s of 440 Hz, then 1000 Hz.
    auto song = makeSong (48000, 48000 * 8, [] (int, int i)
    {
        const double f = i < 96000 ? 440.0 : 1000.0;
        return 0.5f * (float) std::sin (2.0 * pi * f * i / 48000.0);
    });
    Deck d (song);
    d.player.speed = 0.75f;
    renderBlocks (d.player, 48000, 512);   // slow, inside the 440 Hz part
    d.player.speed = 1.0f;
    renderBlocks (d.player, 48000 * 3, 512); // full speed, into the 1000 Hz part
    d.player.speed = 0.75f;
    const auto r = renderBlocks (d.player, 19200, 64);

    // Without a reset on the way down the 440 Hz part comes back at about 0.2 here.
    const double stale = toneLevel (r.left.data(), 19200, 440.0, 48000.0);
    const double fresh = toneLevel (r.left.data(), 19200, 1000.0, 48000.0);
    EXPECT_LT (stale, 0.02 * fresh) << "stale " << stale << " fresh " << fresh;
}

// Up through 0.999: playback resumes at the song position shown, not past what the stretch held.
TEST (TapePlayer, SpeedingUpToFullSpeedSkipsNothing)
{
    auto song = indexSong (48000, 48000 * 4);
    Deck d (song);
    d.player.speed = 0.75f;
    renderBlocks (d.player, 48000, 512);
    const double shown = d.player.position.load() * 48000.0;
    d.player.speed = 1.0f;
    const auto r = renderBlocks (d.player, 512, 512);
    const double first = r.left[0] * 65536.0;
    EXPECT_NEAR (first, shown, 1.0);
    for (int i = 1; i < 512; ++i)
        ASSERT_EQ (r.left[(size_t) i], indexValue ((int) first + i));
}

TEST (TapePlayer, RateChangedBackBeforeConversionEndsKeepsTheSong)
{
    auto song = sineSong (48000, 1.0, 440.0);
    Deck d (song);
    d.player.prepare (44100, 512);
    d.player.prepare (48000, 512);
    ASSERT_TRUE (pumpUntil ([&] { return ! d.player.isConverting(); }));
    EXPECT_EQ (d.player.currentSong(), song);
    const auto r = renderBlocks (d.player, 512, 512);
    EXPECT_EQ (r.left[100], song->samples.getSample (0, 100));
}

// Settings that are not numbers must never reach the read count or the read position.
TEST (TapePlayer, NonFiniteSettingsFallBackSafely)
{
    auto song = indexSong (48000, 48000);
    Deck d (song);
    d.player.speed = std::nanf ("");
    d.player.loopA = std::nan ("");
    d.player.loopB = std::nan ("");
    d.player.loop = true;
    d.player.seek (std::nan (""));
    EXPECT_EQ (d.player.position.load(), 0.0);
    const auto r = renderBlocks (d.player, 512, 512);
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ (r.left[(size_t) i], indexValue (i)); // full speed from the start
}

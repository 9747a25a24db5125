/*
 * Plays a simulated host transport into MetronomeEngine and checks at which samples the clicks
 * fall and which of them are accented. HostRun works out tempo, position and bar start for each
 * block and calls renderSynced; findClicks turns the rendered buffer back into clicks, and onsets
 * and accents reduce those to lists that compare with the expected values. Expected onsets are
 * exact to the sample, worked out at 48000 Hz, where a quarter note at 120 bpm lasts 24000
 * samples. The engine has to be prepared and started before it clicks, which startBeep and
 * startWith do.
 */
#include "MetronomeTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vant;
using namespace vant::test;

namespace
{
// A host transport that plays from a position at a tempo until the next segment begins, in the time
// signature given. Positions are computed from the sample count, as a host does, so they do not drift.
struct Segment
{
    // A segment is picked up only at a block start, so keep this a multiple of HostRun::block;
    // otherwise it begins at the next block, already advanced past its ppq.
    int fromSample;
    double ppq;   // position at fromSample
    double tempo; // bpm
};

struct HostRun
{
    explicit HostRun (std::vector<Segment> s) : segments (std::move (s)) {}

    double rate = 48000.0;
    int block = 1000;
    int numerator = 4, denominator = 4;
    bool playing = true;
    std::vector<Segment> segments;

    std::vector<float> render (MetronomeEngine& m, int total) const
    {
        std::vector<float> out ((size_t) total, 0.0f);
        // In quarter notes, the unit of ppq: 4/4 gives 4, and 6/8 gives 6 * 4 / 8 = 3.
        const double barLength = numerator * 4.0 / denominator;
        for (int i = 0; i < total; i += block)
        {
            const Segment* seg = &segments.front();
            // The last match wins, so segments have to be listed in ascending fromSample, and at
            // least one is needed.
            for (auto& s : segments)
                if (s.fromSample <= i)
                    seg = &s;
            const double ppq = seg->ppq + (i - seg->fromSample) * seg->tempo / (60.0 * rate);
            // The small tolerance keeps a position that rounding left just under a bar line out of
            // the bar before: ppq 3.9999999999 in 4/4 still gives bar start 4.
            const double barStart = std::floor (ppq / barLength + 1e-9) * barLength;
            // One buffer serves as both outputs, so its level says nothing about a single channel;
            // the tests use timing, pitch and silence. The last block may be shorter: 120000
            // samples in blocks of 4096 end with 1216.
            m.renderSynced (playing, seg->tempo, ppq, barStart, numerator, denominator, out.data() + i,
                            out.data() + i, std::min (block, total - i));
        }
        return out;
    }
};

std::vector<int> onsets (const std::vector<FoundClick>& clicks)
{
    std::vector<int> s;
    for (auto& c : clicks)
        s.push_back (c.start);
    return s;
}

std::vector<bool> accents (const std::vector<FoundClick>& clicks)
{
    std::vector<bool> a;
    for (auto& c : clicks)
        a.push_back (c.frequency > 1250.0);
    return a;
}

void startBeep (MetronomeEngine& m, double rate, int block)
{
    startWith (m, rate, block, [] (MetronomeSettings& s) { s.sound = "beep"; });
}
} // namespace

TEST (MetronomeSync, ClicksLandOnHostBeatsAndBarStarts)
{
    for (int block : { 1000, 128, 4096 })
    {
        SCOPED_TRACE (block);
        MetronomeEngine m;
        startBeep (m, 48000.0, block);
        // The run starts between beats: ppq 1 is 0.7 quarter notes away, 0.7 * 24000 = 16800
        // samples, and the bar line at ppq 4 comes at 3.7 * 24000 = 88800.
        HostRun run (std::vector<Segment> { { 0, 0.3, 120.0 } });
        run.block = block;
        const auto clicks = findClicks (run.render (m, 24000 * 5), 48000.0, true);
        EXPECT_EQ (onsets (clicks), (std::vector<int> { 16800, 40800, 64800, 88800, 112800 }));
        EXPECT_EQ (accents (clicks), (std::vector<bool> { false, false, false, true, false })); // ppq 4
        EXPECT_TRUE (m.hostSynced.load());
        EXPECT_DOUBLE_EQ (m.hostTempo.load(), 120.0);
    }
}

TEST (MetronomeSync, FollowsALoopJumpAndATempoChange)
{
    MetronomeEngine m;
    startBeep (m, 48000.0, 1000);
    // The jump back falls between two beats, so the click that ppq 4 would have brought at 96000
    // must not sound, and the accent comes at 84000 itself.
    HostRun run (std::vector<Segment> { { 0, 0.0, 120.0 }, { 84000, 0.0, 120.0 }, { 132000, 2.0, 90.0 } });
    // 0..84000: from ppq 0 at 120 bpm; loop back to ppq 0 at 84000 (ppq 3.5); at 132000 (ppq 2) the
    // tempo drops to 90 bpm, so a quarter note lasts 32000 samples.
    const auto clicks = findClicks (run.render (m, 200000), 48000.0, true);
    EXPECT_EQ (onsets (clicks), (std::vector<int> { 0, 24000, 48000, 72000, 84000, 108000, 132000, 164000, 196000 }));
    EXPECT_EQ (accents (clicks), (std::vector<bool> { true, false, false, false, true, false, false, false, true }));
    EXPECT_DOUBLE_EQ (m.hostTempo.load(), 90.0);
}

TEST (MetronomeSync, SixEightCountsEighthNotes)
{
    MetronomeEngine m;
    startBeep (m, 48000.0, 512);
    HostRun run (std::vector<Segment> { { 0, 0.0, 120.0 } });
    run.block = 512;
    run.numerator = 6;
    run.denominator = 8;
    // An eighth note lasts 12000 samples. The 10 extra samples let the thirteenth click be found;
    // cut that short, one rising crossing reads as 1 / (10 / 48000) = 4800 Hz, which still counts
    // as the accent index 12 needs.
    const auto clicks = findClicks (run.render (m, 12000 * 12 + 10), 48000.0, true, 100);
    ASSERT_EQ (clicks.size(), 13u);
    for (size_t i = 0; i < clicks.size(); ++i)
    {
        EXPECT_EQ (clicks[i].start, (int) i * 12000) << i;
        EXPECT_EQ (clicks[i].frequency > 1250.0, i % 6 == 0) << i;
    }
}

TEST (MetronomeSync, HalfSpeedCountsEveryOtherBeatFromZero)
{
    MetronomeEngine m;
    startWith (m, 48000.0, 1000, [] (MetronomeSettings& s) {
        s.sound = "beep";
        s.halfSpeed = true;
    });
    HostRun run (std::vector<Segment> { { 0, 1.0, 120.0 } });
    const auto clicks = findClicks (run.render (m, 24000 * 8), 48000.0, true);
    EXPECT_EQ (onsets (clicks), (std::vector<int> { 24000, 72000, 120000, 168000 })); // ppq 2, 4, 6, 8
    // ppq 4 is a bar start for the host but carries no accent here: at half speed four counted
    // beats span eight quarter notes, so the accent falls on ppq 8.
    EXPECT_EQ (accents (clicks), (std::vector<bool> { false, false, false, true }));
}

TEST (MetronomeSync, SubdivisionAndSwingFollowTheHostGrid)
{
    MetronomeEngine m;
    startWith (m, 48000.0, 700, [] (MetronomeSettings& s) {
        s.sound = "wood";
        s.subdivision = 2;
        s.feel = 0.62;
    });
    HostRun run (std::vector<Segment> { { 0, 0.0, 120.0 } });
    run.block = 700;
    const auto clicks = findClicks (run.render (m, 48000 + 10), 48000.0, false);
    // The off-beat click comes at 0.62 of the beat: 0.62 * 24000 = 14880, then 24000 + 14880 =
    // 38880.
    EXPECT_EQ (onsets (clicks), (std::vector<int> { 0, 14880, 24000, 38880, 48000 }));
}

TEST (MetronomeSync, SilentWhileTheHostStopsOrTheTransportIsUnusable)
{
    struct Case
    {
        const char* what;
        bool playing;
        double tempo, ppq;
    };
    for (auto c : { Case { "stopped", false, 120.0, 0.0 }, Case { "zero tempo", true, 0.0, 0.0 },
                    Case { "NaN position", true, 120.0, std::nan ("") }, Case { "infinite tempo", true, HUGE_VAL, 0.0 } })
    {
        SCOPED_TRACE (c.what);
        MetronomeEngine m;
        startBeep (m, 48000.0, 512);
        std::vector<float> out (512 * 100, 0.0f);
        for (int i = 0; i < (int) out.size(); i += 512)
            m.renderSynced (c.playing, c.tempo, c.ppq, 0.0, 4, 4, out.data() + i, out.data() + i, 512);
        EXPECT_TRUE (std::all_of (out.begin(), out.end(), [] (float x) { return x == 0.0f; }));
        EXPECT_FALSE (m.hostSynced.load());
    }

    // Not started: silent even while the host plays.
    MetronomeEngine idle;
    idle.prepare (48000.0, 512);
    HostRun run (std::vector<Segment> { { 0, 0.0, 120.0 } });
    const auto out = run.render (idle, 48000);
    EXPECT_TRUE (std::all_of (out.begin(), out.end(), [] (float x) { return x == 0.0f; }));
}

TEST (MetronomeSync, HostSyncOffRunsOnItsOwnClock)
{
    MetronomeEngine m;
    startBeep (m, 48000.0, 1000);
    m.hostSync.store (false);
    HostRun run (std::vector<Segment> { { 0, 0.3, 90.0 } }); // ignored
    const auto clicks = findClicks (run.render (m, 48000 + 10), 48000.0, true);
    // Steps of 24000 from sample 0 are 120 bpm on the engine's own clock. Had it followed the
    // host, the first click would come at 0.7 * 32000 = 22400.
    EXPECT_EQ (onsets (clicks), (std::vector<int> { 0, 24000, 48000 }));
    EXPECT_FALSE (m.hostSynced.load());
}

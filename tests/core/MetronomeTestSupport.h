#pragma once

#include "core/MetronomeEngine.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <ostream>
#include <vector>

namespace vant
{
// Readable failure messages for set-ups.
inline void PrintTo (const MetronomeSettings& s, std::ostream* os)
{
    *os << s.start << ".." << s.end << " step " << s.step << " " << s.mode << " " << s.stepDurationSec << "s ramp "
        << s.rampSec << " loop " << s.loop << " half " << s.halfSpeed << " " << s.beatsPerMeasure << "/"
        << s.subdivision << " feel " << s.feel << " " << s.sound << " vol " << s.clickVolume << " mutes ";
    for (bool m : s.mutes)
        *os << (m ? '1' : '0');
}
} // namespace vant

namespace vant::test
{
// One click found in a rendered buffer.
struct FoundClick
{
    int start = 0;          // first sample of the click
    int length = 0;         // samples up to its last non-zero sample
    double frequency = 0.0; // Hz, from rising zero crossings
    float peak = 0.0f;
};

// Clicks are bursts separated by at least minGap exact zeros (the metronome adds into silence). A sine
// click starts at phase 0, so its first sample is exactly 0: sineStart moves the start back one.
inline std::vector<FoundClick> findClicks (const std::vector<float>& x, double rate, bool sineStart,
                                           int minGap = 200)
{
    std::vector<FoundClick> clicks;
    const int n = (int) x.size();
    int i = 0;
    int zeros = minGap;
    while (i < n)
    {
        if (x[(size_t) i] == 0.0f)
        {
            ++zeros;
            ++i;
            continue;
        }
        if (zeros < minGap && ! clicks.empty())
        {
            zeros = 0;
            ++i;
            continue;
        }
        // A new click from i.
        FoundClick c;
        c.start = sineStart ? i - 1 : i;
        int last = i, run = 0, j = i;
        for (; j < n && run < minGap; ++j)
        {
            if (x[(size_t) j] != 0.0f)
            {
                last = j;
                run = 0;
                c.peak = std::max (c.peak, std::abs (x[(size_t) j]));
            }
            else
            {
                ++run;
            }
        }
        c.length = last - c.start + 1;
        int rising = 0;
        for (int k = c.start + 1; k <= last; ++k)
            if (x[(size_t) k - 1] <= 0.0f && x[(size_t) k] > 0.0f)
                ++rising;
        c.frequency = rising / (c.length / rate);
        clicks.push_back (c);
        i = last + 1;
        zeros = 0;
    }
    return clicks;
}

// Renders total samples of the free-running click in blocks; the left channel is returned and the
// right one is checked to match it.
inline std::vector<float> renderFree (MetronomeEngine& m, int total, int block, bool* channelsMatch = nullptr)
{
    std::vector<float> left ((size_t) total, 0.0f), right ((size_t) total, 0.0f);
    for (int i = 0; i < total; i += block)
    {
        const int c = std::min (block, total - i);
        m.render (left.data() + i, right.data() + i, c);
    }
    if (channelsMatch != nullptr)
        *channelsMatch = left == right;
    return left;
}

// Edits the set-up under the lock and publishes, as the screens do.
inline void editSettings (MetronomeEngine& m, const std::function<void (MetronomeSettings&)>& edit)
{
    {
        std::lock_guard<std::recursive_mutex> g (m.lock);
        edit (m.settings);
        if ((int) m.settings.mutes.size() != m.settings.subdivision)
            m.settings.mutes.resize ((size_t) std::max (1, m.settings.subdivision), false);
    }
    m.publishSettings();
}

// A metronome prepared at rate with the given set-up, started.
inline void startWith (MetronomeEngine& m, double rate, int block, const std::function<void (MetronomeSettings&)>& edit)
{
    m.prepare (rate, block);
    editSettings (m, edit);
    m.toggleRunning();
}
} // namespace vant::test

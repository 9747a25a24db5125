/*
 * Steps a practice tempo through numbered rungs. The reset call sizes the ladder from the snapshot
 * and returns to rung 0, so it has to follow a change of start, end or step; advance picks the
 * next rung, and currentTempo reads the result, gliding in mode 1.
 */
#include "core/TempoLadder.h"

#include <algorithm>
#include <cmath>

namespace vant
{
TempoLadder::TempoLadder()
    : generator (std::random_device {}())
{
    reset();
}

void TempoLadder::reset() noexcept
{
    const int step = std::max (1, (int) snapshot.step);
    // A last partial step is dropped: 60 to 100 by 15 gives 40 / 15 + 1 = 3 rungs, 60, 75 and 90.
    rungCount = snapshot.start < snapshot.end ? (snapshot.end - snapshot.start) / step + 1 : 1;
    rungIndex = 0;
    glideFrom = snapshot.start;
    elapsed = 0.0;
    finished = false;
    jumped = false;
}

double TempoLadder::currentTempo() const noexcept
{
    const double target = rungTempo (rungIndex);
    if (snapshot.ladderMode == 1 && rungIndex > 0 && ! jumped && snapshot.rampSec > 0.0
        && elapsed < snapshot.rampSec)
        return glideFrom + (target - glideFrom) * (elapsed / snapshot.rampSec);
    return target;
}

void TempoLadder::advance() noexcept
{
    jumped = false;
    glideFrom = rungTempo (rungIndex);
    elapsed = 0.0;

    if (snapshot.ladderMode == 2)
    {
        if (rungCount > 1)
        {
            const double u = distribution (generator);
            // The min keeps a rounded-up product in range. A repeat moves one rung on, wrapping,
            // so the tempo changes rung each time.
            int r = std::min ((int) std::floor (u * rungCount), rungCount - 1);
            if (r == rungIndex)
                r = (r + 1) % rungCount;
            rungIndex = r;
        }
        else
        {
            rungIndex = 0;
        }
        return;
    }

    if (rungIndex + 1 < rungCount)
        ++rungIndex;
    else if (snapshot.loop)
        rungIndex = 0;
    else
        finished = true;
}

int TempoLadder::nextRungTempo() const noexcept
{
    if (finished || snapshot.ladderMode == 2)
        return -1;
    if (rungIndex + 1 < rungCount)
        return (int) rungTempo (rungIndex + 1);
    return snapshot.loop ? (int) rungTempo (0) : -1;
}
} // namespace vant

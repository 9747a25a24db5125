/*
 * Checks a ramp that moves a value to its target in a set number of next() calls. Calls go in
 * order: reset with the length, then the starting value, then the target.
 */
#include "engine/LinearRamp.h"

#include <gtest/gtest.h>

using vant::LinearRamp;

TEST (LinearRamp, ReachesTargetInExactlyItsLength)
{
    for (int length : { 1, 7, 960 })
    {
        LinearRamp r;
        r.reset (length);
        r.setCurrentAndTarget (0.0f);
        r.setTarget (1.0f);
        float v = 0.0f;
        for (int i = 0; i < length - 1; ++i)
        {
            v = r.next();
            EXPECT_LT (v, 1.0f);
        }
        // Exact equality means rounding gathered over 960 steps may not leave the value beside its
        // target. With length 1 the loop above is skipped and the first call must land.
        EXPECT_EQ (r.next(), 1.0f) << length;
        EXPECT_FALSE (r.isMoving());
        EXPECT_EQ (r.next(), 1.0f);
    }
}

TEST (LinearRamp, EqualTargetKeepsRampingAndZeroLengthJumps)
{
    LinearRamp r;
    r.reset (10);
    r.setCurrentAndTarget (0.0f);
    r.setTarget (1.0f);
    r.next();
    r.setTarget (1.0f + 1.0e-8f); // equal within float precision: the ramp goes on unchanged
    EXPECT_EQ (r.countdown, 9);

    LinearRamp jump;
    jump.reset (0);
    jump.setTarget (0.5f);
    EXPECT_EQ (jump.current, 0.5f);
    EXPECT_EQ (jump.next(), 0.5f);

    EXPECT_EQ (LinearRamp::lengthFor (48000.0, 0.015), 720);
    EXPECT_EQ (LinearRamp::lengthFor (44100.0, 0.02), 882);
    EXPECT_EQ (LinearRamp::lengthFor (0.0, 0.02), 0);
}

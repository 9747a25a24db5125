#include "core/TakeFifo.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Pushes n frames where channel c of frame k holds (first + k) * (c + 1).
bool pushRamp (ZB::TakeFifo& fifo, int first, int n)
{
    std::vector<std::vector<float>> data ((std::size_t) fifo.channels(), std::vector<float> ((std::size_t) n));
    std::vector<const float*> ptrs;

    for (int c = 0; c < fifo.channels(); ++c)
    {
        for (int k = 0; k < n; ++k)
            data[(std::size_t) c][(std::size_t) k] = (float) ((first + k) * (c + 1));
        ptrs.push_back (data[(std::size_t) c].data());
    }

    return fifo.push (ptrs.data(), n);
}
} // namespace

// Wrapping reads and writes keep every channel's samples in order, and a block that does not fit
// whole is refused for every channel alike.
TEST (RecorderFifo, WrapsAndRefusesWholeBlocks)
{
    ZB::TakeFifo fifo (5, 100);
    std::vector<std::vector<float>> out (5, std::vector<float> (100));
    float* dest[5];
    for (int c = 0; c < 5; ++c)
        dest[c] = out[(std::size_t) c].data();

    int next = 0;
    int expected = 0;

    for (int round = 0; round < 40; ++round)
    {
        const int n = 7 + (round * 13) % 60;

        if (fifo.available() + n > fifo.capacity())
        {
            const int before = fifo.available();
            EXPECT_FALSE (pushRamp (fifo, next, n)) << "round " << round;
            EXPECT_EQ (before, fifo.available()); // nothing of the refused block went in
        }
        else
        {
            ASSERT_TRUE (pushRamp (fifo, next, n));
            next += n;
        }

        const int got = fifo.read (dest, 1 + (round * 29) % 80);

        for (int k = 0; k < got; ++k, ++expected)
            for (int c = 0; c < 5; ++c)
                ASSERT_EQ (out[(std::size_t) c][(std::size_t) k], (float) (expected * (c + 1)));
    }

    while (fifo.available() > 0)
    {
        const int got = fifo.read (dest, 100);
        for (int k = 0; k < got; ++k, ++expected)
            ASSERT_EQ (out[4][(std::size_t) k], (float) (expected * 5));
    }

    EXPECT_EQ (expected, next);
    EXPECT_TRUE (pushRamp (fifo, 0, 100)); // exactly full fits
    EXPECT_FALSE (pushRamp (fifo, 0, 1));
}

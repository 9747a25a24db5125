#include "AllocCounter.h"

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>
#include <vector>

namespace
{
int* volatile escaped = nullptr; // keeps the compiler from eliding the new/delete pair
}

// The counter must see both C++ and malloc-backed allocations, or a zero elsewhere proves nothing.
TEST (AllocCounter, SeesNewAndJuceBuffers)
{
    EXPECT_GE (vant::test::countAllocations ([] { escaped = new int (3); }), 1u);
    delete escaped;
    EXPECT_GE (vant::test::countAllocations ([] { juce::AudioBuffer<float> b (2, 512); (void) b; }), 1u);
    std::vector<float> reserved;
    reserved.reserve (64);
    EXPECT_EQ (vant::test::countAllocations ([&] { reserved.push_back (1.0f); }), 0u);
}

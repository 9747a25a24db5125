#include "AllocCounter.h"
#include "core/TapeRecorder.h"
#include "tests/common/TempHome.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <atomic>
#include <dlfcn.h>
#include <mutex>
#include <pthread.h>
#include <vector>

// Counts blocking lock calls (pthread_mutex_lock, which std::mutex, juce::CriticalSection and
// juce::WaitableEvent all end in) made by the calling thread. This program's definition stands in for
// the C library's and forwards to it.
namespace
{
thread_local bool countingLocks = false;
thread_local int lockCalls = 0;
std::atomic<void*> realMutexLock { nullptr };

using MutexLockFn = int (*) (pthread_mutex_t*);

template <typename Fn>
int countBlockingLocks (Fn&& fn)
{
    lockCalls = 0;
    countingLocks = true;
    fn();
    countingLocks = false;
    return lockCalls;
}
} // namespace

extern "C" int pthread_mutex_lock (pthread_mutex_t* m)
{
    if (countingLocks)
        ++lockCalls;

    auto* real = realMutexLock.load (std::memory_order_acquire);

    if (real == nullptr)
    {
        real = dlsym (RTLD_NEXT, "pthread_mutex_lock");
        realMutexLock.store (real, std::memory_order_release);
    }

    return reinterpret_cast<MutexLockFn> (real) (m);
}

namespace
{
struct Streams
{
    std::vector<float> gl, gr, sl, sr, di;
    explicit Streams (int n) : gl ((std::size_t) n, 0.1f), gr ((std::size_t) n, -0.1f), sl ((std::size_t) n, 0.2f),
                               sr ((std::size_t) n, -0.2f), di ((std::size_t) n, 0.05f) {}
    void tap (ZB::TapeRecorder& r, int n) { r.tap (gl.data(), gr.data(), sl.data(), sr.data(), di.data(), n); }
};

struct Stall : juce::TimeSliceClient
{
    juce::WaitableEvent entered, release;
    int useTimeSlice() override
    {
        entered.signal();
        release.wait (-1);
        return -1;
    }
};
} // namespace

// The lock counter sees the locks it is meant to see, or a zero below proves nothing.
TEST (RecorderAlloc, LockCounterSeesMutexes)
{
    std::mutex m;
    juce::CriticalSection cs;
    juce::WaitableEvent e;
    EXPECT_GE (countBlockingLocks ([&] { std::lock_guard<std::mutex> g (m); }), 1);
    EXPECT_GE (countBlockingLocks ([&] { const juce::ScopedLock g (cs); }), 1);
    EXPECT_GE (countBlockingLocks ([&] { e.signal(); }), 1);
}

// The audio block's tap: no allocation and no blocking lock, whether it takes the block, drops it on
// a full ring, finds the spin flag busy or finds no take running.
TEST (RecorderAlloc, TapNeitherAllocatesNorLocks)
{
    vant::test::TempHome home;
    ZB::TapeRecorder r;
    r.prepare (8000.0);
    Streams s (512);

    EXPECT_EQ (vant::test::countAllocations ([&] { s.tap (r, 512); }), 0u); // not recording

    juce::String message;
    ASSERT_TRUE (r.startTake (true, message));

    Stall stall;
    r.writerThread.addTimeSliceClient (&stall);
    ASSERT_TRUE (stall.entered.wait (10000));

    auto taps = [&]
    {
        for (int i = 0; i < 60; ++i) // 30720 frames: past the 24000-frame ring
            s.tap (r, 512);
    };
    std::size_t allocations = 0;
    const int locks = countBlockingLocks ([&] { allocations = vant::test::countAllocations (taps); });
    EXPECT_EQ (allocations, 0u);
    EXPECT_EQ (locks, 0);
    EXPECT_GT (r.samplesWritten.load(), 0);
    EXPECT_GT (r.droppedSamples.load(), 0); // both paths ran
    EXPECT_TRUE (r.songPresent.load());

    // The message thread holds the spin flag: the tap skips the block at once.
    r.writerLock.store (1);
    const auto before = r.samplesWritten.load();
    const auto dropsBefore = r.droppedSamples.load();
    EXPECT_EQ (countBlockingLocks ([&] { s.tap (r, 512); }), 0);
    EXPECT_EQ (r.samplesWritten.load(), before);
    EXPECT_EQ (r.droppedSamples.load(), dropsBefore);
    r.writerLock.store (0);

    stall.release.signal();
    r.writerThread.removeTimeSliceClient (&stall);
    ASSERT_TRUE (r.stopTake());
}

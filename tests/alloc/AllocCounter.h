#pragma once

#include <cstddef>

// Counts heap allocations made by the calling thread between start() and stop(). The program that
// includes this replaces operator new/delete, malloc/calloc/realloc/free and posix_memalign/aligned_alloc/
// memalign (AllocCounter.cpp), so JUCE's malloc-backed buffers, FFmpeg's and FFTW's blocks are counted too.
namespace vant::test
{
struct AllocCounter
{
    static void start() noexcept;
    static std::size_t stop() noexcept; // allocations seen since start()
    static std::size_t largest() noexcept; // bytes of the largest of them
};

// Counts the allocations made while running fn on this thread.
template <typename Fn>
std::size_t countAllocations (Fn&& fn)
{
    AllocCounter::start();
    fn();
    return AllocCounter::stop();
}
} // namespace vant::test

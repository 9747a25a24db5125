/*
 * Puts counting versions of the C allocation functions and the global new and delete operators in
 * front of glibc's heap, and supplies the main function that runs the tests. An allocation passes
 * through note(), which updates the calling thread's totals only between start() and stop(), and
 * then goes on to glibc. Releasing memory is passed on uncounted. In sanitizer builds the
 * replacements are left out and a global test environment skips the tests instead.
 */
#include "AllocCounter.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cerrno>
#include <cstdlib>
#include <new>

// AddressSanitizer and ThreadSanitizer own the heap: their blocks must never reach glibc's free, so
// under them nothing is replaced and every allocation test is skipped, saying why.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
 #define VANT_HEAP_SANITIZED 1
#elif defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
  #define VANT_HEAP_SANITIZED 1
 #endif
#endif
#ifndef VANT_HEAP_SANITIZED
 #define VANT_HEAP_SANITIZED 0
#endif

// glibc's own entry points. The replacements must call these, since calling malloc or free by name
// would lead back into themselves.
extern "C" void* __libc_malloc (std::size_t);
extern "C" void* __libc_calloc (std::size_t, std::size_t);
extern "C" void* __libc_realloc (void*, std::size_t);
extern "C" void __libc_free (void*);
extern "C" void* __libc_memalign (std::size_t, std::size_t);

namespace
{
// Kept per thread, so allocations on a loader thread do not show up in the count of the thread
// being measured.
thread_local bool counting = false;
thread_local std::size_t count = 0;
thread_local std::size_t largestSize = 0;

// Runs inside the allocators, so it must not allocate. Requests of 40 and then 16 bytes leave
// count at 2 and largestSize at 40.
inline void note (std::size_t size = 0) noexcept
{
    if (counting)
    {
        ++count;
        largestSize = size > largestSize ? size : largestSize;
    }
}
} // namespace

void vant::test::AllocCounter::start() noexcept
{
    count = 0;
    largestSize = 0;
    counting = true;
}

std::size_t vant::test::AllocCounter::stop() noexcept
{
    // Only counting is switched off; largestSize stays, so largest() can still be read until the
    // next start().
    counting = false;
    return count;
}

std::size_t vant::test::AllocCounter::largest() noexcept
{
    return largestSize;
}

#if ! VANT_HEAP_SANITIZED
extern "C"
{
void* malloc (std::size_t size) { note (size); return __libc_malloc (size); }
void* calloc (std::size_t n, std::size_t size) { note (n * size); return __libc_calloc (n, size); }
// A call counts as one allocation even if glibc resizes the block in place.
void* realloc (void* p, std::size_t size) { note (size); return __libc_realloc (p, size); }
void free (void* p) { __libc_free (p); }
// FFmpeg's av_malloc takes its blocks here.
int posix_memalign (void** p, std::size_t align, std::size_t size)
{
    note (size);
    *p = __libc_memalign (align, size == 0 ? 1 : size);
    // posix_memalign reports failure through its return value, not through errno.
    return *p != nullptr ? 0 : ENOMEM;
}
void* aligned_alloc (std::size_t align, std::size_t size) { note (size); return __libc_memalign (align, size); }
// FFTW's fftwf_malloc takes its blocks here.
void* memalign (std::size_t align, std::size_t size) { note (size); return __libc_memalign (align, size); }
}

void* operator new (std::size_t size)
{
    // Noted here and then sent to __libc_malloc; going through the malloc above would count one
    // new twice. Size zero asks for one byte, because a successful new must return a non-null
    // pointer.
    note (size);
    if (auto* p = __libc_malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
// Adds no note of its own, as the operator it calls already counts the request.
void* operator new[] (std::size_t size) { return operator new (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { note (size); return __libc_malloc (size == 0 ? 1 : size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { note (size); return __libc_malloc (size == 0 ? 1 : size); }
void* operator new (std::size_t size, std::align_val_t align)
{
    note (size);
    if (auto* p = __libc_memalign (static_cast<std::size_t> (align), size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
void* operator new[] (std::size_t size, std::align_val_t align) { return operator new (size, align); }
// The operators above take their blocks from glibc's heap, and its free accepts malloc and
// memalign blocks alike, so the delete forms can ignore size and alignment.
void operator delete (void* p) noexcept { __libc_free (p); }
void operator delete[] (void* p) noexcept { __libc_free (p); }
void operator delete (void* p, std::size_t) noexcept { __libc_free (p); }
void operator delete[] (void* p, std::size_t) noexcept { __libc_free (p); }
void operator delete (void* p, std::align_val_t) noexcept { __libc_free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { __libc_free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { __libc_free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { __libc_free (p); }
#endif

namespace
{
// googletest skips every test when a global environment's SetUp skips.
struct SanitizedHeap : testing::Environment
{
    void SetUp() override { GTEST_SKIP() << "allocation counting is off under a sanitizer, which owns the heap"; }
};
} // namespace

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    // googletest takes ownership of the environment and deletes it.
    if (VANT_HEAP_SANITIZED)
        testing::AddGlobalTestEnvironment (new SanitizedHeap);
    juce::MessageManager::getInstance();
    // The result is kept so JUCE's message manager and shutdown objects are taken down after the
    // last test but before main returns.
    const int result = RUN_ALL_TESTS();
    juce::MessageManager::deleteInstance();
    juce::DeletedAtShutdown::deleteAll();
    return result;
}

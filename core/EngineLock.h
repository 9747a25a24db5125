#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

// The engine lock in two halves: a mutex on which message-thread callers (prepare, installing sounds)
// queue, and a flag (0 free, 1 held) that they then spin on until the audio thread has left its block.
// The audio thread only ever tries the flag once and never blocks. Both halves are members of VantCore.
namespace vant::engine_lock
{
// Audio thread: true when the flag was free and is now held.
inline bool tryTakeFlag (std::atomic<std::int32_t>& flag) noexcept
{
    return flag.exchange (1, std::memory_order_acquire) == 0;
}

inline void releaseFlag (std::atomic<std::int32_t>& flag) noexcept { flag.store (0, std::memory_order_release); }

// Message thread, with the mutex held: yields until the audio thread has left.
inline void takeFlag (std::atomic<std::int32_t>& flag) noexcept
{
    while (flag.exchange (1, std::memory_order_acquire) == 1)
        std::this_thread::yield();
}

// Holds the flag and releases it on every way out, exceptions included.
class FlagGuard
{
public:
    explicit FlagGuard (std::atomic<std::int32_t>& f) noexcept : flag (f) { takeFlag (flag); }
    ~FlagGuard() { releaseFlag (flag); }

    FlagGuard (const FlagGuard&) = delete;
    FlagGuard& operator= (const FlagGuard&) = delete;

private:
    std::atomic<std::int32_t>& flag;
};

// Both halves: the mutex, then the flag; released in the reverse order.
class Guard
{
public:
    Guard (std::mutex& m, std::atomic<std::int32_t>& f) : hold (m), flagGuard (f) {}

private:
    std::lock_guard<std::mutex> hold;
    FlagGuard flagGuard;
};
} // namespace vant::engine_lock

#pragma once

#include <QtGlobal>

#include <coroutine>
#include <deque>

// An asynchronous lock for coroutines on one thread's event loop: waiters are served first come,
// first served, and the lock passes straight to the next waiter (nobody can cut in between).
// The next waiter is resumed from the event loop, never inside the releasing call, so a
// release deep in one coroutine cannot run another coroutine on its stack.
class FifoLock {
public:
    class Guard {
    public:
        Guard() = default;
        explicit Guard(FifoLock *lock) : m_lock(lock) {}
        Guard(Guard &&other) noexcept : m_lock(other.m_lock) { other.m_lock = nullptr; }
        Guard &operator=(Guard &&other) noexcept;
        Guard(const Guard &) = delete;
        Guard &operator=(const Guard &) = delete;
        ~Guard() { release(); }
        void release();

    private:
        FifoLock *m_lock = nullptr;
    };

    struct Awaiter {
        FifoLock &lock;
        bool await_ready() noexcept;
        void await_suspend(std::coroutine_handle<> waiter) { lock.m_waiters.push_back(waiter); }
        Guard await_resume() noexcept { return Guard(&lock); }
    };

    FifoLock() = default;
    FifoLock(const FifoLock &) = delete;
    FifoLock &operator=(const FifoLock &) = delete;

    // `auto guard = co_await lock.acquire();` holds the lock until the guard goes.
    Awaiter acquire() { return Awaiter{*this}; }
    bool isLocked() const { return m_locked; }
    qsizetype waiting() const { return qsizetype(m_waiters.size()); }

private:
    void unlock();

    bool m_locked = false;
    std::deque<std::coroutine_handle<>> m_waiters;
};

#pragma once

#include <QObject>
#include <QPointer>

#include <coroutine>
#include <deque>

// A first-come, first-served lock for coroutines on one thread. Release hands the lock straight to
// the oldest waiter (the lock never looks free in between, so no newcomer overtakes); the waiter is
// resumed from the event loop. A waiter whose frame is destroyed while queued leaves the queue, and
// one destroyed after the hand-over but before it ran passes the lock on.
class AsyncLock {
public:
    class Acquire {
    public:
        explicit Acquire(AsyncLock *lock) : lock_(lock) {}
        // Moved only before it is awaited.
        Acquire(Acquire &&other) noexcept : lock_(other.lock_) {}
        Acquire(const Acquire &) = delete;
        Acquire &operator=(const Acquire &) = delete;
        ~Acquire();

        bool await_ready() noexcept;
        void await_suspend(std::coroutine_handle<> handle) noexcept;
        void await_resume() noexcept { state_ = State::holding; }

    private:
        friend class AsyncLock;
        enum class State { fresh, queued, granted, holding };
        AsyncLock *lock_;
        std::coroutine_handle<> handle_;
        State state_ = State::fresh;
    };

    // Queued resumptions run on this object's thread and are dropped once it is gone.
    explicit AsyncLock(QObject *context) : context_(context) {}
    AsyncLock(const AsyncLock &) = delete;
    AsyncLock &operator=(const AsyncLock &) = delete;

    [[nodiscard]] Acquire acquire() { return Acquire(this); }
    void release();
    bool busy() const { return busy_; }
    qsizetype waiting() const { return qsizetype(waiters_.size()); }

private:
    QPointer<QObject> context_;
    bool busy_ = false;
    std::deque<Acquire *> waiters_;
    Acquire *handedTo_ = nullptr;
};

// Releases a held lock when the scope ends, also when an exception leaves it.
class LockHold {
public:
    explicit LockHold(AsyncLock &lock) : lock_(&lock) {}
    LockHold(const LockHold &) = delete;
    LockHold &operator=(const LockHold &) = delete;
    ~LockHold() { release(); }
    void release()
    {
        if (lock_)
            std::exchange(lock_, nullptr)->release();
    }

private:
    AsyncLock *lock_;
};

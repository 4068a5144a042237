#pragma once

#include <QtGlobal>

#include <coroutine>
#include <deque>
#include <memory>

// A first-come, first-served lock for coroutines on one thread: `auto hold = co_await
// lock.acquire();` holds it until `hold` goes, also when an exception leaves the scope. Release
// hands the lock straight to the oldest waiter (the lock never looks free in between, so no
// newcomer overtakes); the waiter is resumed from the event loop, never on the releaser's stack.
// A waiter whose frame is destroyed while queued leaves the queue; one destroyed after the
// hand-over but before it ran passes the lock on. Holds and waiters share the lock's state, so
// the lock may go first: its waiters then wake with MailError::cancelled and a late release does
// nothing.
class AsyncLock {
    struct State;

public:
    class Hold {
    public:
        Hold() = default;
        Hold(Hold &&other) noexcept : state_(std::move(other.state_)) {}
        Hold &operator=(Hold &&other) noexcept;
        Hold(const Hold &) = delete;
        Hold &operator=(const Hold &) = delete;
        ~Hold() { release(); }
        void release();
        bool holds() const { return bool(state_); }

    private:
        friend class AsyncLock;
        explicit Hold(std::shared_ptr<State> state) : state_(std::move(state)) {}
        std::shared_ptr<State> state_;
    };

    class Acquire {
    public:
        explicit Acquire(std::shared_ptr<State> state) : state_(std::move(state)) {}
        // Moved only before it is awaited.
        Acquire(Acquire &&other) noexcept : state_(other.state_) {}
        Acquire(const Acquire &) = delete;
        Acquire &operator=(const Acquire &) = delete;
        ~Acquire();

        bool await_ready() noexcept;
        void await_suspend(std::coroutine_handle<> handle) noexcept;
        Hold await_resume();

    private:
        friend class AsyncLock;
        friend struct State;
        enum class Stage { fresh, queued, granted, orphaned, holding };
        void resumeLater();
        std::shared_ptr<State> state_;
        std::coroutine_handle<> handle_;
        Stage stage_ = Stage::fresh;
        // Shared with a queued resumption, which runs only while this awaiter exists.
        std::shared_ptr<Acquire *> self_;
    };

    AsyncLock();
    ~AsyncLock();
    AsyncLock(const AsyncLock &) = delete;
    AsyncLock &operator=(const AsyncLock &) = delete;

    [[nodiscard]] Acquire acquire() { return Acquire(state_); }
    bool busy() const;
    qsizetype waiting() const;

private:
    std::shared_ptr<State> state_;
};
